/*
 * Keeps a decoded picture as bottom-up blue-green-red rows, each padded to a multiple of four
 * bytes, with an optional alpha plane of one byte per pixel. Load and Decode first clear the
 * image, then let a Sink receive the decoder's rows directly in their final place. TakeResult
 * moves the sink's buffers in only when decoding succeeded, and it records the format and error
 * either way. Copying duplicates both buffers. Crop builds a separate image and moves it into the
 * destination or into this one.
 */
#include "core/CxImage.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>

namespace {

DWORD EffWidth(DWORD width)
{
    // Rounds three bytes per pixel up to a multiple of four, so a width of 5 gives 15 bytes and
    // then 16.
    return (width * 3 + 3) & ~3u;
}

std::unique_ptr<BYTE[]> Allocate(size_t bytes, bool zeroed)
{
    auto p =
        zeroed ? std::make_unique<BYTE[]>(bytes) : std::make_unique_for_overwrite<BYTE[]>(bytes);
    // A large picture is written once from end to end; huge pages save most
    // of the page faults that would otherwise cost as much as the decoding.
    constexpr size_t kHuge = 2u << 20;
    // Huge-page advice is given only for buffers of at least 8 MiB, and only for the 2 MiB-aligned
    // span that lies wholly inside the buffer.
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
    bool Begin(DWORD width, DWORD height, bool hasAlpha, bool rowsRevisited, std::string&) override
    {
        width_ = width;
        height_ = height;
        effWidth_ = EffWidth(width);
        const size_t size = static_cast<size_t>(effWidth_) * height;
        // Padding must be defined for drawing, and revisited rows are read back.
        bits_ = Allocate(size, rowsRevisited || effWidth_ != width * 3);
        if (hasAlpha)
            alpha_ = Allocate(static_cast<size_t>(width) * height, rowsRevisited);
        return true;
    }
    bool WantsRow(DWORD) const override { return true; }
    RowBuffers Row(DWORD top) override
    {
        // Flips the decoder's top-down row number; with a height of 4, top row 0 is stored at
        // index 3.
        const size_t bottomUp = height_ - 1 - top;
        RowBuffers row;
        row.bgr = bits_.get() + bottomUp * effWidth_;
        if (alpha_)
            row.alpha = alpha_.get() + bottomUp * width_;
        return row;
    }
    void RowDone(DWORD) override {}

    DWORD width_ = 0;
    DWORD height_ = 0;
    DWORD effWidth_ = 0;
    std::unique_ptr<BYTE[]> bits_;
    std::unique_ptr<BYTE[]> alpha_;
};

CxImage::CxImage(const std::string& path, DWORD imageType)
{
    Load(path, imageType);
}

CxImage::CxImage(std::span<const unsigned char> bytes, DWORD imageType)
{
    Decode(bytes, imageType);
}

CxImage::CxImage(const CxImage& other)
    : width_(other.width_), height_(other.height_), effWidth_(other.effWidth_), type_(other.type_),
      error_(other.error_)
{
    if (other.bits_) {
        const size_t size = static_cast<size_t>(effWidth_) * height_;
        bits_ = Allocate(size, false);
        std::memcpy(bits_.get(), other.bits_.get(), size);
    }
    if (other.alpha_) {
        const size_t size = static_cast<size_t>(width_) * height_;
        alpha_ = Allocate(size, false);
        std::memcpy(alpha_.get(), other.alpha_.get(), size);
    }
}

CxImage& CxImage::operator=(const CxImage& other)
{
    if (this != &other)
        *this = CxImage(other);
    return *this;
}

void CxImage::Clear()
{
    width_ = height_ = effWidth_ = 0;
    type_ = CXIMAGE_FORMAT_UNKNOWN;
    bits_.reset();
    alpha_.reset();
    error_.clear();
}

bool CxImage::Load(const std::string& path, DWORD)
{
    Clear();
    Sink sink;
    return TakeResult(CPictureDecoder::DecodeFile(path, sink), sink);
}

bool CxImage::Decode(std::span<const unsigned char> bytes, DWORD)
{
    Clear();
    Sink sink;
    return TakeResult(CPictureDecoder::DecodeMemory(bytes, sink), sink);
}

// Clear has already zeroed the size, so a failed decode leaves an empty image that still reports
// its format and error.
bool CxImage::TakeResult(CPictureDecoder::Result result, Sink& sink)
{
    type_ = result.format;
    error_ = std::move(result.error);
    if (!result.ok)
        return false;
    width_ = sink.width_;
    height_ = sink.height_;
    effWidth_ = sink.effWidth_;
    bits_ = std::move(sink.bits_);
    alpha_ = std::move(sink.alpha_);
    return true;
}

RGBQUAD CxImage::GetPixelColor(long x, long y, bool getAlpha) const
{
    RGBQUAD q;
    if (!IsValid() || x < 0 || y < 0 || x >= static_cast<long>(width_) ||
        y >= static_cast<long>(height_))
        return q;
    // Rows are stored bottom-up, so y 0 here is the picture's bottom row.
    const BYTE* p = bits_.get() + static_cast<size_t>(y) * effWidth_ + static_cast<size_t>(x) * 3;
    q.rgbBlue = p[0];
    q.rgbGreen = p[1];
    q.rgbRed = p[2];
    if (getAlpha)
        q.rgbReserved =
            alpha_ ? alpha_[static_cast<size_t>(y) * width_ + static_cast<size_t>(x)] : 0xFF;
    return q;
}

bool CxImage::Crop(long left, long top, long right, long bottom, CxImage* dest)
{
    if (!IsValid())
        return false;
    auto clamp = [](long v, DWORD hi) { return std::clamp<long>(v, 0, static_cast<long>(hi)); };
    // Corners may be given in either order, and each is clamped to the picture; left 10 and right
    // 2 on a width of 8 give l 2 and r 8.
    long l = clamp(std::min(left, right), width_), r = clamp(std::max(left, right), width_);
    long t = clamp(std::min(top, bottom), height_), b = clamp(std::max(top, bottom), height_);
    if (r <= l || b <= t)
        return false;

    CxImage out;
    out.width_ = static_cast<DWORD>(r - l);
    out.height_ = static_cast<DWORD>(b - t);
    out.effWidth_ = EffWidth(out.width_);
    out.type_ = type_;
    // The pixels are zeroed so that row padding is defined, while alpha rows are copied whole and
    // need no zeroing.
    out.bits_ = Allocate(static_cast<size_t>(out.effWidth_) * out.height_, true);
    if (alpha_)
        out.alpha_ = Allocate(static_cast<size_t>(out.width_) * out.height_, false);
    // Output row j (bottom-up) is source row counted from the top as b - 1 - j.
    for (DWORD j = 0; j < out.height_; ++j) {
        // With a height of 10 and b of 7, output row 0 takes stored row 3, which is row 6 counted
        // from the top, the last one inside the crop.
        const size_t srcRow = height_ - static_cast<size_t>(b) + j;
        std::memcpy(out.bits_.get() + static_cast<size_t>(j) * out.effWidth_,
                    bits_.get() + srcRow * effWidth_ + static_cast<size_t>(l) * 3,
                    static_cast<size_t>(out.width_) * 3);
        if (alpha_)
            std::memcpy(out.alpha_.get() + static_cast<size_t>(j) * out.width_,
                        alpha_.get() + srcRow * width_ + static_cast<size_t>(l), out.width_);
    }
    // A null destination crops this image in place.
    if (dest != nullptr)
        *dest = std::move(out);
    else
        *this = std::move(out);
    return true;
}
