// TIFF pictures through libtiff: the first page, a strip (or a row of tiles)
// at a time, so only the strips that hold wanted rows are decoded. 8-bit RGB
// strips are read as they are; every other layout (palette, grey, CMYK,
// 16 bits, tiles, YCbCr) goes through libtiff's RGBA reader. The
// orientation tag turns the picture upright.

#include "core/codecs/internal/OrientingSink.h"
#include "core/codecs/internal/PictureCodec.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include <tiffio.h>

namespace codec {
namespace {

constexpr char kName[] = "TIFF";

// libtiff reads the file through these, from memory (a mapped file).
struct Memory
{
    std::span<const unsigned char> bytes;
    toff_t pos = 0;
};

tmsize_t MemRead(thandle_t h, void* out, tmsize_t n)
{
    auto* m = static_cast<Memory*>(h);
    if (n < 0 || m->pos >= m->bytes.size())
        return 0;
    const size_t got = std::min(static_cast<size_t>(n), m->bytes.size() - m->pos);
    std::memcpy(out, m->bytes.data() + m->pos, got);
    m->pos += got;
    return static_cast<tmsize_t>(got);
}
tmsize_t MemWrite(thandle_t, void*, tmsize_t)
{
    return -1;
}
toff_t MemSeek(thandle_t h, toff_t off, int whence)
{
    auto* m = static_cast<Memory*>(h);
    const toff_t base = whence == SEEK_CUR ? m->pos : whence == SEEK_END ? m->bytes.size() : 0;
    m->pos = base + off;
    return m->pos;
}
int MemClose(thandle_t)
{
    return 0;
}
toff_t MemSize(thandle_t h)
{
    return static_cast<Memory*>(h)->bytes.size();
}
int MemMap(thandle_t h, void** base, toff_t* size)
{
    auto* m = static_cast<Memory*>(h);
    *base = const_cast<unsigned char*>(m->bytes.data());
    *size = m->bytes.size();
    return 1;
}
void MemUnmap(thandle_t, void*, toff_t) {}

// libtiff's messages are for programmers; they are dropped, not printed.
int Quiet(TIFF*, void*, const char*, const char*, va_list)
{
    return 1;
}

struct TiffClose
{
    void operator()(TIFF* t) const { TIFFClose(t); }
};
struct OptionsFree
{
    void operator()(TIFFOpenOptions* o) const { TIFFOpenOptionsFree(o); }
};

// Whether the file stops before the data it points at: the first directory,
// or the end of a strip or tile of the first page.
bool Cut(TIFF* tif, std::span<const unsigned char> bytes)
{
    if (tif == nullptr) {
        if (bytes.size() < 8)
            return true;
        const bool little = bytes[0] == 'I';
        std::uint64_t offset = 0;
        for (int i = 0; i < 4; ++i)
            offset |= static_cast<std::uint64_t>(bytes[little ? 4 + i : 7 - i])
                      << (8 * (little ? i : 3 - i));
        return bytes[2] != 43 && bytes[3] != 43 && offset + 2 > bytes.size();
    }
    const uint32_t n = TIFFIsTiled(tif) ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    for (uint32_t i = 0; i < n; ++i) {
        if (TIFFGetStrileOffset(tif, i) + TIFFGetStrileByteCount(tif, i) > bytes.size())
            return true;
    }
    return false;
}

// 8-bit RGB strips, alpha or not, straight from the file.
bool ReadPlainStrips(TIFF* tif, OrientingSink& sink, DWORD width, DWORD height, int channels,
                     DWORD rowsPerStrip)
{
    std::vector<BYTE> strip(static_cast<size_t>(TIFFStripSize(tif)));
    const size_t rowBytes = static_cast<size_t>(width) * channels;
    for (DWORD first = 0; first < height; first += rowsPerStrip) {
        const DWORD rows = std::min(rowsPerStrip, height - first);
        bool wanted = false;
        for (DWORD y = first; y < first + rows && !wanted; ++y)
            wanted = sink.WantsRow(y);
        if (!wanted)
            continue;
        const tmsize_t got =
            TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, first, 0), strip.data(), -1);
        if (got < static_cast<tmsize_t>(rows * rowBytes))
            return false;
        for (DWORD y = first; y < first + rows; ++y) {
            if (!sink.WantsRow(y))
                continue;
            PutPixels(sink.Row(y), strip.data() + (y - first) * rowBytes, width,
                      channels == 4 ? Layout::Rgba : Layout::Rgb);
            sink.RowDone(y);
        }
    }
    return true;
}

struct RgbaEnd
{
    void operator()(TIFFRGBAImage* img) const { TIFFRGBAImageEnd(img); }
};

// Any other layout, a band of rows (a strip, or a row of tiles) at a time.
bool ReadRgbaBands(TIFF* tif, OrientingSink& sink, DWORD width, DWORD height, DWORD band)
{
    TIFFRGBAImage img{};
    char message[1024] = {};
    if (!TIFFRGBAImageBegin(&img, tif, 1, message))
        return false;
    std::unique_ptr<TIFFRGBAImage, RgbaEnd> end(&img);
    // Rows in the order they are stored; the sink does the turning.
    img.req_orientation = img.orientation;
    std::vector<uint32_t> raster(static_cast<size_t>(width) * band);
    for (DWORD first = 0; first < height; first += band) {
        const DWORD rows = std::min(band, height - first);
        bool wanted = false;
        for (DWORD y = first; y < first + rows && !wanted; ++y)
            wanted = sink.WantsRow(y);
        if (!wanted)
            continue;
        img.row_offset = static_cast<int>(first);
        if (!TIFFRGBAImageGet(&img, raster.data(), width, rows))
            return false;
        for (DWORD y = first; y < first + rows; ++y) {
            if (!sink.WantsRow(y))
                continue;
            // Each pixel is red, green, blue and alpha bytes in memory order.
            PutPixels(sink.Row(y),
                      reinterpret_cast<const BYTE*>(raster.data() + (y - first) * width), width,
                      Layout::Rgba);
            sink.RowDone(y);
        }
    }
    return true;
}

// Where the data of the first picture of a TIFF stream ends: its directory,
// the values the directory points at, and its strips or tiles. libtiff reads
// no further.
std::optional<std::uint64_t> TiffEnd(std::span<const unsigned char> f)
{
    if (f.size() < 8)
        return std::nullopt;
    const bool little = f[0] == 'I';
    auto get = [&](std::uint64_t at, int bytes) {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            const std::uint64_t b = f[static_cast<size_t>(at) + i];
            v |= little ? b << (8 * i) : b << (8 * (bytes - 1 - i));
        }
        return v;
    };
    if (get(2, 2) != 42) // BigTIFF and the like: all of it
        return std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t dir = get(4, 4);
    if (dir + 2 > f.size())
        return dir + 2;
    const std::uint64_t entries = get(dir, 2);
    std::uint64_t need = dir + 2 + 12 * entries + 4;
    if (need > f.size())
        return need;
    static constexpr int kTypeBytes[] = {1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    // Each entry's values: where they are, how many, how wide.
    struct Values
    {
        std::uint64_t at = 0, count = 0;
        int width = 0;
    };
    Values offsets, counts;
    for (std::uint64_t e = 0; e < entries; ++e) {
        const std::uint64_t at = dir + 2 + 12 * e;
        const auto tag = get(at, 2), type = get(at + 2, 2), count = get(at + 4, 4);
        const int width = type < 14 ? kTypeBytes[type] : 1;
        const std::uint64_t bytes = count * width;
        const Values values{bytes > 4 ? get(at + 8, 4) : at + 8, count, width};
        if (bytes > 4)
            need = std::max(need, values.at + bytes);
        if (tag == 273 || tag == 324)
            offsets = values;
        else if (tag == 279 || tag == 325)
            counts = values;
    }
    if (need > f.size())
        return need;
    for (std::uint64_t i = 0; i < std::min(offsets.count, counts.count); ++i) {
        if (offsets.width != 2 && offsets.width != 4)
            break;
        if (counts.width != 2 && counts.width != 4)
            break;
        need = std::max(need, get(offsets.at + i * offsets.width, offsets.width) +
                                  get(counts.at + i * counts.width, counts.width));
    }
    return need;
}

} // namespace

CPictureDecoder::Result DecodeTiff(Input& in, CPictureSink& sink,
                                   const CPictureDecoder::Options& options)
{
    CPictureDecoder::Result result;
    result.format = CXIMAGE_FORMAT_TIFF;
    WholeInput whole;
    if (!whole.Open(in, {}, options, result.error, TiffEnd))
        return result;
    Memory memory{whole.Bytes()};
    std::unique_ptr<TIFFOpenOptions, OptionsFree> opts(TIFFOpenOptionsAlloc());
    if (!opts) {
        result.error = "There is not enough memory to read the picture.";
        return result;
    }
    TIFFOpenOptionsSetErrorHandlerExtR(opts.get(), Quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts.get(), Quiet, nullptr);
    // One allocation beyond a strip of the largest picture is an attack.
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts.get(), static_cast<tmsize_t>(options.maxBytes));
    std::unique_ptr<TIFF, TiffClose> tif(TIFFClientOpenExt("picture", "rm", &memory, MemRead,
                                                           MemWrite, MemSeek, MemClose, MemSize,
                                                           MemMap, MemUnmap, opts.get()));
    if (!tif) {
        result.error = Cut(nullptr, whole.Bytes()) ? kTruncated : Damaged(kName);
        return result;
    }
    uint32_t w = 0, h = 0;
    TIFFGetField(tif.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif.get(), TIFFTAG_IMAGELENGTH, &h);
    uint16_t photometric = 0, bits = 0, samples = 0, planar = PLANARCONFIG_CONTIG;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    TIFFGetField(tif.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    uint32_t rowsPerStrip = h;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    uint32_t band = rowsPerStrip;
    if (TIFFIsTiled(tif.get()))
        TIFFGetField(tif.get(), TIFFTAG_TILELENGTH, &band);
    band = std::clamp<uint32_t>(band, 1, std::max<uint32_t>(h, 1));
    // Associated alpha is kept as stored; unassociated alpha would come out
    // of the RGBA reader multiplied in.
    const bool plain = !TIFFIsTiled(tif.get()) && photometric == PHOTOMETRIC_RGB && bits == 8 &&
                       planar == PLANARCONFIG_CONTIG &&
                       (samples == 3 || (samples == 4 && extraCount == 1));
    // A band of stored rows, and for the RGBA reader their colours, four
    // bytes a pixel.
    const double storedBytes = std::max(1.0, samples * bits / 8.0);
    if (!SizeAllowed(w, h, Holding{band * (storedBytes + (plain ? 0 : 4)), 0}, options,
                     result.error))
        return result;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_ORIENTATION, &orientation);
    const Turn turn = TurnFromExif(orientation);
    result.width = turn.transpose ? h : w;
    result.height = turn.transpose ? w : h;
    char message[1024] = {};
    // Kinds libtiff opens but cannot decode: a compression it was built
    // without (JPEG 2000), a palette wider than 8 bits.
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif.get(), TIFFTAG_COMPRESSION, &compression);
    if (!TIFFIsCODECConfigured(compression) || (photometric == PHOTOMETRIC_PALETTE && bits > 8) ||
        !TIFFRGBAImageOK(tif.get(), message)) {
        result.error = "The TIFF picture is stored in a way Varnolite cannot read.";
        return result;
    }
    if (options.headerOnly) {
        result.ok = true;
        return result;
    }

    const bool hasAlpha = extraCount > 0;

    OrientingSink upright(sink, turn);
    // The RGBA reader multiplies unassociated alpha in; associated alpha is
    // stored so.
    upright.SetPremultiplied(hasAlpha && (!plain || extra[0] == EXTRASAMPLE_ASSOCALPHA));
    if (!upright.Begin(w, h, hasAlpha, false, result.error))
        return result;
    const bool ok = plain ? ReadPlainStrips(tif.get(), upright, w, h, samples, band)
                          : ReadRgbaBands(tif.get(), upright, w, h, band);
    if (!ok) {
        result.error = Cut(tif.get(), whole.Bytes()) ? kTruncated : Damaged(kName);
        return result;
    }
    upright.Finish();
    result.ok = true;
    return result;
}

} // namespace codec
