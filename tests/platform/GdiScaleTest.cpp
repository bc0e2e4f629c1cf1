// Drawing on a screen of two or three device pixels per logical pixel:
// everything the program draws keeps its logical coordinates and sizes,
// shapes cover whole device pixels, text is drawn at the device's own
// resolution, and resource bitmaps come from artwork drawn for the scale.

#include "platform/gdi/GdiSystem.h"
#include "platform/gdi/MemoryBitmap.h"
#include "res/ResourceIds.h"
#include "tests/support/SkinBitmap.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 40, kHeight = 24;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A window's surface at a scale, with a device context whose logical origin
// and clip sit inside it as a child window's would.
struct ScaledTarget
{
    explicit ScaledTarget(int scale, int width = kWidth, int height = kHeight)
    {
        // The tests read width × scale by height × scale device pixels through PixelWidth() and
        // PixelHeight(), so the scale is set before Resize.
        surface.scale = scale;
        surface.Resize(width, height);
        // 0x00FFFFFF reads back through Device as kWhite, so any pixel that is not kWhite
        // afterwards was drawn.
        std::fill(surface.pixels.begin(), surface.pixels.end(), 0x00FFFFFFu);
        // The DC's logical origin sits at surface (2, 1) and its clip inside the surface; the
        // resource tests rely on logical (1, 1) landing on surface (3, 2).
        dc = platform::CreateSurfaceDC(&surface, POINT{2, 1}, RECT{1, 1, width - 1, height - 2});
    }
    ~ScaledTarget() { DeleteDC(dc); }
    ScaledTarget(const ScaledTarget&) = delete;
    ScaledTarget& operator=(const ScaledTarget&) = delete;

    // Device pixel (x, y) as a COLORREF.
    COLORREF Device(int x, int y) const
    {
        // Pixels are row-major in device pixels, one 0x00RRGGBB word each; x and y here are device
        // coordinates, not logical ones.
        const std::uint32_t p =
            surface.pixels[static_cast<size_t>(y) * surface.PixelWidth() + static_cast<size_t>(x)];
        return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
    }

    platform::Surface surface;
    HDC dc = nullptr;
};

// Each case is drawn once at scale 1 and again at scales 2 and 3; every device pixel of a scaled
// target must equal the scale-1 pixel it lies over, e.g. at scale 3 device (7, 4) is compared with
// (2, 1).
TEST(GdiScale, ShapesAndPlainBitmapsAreTheUnscaledPixelsBlownUp)
{
    // A two-colour bitmap that is no resource: it has only its own pixels.
    auto plainBitmap = [] {
        HBITMAP b = CreateCompatibleBitmap(nullptr, 3, 2);
        // The 1×1 bitmap only gives the memory DC something to hold; b is swapped in for the
        // SetPixel calls and swapped out again, since a bitmap can be selected into one DC at a
        // time and the caller selects b elsewhere.
        platform::MemoryBitmap m(nullptr, CreateCompatibleBitmap(nullptr, 1, 1));
        HGDIOBJ old = SelectObject(m.Dc(), b);
        for (int x = 0; x < 3; ++x)
            SetPixel(m.Dc(), x, x % 2, RGB(200, 30, 60));
        SelectObject(m.Dc(), old);
        return b;
    };
    struct Case
    {
        const char* name;
        std::function<void(HDC)> draw;
    };
    const std::vector<Case> cases = {
        {"FillRect past the clip",
         [](HDC dc) {
             HBRUSH b = CreateSolidBrush(RGB(10, 120, 200));
             // The rectangle runs past the left edge and below the bottom, so the clip decides
             // what is painted.
             RECT r{-3, 2, 12, 30};
             FillRect(dc, &r, b);
             DeleteObject(b);
         }},
        {"FrameRect and an excluded corner",
         [](HDC dc) {
             // The excluded square overlaps the frame's top-left corner, so the frame must stop at
             // the same logical pixels at every scale.
             ExcludeClipRect(dc, 0, 0, 4, 4);
             HBRUSH b = CreateSolidBrush(RGB(0, 0, 0));
             RECT r{1, 1, 20, 12};
             FrameRect(dc, &r, b);
             DeleteObject(b);
         }},
        {"a sloping line and a wide pen",
         [](HDC dc) {
             HPEN thin = CreatePen(PS_SOLID, 1, RGB(0, 90, 0));
             HPEN wide = CreatePen(PS_SOLID, 3, RGB(90, 0, 0));
             HGDIOBJ old = SelectObject(dc, thin);
             MoveToEx(dc, 0, 0, nullptr);
             LineTo(dc, 17, 9);
             SelectObject(dc, wide);
             // LineTo continues from the current position (17, 9) left by the thin line, now with
             // the 3-pixel pen.
             LineTo(dc, 30, 9);
             SelectObject(dc, old);
             DeleteObject(thin);
             DeleteObject(wide);
         }},
        {"focus rectangle dots and SetPixel",
         [](HDC dc) {
             RECT r{2, 2, 15, 9};
             DrawFocusRect(dc, &r);
             SetPixel(dc, 20, 3, RGB(1, 2, 3));
         }},
        {"a plain bitmap copied, stretched and tiled",
         [&](HDC dc) {
             HBITMAP b = plainBitmap();
             platform::MemoryBitmap source(dc, b);
             BitBlt(dc, 1, 1, 3, 2, source.Dc(), 0, 0, SRCCOPY);
             // COLORONCOLOR copies source pixels without blending, and 3×2 stretched to 9×6 is an
             // exact factor of 3, so each source pixel becomes a 3×3 block.
             SetStretchBltMode(dc, COLORONCOLOR);
             StretchBlt(dc, 5, 1, 9, 6, source.Dc(), 0, 0, 3, 2, SRCCOPY);
             HBRUSH tiles = CreatePatternBrush(b);
             // Shifting the brush origin by one pixel checks that the tile phase is logical at
             // every scale.
             SetBrushOrgEx(dc, 1, 0, nullptr);
             RECT r{15, 8, 26, 15};
             FillRect(dc, &r, tiles);
             DeleteObject(tiles);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh target so clip changes and drawing from earlier cases do not
        // carry over.
        ScaledTarget one(1);
        c.draw(one.dc);
        int drawn = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                drawn += one.Device(x, y) != kWhite;
        // A case that draws nothing would pass the comparison trivially, white against white.
        EXPECT_GT(drawn, 0);
        for (int scale : {2, 3}) {
            SCOPED_TRACE(testing::Message() << "scale " << scale);
            ScaledTarget scaled(scale);
            c.draw(scaled.dc);
            int differing = 0;
            for (int y = 0; y < kHeight * scale; ++y)
                for (int x = 0; x < kWidth * scale; ++x)
                    differing += scaled.Device(x, y) != one.Device(x / scale, y / scale);
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(GdiScale, ClipBoxesAndTextMeasurementsStayLogical)
{
    // Clip box, text extent, wrapped DrawText size and text metrics must come out identical at
    // scales 1, 2 and 3.
    ScaledTarget one(1), two(2), three(3);
    const std::string text = "Characters per line: 44 Wj";
    for (ScaledTarget* t : {&one, &two, &three}) {
        SelectObject(t->dc, GetStockObject(DEFAULT_GUI_FONT));
        // The new clip is intersected with the clip the target already has.
        IntersectClipRect(t->dc, 3, 2, 25, 11);
    }
    auto measure = [&](HDC dc) {
        RECT box{};
        GetClipBox(dc, &box);
        SIZE extent{};
        GetTextExtentPoint32(dc, text, &extent);
        // A 60-wide rectangle with DT_WORDBREAK forces the text onto several lines, so calc.bottom
        // covers line breaking too.
        RECT calc{0, 0, 60, 0};
        DrawText(dc, text.c_str(), -1, &calc, DT_CALCRECT | DT_WORDBREAK);
        TEXTMETRIC tm{};
        GetTextMetrics(dc, &tm);
        return std::vector<long>{box.left,    box.top,     box.right,        box.bottom,
                                 extent.cx,   extent.cy,   calc.right,       calc.bottom,
                                 tm.tmHeight, tm.tmAscent, tm.tmAveCharWidth};
    };
    const auto expected = measure(one.dc);
    // Index 0 is the clip box's left, which must be the logical 3 that was passed to
    // IntersectClipRect.
    EXPECT_EQ(expected[0], 3);
    EXPECT_EQ(measure(two.dc), expected);
    EXPECT_EQ(measure(three.dc), expected);
}

// Letter pixels and how many of them sit in an aligned scale × scale block
// of one colour: pixel doubling puts every one of them in such a block.
double ShareInUniformBlocks(const ScaledTarget& t, int scale, int* letterPixels)
{
    int letters = 0, inBlocks = 0;
    // Blocks start at multiples of scale; a partial block at the right or bottom edge is skipped
    // and counts for nothing.
    for (int by = 0; by + scale <= t.surface.PixelHeight(); by += scale)
        for (int bx = 0; bx + scale <= t.surface.PixelWidth(); bx += scale) {
            bool uniform = true;
            int ink = 0;
            for (int y = by; y < by + scale; ++y)
                for (int x = bx; x < bx + scale; ++x) {
                    // A block is uniform when all its pixels equal its top-left pixel; e.g. at
                    // scale 2 a block of 3 ink pixels and 1 white one adds 3 letter pixels and
                    // none in blocks.
                    uniform = uniform && t.Device(x, y) == t.Device(bx, by);
                    ink += t.Device(x, y) != kWhite;
                }
            letters += ink;
            if (uniform)
                inBlocks += ink;
        }
    *letterPixels = letters;
    // No ink gives 1.0, which the text test reads as pixel-doubled, so an empty drawing fails
    // there too.
    return letters == 0 ? 1.0 : static_cast<double>(inBlocks) / letters;
}

TEST(GdiScale, TextIsDrawnAtTheDeviceResolutionWhereTheUnscaledTextIs)
{
    auto draw = [](ScaledTarget& t) {
        SelectObject(t.dc, GetStockObject(DEFAULT_GUI_FONT));
        SetBkMode(t.dc, TRANSPARENT);
        RECT r{0, 2, 36, 20};
        DrawText(t.dc, "Refresh", -1, &r, DT_LEFT | DT_TOP | DT_SINGLELINE);
    };
    auto inkBox = [](const ScaledTarget& t) {
        // The box starts inverted, so the first ink pixel sets all four sides; with no ink right
        // stays below left.
        RECT box{1 << 20, 1 << 20, -1, -1};
        for (int y = 0; y < t.surface.PixelHeight(); ++y)
            for (int x = 0; x < t.surface.PixelWidth(); ++x)
                if (t.Device(x, y) != kWhite) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        return box;
    };
    ScaledTarget one(1);
    draw(one);
    const RECT box1 = inkBox(one);
    // Without ink at scale 1 there is nothing to compare, so the test stops here.
    ASSERT_GT(box1.right, box1.left) << "no text drawn";
    for (int scale : {2, 3}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        ScaledTarget scaled(scale);
        draw(scaled);
        const RECT box = inkBox(scaled);
        // The same place, give or take the rounding of glyph outlines.
        EXPECT_NEAR(box.left, box1.left * scale, scale + 1);
        EXPECT_NEAR(box.top, box1.top * scale, scale + 1);
        EXPECT_NEAR(box.right, box1.right * scale, scale + 1);
        EXPECT_NEAR(box.bottom, box1.bottom * scale, scale + 1);
        int letters = 0;
        const double share = ShareInUniformBlocks(scaled, scale, &letters);
        // At least 40 logical pixels' worth of ink, 160 device pixels at scale 2 and 360 at scale
        // 3, so the share rests on a real glyph run.
        EXPECT_GT(letters, 40 * scale * scale);
        // Glyphs drawn at device resolution break up the aligned blocks; blown-up scale-1 text
        // would put every ink pixel in one.
        EXPECT_LT(share, 0.6) << "letters look pixel-doubled";
    }
}

TEST(GdiScale, ResourceBitmapsAreCopiedFromTheArtworkForTheScale)
{
    for (UINT id : {IDB_SLIDER_THUMB, IDB_COMBO_FACE, IDB_SCROLL_UP}) {
        for (int scale : {2, 3}) {
            SCOPED_TRACE(testing::Message() << "resource " << id << " at scale " << scale);
            const Skin art = LoadScaledSkin(id, scale);
            ASSERT_FALSE(art.pixels.empty());
            // The artwork is drawn at device size, so its logical size is the device size divided
            // by the scale; the target leaves a margin around it.
            const int w = art.width / scale, h = art.height / scale;
            ScaledTarget target(scale, w + 6, h + 6);
            platform::MemoryBitmap source(target.dc, platform::LoadBitmapResource(id));
            BitBlt(target.dc, 1, 1, w, h, source.Dc(), 0, 0, SRCCOPY);
            // Logical (1, 1) is surface (3, 2).
            int differing = 0;
            for (int y = 0; y < art.height; ++y)
                for (int x = 0; x < art.width; ++x)
                    differing += target.Device(3 * scale + x, 2 * scale + y) != art.At(x, y);
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(GdiScale, ResourcePatternsTileTheArtworkForTheScale)
{
    // The scale-2 artwork is the reference the pattern brush must tile.
    const Skin art = LoadScaledSkin(IDB_SCROLL_THUMB_MIDDLE, 2);
    ASSERT_FALSE(art.pixels.empty());
    ScaledTarget target(2, 30, 40);
    HBITMAP tile = platform::LoadBitmapResource(IDB_SCROLL_THUMB_MIDDLE);
    HBRUSH brush = CreatePatternBrush(tile);
    SetBrushOrgEx(target.dc, 0, 3, nullptr);
    RECT r{0, 0, 17, 30};
    // The rectangle covers logical 0–17 by 0–30, device columns 4–38 and rows 2–62 at scale 2.
    FillRect(target.dc, &r, brush);
    int differing = 0;
    // The pattern starts at logical (0, 3): surface (2, 4), device (4, 8).
    for (int y = 2; y < 60; ++y)
        for (int x = 4; x < 4 + 34; ++x) {
            // % keeps the sign of y − 8, so height is added and % applied again to wrap rows above
            // the origin, e.g. y 2 with height 10 gives −6, then 4.
            const int ay = ((y - 8) % art.height + art.height) % art.height;
            // Columns are not wrapped: device x 4 is artwork column 0, and x − 4 is read directly.
            differing += target.Device(x, y) != art.At(x - 4, ay);
        }
    EXPECT_EQ(differing, 0);
    DeleteObject(brush);
    DeleteObject(tile);
}

} // namespace
