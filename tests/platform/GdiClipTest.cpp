/*
 * Checks clipping at two levels: platform::ClipRegion as a set of rectangles, and the clip a
 * device context applies to drawing. Area sums a region's rectangles, which equals the true area
 * only when they do not overlap, so the expected areas also check that each set operation keeps
 * the rectangles disjoint. The later tests fill whole canvases or surfaces and count which pixels
 * changed. They cover the clip calls, SaveDC/RestoreDC, device contexts drawing into an offset
 * part of a platform::Surface, and the CDC/CBitmap/CRect wrappers.
 */
#include "platform/gdi/ClipRegion.h"
#include "platform/afx/DC.h"
#include "platform/gdi/GdiSystem.h"
#include "tests/platform/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

long Area(const platform::ClipRegion& r)
{
    long a = 0;
    for (const RECT& rc : r.Rects()) {
        // Each rectangle must be non-empty, because an empty one would add nothing to the area and
        // go unnoticed.
        EXPECT_GT(rc.right, rc.left);
        EXPECT_GT(rc.bottom, rc.top);
        a += static_cast<long>(rc.right - rc.left) * (rc.bottom - rc.top);
    }
    return a;
}

TEST(ClipRegion, SetOperationsKeepDisjointRectangles)
{
    platform::ClipRegion r(RECT{0, 0, 10, 10});
    r.Subtract(RECT{2, 2, 5, 5});
    // 10 × 10 less the 3 × 3 hole is 91.
    EXPECT_EQ(Area(r), 91);
    EXPECT_TRUE(r.Contains(1, 1));
    EXPECT_FALSE(r.Contains(3, 3));
    // The hole leaves more than one rectangle, hence COMPLEXREGION.
    EXPECT_EQ(r.Kind(), COMPLEXREGION);

    r.Unite(RECT{8, 8, 12, 12}); // overlaps a 2 × 2 corner
    EXPECT_EQ(Area(r), 91 + 16 - 4);
    r.Unite(RECT{2, 2, 5, 5}); // fills the hole again
    // The region is now the full 10 × 10 square plus the 16 − 4 = 12 pixels of the corner square
    // that lie outside it.
    EXPECT_EQ(Area(r), 100 + 12);

    platform::ClipRegion a(RECT{0, 0, 4, 4});
    platform::ClipRegion b(RECT{2, 0, 6, 4});
    a.Xor(b);
    // The squares share the 2 × 4 strip from x = 2 to 4, so 16 + 16 − 2 × 8 = 16 pixels remain.
    // (3, 1) lies in that strip and is gone.
    EXPECT_EQ(Area(a), 16);
    EXPECT_FALSE(a.Contains(3, 1));
    EXPECT_TRUE(a.Contains(5, 1));

    // The same area cut two ways is the same region.
    platform::ClipRegion one(RECT{0, 0, 4, 2});
    one.Unite(RECT{0, 2, 4, 4});
    // SameArea compares what is covered, not how it is cut into rectangles.
    EXPECT_TRUE(one.SameArea(platform::ClipRegion(RECT{0, 0, 4, 4})));
    one.Intersect(RECT{1, 1, 3, 3});
    EXPECT_EQ(one.Bounds().left, 1);
    EXPECT_EQ(Area(one), 4);
}

TEST(GdiClip, ExcludeIntersectAndSelectClipRegion)
{
    TestCanvas canvas(10, 10, RGB(255, 255, 255));
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    RECT all{0, 0, 10, 10};

    ExcludeClipRect(canvas.dc(), 2, 2, 4, 4);
    FillRect(canvas.dc(), &all, black);
    // The excluded 2 × 2 square is the only part not painted black.
    EXPECT_EQ(canvas.CountNot(RGB(0, 0, 0), all), 4);
    EXPECT_EQ(canvas.At(2, 2), RGB(255, 255, 255));

    // Back to no clip, then two rectangles from a region.
    SelectClipRgn(canvas.dc(), nullptr);
    canvas.Fill(RGB(255, 255, 255));
    HRGN left = CreateRectRgn(0, 0, 2, 10);
    HRGN right = CreateRectRgn(8, 0, 10, 10);
    CombineRgn(left, left, right, RGN_OR);
    EXPECT_EQ(SelectClipRgn(canvas.dc(), left), COMPLEXREGION);
    DeleteObject(left); // the device context keeps its own copy
    DeleteObject(right);
    FillRect(canvas.dc(), &all, black);
    // The clip leaves two columns 2 wide and 10 high: 2 × 2 × 10 = 40 pixels.
    EXPECT_EQ(canvas.CountNot(RGB(255, 255, 255), all), 40);
    RECT box;
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), COMPLEXREGION);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.right, 10);

    // SaveDC/RestoreDC bring the clip back.
    SelectClipRgn(canvas.dc(), nullptr);
    canvas.Fill(RGB(255, 255, 255));
    const int saved = SaveDC(canvas.dc());
    IntersectClipRect(canvas.dc(), 0, 0, 1, 1);
    RestoreDC(canvas.dc(), saved);
    FillRect(canvas.dc(), &all, black);
    // The clip added after SaveDC is undone by RestoreDC, so the whole canvas turns black.
    EXPECT_EQ(canvas.CountNot(RGB(0, 0, 0), all), 0);
}

TEST(GdiClip, SurfaceDeviceContextIsOffsetAndClipped)
{
    platform::Surface surface;
    surface.Resize(20, 10);
    // Logical (0, 0) maps to surface (5, 2), and drawing is limited to the surface rectangle from
    // (5, 2) to (15, 8).
    HDC dc = platform::CreateSurfaceDC(&surface, POINT{5, 2}, RECT{5, 2, 15, 8});
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(platform::SurfaceOfDC(dc), &surface);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    RECT huge{-100, -100, 100, 100};
    FillRect(dc, &huge, red);
    int painted = 0;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            if (surface.pixels[static_cast<size_t>(y) * 20 + x] == 0x00FF0000u) {
                ++painted;
                EXPECT_TRUE(x >= 5 && x < 15 && y >= 2 && y < 8) << x << "," << y;
            }
    // Surface pixels are 0x00RRGGBB. The 10 × 6 clip gives 60 red pixels however large the filled
    // rectangle is.
    EXPECT_EQ(painted, 60);

    // Logical (0, 0) is the origin; a child excluded the way a parent
    // keeps off its children.
    surface.Resize(20, 10);
    // The checks below rely on the Resize above leaving every pixel 0. These clip rectangles are
    // in surface coordinates while ExcludeClipRect takes logical ones, so logical (0, 0)–(2, 2) is
    // surface (5, 2)–(7, 4).
    platform::SetSurfaceDCClip(dc, std::vector<RECT>{RECT{5, 2, 10, 8}, RECT{12, 2, 15, 8}});
    ExcludeClipRect(dc, 0, 0, 2, 2);
    FillRect(dc, &huge, red);
    EXPECT_EQ(surface.pixels[2 * 20 + 5], 0u);          // logical (0, 0): excluded
    EXPECT_EQ(surface.pixels[4 * 20 + 7], 0x00FF0000u); // logical (2, 2)
    EXPECT_EQ(surface.pixels[4 * 20 + 11], 0u);         // between the two clip rectangles
    EXPECT_EQ(surface.pixels[4 * 20 + 12], 0x00FF0000u);
    EXPECT_EQ(GetPixel(dc, 2, 2), RGB(255, 0, 0));
    DeleteDC(dc);

    // A device context that outlives its window's surface draws nothing.
    auto gone = std::make_unique<platform::Surface>();
    gone->Resize(4, 4);
    HDC late = platform::CreateSurfaceDC(gone.get(), POINT{0, 0}, RECT{0, 0, 4, 4});
    // The surface's device contexts are detached before it is freed. Afterwards FillRect still
    // reports success, but GetPixel has nothing to read.
    platform::DetachSurfaceDCs(gone.get());
    gone.reset();
    EXPECT_TRUE(FillRect(late, &huge, red));
    EXPECT_EQ(GetPixel(late, 0, 0), CLR_INVALID);
    DeleteDC(late);
    DeleteObject(red);
}

TEST(GdiWrappers, TemporaryWrappersBelongToTheirHandles)
{
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(nullptr));
    CBitmap bmp;
    ASSERT_TRUE(bmp.CreateCompatibleBitmap(&mem, 8, 8));
    CBitmap* old = mem.SelectObject(&bmp);
    ASSERT_NE(old, nullptr);
    // What comes back is the wrapper of whatever the fresh device context held before, not the new
    // bitmap.
    EXPECT_NE(old, &bmp);
    // Selecting back hands out the permanent wrapper of the bitmap.
    EXPECT_EQ(mem.SelectObject(old), &bmp);
    EXPECT_EQ(CDC::FromHandle(mem.GetSafeHdc()), &mem);
    HDC raw = CreateCompatibleDC(nullptr);
    CDC* temp = CDC::FromHandle(raw);
    ASSERT_NE(temp, nullptr);
    // A second lookup of the same raw handle gives the same temporary wrapper.
    EXPECT_EQ(CDC::FromHandle(raw), temp);
    DeleteDC(raw); // the temporary wrapper goes with the handle
    CRect r(10, 20, 30, 60);
    EXPECT_EQ(r.Width(), 20);
    EXPECT_EQ(r.CenterPoint(), CPoint(20, 40));
    r.DeflateRect(1, 2, 3, 4);
    // DeflateRect moves left in by 1, top by 2, right by 3 and bottom by 4: 10 + 1, 20 + 2, 30 −
    // 3, 60 − 4.
    EXPECT_EQ(r, CRect(11, 22, 27, 56));
    EXPECT_TRUE((r & CRect(0, 0, 5, 5)).IsRectEmpty());
}

} // namespace
