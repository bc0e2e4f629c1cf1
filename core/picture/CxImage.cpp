/*
 * Holds a decoded picture and fills it through a private sink. Load and Decode clear the object
 * and hand a Sink to the picture decoder, which asks Begin for buffers and Row for each row's
 * place. TakeResult moves the sink's buffers in only when decoding succeeded. Copying allocates
 * and copies both planes, while moves hand the buffers over. Crop, GetPixelColor and the sink all
 * use the same bottom-up layout with rows padded to four bytes.
 */
#include "core/picture/CxImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>

namespace {

// Bytes in one padded row: three per pixel, rounded up to a multiple of four. For example, width 5
// gives 15, then (15 + 3) & ~3 = 16.
DWORD EffWidth(DWORD width)
{
    return (width * 3 + 3) & ~3u;
}

std::unique_ptr<BYTE[]> Allocate(size_t bytes, bool zeroed)
{
    auto p =
        zeroed ? std::make_unique<BYTE[]>(bytes) : std::make_unique_for_overwrite<BYTE[]>(bytes);
    // A large picture is written once from end to end; huge pages save most
    // of the page faults that would otherwise cost as much as the decoding.
    constexpr size_t kHuge = 2u << 20;
    // Only buffers of at least four huge pages (8 MiB) are advised. The range is shrunk inward to
    // whole 2 MiB-aligned pages, so the advice never reaches memory outside the buffer.
    if (bytes >= 4 * kHuge) {
        const auto begin = reinterpret_cast<std::uintptr_t>(p.get());
        const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
        const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
        if (last > first)
            ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
    }
    return p;
}

} // namespace

// Writes decoded rows straight into their bottom-up place.
class CxImage::Sink : public CPictureSink
{
public:
    // Allocates both planes at full size before any row arrives. The alpha plane is zeroed only
    // when rows are revisited, since otherwise each of its bytes is written exactly once. Width 5
    // pads 15 bytes to 16, so the colour plane is zeroed then too.
    bool Begin(DWORD width, DWORD height, bool hasAlpha, bool rowsRevisited, std::string&) override
    {
        m_width = width;
        m_height = height;
        m_effWidth = EffWidth(width);
        const size_t size = static_cast<size_t>(m_effWidth) * height;
        // Padding must be defined for drawing, and revisited rows are read back.
        m_bits = Allocate(size, rowsRevisited || m_effWidth != width * 3);
        if (hasAlpha)
            m_alpha = Allocate(static_cast<size_t>(width) * height, rowsRevisited);
        return true;
    }
    // Rows stop being wanted once nobody waits for the picture.
    bool WantsRow(DWORD) const override { return !m_stop.stop_requested(); }
    // Maps a row counted from the top to its bottom-up place: with height 10, top row 0 lands at
    // buffer row 9.
    RowBuffers Row(DWORD top) override
    {
        const size_t bottomUp = m_height - 1 - top;
        RowBuffers row;
        row.bgr = m_bits.get() + bottomUp * m_effWidth;
        if (m_alpha)
            row.alpha = m_alpha.get() + bottomUp * m_width;
        return row;
    }
    void RowDone(DWORD) override {}

    std::stop_token m_stop;
    DWORD m_width = 0;
    DWORD m_height = 0;
    DWORD m_effWidth = 0;
    std::unique_ptr<BYTE[]> m_bits;
    std::unique_ptr<BYTE[]> m_alpha;
};

CxImage::CxImage(const std::string& path, DWORD imageType)
{
    Load(path, imageType);
}

CxImage::CxImage(std::span<const unsigned char> bytes, DWORD imageType)
{
    Decode(bytes, imageType);
}

// Each plane present in the source gets its own buffer of the same size; an invalid source leaves
// both planes null.
CxImage::CxImage(const CxImage& other)
    : m_width(other.m_width), m_height(other.m_height), m_effWidth(other.m_effWidth),
      m_type(other.m_type), m_error(other.m_error)
{
    if (other.m_bits) {
        const size_t size = static_cast<size_t>(m_effWidth) * m_height;
        m_bits = Allocate(size, false);
        std::memcpy(m_bits.get(), other.m_bits.get(), size);
    }
    if (other.m_alpha) {
        const size_t size = static_cast<size_t>(m_width) * m_height;
        m_alpha = Allocate(size, false);
        std::memcpy(m_alpha.get(), other.m_alpha.get(), size);
    }
}

// Copies into a temporary and then move-assigns it, so an allocation failure during the copy
// leaves this picture unchanged.
CxImage& CxImage::operator=(const CxImage& other)
{
    if (this != &other)
        *this = CxImage(other);
    return *this;
}

void CxImage::Clear()
{
    m_width = m_height = m_effWidth = 0;
    m_type = CXIMAGE_FORMAT_UNKNOWN;
    m_bits.reset();
    m_alpha.reset();
    m_error.clear();
}

bool CxImage::Load(const std::string& path, DWORD imageType)
{
    return Load(path, imageType, std::stop_token());
}

bool CxImage::Load(const std::string& path, DWORD, std::stop_token stop)
{
    Clear();
    Sink sink;
    sink.m_stop = stop;
    CPictureDecoder::Options options;
    options.stop = stop;
    CPictureDecoder::Result result = CPictureDecoder::DecodeFile(path, sink, options);
    // A stop seen after the decoder returns overrides even a successful result, so TakeResult
    // leaves the cleared picture invalid.
    if (stop.stop_requested()) {
        result.ok = false;
        result.error = "Loading the picture was cancelled.";
    }
    return TakeResult(std::move(result), sink);
}

bool CxImage::Decode(std::span<const unsigned char> bytes, DWORD)
{
    Clear();
    Sink sink;
    return TakeResult(CPictureDecoder::DecodeMemory(bytes, sink), sink);
}

// Format and error are taken even on failure, so GetType and GetLastError still describe a failed
// decoding. The sink's buffers are then dropped along with the sink.
bool CxImage::TakeResult(CPictureDecoder::Result result, Sink& sink)
{
    m_type = result.format;
    m_error = std::move(result.error);
    if (!result.ok)
        return false;
    m_width = sink.m_width;
    m_height = sink.m_height;
    m_effWidth = sink.m_effWidth;
    m_bits = std::move(sink.m_bits);
    m_alpha = std::move(sink.m_alpha);
    return true;
}

RGBQUAD CxImage::GetPixelColor(long x, long y, bool getAlpha) const
{
    RGBQUAD q;
    if (!IsValid() || x < 0 || y < 0 || x >= static_cast<long>(m_width) ||
        y >= static_cast<long>(m_height))
        return q;
    const BYTE* p = m_bits.get() + static_cast<size_t>(y) * m_effWidth + static_cast<size_t>(x) * 3;
    q.rgbBlue = p[0];
    q.rgbGreen = p[1];
    q.rgbRed = p[2];
    if (getAlpha)
        q.rgbReserved =
            m_alpha ? m_alpha[static_cast<size_t>(y) * m_width + static_cast<size_t>(x)] : 0xFF;
    return q;
}

bool CxImage::Crop(long left, long top, long right, long bottom, CxImage* dest)
{
    if (!IsValid())
        return false;
    auto clamp = [](long v, DWORD hi) { return std::clamp<long>(v, 0, static_cast<long>(hi)); };
    // The edges are ordered first and then clamped to [0, width] or [0, height], so a rectangle
    // reaching outside the picture keeps only its inside part.
    long l = clamp(std::min(left, right), m_width), r = clamp(std::max(left, right), m_width);
    long t = clamp(std::min(top, bottom), m_height), b = clamp(std::max(top, bottom), m_height);
    if (r <= l || b <= t)
        return false;

    CxImage out;
    out.m_width = static_cast<DWORD>(r - l);
    out.m_height = static_cast<DWORD>(b - t);
    out.m_effWidth = EffWidth(out.m_width);
    out.m_type = m_type;
    // The colour plane is zeroed because of its row padding. The alpha plane has no padding, and
    // every one of its bytes is copied below.
    out.m_bits = Allocate(static_cast<size_t>(out.m_effWidth) * out.m_height, true);
    if (m_alpha)
        out.m_alpha = Allocate(static_cast<size_t>(out.m_width) * out.m_height, false);
    // Output row j (bottom-up) is source row counted from the top as b - 1 - j.
    for (DWORD j = 0; j < out.m_height; ++j) {
        // This is the bottom-up index m_height - 1 - (b - 1 - j). For example, height 10 and
        // bottom 5 give row 5 for j = 0, which is top-counted row 4.
        const size_t srcRow = m_height - static_cast<size_t>(b) + j;
        std::memcpy(out.m_bits.get() + static_cast<size_t>(j) * out.m_effWidth,
                    m_bits.get() + srcRow * m_effWidth + static_cast<size_t>(l) * 3,
                    static_cast<size_t>(out.m_width) * 3);
        if (m_alpha)
            std::memcpy(out.m_alpha.get() + static_cast<size_t>(j) * out.m_width,
                        m_alpha.get() + srcRow * m_width + static_cast<size_t>(l), out.m_width);
    }
    // The result is built apart from both pictures, so the source stays readable while rows are
    // copied. An empty rectangle returns before either picture is touched.
    if (dest != nullptr)
        *dest = std::move(out);
    else
        *this = std::move(out);
    return true;
}
