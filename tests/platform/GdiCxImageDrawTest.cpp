/*
 * Checks CxImage::Draw against a reference worked out from the picture itself. Sample decodes the
 * program's embedded JPEG once and shares it. OverWhite reads one pixel, flips the row order and
 * blends it over white, which is what a white canvas should then show. Each test draws onto a
 * TestCanvas and compares Snapshot or At results using Near, which allows a small per-channel
 * difference for rounding.
 */
#include "core/page/DataFolder.h"
#include "core/picture/CxImage.h"
#include "res/EmbeddedResources.h"
#include "res/ResourceIds.h"
#include "tests/platform/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

// The program's own sample picture, decoded.
const CxImage& Sample()
{
    // This is a function-local static, so the resource is decoded on first use. If it cannot be
    // found the image is empty, and the tests stop at their IsValid checks.
    static const CxImage image = [] {
        const auto bytes = res::FindEmbedded(IDR_SAMPLE_PICTURE, kEmbeddedFileType);
        return bytes ? CxImage(*bytes, CXIMAGE_FORMAT_JPG) : CxImage();
    }();
    return image;
}

// The picture's pixel (x, row from the top) as it looks over white.
COLORREF OverWhite(const CxImage& img, int x, int top)
{
    // CxImage rows count from the bottom, so the row numbered top from the top is GetHeight() − 1
    // − top.
    const RGBQUAD q = img.GetPixelColor(x, static_cast<long>(img.GetHeight()) - 1 - top, true);
    const unsigned a = q.rgbReserved;
    // Rounded blend over white: with a = 128 and c = 0, (0 + 255 × 127 + 127) / 255 = 127.
    auto mix = [a](unsigned c) { return static_cast<BYTE>((c * a + 255 * (255 - a) + 127) / 255); };
    return RGB(mix(q.rgbRed), mix(q.rgbGreen), mix(q.rgbBlue));
}

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    // The channel bytes promote to int, so the differences can go negative before std::abs.
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
           std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

TEST(CxImageDraw, UnscaledDrawShowsEveryPixelTheRightWayUp)
{
    const CxImage& img = Sample();
    ASSERT_TRUE(img.IsValid()) << img.GetLastError();
    const int w = static_cast<int>(img.GetWidth()), h = static_cast<int>(img.GetHeight());
    TestCanvas canvas(w + 4, h + 4, kWhite);
    ASSERT_TRUE(img.Draw(canvas.dc(), RECT{2, 2, 2 + w, 2 + h}));
    const std::vector<COLORREF> px = canvas.Snapshot();
    int wrong = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (!Near(px[static_cast<size_t>(y + 2) * (w + 4) + x + 2], OverWhite(img, x, y), 1))
                ++wrong;
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(canvas.At(1, 1), kWhite);
    EXPECT_EQ(canvas.At(w + 2, h + 2), kWhite);
}

TEST(CxImageDraw, StretchedDrawRepeatsPixelsAndHonoursTheClip)
{
    const CxImage& img = Sample();
    ASSERT_TRUE(img.IsValid());
    const int w = static_cast<int>(img.GetWidth()), h = static_cast<int>(img.GetHeight());
    TestCanvas canvas(2 * w, 2 * h, kWhite);
    const RECT leftHalf{0, 0, w, 2 * h};
    ASSERT_TRUE(img.Draw(canvas.dc(), RECT{0, 0, 2 * w, 2 * h}, &leftHalf));
    const std::vector<COLORREF> px = canvas.Snapshot();
    // Every 7th row and every 5th column of the picture's left half is sampled. At double size
    // each source pixel should fill a 2 × 2 block, which is checked at two opposite corners.
    for (int y = 0; y < h; y += 7)
        for (int x = 0; x < w / 2; x += 5) {
            const COLORREF want = OverWhite(img, x, y);
            EXPECT_TRUE(Near(px[static_cast<size_t>(2 * y) * (2 * w) + 2 * x], want, 1));
            EXPECT_TRUE(Near(px[static_cast<size_t>(2 * y + 1) * (2 * w) + 2 * x + 1], want, 1));
        }
    // The right half of the canvas is outside the clip passed to Draw, so it stays white.
    EXPECT_EQ(canvas.CountNot(kWhite, RECT{w, 0, 2 * w, 2 * h}), 0);
    // The clip is the drawing's own: the device context's is unchanged.
    RECT box;
    GetClipBox(canvas.dc(), &box);
    EXPECT_EQ(box.right, 2 * w);
}

TEST(CxImageDraw, SmoothDrawAveragesAndEmptyPicturesDrawNothing)
{
    const CxImage& img = Sample();
    ASSERT_TRUE(img.IsValid());
    const int w = static_cast<int>(img.GetWidth()), h = static_cast<int>(img.GetHeight());
    double r = 0, g = 0, b = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const COLORREF c = OverWhite(img, x, y);
            r += GetRValue(c);
            g += GetGValue(c);
            b += GetBValue(c);
        }
    const double n = static_cast<double>(w) * h;
    TestCanvas one(1, 1, kWhite);
    // The final true asks for a smooth draw, and the single pixel should then be close to the mean
    // of the whole picture over white.
    ASSERT_TRUE(img.Draw(one.dc(), RECT{0, 0, 1, 1}, nullptr, true));
    const COLORREF mean = RGB(static_cast<BYTE>(r / n + 0.5), static_cast<BYTE>(g / n + 0.5),
                              static_cast<BYTE>(b / n + 0.5));
    EXPECT_TRUE(Near(one.At(0, 0), mean, 2));

    TestCanvas canvas(4, 4, kWhite);
    EXPECT_FALSE(CxImage().Draw(canvas.dc(), RECT{0, 0, 4, 4}));
    // A zero-width target rectangle fails just as an empty picture does, and neither paints
    // anything.
    EXPECT_FALSE(img.Draw(canvas.dc(), RECT{2, 2, 2, 4}));
    EXPECT_EQ(canvas.CountNot(kWhite, RECT{0, 0, 4, 4}), 0);
}

} // namespace
