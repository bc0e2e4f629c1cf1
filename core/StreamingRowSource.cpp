/*
 * Samples a picture through two passes of the picture decoder. Open reads only the header, through
 * NoSink, to learn the full size and reset the crop. Crop then narrows a window inside that full
 * size. Sample turns the bottom-counted crop rows and columns into file coordinates and decodes
 * the whole picture through SamplingSink, which copies just those pixels into the caller's buffer.
 * Open must come first: before it the full size is zero, so Crop refuses every rectangle and
 * Sample fails.
 */
#include "core/StreamingRowSource.h"

#include "core/PictureDecoder.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <utility>

namespace {

// Keeps, of each wanted row, only the sampled columns.
class SamplingSink : public CPictureSink
{
public:
    // `wanted` pairs a file row (from the top) with the output row it fills, sorted by file row.
    SamplingSink(std::vector<std::pair<DWORD, size_t>> wanted, std::vector<DWORD> columns,
                 std::vector<BYTE>& out)
        : wanted_(std::move(wanted)), columns_(std::move(columns)), out_(out)
    {
    }

    // Keeps one full row of blue-green-red bytes; rowsRevisited selects per-row buffers in Row
    // instead of this single one.
    bool Begin(DWORD width, DWORD, bool, bool rowsRevisited, std::string&) override
    {
        width_ = width;
        revisited_ = rowsRevisited;
        scratch_.resize(static_cast<size_t>(width) * 3);
        return true;
    }

    bool WantsRow(DWORD top) const override
    {
        // Since wanted is sorted by file row and then by output index, searching with index 0
        // finds the first pair for that row.
        auto it = std::lower_bound(wanted_.begin(), wanted_.end(), std::make_pair(top, size_t{0}));
        return it != wanted_.end() && it->first == top;
    }

    RowBuffers Row(DWORD top) override
    {
        RowBuffers row;
        // When each row is written in one go and finished before the next, a single scratch row is
        // reused for every row.
        if (!revisited_) {
            row.bgr = scratch_.data();
            return row;
        }
        // Interlaced rows are built up over several passes.
        std::vector<BYTE>& kept = kept_[top];
        if (kept.empty())
            kept.assign(static_cast<size_t>(width_) * 3, 0);
        row.bgr = kept.data();
        return row;
    }

    void RowDone(DWORD top) override
    {
        const BYTE* line = revisited_ ? kept_[top].data() : scratch_.data();
        auto it = std::lower_bound(wanted_.begin(), wanted_.end(), std::make_pair(top, size_t{0}));
        // Several output rows may ask for the same file row, so each one gets a copy. For example,
        // output row 2 with 4 columns starts at byte 2*4*3 = 24.
        for (; it != wanted_.end() && it->first == top; ++it) {
            BYTE* dst = out_.data() + it->second * columns_.size() * 3;
            for (DWORD x : columns_) {
                std::memcpy(dst, line + static_cast<size_t>(x) * 3, 3);
                dst += 3;
            }
        }
        if (revisited_)
            kept_.erase(top);
    }

private:
    std::vector<std::pair<DWORD, size_t>> wanted_;
    std::vector<DWORD> columns_;
    std::vector<BYTE>& out_;
    DWORD width_ = 0;
    bool revisited_ = false;
    std::vector<BYTE> scratch_;
    std::map<DWORD, std::vector<BYTE>> kept_;
};

// Stands in for the sink while only the header is read.
class NoSink : public CPictureSink
{
public:
    // Refuses Begin and wants no rows, so a header read keeps no pixels.
    bool Begin(DWORD, DWORD, bool, bool, std::string&) override { return false; }
    bool WantsRow(DWORD) const override { return false; }
    RowBuffers Row(DWORD) override { return {}; }
    void RowDone(DWORD) override {}
};

} // namespace

bool CStreamingRowSource::Open(std::string& error)
{
    CPictureDecoder::Options options;
    options.headerOnly = true;
    NoSink sink;
    CPictureDecoder::Result result = inMemory_
                                         ? CPictureDecoder::DecodeMemory(bytes_, sink, options)
                                         : CPictureDecoder::DecodeFile(path_, sink, options);
    if (!result.ok) {
        error = result.error;
        return false;
    }
    // Every successful Open resets the crop to the whole picture.
    fullWidth_ = width_ = result.width;
    fullHeight_ = height_ = result.height;
    left_ = top_ = 0;
    return true;
}

bool CStreamingRowSource::Crop(long left, long top, long right, long bottom)
{
    // Crops start from the whole picture, like a reloaded CxImage.
    auto clamp = [](long v, DWORD hi) { return std::clamp<long>(v, 0, static_cast<long>(hi)); };
    // Sides are ordered and clamped to the full picture. On 100x200, Crop(50,10,20,300) gives left
    // 20, right 50, top 10 and bottom 200, which is a 30x190 window.
    long l = clamp(std::min(left, right), fullWidth_), r = clamp(std::max(left, right), fullWidth_);
    long t = clamp(std::min(top, bottom), fullHeight_),
         b = clamp(std::max(top, bottom), fullHeight_);
    // An empty window returns false and leaves the current crop fields untouched.
    if (r <= l || b <= t)
        return false;
    left_ = static_cast<DWORD>(l);
    top_ = static_cast<DWORD>(t);
    width_ = static_cast<DWORD>(r - l);
    height_ = static_cast<DWORD>(b - t);
    return true;
}

bool CStreamingRowSource::Sample(std::span<const DWORD> rows, std::span<const DWORD> columns,
                                 std::vector<BYTE>& bgr, std::string& error)
{
    if (width_ == 0 || height_ == 0) {
        error = "There is no picture to convert.";
        return false;
    }
    std::vector<std::pair<DWORD, size_t>> wanted;
    wanted.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        wanted.emplace_back(top_ + (height_ - 1 - rows[i]), i);
    std::sort(wanted.begin(), wanted.end());
    std::vector<DWORD> fileColumns;
    fileColumns.reserve(columns.size());
    for (DWORD x : columns)
        fileColumns.push_back(left_ + x);

    // Zero-filled in advance, so any wanted row the decoder never finishes stays zero.
    bgr.assign(rows.size() * columns.size() * 3, 0);
    SamplingSink sink(std::move(wanted), std::move(fileColumns), bgr);
    CPictureDecoder::Result result = inMemory_ ? CPictureDecoder::DecodeMemory(bytes_, sink)
                                               : CPictureDecoder::DecodeFile(path_, sink);
    if (!result.ok) {
        error = result.error;
        return false;
    }
    // Rows and columns were computed from the size Open read, so a picture that decodes to another
    // size is refused.
    if (result.width != fullWidth_ || result.height != fullHeight_) {
        error = "The picture file changed while it was being read.";
        return false;
    }
    return true;
}
