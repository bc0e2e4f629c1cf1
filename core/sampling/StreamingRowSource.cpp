/*
 * Samples a picture by decoding it row by row from a file, memory, a read-once stream or the
 * current frame of an animation, keeping only the rows in flight. Open reads the header to learn
 * the full size, and Crop then narrows the region. Run maps the grid's bottom-up rows and its
 * columns to file coordinates. It then decodes into a SamplingSink (point mode) or an
 * AveragingSink (area mode), each of which hands every finished output row to a callback. Decode
 * may wrap the sink in a ThumbnailTee, and each pass checks that the source still has the size
 * Open saw.
 */
#include "core/sampling/StreamingRowSource.h"

#include "core/picture/PictureDecoder.h"
#include "core/picture/PictureFit.h"
#include "core/picture/PictureFrames.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <utility>

namespace {

// The rows the sinks below decode into: one scratch row, or for pictures
// whose rows come in several passes (interlaced), each row kept until its
// last pass.
class LineBufferSink : public CPictureSink
{
public:
    void SetPremultiplied(bool premultiplied) override { m_premultiplied = premultiplied; }

    // With rows revisited, each row gets a zeroed buffer of its own, kept until LineDone, because
    // the decoder reads earlier passes back. Otherwise all rows share the scratch row, which
    // RowDone must use before the next row comes.
    RowBuffers Row(DWORD top) override
    {
        BYTE* line = m_scratch.data();
        if (m_revisited) {
            std::vector<BYTE>& kept = m_kept[top];
            if (kept.empty())
                kept.assign(m_scratch.size(), 0);
            line = kept.data();
        }
        RowBuffers row;
        row.bgr = line;
        if (m_alpha)
            row.alpha = line + static_cast<size_t>(m_width) * 3;
        return row;
    }

protected:
    explicit LineBufferSink(std::optional<COLORREF> blendOnto) : m_blendOnto(blendOnto) {}

    // Alpha is kept only when it is blended.
    void StartLines(DWORD width, bool hasAlpha, bool rowsRevisited)
    {
        m_width = width;
        m_revisited = rowsRevisited;
        m_alpha = hasAlpha && m_blendOnto;
        // A row holds width colour triplets, followed by width alpha bytes when alpha is kept.
        m_scratch.resize(static_cast<size_t>(width) * (m_alpha ? 4 : 3));
    }
    const BYTE* Line(DWORD top) { return m_revisited ? m_kept[top].data() : m_scratch.data(); }
    // The row's alpha after its colours, or null.
    const BYTE* AlphaOf(const BYTE* line) const
    {
        return m_alpha ? line + static_cast<size_t>(m_width) * 3 : nullptr;
    }
    void LineDone(DWORD top)
    {
        // Frees a revisited row's buffer once its final pixels have been used.
        if (m_revisited)
            m_kept.erase(top);
    }

    std::optional<COLORREF> m_blendOnto;
    bool m_premultiplied = false;

private:
    DWORD m_width = 0;
    bool m_revisited = false;
    bool m_alpha = false; // rows carry alpha after their colours
    std::vector<BYTE> m_scratch;
    std::map<DWORD, std::vector<BYTE>> m_kept;
};

// Keeps, of each wanted row, only the sampled columns, and hands them to
// `deliver` with the output row they fill.
class SamplingSink : public LineBufferSink
{
public:
    using Deliver = std::function<bool(size_t out, const BYTE* samples)>;

    // `wanted` pairs a file row (from the top) with the output row it fills, sorted by file row.
    SamplingSink(std::vector<std::pair<DWORD, size_t>> wanted, std::vector<DWORD> columns,
                 Deliver deliver, std::optional<COLORREF> blendOnto)
        : LineBufferSink(blendOnto), m_wanted(std::move(wanted)), m_columns(std::move(columns)),
          m_deliver(std::move(deliver)), m_samples(m_columns.size() * 3)
    {
    }

    bool Stopped() const { return m_stopped; }

    bool Begin(DWORD width, DWORD, bool hasAlpha, bool rowsRevisited, std::string&) override
    {
        StartLines(width, hasAlpha, rowsRevisited);
        return true;
    }

    bool WantsRow(DWORD top) const override
    {
        if (m_stopped)
            return false;
        // The pair (top, 0) sorts before every pair of that row, so lower_bound lands on its first
        // entry.
        auto it =
            std::lower_bound(m_wanted.begin(), m_wanted.end(), std::make_pair(top, size_t{0}));
        return it != m_wanted.end() && it->first == top;
    }

    // The grid's columns come in ascending order.
    bool WantsColumn(DWORD x) const override
    {
        return std::binary_search(m_columns.begin(), m_columns.end(), x);
    }

    void RowDone(DWORD top) override
    {
        if (m_stopped)
            return;
        const BYTE* line = Line(top);
        const BYTE* alpha = AlphaOf(line);
        // Only the sampled columns are copied and blended; the same triplets then go to each
        // output row this file row fills.
        BYTE* dst = m_samples.data();
        for (DWORD x : m_columns) {
            std::memcpy(dst, line + static_cast<size_t>(x) * 3, 3);
            if (alpha != nullptr && alpha[x] != 0xFF)
                BlendPixel(dst, alpha[x], *m_blendOnto, m_premultiplied);
            dst += 3;
        }
        auto it =
            std::lower_bound(m_wanted.begin(), m_wanted.end(), std::make_pair(top, size_t{0}));
        // Several output rows may use one file row; a false answer skips the rest of them and
        // every later row.
        for (; it != m_wanted.end() && it->first == top && !m_stopped; ++it)
            m_stopped = !m_deliver(it->second, m_samples.data());
        LineDone(top);
    }

private:
    std::vector<std::pair<DWORD, size_t>> m_wanted;
    std::vector<DWORD> m_columns;
    Deliver m_deliver;
    std::vector<BYTE> m_samples;
    bool m_stopped = false;
};

// Hands every row under the grid to a CCellAverager. The cells are given on
// the whole upright picture; the decoder may deliver it smaller.
class AveragingSink : public LineBufferSink
{
public:
    AveragingSink(CellAxis rows, CellAxis columns, std::optional<COLORREF> blendOnto,
                  CCellAverager::RowHandler onRow)
        : LineBufferSink(blendOnto), m_fullRows(std::move(rows)), m_fullColumns(std::move(columns)),
          m_onRow(std::move(onRow))
    {
    }

    bool Begin(DWORD width, DWORD height, bool hasAlpha, bool rowsRevisited, std::string&) override
    {
        StartLines(width, hasAlpha, rowsRevisited);
        // The cells are scaled to the size actually delivered, so a decoder that reduced the
        // picture still averages over the same regions. Premultiplication, told before Begin, is
        // passed on here.
        m_columns = m_fullColumns.Scaled(width);
        m_averager.emplace(m_fullRows.Scaled(height), m_columns, m_blendOnto, m_premultiplied,
                           m_onRow);
        return true;
    }

    bool Stopped() const { return m_averager && m_averager->Stopped(); }

    // Begin must have run first, since it creates the averager.
    bool WantsRow(DWORD top) const override { return m_averager->WantsRow(top); }

    bool WantsColumn(DWORD x) const override
    {
        // Since cells leave no gaps, every column from the first cell's first pixel to the last
        // cell's end is under some cell.
        return !m_columns.from.empty() && x >= m_columns.FirstPixel(0) &&
               x < m_columns.EndPixel(m_columns.from.size() - 1);
    }

    void RowDone(DWORD top) override
    {
        const BYTE* line = Line(top);
        // Alpha is passed only when it is kept for blending; null means the row counts as opaque.
        m_averager->AddRow(top, line, AlphaOf(line));
        LineDone(top);
    }

    // False when the decoder left rows under the grid undelivered.
    bool Complete() const { return m_averager && m_averager->Complete(); }

private:
    CellAxis m_fullRows;
    CellAxis m_fullColumns;
    CCellAverager::RowHandler m_onRow;
    CellAxis m_columns; // as delivered
    std::optional<CCellAverager> m_averager;
};

// Passes every row to the sink it wraps and keeps, on the way, the pixels a
// thumbnail of the whole picture takes: for thumbnail pixel (i, j) the
// picture pixel CxImage::Draw takes for it, ((2i + 1) * iw / 2w, (2j + 1) *
// ih / 2h), colour and alpha as the decoder wrote them. Rows only the
// thumbnail needs are decoded into a buffer of its own; rows neither needs
// stay skipped.
class ThumbnailTee : public CPictureSink
{
public:
    ThumbnailTee(CPictureSink& inner, DWORD width, DWORD height, CSize size)
        : m_inner(inner), m_fullWidth(width), m_fullHeight(height), m_size(size)
    {
        // Example: a 1000-pixel-wide picture in a 100-pixel thumbnail takes columns 5, 15, 25 and
        // so on, the middle of each 10-pixel span. The 64-bit products keep large sizes from
        // overflowing.
        for (int i = 0; i < size.cx; ++i)
            m_columns.push_back(static_cast<DWORD>((2LL * i + 1) * width / (2LL * size.cx)));
        // Rows ascend with j, so m_rows stays sorted for lower_bound.
        for (int j = 0; j < size.cy; ++j)
            m_rows.emplace_back(static_cast<DWORD>((2LL * j + 1) * height / (2LL * size.cy)), j);
    }

    // The thumbnail when every row of it came; null otherwise.
    std::unique_ptr<CxImage> Take()
    {
        // m_rowsDone counts one per thumbnail row, so a picture row taken by several thumbnail
        // rows counts once for each. A partial decode gives null.
        return m_active && m_rowsDone == m_rows.size() ? std::move(m_thumbnail) : nullptr;
    }

    void SetPremultiplied(bool premultiplied) override { m_inner.SetPremultiplied(premultiplied); }

    bool Begin(DWORD width, DWORD height, bool hasAlpha, bool rowsRevisited,
               std::string& error) override
    {
        // A picture delivered smaller than it is would not give Draw's pixels.
        m_active =
            width == m_fullWidth && height == m_fullHeight && !m_rows.empty() && !m_columns.empty();
        if (m_active) {
            m_thumbnail = std::make_unique<CxImage>();
            m_thumbnail->Create(static_cast<DWORD>(m_size.cx), static_cast<DWORD>(m_size.cy),
                                hasAlpha);
            m_alpha = hasAlpha;
            m_revisited = rowsRevisited;
            // The tee's own row buffer has the same layout as LineBufferSink's: colours, then
            // alpha.
            m_rowBytes = static_cast<size_t>(width) * (hasAlpha ? 4 : 3);
            m_width = width;
            m_scratch.resize(m_rowBytes);
        }
        // The inner sink's answer decides whether decoding goes on.
        return m_inner.Begin(width, height, hasAlpha, rowsRevisited, error);
    }

    // A row is decoded when either the inner sink or the thumbnail takes it.
    bool WantsRow(DWORD top) const override { return m_inner.WantsRow(top) || Takes(top); }

    bool WantsColumn(DWORD x) const override
    {
        return m_inner.WantsColumn(x) ||
               (m_active && std::binary_search(m_columns.begin(), m_columns.end(), x));
    }

    RowBuffers Row(DWORD top) override
    {
        // Rows the thumbnail does not take are decoded straight into the inner sink's buffers; the
        // tee's own buffer serves only the rows it takes.
        if (!Takes(top))
            return m_inner.Row(top);
        BYTE* line = m_scratch.data();
        if (m_revisited) {
            std::vector<BYTE>& kept = m_kept[top];
            if (kept.empty())
                kept.assign(m_rowBytes, 0);
            line = kept.data();
        }
        RowBuffers row;
        row.bgr = line;
        if (m_alpha)
            row.alpha = line + static_cast<size_t>(m_width) * 3;
        return row;
    }

    void RowDone(DWORD top) override
    {
        if (!Takes(top)) {
            m_inner.RowDone(top);
            return;
        }
        // This is the same buffer that Row handed out for this row.
        const BYTE* line = m_revisited ? m_kept[top].data() : m_scratch.data();
        const BYTE* alpha = m_alpha ? line + static_cast<size_t>(m_width) * 3 : nullptr;
        auto it = std::lower_bound(m_rows.begin(), m_rows.end(), std::make_pair(top, 0));
        for (; it != m_rows.end() && it->first == top; ++it, ++m_rowsDone) {
            // CxImage rows count from the bottom.
            const long y = m_size.cy - 1 - it->second;
            for (size_t i = 0; i < m_columns.size(); ++i) {
                const BYTE* p = line + static_cast<size_t>(m_columns[i]) * 3;
                RGBQUAD q;
                q.rgbBlue = p[0];
                q.rgbGreen = p[1];
                q.rgbRed = p[2];
                q.rgbReserved = alpha != nullptr ? alpha[m_columns[i]] : 0xFF;
                // Alpha is set only when the picture carries it; otherwise the pixel is marked
                // opaque.
                m_thumbnail->SetPixelColor(static_cast<long>(i), y, q, alpha != nullptr);
            }
        }
        // The inner sink gets the row only now, with its final pixels: its Row is asked once,
        // colours and alpha are copied in, and RowDone follows, so it never sees the decoder's
        // passes.
        if (m_inner.WantsRow(top)) {
            const RowBuffers row = m_inner.Row(top);
            std::memcpy(row.bgr, line, static_cast<size_t>(m_width) * 3);
            if (row.alpha != nullptr && alpha != nullptr)
                std::memcpy(row.alpha, alpha, m_width);
            m_inner.RowDone(top);
        }
        if (m_revisited)
            m_kept.erase(top);
    }

private:
    bool Takes(DWORD top) const
    {
        if (!m_active)
            return false;
        auto it = std::lower_bound(m_rows.begin(), m_rows.end(), std::make_pair(top, 0));
        return it != m_rows.end() && it->first == top;
    }

    CPictureSink& m_inner;
    DWORD m_fullWidth;
    DWORD m_fullHeight;
    CSize m_size;
    std::vector<DWORD> m_columns;              // picture column of each thumbnail column
    std::vector<std::pair<DWORD, int>> m_rows; // (picture row, thumbnail row), sorted
    bool m_active = false;
    bool m_alpha = false;
    bool m_revisited = false;
    DWORD m_width = 0;
    size_t m_rowBytes = 0;
    size_t m_rowsDone = 0;
    std::vector<BYTE> m_scratch;
    std::map<DWORD, std::vector<BYTE>> m_kept;
    std::unique_ptr<CxImage> m_thumbnail;
};

// Stands in for the sink while only the header is read.
class NoSink : public CPictureSink
{
public:
    // Refusing in Begin ends decoding once the size is known.
    bool Begin(DWORD, DWORD, bool, bool, std::string&) override { return false; }
    bool WantsRow(DWORD) const override { return false; }
    RowBuffers Row(DWORD) override { return {}; }
    void RowDone(DWORD) override {}
};

} // namespace

void CStreamingRowSource::KeepThumbnail(int boxWidth, int boxHeight)
{
    // This uses the full size, so Open must have run first. Decode tees only when both sides of
    // the fitted size are positive.
    m_thumbnailSize = FitPictureSize(m_fullWidth, m_fullHeight, boxWidth, boxHeight);
}

CPictureDecoder::Result CStreamingRowSource::Decode(CPictureSink& sink,
                                                    const CPictureDecoder::Options& given)
{
    // The sinks here keep rows only as they pass.
    CPictureDecoder::Options options = given;
    options.maxBytes = m_maxBytes;
    options.sinkBytesPerPixel = 0;
    // The stop token is copied only when a stop can be requested through it.
    if (m_stop.stop_possible())
        options.stop = m_stop;
    // The thumbnail is not collected on a header read, once it has been taken, or when
    // KeepThumbnail fitted no size.
    if (m_thumbnailSize.cx <= 0 || m_thumbnailSize.cy <= 0 || m_thumbnail || options.headerOnly)
        return DecodeFrom(sink, options);
    ThumbnailTee tee(sink, m_fullWidth, m_fullHeight, m_thumbnailSize);
    CPictureDecoder::Result result = DecodeFrom(tee, options);
    // The thumbnail is taken only from a successful pass at full size. If rows were missing,
    // m_thumbnailSize stays set and the next pass tries again; once it is taken, clearing the size
    // keeps later passes from teeing.
    if (result.ok && result.width == m_fullWidth && result.height == m_fullHeight) {
        m_thumbnail = tee.Take();
        if (m_thumbnail)
            m_thumbnailSize = CSize();
    }
    return result;
}

CPictureDecoder::Result CStreamingRowSource::DecodeFrom(CPictureSink& sink,
                                                        const CPictureDecoder::Options& options)
{
    // The first source that is set wins: frames, then stream, then memory, then the file path.
    if (m_frames != nullptr)
        return m_frames->Deliver(sink, options);
    if (m_stream != nullptr)
        return CPictureDecoder::DecodeStream(m_stream, m_seen, sink, options);
    if (m_inMemory)
        return CPictureDecoder::DecodeMemory(m_bytes, sink, options);
    return CPictureDecoder::DecodeFile(m_path, sink, options);
}

bool CStreamingRowSource::Open(std::string& error)
{
    CPictureDecoder::Options options;
    options.headerOnly = true;
    NoSink sink;
    // Only the header is read, and NoSink refuses pixels anyway.
    CPictureDecoder::Result result = Decode(sink, options);
    if (!result.ok) {
        error = result.error;
        return false;
    }
    m_fullWidth = m_width = result.width;
    m_fullHeight = m_height = result.height;
    // Resets any earlier crop to the whole picture.
    m_left = m_top = 0;
    return true;
}

bool CStreamingRowSource::Crop(long left, long top, long right, long bottom)
{
    // Crops start from the whole picture, like a reloaded CxImage.
    auto clamp = [](long v, DWORD hi) { return std::clamp<long>(v, 0, static_cast<long>(hi)); };
    // Corners may come in either order and lie outside the picture: left 50 and right 10 on a
    // 40-pixel width give l = 10 and r = 40, a 30-pixel crop. An empty crop returns false and
    // keeps the previous one.
    long l = clamp(std::min(left, right), m_fullWidth),
         r = clamp(std::max(left, right), m_fullWidth);
    long t = clamp(std::min(top, bottom), m_fullHeight),
         b = clamp(std::max(top, bottom), m_fullHeight);
    if (r <= l || b <= t)
        return false;
    m_left = static_cast<DWORD>(l);
    m_top = static_cast<DWORD>(t);
    m_width = static_cast<DWORD>(r - l);
    m_height = static_cast<DWORD>(b - t);
    return true;
}

bool CStreamingRowSource::Run(std::span<const DWORD> rows, std::span<const DWORD> columns,
                              const std::function<bool(size_t out, const BYTE* samples)>& deliver,
                              std::string& error)
{
    if (m_width == 0 || m_height == 0) {
        error = "There is no picture to convert.";
        return false;
    }
    std::vector<std::pair<DWORD, size_t>> wanted;
    wanted.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        wanted.emplace_back(m_top + (m_height - 1 - rows[i]), i);
    // Sorted by file row, with ties broken by output index, so the sinks can binary-search it.
    std::sort(wanted.begin(), wanted.end());
    std::vector<DWORD> fileColumns;
    fileColumns.reserve(columns.size());
    for (DWORD x : columns)
        fileColumns.push_back(m_left + x);

    if (m_quality.mode == SampleMode::Area)
        return RunArea(wanted, std::move(fileColumns), deliver, error);

    SamplingSink sink(std::move(wanted), std::move(fileColumns), deliver, m_quality.blendOnto);
    CPictureDecoder::Result result = Decode(sink, CPictureDecoder::Options());
    // A stop asked for by the callback returns false with `error` untouched, as
    // CRowSource::SampleRows promises.
    if (sink.Stopped())
        return false;
    return Decoded(result, error);
}

bool CStreamingRowSource::RunArea(
    const std::vector<std::pair<DWORD, size_t>>& wanted, std::vector<DWORD> fileColumns,
    const std::function<bool(size_t out, const BYTE* samples)>& deliver, std::string& error)
{
    std::vector<DWORD> fileRows;
    fileRows.reserve(wanted.size());
    for (const auto& [top, index] : wanted)
        fileRows.push_back(top);
    // Each cell row runs to the next sampled row, and the last one ends at the crop's bottom edge.
    // The axis size is the full height, because the decoder delivers the whole picture.
    CellAxis cellRows = CellAxis::FromSamples(fileRows, m_top + m_height, m_fullHeight);
    // The output rows each row of cells fills; `wanted` is in file order.
    std::vector<std::vector<size_t>> outputsOfCell(cellRows.from.size());
    // fileRows follows the order of `wanted`, so sample i's cell fills the output row of
    // wanted[i].
    for (size_t i = 0; i < wanted.size(); ++i)
        outputsOfCell[cellRows.cellOfSample[i]].push_back(wanted[i].second);
    CellAxis cellColumns = CellAxis::FromSamples(fileColumns, m_left + m_width, m_fullWidth);

    // The largest reduction that leaves every cell at least a pixel.
    CPictureDecoder::Options options;
    options.maxReduction = std::min(cellRows.NarrowestCell(), cellColumns.NarrowestCell());
    AveragingSink sink(std::move(cellRows), std::move(cellColumns), m_quality.blendOnto,
                       [&](size_t cellRow, const BYTE* samples) {
                           // Every output row that samples this cell row gets its colours; a false
                           // answer stops the averaging.
                           for (size_t out : outputsOfCell[cellRow]) {
                               if (!deliver(out, samples))
                                   return false;
                           }
                           return true;
                       });
    CPictureDecoder::Result result = Decode(sink, options);
    if (sink.Stopped())
        return false;
    if (!Decoded(result, error))
        return false;
    // A successful pass of the right size can still leave cell rows unfinished when rows under the
    // grid never arrived.
    if (!sink.Complete()) {
        error = "The picture file changed while it was being read.";
        return false;
    }
    return true;
}

bool CStreamingRowSource::Decoded(const CPictureDecoder::Result& result, std::string& error) const
{
    if (!result.ok) {
        error = result.error;
        return false;
    }
    // A size other than the one Open read means the source changed since then.
    if (result.width != m_fullWidth || result.height != m_fullHeight) {
        error = "The picture file changed while it was being read.";
        return false;
    }
    return true;
}

bool CStreamingRowSource::Sample(std::span<const DWORD> rows, std::span<const DWORD> columns,
                                 std::vector<BYTE>& bgr, std::string& error)
{
    const size_t rowBytes = columns.size() * 3;
    // Zeroed first; each output row is then copied to its own place, because rows arrive in file
    // order rather than in the order of `rows`.
    bgr.assign(rows.size() * rowBytes, 0);
    return Run(
        rows, columns,
        [&](size_t out, const BYTE* samples) {
            std::memcpy(bgr.data() + out * rowBytes, samples, rowBytes);
            return true;
        },
        error);
}

bool CStreamingRowSource::SampleRows(std::span<const DWORD> rows, std::span<const DWORD> columns,
                                     const RowHandler& onRow, std::string& error)
{
    // Files store their rows top first, as the grid wants them, so rows
    // usually arrive in order and pass straight through; only those that
    // come early (a picture turned by its orientation) wait here.
    const size_t rowBytes = columns.size() * 3;
    size_t next = 0;
    std::map<size_t, std::vector<BYTE>> early;
    const bool ok = Run(
        rows, columns,
        [&](size_t out, const BYTE* samples) {
            // Rows arrive in file order, and one that comes ahead of `next` is copied aside.
            // Example: arrivals 2, 0, 1: row 2 waits, 0 passes, and 1 passes and then releases 2.
            if (out != next) {
                early[out].assign(samples, samples + rowBytes);
                return true;
            }
            if (!onRow(next++, samples))
                return false;
            // Releases the waiting rows that now follow in order.
            for (auto it = early.begin(); it != early.end() && it->first == next;
                 it = early.erase(it)) {
                if (!onRow(next++, it->second.data()))
                    return false;
            }
            return true;
        },
        error);
    return ok;
}
