/*
 * Checks how CxImage decodes PNG, JPEG and GIF pictures from files and from memory, how it reports
 * bad input, how Crop behaves and how EXIF orientation is applied, using pictures that the
 * fixtures build in memory. Each test encodes a Picture whose pixels are known, decodes it while
 * asking for CXIMAGE_FORMAT_JPG, and compares pixels read through PixelFromTop, which turns
 * GetPixelColor's bottom-up rows into the fixtures' top-down rows. Several tests pass PNG or GIF
 * bytes while asking for JPG and then check GetType, to show that the content decides the format.
 * One test calls CPictureDecoder directly with a sink that refuses memory, to check the size
 * limit.
 */
#include "core/picture/CxImage.h"
#include "tests/support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>

using namespace fixtures;

namespace {

// GetPixelColor counts rows from the bottom; fixtures count from the top.
Rgba PixelFromTop(const CxImage& img, int x, int top)
{
    // Row h-1-top turns a row counted from the top into one counted from the bottom: in a 23-row
    // picture, top 0 reads row 22 and top 22 reads row 0.
    RGBQUAD q = img.GetPixelColor(x, static_cast<long>(img.GetHeight()) - 1 - top, true);
    // rgbReserved is passed through as the alpha, so the comparisons also check transparency.
    return {q.rgbRed, q.rgbGreen, q.rgbBlue, q.rgbReserved};
}

// Only the colour channels are compared and alpha is ignored, so lossy JPEG decodes can be checked
// within a tolerance.
bool Near(Rgba a, Rgba b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

// Top half red, bottom half blue, to see which way up rows come out.
Picture TwoBands(int w, int h)
{
    // With h = 30, rows 0 to 14 are red and rows 15 to 29 blue; with an odd height the extra row
    // is blue.
    return Painted(w, h, [h](int, int y) {
        return y < h / 2 ? Rgba{220, 20, 20, 255} : Rgba{20, 20, 220, 255};
    });
}

} // namespace

TEST(CxImageDecode, PngRgbaKeepsEveryPixelAndStoredColourUnderTransparency)
{
    Picture p = PhotoLike(37, 23);
    // An alpha of 0 with a distinct colour: the exact comparison below fails if decoding
    // premultiplies or clears the colour of transparent pixels.
    p.at(5, 7) = {10, 11, 255, 0}; // fully transparent, colour must survive
    // PNG bytes with a JPG request: the GetType check below shows that the signature, not the
    // request, picks the decoder.
    CxImage img(EncodePng(p, PngKind::Rgba), CXIMAGE_FORMAT_JPG);
    ASSERT_TRUE(img.IsValid()) << img.GetLastError();
    EXPECT_EQ(img.GetType(), CXIMAGE_FORMAT_PNG);
    ASSERT_EQ(img.GetWidth(), 37u);
    ASSERT_EQ(img.GetHeight(), 23u);
    EXPECT_TRUE(img.AlphaIsValid());
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            ASSERT_EQ(PixelFromTop(img, x, y), p.at(x, y)) << x << "," << y;
    // Bottom-up layout: row 0 of the bits is the picture's last row.
    EXPECT_EQ(img.GetBits()[2], p.at(0, 22).r);
    // Each row of the bits is padded to a multiple of 4 bytes, so 37 pixels wide does not give a
    // stride equal to the row's pixel bytes.
    EXPECT_EQ(img.GetEffWidth() % 4, 0u);
}

TEST(CxImageDecode, InterlacedPngMatchesPlainPng)
{
    Picture p = PhotoLike(29, 31, 3);
    // Both kinds, with and without alpha, so the de-interlacing is checked for 4 and 3 channels.
    for (PngKind kind : {PngKind::Rgba, PngKind::Rgb}) {
        CxImage plain(EncodePng(p, kind, false), CXIMAGE_FORMAT_JPG);
        CxImage laced(EncodePng(p, kind, true), CXIMAGE_FORMAT_JPG);
        ASSERT_TRUE(plain.IsValid() && laced.IsValid()) << laced.GetLastError();
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                ASSERT_EQ(PixelFromTop(laced, x, y), PixelFromTop(plain, x, y));
    }
}

TEST(CxImageDecode, PalettePngGivesPaletteColourAndTransparency)
{
    Picture p = PhotoLike(16, 16);
    // The 16 x 16 picture has exactly 256 pixels, so pixel i holds index i in its red channel.
    for (int i = 0; i < 256; ++i)
        p.pixels[static_cast<size_t>(i)].r = static_cast<std::uint8_t>(i); // palette index
    CxImage img(EncodePng(p, PngKind::PaletteWithTransparency), CXIMAGE_FORMAT_JPG);
    ASSERT_TRUE(img.IsValid()) << img.GetLastError();
    for (int i : {0, 9, 10, 200, 255}) {
        // Index i sits at x = i % 16, row i / 16: 200 is at (8, 12). For 200 the expected blue is
        // 200 * 3 = 600, which the uint8 cast wraps to 88.
        Rgba got = PixelFromTop(img, i % 16, i / 16);
        EXPECT_EQ(got, (Rgba{static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                             static_cast<std::uint8_t>(i * 3),
                             static_cast<std::uint8_t>(i < 10 ? 0 : 255)}))
            << i;
    }
}

TEST(CxImageDecode, SixteenBitGreyBecomesEightBitRgb)
{
    Picture p = PhotoLike(8, 4);
    CxImage img(EncodePng(p, PngKind::Gray16), CXIMAGE_FORMAT_JPG);
    ASSERT_TRUE(img.IsValid()) << img.GetLastError();
    EXPECT_FALSE(img.AlphaIsValid());
    Rgba got = PixelFromTop(img, 3, 2);
    EXPECT_EQ(got.r, got.g);
    EXPECT_EQ(got.g, got.b);
    EXPECT_NEAR(got.r, p.at(3, 2).g, 1); // high byte of the 16-bit sample
    EXPECT_EQ(got.a, 255);
}

TEST(CxImageDecode, JpegVariantsComeOutRightWayUp)
{
    struct Case
    {
        const char* name;
        JpegOptions options;
    };
    const Case cases[] = {
        {"4:2:0", {}},
        {"4:4:4", {1, 1}},
        {"progressive", {2, 2, true}},
        {"grey", {1, 1, false, true}},
        {"cmyk", {1, 1, false, false, true}},
    };
    Picture p = TwoBands(40, 30);
    for (const Case& c : cases) {
        CxImage img(EncodeJpeg(p, c.options), CXIMAGE_FORMAT_JPG);
        ASSERT_TRUE(img.IsValid()) << c.name << ": " << img.GetLastError();
        EXPECT_EQ(img.GetType(), CXIMAGE_FORMAT_JPG);
        EXPECT_FALSE(img.AlphaIsValid());
        // Rows 3 and 26 are well inside their bands, away from the border at row 15, where JPEG
        // blocks blend red into blue.
        Rgba top = PixelFromTop(img, 20, 3), bottom = PixelFromTop(img, 20, 26);
        // A grey JPEG keeps no hue, so only the top band's level is checked there.
        if (c.options.gray) {
            EXPECT_TRUE(Near(top, {20, 20, 20, 255}, 6)) << c.name;
        } else {
            EXPECT_TRUE(Near(top, {220, 20, 20, 255}, 12)) << c.name;
            EXPECT_TRUE(Near(bottom, {20, 20, 220, 255}, 12)) << c.name;
        }
    }
}

TEST(CxImageDecode, GifFirstFrameTransparencyAndInterlace)
{
    const std::vector<Rgba> palette = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {10, 20, 30}};
    GifFrame first{0, 0, 6, 9, {}};
    for (int i = 0; i < 54; ++i)
        first.indices.push_back(static_cast<std::uint8_t>(1 + (i / 6) % 3)); // row r: colour 1+r%3
    GifFrame second = first;
    // The second frame is all green; row 0 coming out red shows that only the first frame is
    // decoded.
    for (auto& v : second.indices)
        v = 2;
    // An interlaced GIF stores its rows in four passes; the decoded rows must still come out in
    // top-down order.
    for (bool interlaced : {false, true}) {
        CxImage img(EncodeGif(6, 9, palette, {first, second}, 3, interlaced), CXIMAGE_FORMAT_JPG);
        ASSERT_TRUE(img.IsValid()) << img.GetLastError();
        EXPECT_EQ(img.GetType(), CXIMAGE_FORMAT_GIF);
        ASSERT_TRUE(img.AlphaIsValid());
        for (int r = 0; r < 9; ++r) {
            const Rgba& want = palette[static_cast<size_t>(1 + r % 3)];
            Rgba got = PixelFromTop(img, 2, r);
            EXPECT_EQ(got.r, want.r) << "row " << r << " interlaced " << interlaced;
            EXPECT_EQ(got.g, want.g);
            EXPECT_EQ(got.b, want.b);
            // Index 3 is the transparent one: stored colour kept, alpha 0.
            EXPECT_EQ(got.a, r % 3 == 2 ? 0 : 255);
        }
    }
}

TEST(CxImageDecode, GifFrameSmallerThanScreenIsPlacedOnBackground)
{
    const std::vector<Rgba> palette = {{9, 8, 7}, {255, 255, 255}};
    // A 2 x 2 frame at (2, 1) on a 5 x 4 screen covers columns 2 to 3 of rows 1 to 2; the pixels
    // around it are expected in palette entry 0, opaque.
    GifFrame f{2, 1, 2, 2, {1, 1, 1, 1}};
    CxImage img(EncodeGif(5, 4, palette, {f}), CXIMAGE_FORMAT_JPG);
    ASSERT_TRUE(img.IsValid()) << img.GetLastError();
    EXPECT_EQ(PixelFromTop(img, 2, 1), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(PixelFromTop(img, 0, 0), (Rgba{9, 8, 7, 255}));
    EXPECT_EQ(PixelFromTop(img, 4, 3), (Rgba{9, 8, 7, 255}));
}

TEST(CxImageDecode, FileAndMemoryAgreeWhateverTheName)
{
    TempDir dir;
    auto bytes = EncodePng(PhotoLike(10, 10), PngKind::Rgb);
    // A PNG called .jpg still opens: the content decides.
    CxImage fromFile(dir.Write("really-a-png.jpg", bytes), CXIMAGE_FORMAT_JPG);
    CxImage fromMemory(bytes, CXIMAGE_FORMAT_JPG);
    ASSERT_TRUE(fromFile.IsValid()) << fromFile.GetLastError();
    EXPECT_EQ(fromFile.GetType(), CXIMAGE_FORMAT_PNG);
    EXPECT_EQ(PixelFromTop(fromFile, 4, 4), PixelFromTop(fromMemory, 4, 4));
    // A successful load leaves no error text behind.
    EXPECT_TRUE(fromFile.GetLastError().empty());
}

TEST(CxImageDecode, BadInputGetsAClearErrorAndNoPicture)
{
    TempDir dir;
    auto jpeg = EncodeJpeg(PhotoLike(64, 64));
    auto png = EncodePng(PhotoLike(64, 64), PngKind::Rgb);
    auto gif =
        EncodeGif(16, 16, {{0, 0, 0}}, {GifFrame{0, 0, 16, 16, std::vector<std::uint8_t>(256, 0)}});

    auto hugeJpeg = jpeg;
    SetJpegSize(hugeJpeg, 65000, 65000);
    auto hugePng = png;
    SetPngSize(hugePng, 100000, 100000);
    auto zeroPng = png;
    SetPngSize(zeroPng, 0, 64);
    // 65535 is the largest size a GIF's 16-bit fields can hold; a single 1 x 1 frame keeps the
    // file tiny.
    auto hugeGif = EncodeGif(65535, 65535, {{0, 0, 0}}, {GifFrame{0, 0, 1, 1, {0}}});
    auto zeroGif = EncodeGif(0, 0, {{0, 0, 0}}, {GifFrame{0, 0, 0, 0, {}}});
    auto zeroJpeg = jpeg;
    SetJpegSize(zeroJpeg, 64, 0);
    auto badCrcPng = png;
    // Byte 17 lies inside IHDR's width field (bytes 16 to 19, after the 8-byte signature and the
    // chunk's length and type), so the stored CRC no longer matches.
    badCrcPng[17] ^= 0x01; // IHDR width changed, checksum not

    // Keeps the first half of the bytes, cutting the file inside its pixel data.
    auto half = [](std::vector<unsigned char> v) {
        v.resize(v.size() / 2);
        return v;
    };
    const std::string fifo = dir.path() + "pipe.jpg";
    // A FIFO that no process writes to: the decoder has to reject it by file type instead of
    // waiting in open or read.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        const char* name;
        std::string path;
        const char* expect; // a fragment of the message
    };
    const Case cases[] = {
        {"missing file", dir.path() + "nothing-here.png", "No such file"},
        {"empty file", dir.Write("empty.jpg", std::string()), "empty"},
        {"text named .jpg", dir.Write("notes.jpg", std::string("hello, world\n")), "not a picture"},
        {"truncated jpeg", dir.Write("t.jpg", half(jpeg)), "ends before"},
        {"truncated png", dir.Write("t.png", half(png)), "ends before"},
        {"truncated gif", dir.Write("t.gif", half(gif)), "ends before"},
        {"huge jpeg", dir.Write("h.jpg", hugeJpeg), "too large"},
        {"huge png", dir.Write("h.png", hugePng), "too large"},
        {"huge gif", dir.Write("h.gif", hugeGif), "too large"},
        {"zero png", dir.Write("z.png", zeroPng), "zero"},
        {"zero gif", dir.Write("z.gif", zeroGif), "no pixels"},
        {"zero jpeg", dir.Write("z.jpg", zeroJpeg), "JPEG"},
        {"bad checksum png", dir.Write("c.png", badCrcPng), "PNG"},
        {"folder", dir.path(), "is a folder, not a picture"},
        // No writer ever comes: a blocking open would never return.
        {"fifo", fifo, "not a regular file"},
    };
    // Every failure must leave width 0 and a message that contains the expected fragment.
    for (const Case& c : cases) {
        CxImage img(c.path, CXIMAGE_FORMAT_JPG);
        EXPECT_FALSE(img.IsValid()) << c.name;
        EXPECT_EQ(img.GetWidth(), 0u) << c.name;
        EXPECT_NE(img.GetLastError().find(c.expect), std::string::npos)
            << c.name << ": " << img.GetLastError();
        // The message has to read as a sentence ending in a full stop.
        EXPECT_EQ(img.GetLastError().back(), '.') << c.name << ": a sentence";
    }
}

namespace {

// Fails the test if the decoder ever asks for pixel memory.
class RefusingSink : public CPictureSink
{
public:
    // Records that the decoder got as far as asking for pixel memory, then refuses it.
    bool Begin(DWORD, DWORD, bool, bool, std::string&) override
    {
        began = true;
        return false;
    }
    bool WantsRow(DWORD) const override { return false; }
    RowBuffers Row(DWORD) override { return {}; }
    void RowDone(DWORD) override {}
    bool began = false;
};

} // namespace

TEST(CxImageDecode, OversizedPictureIsRefusedBeforeAnyPixelMemory)
{
    auto png = EncodePng(PhotoLike(8, 8), PngKind::Rgb);
    // 20000 x 10000 is 200 million pixels, while the stored pixel data is only that of an 8 x 8
    // picture.
    SetPngSize(png, 20000, 10000); // 200 million pixels, beyond the budget
    RefusingSink sink;
    PictureDecodeResult r = CPictureDecoder::DecodeMemory(png, sink);
    EXPECT_FALSE(r.ok);
    // Begin was never called, so the size was refused from the header before any pixel memory was
    // requested.
    EXPECT_FALSE(sink.began);
    EXPECT_NE(r.error.find("too large"), std::string::npos) << r.error;
}

TEST(CxImageCrop, ClampsAcceptsEitherOrderAndCountsFromTheTop)
{
    Picture p = PhotoLike(20, 10);
    const CxImage original(EncodePng(p, PngKind::Rgba), CXIMAGE_FORMAT_JPG);
    ASSERT_TRUE(original.IsValid());
    struct Case
    {
        long l, t, r, b;
        int x0, y0, w, h; // expected result, from the top-left
    };
    // Right and bottom are exclusive: (2, 3, 7, 9) gives 5 x 6. Clamping turns -5 into 0, and 99
    // into 20 and 10, so (15, 8, 99, 99) leaves 5 x 2.
    const Case cases[] = {
        {2, 3, 7, 9, 2, 3, 5, 6},     {7, 9, 2, 3, 2, 3, 5, 6}, // reversed
        {-5, -5, 4, 2, 0, 0, 4, 2},                             // clamped low
        {15, 8, 99, 99, 15, 8, 5, 2},                           // clamped high
        {0, 0, 20, 10, 0, 0, 20, 10},                           // whole
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, because Crop with a null target works in place.
        CxImage img = original;
        EXPECT_TRUE(img.Crop(c.l, c.t, c.r, c.b, nullptr));
        ASSERT_EQ(img.GetWidth(), static_cast<DWORD>(c.w));
        ASSERT_EQ(img.GetHeight(), static_cast<DWORD>(c.h));
        EXPECT_TRUE(img.AlphaIsValid());
        for (int y = 0; y < c.h; ++y)
            for (int x = 0; x < c.w; ++x)
                ASSERT_EQ(PixelFromTop(img, x, y), p.at(c.x0 + x, c.y0 + y))
                    << c.l << "," << c.t << " at " << x << "," << y;
    }
}

TEST(CxImageCrop, EmptyRectangleLeavesThePictureWhole)
{
    Picture p = PhotoLike(20, 10);
    CxImage img(EncodePng(p, PngKind::Rgba), CXIMAGE_FORMAT_JPG);
    // Zero width, zero height, entirely to the right and entirely above: each is empty after
    // clamping. The same img is reused, so each failed Crop must leave it whole for the next.
    for (auto [l, t, r, b] : {std::tuple{3L, 3L, 3L, 8L}, std::tuple{0L, 4L, 20L, 4L},
                              std::tuple{25L, 0L, 30L, 10L}, std::tuple{0L, -9L, 20L, -1L}}) {
        EXPECT_FALSE(img.Crop(l, t, r, b, nullptr));
        EXPECT_EQ(img.GetWidth(), 20u);
        EXPECT_EQ(img.GetHeight(), 10u);
        EXPECT_EQ(PixelFromTop(img, 19, 9), p.at(19, 9));
    }
}

TEST(CxImageCrop, IntoAnotherObjectLeavesTheSourceAlone)
{
    Picture p = PhotoLike(20, 10);
    CxImage img(EncodePng(p, PngKind::Rgba), CXIMAGE_FORMAT_JPG);
    CxImage part;
    // Columns 1 to 3 of rows 1 to 2 go into part; img keeps its 20 columns.
    EXPECT_TRUE(img.Crop(1, 1, 4, 3, &part));
    EXPECT_EQ(img.GetWidth(), 20u);
    EXPECT_EQ(part.GetWidth(), 3u);
    EXPECT_EQ(PixelFromTop(part, 0, 0), p.at(1, 1));
}

TEST(CxImageDecode, ExifOrientationStandsThePictureUpright)
{
    // Stored: red, green / blue, yellow quadrants; 48 x 32, so a quarter turn shows.
    const Rgba R{220, 20, 20}, G{20, 200, 20}, B{20, 20, 220}, Y{230, 220, 20};
    // 48 x 32 with quadrants of 24 x 16, so a quarter turn both swaps the size and moves each
    // colour.
    const Picture stored =
        Painted(48, 32, [&](int x, int y) { return y < 16 ? (x < 24 ? R : G) : (x < 24 ? B : Y); });
    struct Case
    {
        int orientation;
        Rgba topLeft, topRight, bottomLeft, bottomRight;
    };
    const Case cases[] = {
        {1, R, G, B, Y}, // as stored
        {2, G, R, Y, B}, // mirrored left to right
        {3, Y, B, G, R}, // half a turn
        {4, B, Y, R, G}, // mirrored top to bottom
        {5, R, B, G, Y}, // mirrored across the main diagonal
        {6, B, R, Y, G}, // a quarter turn clockwise
        {7, Y, G, B, R}, // mirrored across the other diagonal
        {8, G, Y, R, B}, // a quarter turn anticlockwise
    };
    for (const Case& c : cases) {
        JpegOptions options;
        options.exifOrientation = c.orientation;
        CxImage img(EncodeJpeg(stored, options), CXIMAGE_FORMAT_JPG);
        ASSERT_TRUE(img.IsValid()) << c.orientation << ": " << img.GetLastError();
        // Orientations 5 to 8 swap the axes, so 48 x 32 stored becomes 32 x 48.
        const bool turned = c.orientation >= 5;
        const int w = turned ? 32 : 48, h = turned ? 48 : 32;
        ASSERT_EQ(img.GetWidth(), static_cast<DWORD>(w)) << c.orientation;
        ASSERT_EQ(img.GetHeight(), static_cast<DWORD>(h)) << c.orientation;
        // Sampling at the quarter points hits the middle of each quadrant, far from JPEG's
        // blending at the borders; 16 allows for compression loss.
        EXPECT_TRUE(Near(PixelFromTop(img, w / 4, h / 4), c.topLeft, 16)) << c.orientation;
        EXPECT_TRUE(Near(PixelFromTop(img, 3 * w / 4, h / 4), c.topRight, 16)) << c.orientation;
        EXPECT_TRUE(Near(PixelFromTop(img, w / 4, 3 * h / 4), c.bottomLeft, 16)) << c.orientation;
        EXPECT_TRUE(Near(PixelFromTop(img, 3 * w / 4, 3 * h / 4), c.bottomRight, 16))
            << c.orientation;
    }
}
