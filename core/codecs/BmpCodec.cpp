// BMP pictures, read by this small decoder of our own (no well-kept library
// reads them as a stream): 1, 4, 8, 16, 24 and 32 bits, run-length encoded
// 4 and 8 bits, bit-field masks, bottom-up and top-down. Rows go to the
// sink as they are read; old OS/2 bitmaps are refused.

#include "core/codecs/internal/PictureCodec.h"

#include <array>
#include <bit>
#include <cstdlib>

namespace codec {
namespace {

constexpr char kName[] = "BMP";

enum Compression : std::uint32_t {
    kRgb = 0,
    kRle8 = 1,
    kRle4 = 2,
    kBitFields = 3,
    kAlphaBitFields = 6
};

std::uint32_t U32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t U16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// One colour channel described by a bit mask, scaled to 8 bits.
struct Channel
{
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint32_t max = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m)
    {
        if (m != 0) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    BYTE operator()(std::uint32_t v) const
    {
        if (max == 0)
            return 0;
        // The channel's bits repeated down to eight, as 5-6-5 pictures are widened.
        const std::uint32_t c = (v & mask) >> shift;
        const int n = std::bit_width(max);
        if (n >= 8)
            return static_cast<BYTE>(c >> (n - 8));
        std::uint32_t wide = 0;
        int bits = 0;
        for (; bits < 8; bits += n)
            wide = (wide << n) | c;
        return static_cast<BYTE>(wide >> (bits - 8));
    }
};

struct Layout
{
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool topDown = false;
    int bits = 0;
    std::uint32_t compression = kRgb;
    std::array<Channel, 3> rgb; // red, green, blue
    std::vector<BYTE> palette;  // blue, green, red per entry
};

// The sink's shown row for stored row `i`.
DWORD Shown(const Layout& l, std::uint32_t i)
{
    return l.topDown ? i : l.height - 1 - i;
}

class RowWriter
{
public:
    RowWriter(CPictureSink& sink, const Layout& l) : m_sink(sink), m_l(l) {}
    // Hands stored row `i`, in blue-green-red, to the sink when it wants it.
    void Put(std::uint32_t i, const BYTE* bgr)
    {
        const DWORD top = Shown(m_l, i);
        if (!m_sink.WantsRow(top))
            return;
        CPictureSink::RowBuffers row = m_sink.Row(top);
        std::memcpy(row.bgr, bgr, static_cast<size_t>(m_l.width) * 3);
        if (row.alpha != nullptr)
            std::memset(row.alpha, 0xFF, m_l.width);
        m_sink.RowDone(top);
    }

private:
    CPictureSink& m_sink;
    const Layout& m_l;
};

void PaletteColour(const Layout& l, unsigned index, BYTE* out)
{
    if (index * 3 + 2 < l.palette.size())
        std::memcpy(out, l.palette.data() + index * 3, 3);
    else
        out[0] = out[1] = out[2] = 0;
}

// `w` stored pixels of an uncompressed picture, starting on a byte, into
// blue-green-red.
void Unpack(const Layout& l, const BYTE* in, std::uint32_t w, BYTE* out)
{
    switch (l.bits) {
    case 1:
    case 4:
    case 8: {
        const int perByte = 8 / l.bits;
        const unsigned mask = (1u << l.bits) - 1;
        for (std::uint32_t x = 0; x < w; ++x) {
            const int shift = 8 - l.bits * (1 + static_cast<int>(x % perByte));
            PaletteColour(l, (in[x / perByte] >> shift) & mask, out + x * 3);
        }
        break;
    }
    case 24:
        std::memcpy(out, in, static_cast<size_t>(w) * 3);
        break;
    default: { // 16 and 32 bits, through the masks
        const int bytes = l.bits / 8;
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t v = bytes == 2 ? U16(in + x * 2) : U32(in + x * 4);
            out[x * 3] = l.rgb[2](v);
            out[x * 3 + 1] = l.rgb[1](v);
            out[x * 3 + 2] = l.rgb[0](v);
        }
    }
    }
}

// Run-length encoded rows; a row the codes leave is black where they skipped.
// Returns an empty string or why it failed.
std::string ReadRle(Input& in, const Layout& l, RowWriter& rows)
{
    const std::uint32_t w = l.width;
    std::vector<BYTE> row(static_cast<size_t>(w) * 3, 0);
    std::uint32_t x = 0, y = 0;
    auto finishRow = [&] {
        rows.Put(y, row.data());
        std::fill(row.begin(), row.end(), 0);
        x = 0;
        ++y;
    };
    auto put = [&](unsigned index) {
        if (x < w)
            PaletteColour(l, index, row.data() + x * 3);
        ++x;
    };
    const bool four = l.compression == kRle4;
    while (y < l.height) {
        unsigned char code[2];
        if (in.Read(code, 2) != 2)
            return kTruncated;
        if (code[0] > 0) { // a run of one index, or of two alternating ones
            for (unsigned i = 0; i < code[0]; ++i)
                put(four ? (i % 2 == 0 ? code[1] >> 4 : code[1] & 15) : code[1]);
            continue;
        }
        if (code[1] == 0) { // end of line
            finishRow();
        } else if (code[1] == 1) { // end of picture
            break;
        } else if (code[1] == 2) { // move right and down
            unsigned char d[2];
            if (in.Read(d, 2) != 2)
                return kTruncated;
            x += d[0];
            for (unsigned i = 0; i < d[1] && y < l.height; ++i) {
                const std::uint32_t keep = x;
                finishRow();
                x = keep;
            }
        } else { // literal indices, padded to a whole 16-bit word
            const unsigned n = code[1];
            const unsigned bytes = four ? (n + 1) / 2 : n;
            unsigned char lit[256];
            const unsigned padded = bytes + (bytes & 1);
            if (in.Read(lit, padded) != padded)
                return kTruncated;
            for (unsigned i = 0; i < n; ++i)
                put(four ? (i % 2 == 0 ? lit[i / 2] >> 4 : lit[i / 2] & 15) : lit[i]);
        }
    }
    while (y < l.height)
        finishRow();
    return {};
}

// Skips `n` bytes of the input in large reads (a pipe cannot seek).
bool Skip(Input& in, std::uint64_t n)
{
    unsigned char buffer[64 * 1024];
    while (n > 0) {
        const size_t want = static_cast<size_t>(std::min<std::uint64_t>(n, sizeof buffer));
        if (in.Read(buffer, want) != want)
            return false;
        n -= want;
    }
    return true;
}

// Reads stored row `i` of an uncompressed picture a piece at a time, so no
// buffer the size of a row is filled before its data arrives; unpacks it into
// the sink's row when the sink wants it.
bool ReadRow(Input& in, const Layout& l, std::uint32_t i, CPictureSink& sink,
             std::vector<BYTE>& piece)
{
    constexpr std::uint32_t kPiecePixels = 16 * 1024; // a whole number of bytes at any depth
    const DWORD top = Shown(l, i);
    CPictureSink::RowBuffers row;
    if (sink.WantsRow(top))
        row = sink.Row(top);
    const std::uint64_t stride = (static_cast<std::uint64_t>(l.width) * l.bits + 31) / 32 * 4;
    std::uint64_t taken = 0;
    for (std::uint32_t x = 0; x < l.width; x += kPiecePixels) {
        const std::uint32_t n = std::min(kPiecePixels, l.width - x);
        const size_t bytes = (static_cast<size_t>(n) * l.bits + 7) / 8;
        piece.resize(std::max(piece.size(), bytes));
        if (in.Read(piece.data(), bytes) != bytes)
            return false;
        taken += bytes;
        if (row.bgr != nullptr)
            Unpack(l, piece.data(), n, row.bgr + static_cast<size_t>(x) * 3);
    }
    if (!Skip(in, stride - taken))
        return false;
    if (row.bgr != nullptr) {
        if (row.alpha != nullptr)
            std::memset(row.alpha, 0xFF, l.width);
        sink.RowDone(top);
    }
    return true;
}

} // namespace

CPictureDecoder::Result DecodeBmp(Input& in, CPictureSink& sink,
                                  const CPictureDecoder::Options& options)
{
    CPictureDecoder::Result result;
    result.format = CXIMAGE_FORMAT_BMP;
    unsigned char header[14 + 124] = {};
    if (in.Read(header, 18) != 18) {
        result.error = kTruncated;
        return result;
    }
    const std::uint32_t dataOffset = U32(header + 10);
    const std::uint32_t infoSize = U32(header + 14);
    if (infoSize == 12) {
        result.error = "The picture is an old OS/2 bitmap, which Varnolite does not read.";
        return result;
    }
    if (infoSize < 40) {
        result.error = Damaged(kName);
        return result;
    }
    const std::uint32_t kept = std::min<std::uint32_t>(infoSize, 124);
    if (in.Read(header + 18, kept - 4) != kept - 4) {
        result.error = kTruncated;
        return result;
    }
    const unsigned char* info = header + 14;
    Layout l;
    const auto w = static_cast<std::int32_t>(U32(info + 4));
    const auto h = static_cast<std::int32_t>(U32(info + 8));
    l.bits = U16(info + 14);
    l.compression = U32(info + 16);
    const std::uint32_t colours = U32(info + 32);
    l.topDown = h < 0;
    l.width = w < 0 ? 0 : static_cast<std::uint32_t>(w);
    l.height = static_cast<std::uint32_t>(std::llabs(static_cast<long long>(h)));
    const bool rle = l.compression == kRle8 || l.compression == kRle4;
    const bool masks = l.compression == kBitFields || l.compression == kAlphaBitFields;
    const bool known = (l.compression == kRgb && (l.bits == 1 || l.bits == 4 || l.bits == 8 ||
                                                  l.bits == 16 || l.bits == 24 || l.bits == 32)) ||
                       (l.compression == kRle8 && l.bits == 8) ||
                       (l.compression == kRle4 && l.bits == 4) ||
                       (masks && (l.bits == 16 || l.bits == 32));
    if (!known || (rle && l.topDown)) {
        result.error = "The BMP picture is stored in a way Varnolite cannot read.";
        return result;
    }
    // Rows are read a piece at a time straight into the sink's.
    if (!SizeAllowed(l.width, l.height, Holding{0, 0}, options, result.error))
        return result;
    result.width = l.width;
    result.height = l.height;
    if (options.headerOnly) {
        result.ok = true;
        return result;
    }

    size_t consumed = 14 + kept;
    // What a longer header holds beyond what is kept, and the gap before the
    // pixels, are bounded by the budget: skipping them takes time, not memory.
    const std::uint64_t gap = std::max<std::uint64_t>(dataOffset, consumed) - consumed;
    if (infoSize - kept > options.maxBytes || gap > options.maxBytes) {
        result.error = "The BMP picture's pixels start further into the file than any picture "
                       "needs; it is damaged.";
        return result;
    }
    if (!Skip(in, infoSize - kept)) {
        result.error = kTruncated;
        return result;
    }
    consumed += infoSize - kept;
    if (masks) {
        if (infoSize == 40) { // the masks follow the header
            unsigned char m[12];
            if (in.Read(m, 12) != 12) {
                result.error = kTruncated;
                return result;
            }
            consumed += 12;
            l.rgb = {Channel(U32(m)), Channel(U32(m + 4)), Channel(U32(m + 8))};
        } else {
            l.rgb = {Channel(U32(info + 40)), Channel(U32(info + 44)), Channel(U32(info + 48))};
        }
    } else if (l.bits == 16) {
        l.rgb = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F)};
    } else if (l.bits == 32) {
        l.rgb = {Channel(0xFF0000), Channel(0x00FF00), Channel(0x0000FF)};
    }
    if (l.bits <= 8) {
        const std::uint32_t entries =
            colours == 0 || colours > (1u << l.bits) ? 1u << l.bits : colours;
        for (std::uint32_t i = 0; i < entries && consumed + 4 <= dataOffset; ++i, consumed += 4) {
            unsigned char e[4];
            if (in.Read(e, 4) != 4) {
                result.error = kTruncated;
                return result;
            }
            l.palette.insert(l.palette.end(), e, e + 3);
        }
    }
    if (dataOffset < consumed) {
        result.error = Damaged(kName);
        return result;
    }
    if (!Skip(in, dataOffset - consumed)) {
        result.error = kTruncated;
        return result;
    }

    if (!sink.Begin(l.width, l.height, false, false, result.error))
        return result;
    RowWriter rows(sink, l);
    if (rle) {
        result.error = ReadRle(in, l, rows);
        result.ok = result.error.empty();
        return result;
    }
    std::vector<BYTE> piece;
    for (std::uint32_t i = 0; i < l.height; ++i) {
        if (!ReadRow(in, l, i, sink, piece)) {
            result.error = in.readError ? "The picture file cannot be read." : kTruncated;
            return result;
        }
    }
    result.ok = true;
    return result;
}

} // namespace codec
