/*
 * Builds BMP, ICO and CUR files byte by byte in memory, then loads them through the platform's
 * loaders and checks sizes, pixels, colour tables and hot spots. InfoHeader writes the 40-byte
 * bitmap header and BmpFile puts the 14-byte file header in front of it. IconFile packs colour and
 * mask rows for each image behind an icon directory. The failure cases patch single bytes at known
 * header offsets and expect both a null handle and a reason, and the last test loads the program's
 * own artwork at its expected sizes.
 */
#include "platform/gdi/GdiSystem.h"
#include "res/ResourceIds.h"
#include "tests/platform/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Fields are written little-endian, low byte first.
void Put16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<unsigned char>(v));
    b.push_back(static_cast<unsigned char>(v >> 8));
}
void Put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}

// BITMAPINFOHEADER, colour table and rows as given (already padded).
Bytes InfoHeader(int w, int h, int bpp, int colours)
{
    // Fields in order: header size 40, width, height, planes 1, bits per pixel, compression 0
    // (uncompressed), image size 0, two resolutions 0, colours used and colours important 0. Bits
    // per pixel lands at offset 14 and compression at 16, which the damaged-file test patches.
    Bytes b;
    Put32(b, 40);
    Put32(b, static_cast<std::uint32_t>(w));
    Put32(b, static_cast<std::uint32_t>(h));
    Put16(b, 1);
    Put16(b, static_cast<unsigned>(bpp));
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, static_cast<std::uint32_t>(colours));
    Put32(b, 0);
    return b;
}

Bytes BmpFile(const Bytes& dib, size_t tableBytes)
{
    // File header: the BM signature, the total file size and a reserved zero. Then comes the
    // offset of the pixel rows, which follow the 14-byte file header, the 40-byte info header and
    // any colour table.
    Bytes b = {'B', 'M'};
    Put32(b, static_cast<std::uint32_t>(14 + dib.size()));
    Put32(b, 0);
    Put32(b, static_cast<std::uint32_t>(14 + 40 + tableBytes));
    b.insert(b.end(), dib.begin(), dib.end());
    return b;
}

TEST(GdiResources, TwentyFourBitBottomUpBmp)
{
    // 2 × 2: bottom row red, blue; top row green, white. Rows padded to 4 bytes.
    Bytes dib = InfoHeader(2, 2, 24, 0);
    // Each row is two BGR pixels, 6 bytes padded to 8, and the first row in memory is the bottom
    // one.
    const unsigned char rows[] = {0, 0, 255, 255, 0, 0, 0, 0, 0, 255, 0, 255, 255, 255, 0, 0};
    dib.insert(dib.end(), std::begin(rows), std::end(rows));
    std::string error;
    HBITMAP bmp = platform::LoadBitmapFromMemory(BmpFile(dib, 0), &error);
    ASSERT_NE(bmp, nullptr) << error;
    BITMAP bm;
    ASSERT_EQ(GetObject(bmp, sizeof bm, &bm), static_cast<int>(sizeof bm));
    EXPECT_EQ(bm.bmWidth, 2);
    EXPECT_EQ(bm.bmHeight, 2);
    platform::MemoryBitmap s(nullptr, bmp);
    // Pixel (0, 0) is the top-left one, so it comes from the second row in memory: green.
    EXPECT_EQ(GetPixel(s.Dc(), 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(s.Dc(), 1, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(s.Dc(), 0, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(s.Dc(), 1, 1), RGB(0, 0, 255));
}

TEST(GdiResources, PalettisedBmpKeepsItsColourTable)
{
    Bytes dib = InfoHeader(3, 1, 8, 2);
    // Entries are blue, green, red, reserved, so entry 0 is RGB(30, 20, 10) and entry 1 is RGB(50,
    // 100, 200).
    const unsigned char table[] = {10, 20, 30, 0, 200, 100, 50, 0};
    dib.insert(dib.end(), std::begin(table), std::end(table));
    // Indices 1, 0, 1, padded to 4 bytes.
    const unsigned char row[] = {1, 0, 1, 0};
    dib.insert(dib.end(), std::begin(row), std::end(row));
    HBITMAP bmp = platform::LoadBitmapFromMemory(BmpFile(dib, sizeof table));
    ASSERT_NE(bmp, nullptr);
    platform::MemoryBitmap s(nullptr, bmp);
    EXPECT_EQ(GetPixel(s.Dc(), 0, 0), RGB(50, 100, 200));
    EXPECT_EQ(GetPixel(s.Dc(), 1, 0), RGB(30, 20, 10));
    RGBQUAD colours[4];
    // Four entries are asked for, but only the two the file declares come back.
    ASSERT_EQ(GetDIBColorTable(s.Dc(), 0, 4, colours), 2u);
    EXPECT_EQ(colours[1].rgbRed, 50);
    EXPECT_EQ(colours[1].rgbBlue, 200);
}

TEST(GdiResources, DamagedBmpsAreRefusedWithAReason)
{
    Bytes dib = InfoHeader(4, 4, 24, 0);
    // A 4-pixel 24-bit row is 12 bytes, already a multiple of 4, so the file is 14 + 40 + 48 = 102
    // bytes with no padding.
    dib.resize(dib.size() + 4 * 12); // four rows of 12 bytes
    const Bytes good = BmpFile(dib, 0);
    std::string fine;
    HBITMAP ok = platform::LoadBitmapFromMemory(good, &fine);
    EXPECT_NE(ok, nullptr) << fine;
    DeleteObject(ok);
    // One byte short of the rows the header promises.
    const Bytes shortRows(good.begin(),
                          good.begin() + static_cast<std::ptrdiff_t>(good.size() - 1));
    struct Case
    {
        const char* what;
        Bytes data;
    };
    Bytes notBmp = good;
    notBmp[0] = 'X';
    Bytes cut = good;
    // 30 bytes stop partway through the info header.
    cut.resize(30);
    Bytes rle = good;
    rle[14 + 16] = 1; // BI_RLE8
    Bytes depth = good;
    // The test expects 16 bits per pixel to be refused.
    depth[14 + 14] = 16;
    for (const Case& c :
         {Case{"short rows", shortRows}, Case{"not BMP", notBmp}, Case{"cut header", cut},
          Case{"compressed", rle}, Case{"16-bit", depth}}) {
        std::string error;
        // Every case must return null and leave a non-empty message in error.
        EXPECT_EQ(platform::LoadBitmapFromMemory(c.data, &error), nullptr) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

// An ICO/CUR file from images given as (size, bpp, pixel function).
struct IconSpec
{
    int size;
    int bpp;      // 24 or 32
    int hotX = 0; // cursors
    int hotY = 0;
};

Bytes IconFile(int type, const std::vector<IconSpec>& specs)
{
    std::vector<Bytes> images;
    for (const IconSpec& s : specs) {
        // Icon images declare twice their height: the colour rows followed by an equally tall
        // 1-bit AND mask.
        Bytes img = InfoHeader(s.size, s.size * 2, s.bpp, 0);
        // Rows round up to whole 32-bit words: 16 pixels at 24 bits is 384 bits, and (384 + 31) /
        // 32 × 4 = 48 bytes.
        const size_t stride = ((static_cast<size_t>(s.size) * s.bpp + 31) / 32) * 4;
        // Colour rows, bottom-up: left half red, right half blue; in 32-bit
        // images the right half is half transparent.
        for (int y = 0; y < s.size; ++y) {
            Bytes row;
            for (int x = 0; x < s.size; ++x) {
                const bool left = x < s.size / 2;
                // Bytes go blue, green, red, so the left half is red and the right half blue.
                row.push_back(left ? 0 : 255);
                row.push_back(0);
                row.push_back(left ? 255 : 0);
                if (s.bpp == 32)
                    row.push_back(left ? 255 : 128);
            }
            row.resize(stride, 0);
            img.insert(img.end(), row.begin(), row.end());
        }
        // AND mask: the top row transparent (bottom-up, so the last row).
        const size_t maskStride = ((static_cast<size_t>(s.size) + 31) / 32) * 4;
        for (int y = 0; y < s.size; ++y) {
            // A set mask bit marks a transparent pixel. With 16 pixels a mask row is 4 bytes.
            Bytes row(maskStride, y == s.size - 1 ? 0xFF : 0x00);
            img.insert(img.end(), row.begin(), row.end());
        }
        images.push_back(std::move(img));
    }
    Bytes b;
    // Icon directory: reserved 0, type (1 for an icon, 2 for a cursor), image count, then 16 bytes
    // per image.
    Put16(b, 0);
    Put16(b, static_cast<unsigned>(type));
    Put16(b, static_cast<unsigned>(specs.size()));
    // Image data starts after the 6-byte header and all the directory entries. Each entry records
    // its image's size and offset, and offset then advances by that size.
    size_t offset = 6 + 16 * specs.size();
    for (size_t i = 0; i < specs.size(); ++i) {
        // Width and height are single bytes here.
        b.push_back(static_cast<unsigned char>(specs[i].size));
        b.push_back(static_cast<unsigned char>(specs[i].size));
        b.push_back(0);
        b.push_back(0);
        // The same two fields hold planes and bits per pixel for an icon but the hot spot for a
        // cursor.
        Put16(b, type == 1 ? 1 : static_cast<unsigned>(specs[i].hotX));
        Put16(b, type == 1 ? static_cast<unsigned>(specs[i].bpp)
                           : static_cast<unsigned>(specs[i].hotY));
        Put32(b, static_cast<std::uint32_t>(images[i].size()));
        Put32(b, static_cast<std::uint32_t>(offset));
        offset += images[i].size();
    }
    for (const Bytes& img : images)
        b.insert(b.end(), img.begin(), img.end());
    return b;
}

TEST(GdiResources, IconsPickTheClosestSizeAndBlend)
{
    const Bytes ico = IconFile(1, {{16, 24}, {32, 32}, {48, 32}});
    std::string error;
    HICON small = platform::LoadIconFromMemory(ico, 16, 16, &error);
    HICON medium = platform::LoadIconFromMemory(ico, 24, 24, &error);
    HICON large = platform::LoadIconFromMemory(ico, 64, 64, &error);
    ASSERT_NE(small, nullptr) << error;
    ASSERT_NE(medium, nullptr);
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(platform::IconSize(small).cx, 16);
    // 24 was asked for, with 16, 32 and 48 available.
    EXPECT_EQ(platform::IconSize(medium).cx, 32); // the smallest larger one
    EXPECT_EQ(platform::IconSize(large).cx, 48);  // nothing larger: the largest
    // The handle keeps every image in the file, not just the one chosen.
    EXPECT_EQ(platform::IconImagesOf(small).size(), 3u);

    // 24-bit with its mask: the top row shows what was there.
    TestCanvas canvas(16, 16, RGB(255, 255, 255));
    DrawIcon(canvas.dc(), 0, 0, small);
    // The top row's mask bits are set, so the white canvas shows through.
    EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(0, 5), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(12, 5), RGB(0, 0, 255));

    // 32-bit alpha wins over the mask: the right half is blended half-way.
    TestCanvas alpha(32, 32, RGB(255, 255, 255));
    DrawIcon(alpha.dc(), 0, 0, medium);
    // Alpha 255 on the left half outweighs the set mask bit in the top row, so (0, 0) is red.
    EXPECT_EQ(alpha.At(0, 0), RGB(255, 0, 0));
    const COLORREF half = alpha.At(20, 10);
    // Blue at alpha 128 over white gives red 255 × 127 / 255 ≈ 127, and blue stays 255.
    EXPECT_NEAR(GetRValue(half), 127, 1);
    EXPECT_EQ(GetBValue(half), 255);

    // Scaled drawing.
    TestCanvas scaled(8, 8, RGB(0, 0, 0));
    DrawIconEx(scaled.dc(), 0, 0, medium, 8, 8, 0, nullptr, DI_NORMAL);
    // The 32-pixel image is drawn at 8 × 8, and (1, 4) lies in its red left half.
    EXPECT_EQ(scaled.At(1, 4), RGB(255, 0, 0));
    for (HICON i : {small, medium, large})
        EXPECT_TRUE(DestroyIcon(i));
}

TEST(GdiResources, CursorsCarryTheirHotSpot)
{
    const Bytes cur = IconFile(2, {{32, 32, 5, 0}});
    HCURSOR c = platform::LoadCursorFromMemory(cur);
    ASSERT_NE(c, nullptr);
    const auto shape = platform::CursorShapeOf(c);
    ASSERT_TRUE(shape.has_value());
    // A cursor built from a file carries an image and no system cursor value.
    EXPECT_FALSE(shape->system.has_value());
    EXPECT_EQ(shape->image.hotX, 5);
    EXPECT_EQ(shape->image.hotY, 0);
    EXPECT_EQ(shape->image.width, 32);
    const auto arrow =
        platform::CursorShapeOf(platform::SystemCursorHandle(platform::SystemCursor::Hand));
    ASSERT_TRUE(arrow.has_value());
    EXPECT_EQ(arrow->system, platform::SystemCursor::Hand);
    DestroyCursor(c);

    std::string error;
    Bytes bad = cur;
    // Byte 2 is the low byte of the type field. 1 marks an icon, which the cursor loader refuses.
    bad[2] = 1; // says icon
    EXPECT_EQ(platform::LoadCursorFromMemory(bad, &error), nullptr);
    EXPECT_FALSE(error.empty());
    Bytes cut = cur;
    // 40 bytes hold the 22-byte directory but cut off the image it points to.
    cut.resize(40);
    EXPECT_EQ(platform::LoadCursorFromMemory(cut, &error), nullptr);
}

TEST(GdiResources, TheProgramsArtworkLoadsAtItsSizes)
{
    struct Art
    {
        int id, width, height;
        bool palettised;
    } art[] = {
        {IDB_CLOSE_NORMAL, 16, 16, false},       {IDB_MAIN_FACE, 720, 540, false},
        {IDB_BAR_BUTTON_HOVER, 104, 24, false},  {IDB_BAR_BUTTON_NORMAL, 104, 24, false},
        {IDB_MAXIMISE_INACTIVE, 16, 16, false},  {IDB_MINIMISE_PRESSED, 16, 16, false},
        {IDB_MINIMISE_HOVER, 16, 16, false},     {IDB_MINIMISE_NORMAL, 16, 16, false},
        {IDB_CLOSE_DARKER, 16, 16, false},       {IDB_CLOSE_LIGHTER, 16, 16, false},
        {IDB_SLIDER_THUMB, 16, 11, false},       {IDB_SLIDER_CHANNEL, 130, 11, false},
        {IDB_SCROLL_THUMB_BOTTOM, 17, 10, true}, {IDB_SCROLL_THUMB_TOP, 17, 12, true},
        {IDB_SCROLL_THUMB_MIDDLE, 17, 11, true}, {IDB_SCROLL_TRACK, 17, 35, true},
        {IDB_SCROLL_DOWN, 17, 16, true},         {IDB_SCROLL_UP, 17, 19, true},
        {IDB_PILL_PRESSED, 118, 20, false},      {IDB_PILL_HOVER, 118, 20, false},
        {IDB_PILL_NORMAL, 118, 20, false},       {IDB_CROP_FACE, 720, 267, false},
        {IDB_COMBO_FACE, 114, 20, false},
    };
    for (const Art& a : art) {
        HBITMAP bmp = platform::LoadBitmapResource(a.id);
        ASSERT_NE(bmp, nullptr) << a.id;
        BITMAP bm;
        GetObject(bmp, sizeof bm, &bm);
        EXPECT_EQ(bm.bmWidth, a.width) << a.id;
        EXPECT_EQ(bm.bmHeight, a.height) << a.id;
        platform::MemoryBitmap s(nullptr, bmp);
        RGBQUAD table[256];
        // Only the palettised items are expected to report a colour table.
        EXPECT_EQ(GetDIBColorTable(s.Dc(), 0, 256, table) > 0, a.palettised) << a.id;
    }
    std::vector<LONG> sizes;
    for (const platform::IconImage& img :
         platform::IconImagesOf(platform::LoadIconResource(IDI_APP)))
        sizes.push_back(img.width);
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 16), sizes.end());
    EXPECT_NE(std::find(sizes.begin(), sizes.end(), 48), sizes.end());
    // Asking for 16 × 16 should pick the 16-pixel image.
    EXPECT_EQ(platform::IconSize(platform::LoadIconResource(IDI_APP, 16, 16)).cx, 16);
    const auto hand = platform::CursorShapeOf(platform::LoadCursorResource(IDC_LINK_HAND));
    ASSERT_TRUE(hand.has_value());
    EXPECT_EQ(hand->image.width, 32);
    EXPECT_EQ(hand->image.hotX, 5);
    EXPECT_EQ(hand->image.hotY, 0);
    // An id with no resource gives a null handle.
    EXPECT_EQ(platform::LoadBitmapResource(99999), nullptr);
}

} // namespace
