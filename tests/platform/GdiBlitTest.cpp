/*
 * Exercises the platform's GDI drawing layer by painting into small canvases and reading single
 * pixels back. MakeBitmap builds source bitmaps from COLORREF lists, platform::MemoryBitmap gives
 * each one a device context to blit from, and TestCanvas is the destination whose At(x, y) returns
 * what landed there. The tests cover plain copies, raster operations, the three stretch modes,
 * pattern brushes, keyed and alpha blits, bottom-up DIB input, object lifetimes, outlines and
 * edges, and one GDI+ fill through a clip. Each test builds its own bitmaps and canvases, so no
 * state passes from one test to the next.
 */
#include "platform/gdi/GdiPlus.h"
#include "platform/gdi/GdiSystem.h"
#include "tests/platform/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A 32-bit bitmap from top-down COLORREF rows.
HBITMAP MakeBitmap(int w, int h, const std::vector<COLORREF>& px)
{
    // COLORREF keeps red in the low byte while a 32-bit bitmap word keeps blue there, so each
    // colour is repacked as 0x00RRGGBB: kR, 0x000000FF as a COLORREF, becomes 0x00FF0000. px must
    // hold w × h entries, and 32-bit rows need no padding.
    std::vector<std::uint32_t> bits(px.size());
    for (size_t i = 0; i < px.size(); ++i)
        bits[i] = (static_cast<std::uint32_t>(GetRValue(px[i])) << 16) |
                  (static_cast<std::uint32_t>(GetGValue(px[i])) << 8) | GetBValue(px[i]);
    // bits is freed on return, so the tests rely on the bitmap holding its own copy of the pixels.
    return CreateBitmap(w, h, 1, 32, bits.data());
}

constexpr COLORREF kW = RGB(255, 255, 255);
constexpr COLORREF kK = RGB(0, 0, 0);
constexpr COLORREF kR = RGB(255, 0, 0);
constexpr COLORREF kB = RGB(0, 0, 255);

TEST(GdiBlit, BitBltCopiesAndStaysInsideTheSource)
{
    platform::MemoryBitmap src(nullptr, MakeBitmap(2, 2, {kR, kB, kB, kR}));
    TestCanvas canvas(6, 6, kW);
    // Asks for 4 × 4 from a 2 × 2 source: only the source's pixels arrive.
    ASSERT_TRUE(BitBlt(canvas.dc(), 1, 1, 4, 4, src.Dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(canvas.At(1, 1), kR);
    EXPECT_EQ(canvas.At(2, 1), kB);
    EXPECT_EQ(canvas.At(1, 2), kB);
    EXPECT_EQ(canvas.At(2, 2), kR);
    // (3, 3) lies inside the requested 4 × 4 area but past the 2 × 2 source, so nothing is written
    // there.
    EXPECT_EQ(canvas.At(3, 3), kW);
    // (0, 0) is outside the destination rectangle, which starts at (1, 1).
    EXPECT_EQ(canvas.At(0, 0), kW);
}

TEST(GdiBlit, BlitOntoItselfReadsThePixelsAsTheyWereBefore)
{
    // Shifted down by one within the same bitmap: a copy that wrote each
    // row as it read the next would smear the first row down the column.
    platform::MemoryBitmap bitmap(nullptr, MakeBitmap(1, 4, {kR, kB, kK, kW}));
    // Source and destination are the same device context, and the two rectangles overlap in rows 1
    // and 2.
    ASSERT_TRUE(BitBlt(bitmap.Dc(), 0, 1, 1, 3, bitmap.Dc(), 0, 0, SRCCOPY));
    // Row 0 is outside the destination and keeps red, while rows 1 to 3 hold the old rows 0 to 2.
    const COLORREF expected[] = {kR, kR, kB, kK};
    for (int y = 0; y < 4; ++y)
        EXPECT_EQ(GetPixel(bitmap.Dc(), 0, y), expected[y]) << y;
}

TEST(GdiBlit, RasterOperationsCombineSourceAndDestination)
{
    platform::MemoryBitmap src(nullptr, MakeBitmap(1, 1, {RGB(0xF0, 0x0F, 0xFF)}));
    struct Case
    {
        DWORD rop;
        COLORREF expected;
    } cases[] = {
        {SRCCOPY, RGB(0xF0, 0x0F, 0xFF)},    {SRCAND, RGB(0x30, 0x0C, 0x33)},
        {SRCPAINT, RGB(0xF3, 0x3F, 0xFF)},   {SRCINVERT, RGB(0xC3, 0x33, 0xCC)},
        {NOTSRCCOPY, RGB(0x0F, 0xF0, 0x00)}, {DSTINVERT, RGB(0xCC, 0xC3, 0xCC)},
        {BLACKNESS, RGB(0, 0, 0)},           {WHITENESS, RGB(255, 255, 255)},
    };
    // Each case gets a fresh canvas of 0x33, 0x3C, 0x33, so every operation sees the same
    // destination rather than the previous result. Worked for red: source 0xF0 and destination
    // 0x33 give AND 0x30, OR 0xF3 and XOR 0xC3, with NOT source 0x0F and NOT destination 0xCC.
    for (const Case& c : cases) {
        TestCanvas canvas(1, 1, RGB(0x33, 0x3C, 0x33));
        BitBlt(canvas.dc(), 0, 0, 1, 1, src.Dc(), 0, 0, c.rop);
        // The operation code is printed in hex when a case fails.
        EXPECT_EQ(canvas.At(0, 0), c.expected) << std::hex << c.rop;
    }
}

TEST(GdiBlit, ColourOnColourPicksPixelsAndMirrors)
{
    platform::MemoryBitmap src(nullptr, MakeBitmap(3, 1, {kR, kK, kB}));
    TestCanvas canvas(6, 1, kW);
    // The stretch mode belongs to the destination device context, so it is set on the canvas
    // before its StretchBlt.
    SetStretchBltMode(canvas.dc(), COLORONCOLOR);
    StretchBlt(canvas.dc(), 0, 0, 6, 1, src.Dc(), 0, 0, 3, 1, SRCCOPY);
    const COLORREF doubled[] = {kR, kR, kK, kK, kB, kB};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(canvas.At(x, 0), doubled[x]) << x;

    // A negative destination width mirrors.
    StretchBlt(canvas.dc(), 3, 0, -3, 1, src.Dc(), 0, 0, 3, 1, SRCCOPY);
    // x = 3 with width -3 covers x 0 to 2 from right to left, so blue lands at 0 and red at 2.
    // Columns 3 to 5 keep the doubled black, blue, blue.
    EXPECT_EQ(canvas.At(0, 0), kB);
    EXPECT_EQ(canvas.At(2, 0), kR);

    // Shrinking keeps whole source pixels, no mixing.
    platform::MemoryBitmap wide(nullptr, MakeBitmap(4, 1, {kR, kR, kB, kB}));
    TestCanvas small(2, 1, kW);
    // small is a new device context that starts in the default mode, so COLORONCOLOR is set again.
    SetStretchBltMode(small.dc(), COLORONCOLOR);
    StretchBlt(small.dc(), 0, 0, 2, 1, wide.Dc(), 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(small.At(0, 0), kR);
    EXPECT_EQ(small.At(1, 0), kB);
}

TEST(GdiBlit, HalftoneAveragesAreas)
{
    // 2 × 2 checker to one pixel: the mean of all four.
    platform::MemoryBitmap checker(nullptr, MakeBitmap(2, 2, {kW, kK, kK, kW}));
    TestCanvas one(1, 1, kR);
    SetStretchBltMode(one.dc(), HALFTONE);
    StretchBlt(one.dc(), 0, 0, 1, 1, checker.Dc(), 0, 0, 2, 2, SRCCOPY);
    // (255 + 0 + 0 + 255) / 4 = 127.5, which the expected value takes as 128.
    EXPECT_EQ(one.At(0, 0), RGB(128, 128, 128));

    // 3 → 2: each destination pixel covers one and a half source pixels.
    platform::MemoryBitmap row(
        nullptr, MakeBitmap(3, 1, {RGB(0, 0, 0), RGB(90, 90, 90), RGB(180, 180, 180)}));
    TestCanvas two(2, 1, kR);
    SetStretchBltMode(two.dc(), HALFTONE);
    StretchBlt(two.dc(), 0, 0, 2, 1, row.Dc(), 0, 0, 3, 1, SRCCOPY);
    EXPECT_EQ(two.At(0, 0), RGB(30, 30, 30));    // (0 + 0.5·90) / 1.5
    EXPECT_EQ(two.At(1, 0), RGB(150, 150, 150)); // (0.5·90 + 180) / 1.5

    // The same picture in colour-on-colour mode takes single pixels.
    SetStretchBltMode(two.dc(), COLORONCOLOR);
    // The expected values match the source pixel under each destination pixel's centre: 0.5 × 1.5
    // = 0.75 falls in pixel 0 and 1.5 × 1.5 = 2.25 in pixel 2, so the grey of pixel 1 is never
    // picked.
    StretchBlt(two.dc(), 0, 0, 2, 1, row.Dc(), 0, 0, 3, 1, SRCCOPY);
    EXPECT_EQ(two.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(two.At(1, 0), RGB(180, 180, 180));
}

TEST(GdiBlit, DefaultStretchModeKeepsDarkLinesWhenShrinking)
{
    // Black on white: the eliminated rows are ANDed in, so a thin dark line
    // survives a 4 → 1 shrink.
    platform::MemoryBitmap lines(nullptr, MakeBitmap(1, 4, {kW, kW, kK, kW}));
    TestCanvas canvas(1, 1, kR);
    // A new canvas reports BLACKONWHITE without any SetStretchBltMode call.
    EXPECT_EQ(GetStretchBltMode(canvas.dc()), BLACKONWHITE);
    StretchBlt(canvas.dc(), 0, 0, 1, 1, lines.Dc(), 0, 0, 1, 4, SRCCOPY);
    // White AND white AND black AND white is black, and the red the canvas started with is
    // replaced.
    EXPECT_EQ(canvas.At(0, 0), kK);
}

TEST(GdiBlit, PatternBrushFollowsTheBrushOrigin)
{
    // 2 × 1 pattern: red, blue.
    HBITMAP pat = MakeBitmap(2, 1, {kR, kB});
    HBRUSH brush = CreatePatternBrush(pat);
    DeleteObject(pat); // the brush keeps its own copy
    TestCanvas canvas(4, 1, kW);
    RECT all{0, 0, 4, 1};
    FillRect(canvas.dc(), &all, brush);
    // With the default origin, pixel x takes pattern entry x mod 2.
    EXPECT_EQ(canvas.At(0, 0), kR);
    EXPECT_EQ(canvas.At(1, 0), kB);
    // Moving the brush origin to x = 1 shifts the pattern right by one, so pixel x takes entry (x
    // − 1) mod 2. x = 0 gets entry 1 (blue) and x = 3 gets entry 0 (red).
    SetBrushOrgEx(canvas.dc(), 1, 0, nullptr);
    FillRect(canvas.dc(), &all, brush);
    EXPECT_EQ(canvas.At(0, 0), kB);
    EXPECT_EQ(canvas.At(1, 0), kR);
    EXPECT_EQ(canvas.At(3, 0), kR);
    DeleteObject(brush);
}

TEST(GdiBlit, TransparentAndAlphaBlits)
{
    platform::MemoryBitmap keyed(nullptr, MakeBitmap(2, 1, {RGB(255, 0, 255), kB}));
    TestCanvas canvas(2, 1, kW);
    TransparentBlt(canvas.dc(), 0, 0, 2, 1, keyed.Dc(), 0, 0, 2, 1, RGB(255, 0, 255));
    // The first source pixel matches the key colour exactly, so the canvas keeps its white there.
    EXPECT_EQ(canvas.At(0, 0), kW);
    EXPECT_EQ(canvas.At(1, 0), kB);

    // Premultiplied half-transparent black over white: mid grey.
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The pixel is then written through bits: alpha 0x80 = 128 in the top byte and a colour of
    // zero, already premultiplied.
    ASSERT_NE(bits, nullptr);
    *static_cast<std::uint32_t*>(bits) = 0x80000000u;
    platform::MemoryBitmap half(nullptr, dib);
    TestCanvas target(1, 1, kW);
    // SourceConstantAlpha 255 adds no extra fading, and AC_SRC_ALPHA makes the blend use the
    // pixel's own alpha.
    AlphaBlend(target.dc(), 0, 0, 1, 1, half.Dc(), 0, 0, 1, 1,
               BLENDFUNCTION{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA});
    // Premultiplied over: 0 + 255 × (255 − 128) / 255 = 127.
    EXPECT_EQ(target.At(0, 0), RGB(127, 127, 127));
}

TEST(GdiBlit, StretchDIBitsReadsBottomUpRows)
{
    // 24-bit, 1 × 2, bottom-up: the first row in memory is the bottom one.
    const unsigned char rows[] = {0, 0, 255, 0, /* bottom: red */ 255, 0, 0, 0 /* top: blue */};
    // Each 24-bit row is three bytes in the order B, G, R plus one byte of padding to reach four,
    // so 0, 0, 255 is red and 255, 0, 0 is blue.
    BITMAPINFO info{};
    info.bmiHeader.biWidth = 1;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biBitCount = 24;
    TestCanvas canvas(1, 4, kW);
    SetStretchBltMode(canvas.dc(), COLORONCOLOR);
    // The two source rows are stretched to four destination rows, and the call is expected to
    // report 4.
    ASSERT_EQ(
        StretchDIBits(canvas.dc(), 0, 0, 1, 4, 0, 0, 1, 2, rows, &info, DIB_RGB_COLORS, SRCCOPY),
        4);
    // The top two canvas rows come from the second row in memory and the bottom two from the
    // first.
    EXPECT_EQ(canvas.At(0, 0), kB);
    EXPECT_EQ(canvas.At(0, 1), kB);
    EXPECT_EQ(canvas.At(0, 2), kR);
    EXPECT_EQ(canvas.At(0, 3), kR);
}

TEST(GdiObjects, DeletingASelectedObjectWaitsForItsRelease)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bmp = CreateCompatibleBitmap(dc, 4, 4);
    HBITMAP old = SelectObject(dc, bmp);
    // DeleteObject reports success on a selected bitmap. The handle only goes away once
    // SelectObject swaps it out, after which GetObjectType reports 0.
    EXPECT_TRUE(DeleteObject(bmp));
    // Still usable while selected.
    EXPECT_EQ(GetObjectType(bmp), static_cast<DWORD>(OBJ_BITMAP));
    RECT all{0, 0, 4, 4};
    EXPECT_TRUE(FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    SelectObject(dc, old);
    EXPECT_EQ(GetObjectType(bmp), 0u);
    // A bitmap lives in one device context at a time.
    HBITMAP shared = CreateCompatibleBitmap(dc, 2, 2);
    HDC other = CreateCompatibleDC(nullptr);
    EXPECT_NE(SelectObject(dc, shared), nullptr);
    // shared is already selected into dc, so selecting it into other fails with a null return.
    EXPECT_EQ(SelectObject(other, shared), nullptr);
    DeleteDC(other);
    DeleteDC(dc); // releases `shared`, which is then freed normally
    EXPECT_TRUE(DeleteObject(shared));
    // The first delete freed it, so the second finds no object and reports failure.
    EXPECT_FALSE(DeleteObject(shared));
    // Stock objects survive deletion.
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH)));
    // DeleteObject reported success on the stock brush, yet it is still a brush afterwards.
    EXPECT_EQ(GetObjectType(GetStockObject(WHITE_BRUSH)), static_cast<DWORD>(OBJ_BRUSH));
}

TEST(GdiShapes, RectangleFrameEdgeAndLines)
{
    TestCanvas canvas(8, 8, kW);
    HPEN pen = CreatePen(PS_SOLID, 1, kR);
    HBRUSH brush = CreateSolidBrush(kB);
    HPEN oldPen = SelectObject(canvas.dc(), pen);
    HBRUSH oldBrush = SelectObject(canvas.dc(), brush);
    // Rectangle covers x and y from 1 to 4. The pen draws the border pixels and the brush fills 2
    // to 3.
    Rectangle(canvas.dc(), 1, 1, 5, 5);
    EXPECT_EQ(canvas.At(1, 1), kR);
    EXPECT_EQ(canvas.At(4, 4), kR); // the outline is inside the rectangle
    EXPECT_EQ(canvas.At(2, 2), kB);
    EXPECT_EQ(canvas.At(5, 5), kW);

    // The red pen stays selected, so the line below is drawn red.
    canvas.Fill(kW);
    MoveToEx(canvas.dc(), 0, 7, nullptr);
    LineTo(canvas.dc(), 7, 7);
    EXPECT_EQ(canvas.At(0, 7), kR);
    EXPECT_EQ(canvas.At(6, 7), kR);
    EXPECT_EQ(canvas.At(7, 7), kW); // the end point is not drawn

    canvas.Fill(kW);
    RECT rc{0, 0, 4, 4};
    // BF_ADJUST shrinks rc by the one-pixel border on each side, turning {0, 0, 4, 4} into {1, 1,
    // 3, 3}. Sunken outer puts shadow on the top and left and highlight on the bottom and right.
    DrawEdge(canvas.dc(), &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
    EXPECT_EQ(canvas.At(0, 0), GetSysColor(COLOR_3DSHADOW));
    EXPECT_EQ(canvas.At(3, 3), GetSysColor(COLOR_3DHIGHLIGHT));
    EXPECT_EQ(canvas.At(3, 0), GetSysColor(COLOR_3DHIGHLIGHT)); // bottom-right wins the corner
    EXPECT_EQ(rc.left, 1);
    EXPECT_EQ(rc.bottom, 3);

    SelectObject(canvas.dc(), oldPen);
    SelectObject(canvas.dc(), oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST(GdiPlus, FillRectangleBlendsByAlphaWithinTheClip)
{
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::ULONG_PTR token = 0;
    // GdiplusStartup must succeed before any Graphics is made, and the token is handed back to
    // GdiplusShutdown at the end.
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    TestCanvas canvas(4, 1, RGB(230, 230, 230));
    // Column 3 is kept out of the clip, so the fill from x = 1 to 3 only reaches columns 1 and 2.
    ExcludeClipRect(canvas.dc(), 3, 0, 4, 1);
    Gdiplus::Graphics g(canvas.dc());
    // Color takes alpha first: 120 of 255 over the 230 background, which leaves 135 of the
    // background.
    Gdiplus::SolidBrush dim(Gdiplus::Color(120, 50, 50, 50));
    EXPECT_EQ(g.FillRectangle(&dim, 1, 0, 3, 1), Gdiplus::Ok);
    EXPECT_EQ(canvas.At(0, 0), RGB(230, 230, 230));
    // 50·120/255 + 230·135/255 = 23.5 + 121.8
    EXPECT_EQ(canvas.At(1, 0), RGB(145, 145, 145));
    // Column 3 is inside the filled rectangle but excluded from the clip, so it keeps 230.
    EXPECT_EQ(canvas.At(3, 0), RGB(230, 230, 230));
    Gdiplus::GdiplusShutdown(token);
}

} // namespace
