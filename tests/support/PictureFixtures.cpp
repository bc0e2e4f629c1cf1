/*
 * Builds test pictures in memory, encodes them into PNG, JPEG and GIF bytes through libpng,
 * libjpeg and giflib, and patches the size fields of files already encoded. It also provides a
 * scratch folder and a whole-file reader. Each encoder fills a std::vector and returns it. libpng
 * and giflib reach that vector through their user-data pointer, while libjpeg writes into a
 * malloc'd memory buffer that is copied out and then freed. The encoders read pixels only through
 * Picture::at, so pixels must hold width × height entries, top row first.
 */
#include "tests/support/PictureFixtures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gif_lib.h>
#include <png.h>
#include <zlib.h>

#include <jpeglib.h>

namespace fixtures {

Picture Solid(int width, int height, Rgba colour)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.assign(static_cast<size_t>(width) * height, colour);
    return p;
}

// Each pixel's colour is a smooth function of its position plus a noise term. The noise comes from
// a multiply-and-add state advanced once per pixel in row order, so the same seed and size always
// give the same picture.
Picture PhotoLike(int width, int height, unsigned seed)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<size_t>(width) * height);
    unsigned state = seed * 2654435761u + 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1103515245u + 12345u;
            // The upper bits of the state are taken, and the modulo and offset keep the noise
            // within -12..12 before each channel is clamped to 0..255.
            const int noise = static_cast<int>((state >> 16) % 25) - 12;
            const double fx = static_cast<double>(x) / width, fy = static_cast<double>(y) / height;
            auto channel = [&](double v) {
                return static_cast<std::uint8_t>(
                    std::clamp(static_cast<int>(v * 255) + noise, 0, 255));
            };
            Rgba& px = p.at(x, y);
            px.r = channel(0.5 + 0.5 * std::sin(fx * 6.1 + seed));
            px.g = channel(0.5 + 0.5 * std::cos(fy * 4.3 + fx * 2.0));
            px.b = channel(fy * 0.8 + 0.1);
            // Alpha varies with position so that encoders keeping alpha get varied values; for
            // example x = 1, y = 2 gives 7 + 6 = 13, and the sum wraps at 256.
            px.a = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
        }
    }
    return p;
}

namespace {

// libpng write callback: appends each run of encoded bytes to the vector that EncodePng registered
// as the I/O pointer.
void PngWrite(png_structp png, png_bytep data, size_t n)
{
    auto* out = static_cast<std::vector<unsigned char>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + n);
}

// Nothing is buffered outside the vector, so flushing has nothing to do.
void PngFlush(png_structp) {}

} // namespace

std::vector<unsigned char> EncodePng(const Picture& p, PngKind kind, bool interlaced)
{
    std::vector<unsigned char> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back here, which turns a failure in any libpng call below
    // into an exception.
    if (setjmp(png_jmpbuf(png)))
        throw std::runtime_error("png encode failed");
    png_set_write_fn(png, &out, PngWrite, PngFlush);
    // The defaults describe 8-bit RGBA; the switch narrows channels and bytes per sample for each
    // kind, and these size every row buffer below.
    int colorType = PNG_COLOR_TYPE_RGBA, depth = 8, channels = 4, bytesPer = 1;
    switch (kind) {
    case PngKind::Rgba:
        break;
    case PngKind::Rgb:
        colorType = PNG_COLOR_TYPE_RGB;
        channels = 3;
        break;
    case PngKind::Gray16:
        colorType = PNG_COLOR_TYPE_GRAY;
        depth = 16;
        channels = 1;
        bytesPer = 2;
        break;
    case PngKind::PaletteWithTransparency:
        colorType = PNG_COLOR_TYPE_PALETTE;
        channels = 1;
        break;
    }
    png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height),
                 depth, colorType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The palette kind writes each pixel's red channel as its index (see the row loop), so a red
    // value of 0..9 lands on a transparent entry.
    if (kind == PngKind::PaletteWithTransparency) {
        // Entry i is (i, 255 - i, 3i); entries 0..9 are fully transparent.
        png_color palette[256];
        png_byte alpha[10];
        for (int i = 0; i < 256; ++i)
            palette[i] = {static_cast<png_byte>(i), static_cast<png_byte>(255 - i),
                          static_cast<png_byte>(i * 3)};
        std::memset(alpha, 0, sizeof alpha);
        png_set_PLTE(png, info, palette, 256);
        // Only the first 10 palette entries get an alpha value; PNG treats entries beyond the tRNS
        // count as opaque.
        png_set_tRNS(png, info, alpha, 10, nullptr);
    }
    // Each row owns its bytes here and pointers holds addresses into them, so rows must outlive
    // png_write_png. A row takes width × channels × bytesPer bytes; for example 5 Gray16 pixels
    // take 10.
    std::vector<std::vector<png_byte>> rows(static_cast<size_t>(p.height));
    std::vector<png_bytep> pointers;
    for (int y = 0; y < p.height; ++y) {
        auto& row = rows[static_cast<size_t>(y)];
        row.resize(static_cast<size_t>(p.width) * channels * bytesPer);
        for (int x = 0; x < p.width; ++x) {
            const Rgba& c = p.at(x, y);
            png_byte* d = &row[static_cast<size_t>(x) * channels * bytesPer];
            switch (kind) {
            case PngKind::Rgba:
                d[3] = c.a;
                [[fallthrough]];
            case PngKind::Rgb:
                d[0] = c.r;
                d[1] = c.g;
                d[2] = c.b;
                break;
            case PngKind::Gray16:
                d[0] = c.g; // big-endian 16-bit: high byte then low byte
                d[1] = c.r;
                break;
            // The palette index is taken from the red channel, so a Picture meant for this kind
            // must hold its index in r.
            case PngKind::PaletteWithTransparency:
                d[0] = c.r;
                break;
            }
        }
        pointers.push_back(row.data());
    }
    png_set_rows(png, info, pointers.data());
    // When interlacing is requested, png_write_png produces the Adam7 passes itself from the full
    // rows given by png_set_rows.
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

std::vector<unsigned char> EncodeJpeg(const Picture& p, const JpegOptions& o)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates and grows buffer while compressing and sets size when it finishes; the
    // bytes are copied into out before buffer is freed.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = static_cast<JDIMENSION>(p.width);
    cinfo.image_height = static_cast<JDIMENSION>(p.height);
    cinfo.input_components = o.gray ? 1 : o.cmyk ? 4 : 3;
    cinfo.in_color_space = o.gray ? JCS_GRAYSCALE : o.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, o.quality, TRUE);
    // The luma sampling factors are applied only for colour input; grayscale and CMYK keep
    // libjpeg's defaults. gray takes precedence over cmyk when both are set.
    if (!o.gray && !o.cmyk) {
        cinfo.comp_info[0].h_samp_factor = o.hSampling;
        cinfo.comp_info[0].v_samp_factor = o.vSampling;
    }
    if (o.progressive)
        jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    if (o.exifOrientation != 0) {
        // "Exif\0\0", a big-endian TIFF header, and IFD0 holding only the
        // orientation: tag 0x0112, type SHORT, one value.
        const unsigned char exif[] = {'E',  'x',
                                      'i',  'f',
                                      0,    0,
                                      'M',  'M',
                                      0,    42,
                                      0,    0,
                                      0,    8,
                                      0,    1,
                                      0x01, 0x12,
                                      0,    3,
                                      0,    0,
                                      0,    1,
                                      0,    static_cast<unsigned char>(o.exifOrientation),
                                      0,    0,
                                      0,    0,
                                      0,    0};
        // Extra markers must be written after jpeg_start_compress and before the first scanline.
        // APP0 + 1 is the APP1 segment that EXIF uses.
        jpeg_write_marker(&cinfo, JPEG_APP0 + 1, exif, sizeof exif);
    }
    // The buffer is sized for the widest case, four bytes a pixel, and reused for every scanline;
    // gray uses its first width bytes and RGB its first 3 × width.
    std::vector<unsigned char> row(static_cast<size_t>(p.width) * 4);
    // Scanlines are written one at a time, and next_scanline advances after each, which ends the
    // loop after height rows.
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < p.width; ++x) {
            const Rgba& c = p.at(x, y);
            if (o.gray) {
                // Grayscale output takes only the green channel.
                row[static_cast<size_t>(x)] = c.g;
            } else if (o.cmyk) {
                // Inverted CMYK, as files with an Adobe marker hold it:
                // the stored ink values are 255 - C, 255 - M, 255 - Y, 255 - K.
                unsigned char* d = &row[static_cast<size_t>(x) * 4];
                d[0] = c.r;
                d[1] = c.g;
                d[2] = c.b;
                d[3] = 255;
            } else {
                unsigned char* d = &row[static_cast<size_t>(x) * 3];
                d[0] = c.r;
                d[1] = c.g;
                d[2] = c.b;
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<unsigned char> out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

namespace {

// giflib output callback: appends to the vector given to EGifOpen and reports all n bytes as
// written.
int GifWrite(GifFileType* gif, const GifByteType* data, int n)
{
    auto* out = static_cast<std::vector<unsigned char>*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}

} // namespace

std::vector<unsigned char> EncodeGif(int screenWidth, int screenHeight,
                                     const std::vector<Rgba>& palette,
                                     const std::vector<GifFrame>& frames, int transparentIndex,
                                     bool interlaced, int loops)
{
    std::vector<unsigned char> out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, GifWrite, &err);
    // The colour table always has 256 entries. Palette entries past the first 256 are ignored, and
    // entries the palette does not supply stay zero (black).
    std::vector<GifColorType> colours(256);
    for (size_t i = 0; i < palette.size() && i < 256; ++i)
        colours[i] = {palette[i].r, palette[i].g, palette[i].b};
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    // Marks the file as GIF89, the version that carries extension blocks such as the loop and
    // control blocks written below.
    EGifSetGifVersion(gif, true);
    EGifPutScreenDesc(gif, screenWidth, screenHeight, 8, 0, map);
    // A NETSCAPE2.0 application block carries a 16-bit little-endian loop count; for example loops
    // = 300 is stored as 44 then 1.
    if (loops >= 0) {
        const GifByteType name[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        const GifByteType count[] = {1, static_cast<GifByteType>(loops & 0xFF),
                                     static_cast<GifByteType>(loops >> 8)};
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, sizeof name, name);
        EGifPutExtensionBlock(gif, sizeof count, count);
        EGifPutExtensionTrailer(gif);
    }
    for (const GifFrame& f : frames) {
        // A graphics control block is written for every frame of a multi-frame GIF, or for a
        // single frame when a transparent index is set; giflib reads a TransparentColor of -1 as
        // no transparency.
        if (transparentIndex >= 0 || frames.size() > 1) {
            GraphicsControlBlock gcb{};
            gcb.TransparentColor = transparentIndex;
            gcb.DelayTime = f.delay;
            gcb.DisposalMode = f.disposal;
            GifByteType ext[4];
            size_t len = EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(len), ext);
        }
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, interlaced, nullptr);
        // With the interlace flag set, lines go out in the four-pass order.
        std::vector<int> order;
        // The passes send rows 0, 8, 16…, then 4, 12…, then 2, 6, 10…, then the odd rows; a 10-row
        // frame goes out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        if (interlaced) {
            for (auto [start, step] :
                 {std::pair{0, 8}, std::pair{4, 8}, std::pair{2, 4}, std::pair{1, 2}})
                for (int r = start; r < f.height; r += step)
                    order.push_back(r);
        } else {
            for (int r = 0; r < f.height; ++r)
                order.push_back(r);
        }
        for (int r : order) {
            // Each output line is the r-th width-long slice of indices, so indices must hold at
            // least width × height entries.
            std::vector<GifPixelType> line(f.indices.begin() + r * f.width,
                                           f.indices.begin() + (r + 1) * f.width);
            EGifPutLine(gif, line.data(), f.width);
        }
    }
    GifFreeMapObject(map);
    // Closing writes the trailer through GifWrite, so out holds the complete file only after this
    // call.
    EGifCloseFile(gif, &err);
    return out;
}

// Overwrites the width and height in an encoded PNG's IHDR and recomputes its CRC so that decoders
// still accept the header.
void SetPngSize(std::vector<unsigned char>& png, std::uint32_t width, std::uint32_t height)
{
    // Signature (8), IHDR length (4), "IHDR" (4), width, height, ..., CRC over type + data.
    auto put = [&](size_t at, std::uint32_t v) {
        png[at] = static_cast<unsigned char>(v >> 24);
        png[at + 1] = static_cast<unsigned char>(v >> 16);
        png[at + 2] = static_cast<unsigned char>(v >> 8);
        png[at + 3] = static_cast<unsigned char>(v);
    };
    // Width sits at offset 16 and height at 20, each four bytes big-endian, after the 8-byte
    // signature, the 4-byte chunk length and the 4-byte type.
    put(16, width);
    put(20, height);
    // The CRC covers the type at offset 12 plus the 13 IHDR data bytes, 17 bytes in all, and is
    // stored at offset 29, just after them.
    put(29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
}

void SetJpegSize(std::vector<unsigned char>& jpeg, std::uint16_t width, std::uint16_t height)
{
    // Scanning starts after the two-byte start marker and stops at the first FF C0 or FF C2 pair
    // (baseline or progressive frame header); the i + 9 < size bound keeps offset i + 8 in range.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            // After the marker come a two-byte length and a one-byte precision, so height sits at
            // i + 5 and width at i + 7, both big-endian.
            jpeg[i + 5] = static_cast<unsigned char>(height >> 8);
            jpeg[i + 6] = static_cast<unsigned char>(height);
            jpeg[i + 7] = static_cast<unsigned char>(width >> 8);
            jpeg[i + 8] = static_cast<unsigned char>(width);
            return;
        }
    }
    throw std::runtime_error("no frame header");
}

// mkdtemp replaces the XXXXXX in place with a unique suffix and creates the folder. The stored
// path gets a trailing '/' so that file names can be appended directly.
TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "varnolite-test-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    m_path = tmpl + "/";
}

TempDir::~TempDir()
{
    std::error_code ec;
    // Owner permissions are added back first so that a test which left the folder unwritable still
    // lets remove_all delete it. Errors go to ec and are ignored, so the destructor never throws.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(m_path, ec);
}

// Writes bytes to the file called name inside the folder, truncating any existing file, and
// returns its full path.
std::string TempDir::Write(const std::string& name, const std::vector<unsigned char>& bytes) const
{
    std::string p = m_path + name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p;
}

std::string TempDir::Write(const std::string& name, const std::string& text) const
{
    // The text's bytes are written as they are, with no newline translation.
    return Write(name, std::vector<unsigned char>(text.begin(), text.end()));
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // Reads the whole file as raw bytes; a path that cannot be opened gives an empty string.
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace fixtures
