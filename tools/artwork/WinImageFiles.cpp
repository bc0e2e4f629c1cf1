/*
 * Turns Image values into BMP (24-bit and palettized 8-bit), ICO and CUR byte streams, and parses
 * BMP, ICO and CUR files back into Image values. Writers build the whole file in memory through
 * ByteWriter in little-endian order and pass it to Save. Readers pull the whole file in with Load,
 * then index it through ByteReader, calling has before each region they read. Files store rows
 * bottom-up, each padded to a multiple of 4 bytes as RowBytes computes, while Image rows run
 * top-down, so every loop flips y. Each public function returns an empty string on success, else a
 * message.
 */
#include "tools/artwork/WinImageFiles.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace art {
namespace {

// Appends values little-endian, low byte first: u32 splits into two u16 halves, so u32(0x12345678)
// emits 78 56 34 12.
class ByteWriter
{
public:
    void u8(uint8_t v) { bytes.push_back(v); }
    void u16(uint16_t v)
    {
        u8(v & 0xFF);
        u8(v >> 8);
    }
    void u32(uint32_t v)
    {
        u16(v & 0xFFFF);
        u16(v >> 16);
    }
    void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
    // Pads relative to rowStart, so callers record the buffer size before writing a row; a 5-pixel
    // 24-bit row of 15 bytes gets one zero to reach 16.
    void pad4(size_t rowStart)
    {
        while ((bytes.size() - rowStart) % 4 != 0)
            u8(0);
    }
    std::vector<uint8_t> bytes;
};

class ByteReader
{
public:
    explicit ByteReader(const std::vector<uint8_t>& b) : bytes(b) {}
    // Checks at <= size first and then compares n with size - at, so the sum at + n is never
    // formed and cannot overflow.
    bool has(size_t at, size_t n) const { return at <= bytes.size() && n <= bytes.size() - at; }
    uint8_t u8(size_t at) const { return bytes[at]; }
    // No bounds check here; callers must have confirmed the range with has.
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8); }
    uint32_t u32(size_t at) const { return u16(at) | static_cast<uint32_t>(u16(at + 2)) << 16; }
    int32_t i32(size_t at) const { return static_cast<int32_t>(u32(at)); }
    // Holds a reference, so the vector passed in must outlive the reader.
    const std::vector<uint8_t>& bytes;
};

std::string Save(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f)
        return "cannot create " + path;
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!f)
        return "cannot write " + path;
    return {};
}

std::string Load(const std::string& path, std::vector<uint8_t>& bytes)
{
    std::ifstream f(path, std::ios::binary);
    if (!f)
        return "cannot open " + path;
    // An existing but empty file yields empty bytes and no error; the readers then refuse it
    // through their has checks.
    bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return {};
}

size_t RowBytes(int width, int bpp)
{
    // Rounds the bit count up to whole 32-bit words: width 5 at 24 bpp is 120 bits, giving (151 /
    // 32) * 4 = 16 bytes; at 1 bpp it is 36 / 32 = 1 word, or 4 bytes.
    return ((static_cast<size_t>(width) * bpp + 31) / 32) * 4;
}

// Writes the 40-byte info header with one plane, no compression, 2835 pixels per metre both ways,
// colours as the colours-used count, and zero important colours.
void InfoHeader(ByteWriter& w, int width, int height, int bpp, uint32_t imageSize, int colours)
{
    w.u32(40);
    w.i32(width);
    w.i32(height);
    w.u16(1);
    w.u16(static_cast<uint16_t>(bpp));
    w.u32(0); // BI_RGB
    w.u32(imageSize);
    w.i32(2835); // 72 dpi
    w.i32(2835);
    w.u32(static_cast<uint32_t>(colours));
    w.u32(0);
}

// The 14-byte file header; the two reserved 16-bit fields go out as one zero u32.
void FileHeader(ByteWriter& w, uint32_t fileSize, uint32_t pixelOffset)
{
    w.u8('B');
    w.u8('M');
    w.u32(fileSize);
    w.u32(0);
    w.u32(pixelOffset);
}

// Packs red, green and blue into 24 bits and ignores alpha, so pixels differing only in alpha
// share a palette entry.
uint32_t Key(const Rgba& c)
{
    return c.r | c.g << 8 | c.b << 16;
}

// Palette for an 8-bit file: the exact colours when there are few enough,
// otherwise the colours with fewer bits per channel until they fit.
std::vector<Rgba> Palette(const Image& img, std::vector<uint8_t>& indices)
{
    // drop is how many low bits each channel loses, e.g. drop 2 gives mask 0xFC. By drop 7 at most
    // 8 keys remain, so a non-empty image always gets a palette; an image without pixels returns
    // an empty one.
    for (int drop = 0; drop < 8; ++drop) {
        const uint8_t mask = static_cast<uint8_t>(0xFF << drop);
        std::map<uint32_t, std::pair<std::array<long, 4>, int>> buckets;
        for (const Rgba& p : img.pixels) {
            Rgba q{static_cast<uint8_t>(p.r & mask), static_cast<uint8_t>(p.g & mask),
                   static_cast<uint8_t>(p.b & mask), 255};
            auto& b = buckets[Key(q)];
            b.first[0] += p.r;
            b.first[1] += p.g;
            b.first[2] += p.b;
            b.second++;
        }
        if (buckets.size() > 256)
            continue;
        std::vector<Rgba> pal;
        std::map<uint32_t, uint8_t> index;
        for (auto& [key, b] : buckets) {
            // Indices follow ascending key order of the map.
            index[key] = static_cast<uint8_t>(pal.size());
            // Each entry is the average of the unmasked colours in its bucket: reds 10 and 13
            // under mask 0xFC share key 8 and give 23 / 2 = 11.
            pal.push_back(Rgba{static_cast<uint8_t>(b.first[0] / b.second),
                               static_cast<uint8_t>(b.first[1] / b.second),
                               static_cast<uint8_t>(b.first[2] / b.second), 255});
        }
        indices.clear();
        for (const Rgba& p : img.pixels) {
            Rgba q{static_cast<uint8_t>(p.r & mask), static_cast<uint8_t>(p.g & mask),
                   static_cast<uint8_t>(p.b & mask), 255};
            indices.push_back(index[Key(q)]);
        }
        return pal;
    }
    return {};
}

// One 32-bit icon or cursor image: BITMAPINFOHEADER of double height, BGRA
// rows bottom-up, then the AND mask (1 where the pixel is fully transparent).
std::vector<uint8_t> IconImage(const Image& img)
{
    ByteWriter w;
    const size_t maskRow = RowBytes(img.width, 1);
    // The colour image needs no row padding because each 32-bit pixel is 4 bytes; only the AND
    // mask rows are padded.
    const uint32_t size = static_cast<uint32_t>(img.width * img.height * 4 + maskRow * img.height);
    // The height is doubled because this header's height covers the colour image and the AND mask
    // together.
    InfoHeader(w, img.width, img.height * 2, 32, size, 0);
    for (int y = img.height - 1; y >= 0; --y)
        for (int x = 0; x < img.width; ++x) {
            const Rgba& p = img.at(x, y);
            // Colour bytes under fully transparent pixels are written as zero.
            const bool clear = p.a == 0;
            w.u8(clear ? 0 : p.b);
            w.u8(clear ? 0 : p.g);
            w.u8(clear ? 0 : p.r);
            w.u8(p.a);
        }
    for (int y = img.height - 1; y >= 0; --y) {
        const size_t start = w.bytes.size();
        // Eight pixels per byte, leftmost in the high bit: pixel x0 maps to 0x80 and x0 + 7 to
        // 0x01.
        for (int x0 = 0; x0 < img.width; x0 += 8) {
            uint8_t bits = 0;
            for (int b = 0; b < 8 && x0 + b < img.width; ++b)
                if (img.at(x0 + b, y).a == 0)
                    bits |= static_cast<uint8_t>(0x80 >> b);
            w.u8(bits);
        }
        w.pad4(start);
    }
    return w.bytes;
}

// Lays out a 6-byte header (zero, type, count), then one 16-byte directory entry per image, then
// the image blobs in the same order.
std::string WriteIconDir(const std::string& path, int type, const std::vector<Image>& imgs,
                         int hotX, int hotY)
{
    ByteWriter w;
    w.u16(0);
    w.u16(static_cast<uint16_t>(type));
    w.u16(static_cast<uint16_t>(imgs.size()));
    std::vector<std::vector<uint8_t>> blobs;
    for (const Image& img : imgs) {
        if (img.width < 1 || img.width > 256 || img.height < 1 || img.height > 256)
            return "icon sizes must lie in 1..256";
        blobs.push_back(IconImage(img));
    }
    // The first blob starts after the header and directory: with two images, 6 + 32 = 38.
    uint32_t offset = static_cast<uint32_t>(6 + 16 * imgs.size());
    for (size_t i = 0; i < imgs.size(); ++i) {
        // A size of 256 becomes 0 here, which ReadIconOrCursor reads back as 256.
        w.u8(static_cast<uint8_t>(imgs[i].width & 0xFF));
        w.u8(static_cast<uint8_t>(imgs[i].height & 0xFF));
        w.u8(0);
        w.u8(0);
        // For icons these two fields hold planes 1 and 32 bits per pixel; for cursors they hold
        // the hotspot.
        w.u16(static_cast<uint16_t>(type == 2 ? hotX : 1));
        w.u16(static_cast<uint16_t>(type == 2 ? hotY : 32));
        w.u32(static_cast<uint32_t>(blobs[i].size()));
        w.u32(offset);
        offset += static_cast<uint32_t>(blobs[i].size());
    }
    for (const auto& b : blobs)
        w.bytes.insert(w.bytes.end(), b.begin(), b.end());
    return Save(path, w.bytes);
}

} // namespace

std::string WriteBmp24(const std::string& path, const Image& img)
{
    const size_t row = RowBytes(img.width, 24);
    const uint32_t imageSize = static_cast<uint32_t>(row * img.height);
    ByteWriter w;
    // 54 is the 14-byte file header plus the 40-byte info header.
    FileHeader(w, 54 + imageSize, 54);
    InfoHeader(w, img.width, img.height, 24, imageSize, 0);
    for (int y = img.height - 1; y >= 0; --y) {
        const size_t start = w.bytes.size();
        for (int x = 0; x < img.width; ++x) {
            const Rgba& p = img.at(x, y);
            w.u8(p.b);
            w.u8(p.g);
            w.u8(p.r);
        }
        w.pad4(start);
    }
    return Save(path, w.bytes);
}

std::string WriteBmp8(const std::string& path, const Image& img)
{
    std::vector<uint8_t> indices;
    std::vector<Rgba> pal = Palette(img, indices);
    if (pal.empty())
        return "cannot build a palette";
    // Filled with opaque black to 256 entries so the table matches the 256 colours declared in the
    // header.
    pal.resize(256, Rgba{0, 0, 0, 255});
    const size_t row = RowBytes(img.width, 8);
    const uint32_t imageSize = static_cast<uint32_t>(row * img.height);
    // Pixels start after both headers and the 1024-byte table, at 1078.
    const uint32_t offset = 54 + 256 * 4;
    ByteWriter w;
    FileHeader(w, offset + imageSize, offset);
    InfoHeader(w, img.width, img.height, 8, imageSize, 256);
    for (const Rgba& c : pal) {
        w.u8(c.b);
        w.u8(c.g);
        w.u8(c.r);
        w.u8(0);
    }
    for (int y = img.height - 1; y >= 0; --y) {
        const size_t start = w.bytes.size();
        for (int x = 0; x < img.width; ++x)
            w.u8(indices[static_cast<size_t>(y) * img.width + x]);
        w.pad4(start);
    }
    return Save(path, w.bytes);
}

std::string WriteIcon(const std::string& path, const std::vector<Image>& sizes)
{
    return WriteIconDir(path, 1, sizes, 0, 0);
}

std::string WriteCursor(const std::string& path, const Image& img, int hotX, int hotY)
{
    return WriteIconDir(path, 2, {img}, hotX, hotY);
}

std::string ReadBmp(const std::string& path, BmpFile& out)
{
    std::vector<uint8_t> bytes;
    if (std::string err = Load(path, bytes); !err.empty())
        return err;
    ByteReader r(bytes);
    if (!r.has(0, 54) || r.u8(0) != 'B' || r.u8(1) != 'M')
        return "not a BMP file";
    // The size field must equal the real length exactly, so trailing bytes are refused too.
    if (r.u32(2) != bytes.size())
        return "file size field " + std::to_string(r.u32(2)) + " but the file has " +
               std::to_string(bytes.size()) + " bytes";
    if (r.u32(14) != 40)
        return "info header is not the 40-byte kind";
    const int w = r.i32(18), h = r.i32(22), bpp = r.u16(28);
    if (r.u16(26) != 1 || r.u32(30) != 0)
        return "planes must be 1 and compression none";
    // A negative height marks top-down rows; the 8192 bound caps the allocation.
    if (w <= 0 || h == 0 || w > 8192 || h > 8192 || h < -8192)
        return "implausible size";
    if (bpp != 24 && bpp != 8)
        return "unsupported depth " + std::to_string(bpp);
    out.bitsPerPixel = bpp;
    out.bottomUp = h > 0;
    const int height = h > 0 ? h : -h;
    // Offset 46 is the colours-used field; zero there means all 256 entries for an 8-bit file.
    const int colours = bpp == 8 ? (r.u32(46) ? static_cast<int>(r.u32(46)) : 256) : 0;
    if (colours > 256)
        return "palette too large";
    out.paletteEntries = colours;
    const size_t pal = 54, offset = r.u32(10), row = RowBytes(w, bpp);
    // The palette is taken to sit right after the 54 header bytes; the pixel offset must lie
    // beyond it and every row must fit in the file.
    if (offset < pal + static_cast<size_t>(colours) * 4 || !r.has(offset, row * height))
        return "pixel data out of bounds";
    out.image = Image(w, height);
    for (int y = 0; y < height; ++y) {
        // In a bottom-up file, file row height - 1 - y holds image row y.
        const size_t src = offset + row * (out.bottomUp ? height - 1 - y : y);
        for (int x = 0; x < w; ++x) {
            Rgba& p = out.image.at(x, y);
            size_t at = bpp == 24 ? src + x * 3 : pal + 4 * static_cast<size_t>(r.u8(src + x));
            // An index below colours keeps at inside the palette bytes that the offset check at
            // 291 placed within the file.
            if (bpp == 8 && r.u8(src + x) >= colours)
                return "pixel index outside the palette";
            // File entries are stored blue, green, red; alpha is always set to 255.
            p = Rgba{r.u8(at + 2), r.u8(at + 1), r.u8(at), 255};
        }
    }
    return {};
}

std::string ReadIconOrCursor(const std::string& path, IconFile& out)
{
    std::vector<uint8_t> bytes;
    if (std::string err = Load(path, bytes); !err.empty())
        return err;
    ByteReader r(bytes);
    if (!r.has(0, 6) || r.u16(0) != 0 || (r.u16(2) != 1 && r.u16(2) != 2))
        return "not an icon or cursor file";
    out.type = r.u16(2);
    const int count = r.u16(4);
    // A count of zero is refused along with a directory that runs past the file.
    if (count == 0 || !r.has(6, 16 * static_cast<size_t>(count)))
        return "directory truncated";
    for (int i = 0; i < count; ++i) {
        const size_t d = 6 + 16 * static_cast<size_t>(i);
        IconEntry e;
        e.width = r.u8(d) ? r.u8(d) : 256;
        e.height = r.u8(d + 1) ? r.u8(d + 1) : 256;
        if (out.type == 2) {
            e.hotX = r.u16(d + 4);
            e.hotY = r.u16(d + 6);
        }
        const size_t size = r.u32(d + 8), at = r.u32(d + 12);
        // Entries under 40 bytes are refused, PNG ones included.
        if (!r.has(at, size) || size < 40)
            return "entry " + std::to_string(i) + " out of bounds";
        // PNG entries are recognised by two signature bytes and stored without decoding, with an
        // empty image.
        if (r.u8(at) == 0x89 && r.u8(at + 1) == 'P') {
            e.isPng = true;
            out.entries.push_back(e);
            continue;
        }
        // The entry's header height must be twice the directory height, matching what IconImage
        // writes.
        if (r.u32(at) != 40 || r.i32(at + 4) != e.width || r.i32(at + 8) != 2 * e.height)
            return "entry " + std::to_string(i) + " header does not match the directory";
        e.bitsPerPixel = r.u16(at + 14);
        if (e.bitsPerPixel != 32 || r.u32(at + 16) != 0)
            return "entry " + std::to_string(i) + " is not uncompressed 32-bit";
        const size_t xorRow = RowBytes(e.width, 32), andRow = RowBytes(e.width, 1);
        // The data must hold every padded colour row and every padded mask row.
        if (size < 40 + (xorRow + andRow) * e.height)
            return "entry " + std::to_string(i) + " pixel data truncated";
        e.image = Image(e.width, e.height);
        const size_t px = at + 40, mask = px + xorRow * e.height;
        for (int y = 0; y < e.height; ++y) {
            const size_t src = px + xorRow * (e.height - 1 - y);
            const size_t msk = mask + andRow * (e.height - 1 - y);
            for (int x = 0; x < e.width; ++x) {
                // A set AND bit forces alpha to 0; otherwise the stored alpha is kept.
                const bool clear = r.u8(msk + x / 8) & (0x80 >> (x % 8));
                const size_t s = src + 4 * static_cast<size_t>(x);
                e.image.at(x, y) = Rgba{r.u8(s + 2), r.u8(s + 1), r.u8(s),
                                        static_cast<uint8_t>(clear ? 0 : r.u8(s + 3))};
            }
        }
        // Entries are appended, not replaced: a reused IconFile keeps older entries, and after an
        // error the entries parsed so far remain.
        out.entries.push_back(e);
    }
    return {};
}

} // namespace art
