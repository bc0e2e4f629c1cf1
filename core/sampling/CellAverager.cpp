/*
 * Averages picture rows into cell colours in linear light. CellAxis lays out one axis's cells from
 * sorted sample positions and rescales them when a picture arrives smaller; its Share weighs the
 * pixels that a cell edge cuts. CCellAverager sums each added row once per column cell and adds
 * that sum, weighted by the row's share, into every open cell row the row touches. When a cell row
 * has all its pixel rows, it divides by the cell's area, re-encodes the result and hands the row
 * on.
 */
#include "core/sampling/CellAverager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>

namespace {

constexpr double kLinearMax = 65535.0;

// The sRGB transfer curve on values from 0 to 1; ToEncoded inverts it.
double ToLinear(double encoded)
{
    return encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
}

double ToEncoded(double linear)
{
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

// sRGB byte to linear light in 16 bits: enough that every byte comes back
// as itself, and the darkest steps stay apart.
const std::array<std::uint16_t, 256>& LinearOfByte()
{
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[v] = static_cast<std::uint16_t>(std::lround(ToLinear(v / 255.0) * kLinearMax));
        return t;
    }();
    return table;
}

const std::vector<BYTE>& ByteOfLinear()
{
    // One entry per 16-bit linear value, so any rounded mean is looked up directly. Black and
    // white average to linear 32768, which encodes to about 188 rather than the 128 a byte average
    // gives.
    static const std::vector<BYTE> table = [] {
        std::vector<BYTE> t(65536);
        for (size_t v = 0; v < t.size(); ++v)
            t[v] = static_cast<BYTE>(std::lround(ToEncoded(v / kLinearMax) * 255.0));
        return t;
    }();
    return table;
}

} // namespace

CellAxis CellAxis::FromSamples(std::span<const DWORD> positions, DWORD edge, DWORD size)
{
    // Example: positions {5, 0, 5, 10} with edge 12 give starts {0, 5, 10}, cells [0,5), [5,10),
    // [10,12) and cellOfSample {1, 0, 1, 2}.
    std::vector<DWORD> starts(positions.begin(), positions.end());
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    CellAxis axis;
    axis.size = size;
    axis.from.assign(starts.begin(), starts.end());
    axis.to.reserve(starts.size());
    // Each cell ends where the next begins, so the cells leave no gaps between them.
    for (size_t c = 1; c < starts.size(); ++c)
        axis.to.push_back(starts[c]);
    if (!starts.empty())
        axis.to.push_back(edge);
    axis.cellOfSample.reserve(positions.size());
    for (DWORD p : positions)
        axis.cellOfSample.push_back(static_cast<size_t>(
            std::lower_bound(starts.begin(), starts.end(), p) - starts.begin()));
    return axis;
}

CellAxis CellAxis::Scaled(DWORD newSize) const
{
    CellAxis axis = *this;
    axis.size = newSize;
    // Only the edges move; cellOfSample stays as it is. Example: size 1000 scaled to 250 turns
    // [10, 30) into [2.5, 7.5), whose edges fall inside pixels 2 and 7.
    if (newSize == size || size == 0)
        return axis;
    const double ratio = static_cast<double>(newSize) / size;
    for (size_t c = 0; c < from.size(); ++c) {
        axis.from[c] = std::min(from[c] * ratio, static_cast<double>(newSize));
        axis.to[c] = std::min(to[c] * ratio, static_cast<double>(newSize));
    }
    return axis;
}

double CellAxis::NarrowestCell() const
{
    if (from.empty())
        return 0;
    // Example: cells [0,5), [5,10), [10,12) give 5, leaving out the 2-pixel last cell.
    const size_t counted = from.size() == 1 ? 1 : from.size() - 1;
    double narrowest = to[0] - from[0];
    for (size_t c = 1; c < counted; ++c)
        narrowest = std::min(narrowest, to[c] - from[c]);
    return narrowest;
}

DWORD CellAxis::FirstPixel(size_t c) const
{
    return static_cast<DWORD>(std::floor(from[c]));
}

DWORD CellAxis::EndPixel(size_t c) const
{
    return std::min(static_cast<DWORD>(std::ceil(to[c])), size);
}

double CellAxis::Share(size_t c, DWORD p) const
{
    // The overlap of [p, p+1) with the cell: for [2.5, 7.5), pixel 2 gets 0.5 and pixel 3 gets 1.
    return std::max(0.0, std::min(p + 1.0, to[c]) - std::max(static_cast<double>(p), from[c]));
}

void BlendPixel(BYTE* bgr, BYTE alpha, COLORREF background, bool premultiplied)
{
    const unsigned a = alpha;
    const unsigned under[3] = {GetBValue(background), GetGValue(background), GetRValue(background)};
    for (int i = 0; i < 3; ++i) {
        // A premultiplied colour already carries its share, so only the background's (255 - a) /
        // 255 part is added, capped at 255. Otherwise the two are mixed by alpha, rounded: 255 at
        // alpha 128 over black gives 128.
        if (premultiplied)
            bgr[i] = static_cast<BYTE>(std::min(255u, bgr[i] + (under[i] * (255 - a) + 127) / 255));
        else
            bgr[i] = static_cast<BYTE>((bgr[i] * a + under[i] * (255 - a) + 127) / 255);
    }
}

CCellAverager::CCellAverager(CellAxis rows, CellAxis columns, std::optional<COLORREF> blendOnto,
                             bool premultiplied, RowHandler onRow)
    : m_rows(std::move(rows)), m_columns(std::move(columns)), m_blendOnto(blendOnto),
      m_premultiplied(premultiplied), m_onRow(std::move(onRow))
{
    m_cells.resize(m_columns.from.size() * 3);
    m_samples.resize(m_columns.cellOfSample.size() * 3);
}

namespace {

// The cells of `axis` that touch pixel `p`: [first, last).
std::pair<size_t, size_t> CellsAt(const CellAxis& axis, DWORD p)
{
    // Cell c touches p when from[c] < p + 1 and to[c] > p; both ascend.
    const auto first = std::upper_bound(axis.to.begin(), axis.to.end(), static_cast<double>(p));
    const auto last = std::lower_bound(axis.from.begin(), axis.from.end(), p + 1.0);
    return {static_cast<size_t>(first - axis.to.begin()),
            static_cast<size_t>(last - axis.from.begin())};
}

} // namespace

bool CCellAverager::WantsRow(DWORD top) const
{
    // Once the handler has said stop, no row is wanted, so a decoder asking can skip the rest.
    if (m_stopped)
        return false;
    const auto [first, last] = CellsAt(m_rows, top);
    return first < last;
}

void CCellAverager::AddRow(DWORD top, const BYTE* bgr, const BYTE* alpha)
{
    if (m_stopped)
        return;
    const auto [first, last] = CellsAt(m_rows, top);
    if (first >= last)
        return;
    const size_t columns = m_columns.from.size();
    if (columns == 0)
        return;
    if (m_blendOnto && alpha != nullptr) {
        const size_t width = m_columns.EndPixel(columns - 1);
        m_blended.assign(bgr, bgr + width * 3);
        for (size_t x = 0; x < width; ++x) {
            if (alpha[x] != 0xFF)
                BlendPixel(m_blended.data() + x * 3, alpha[x], *m_blendOnto, m_premultiplied);
        }
        bgr = m_blended.data();
    }

    // The row's share of every cell column, summed once for all cell rows.
    const std::array<std::uint16_t, 256>& linear = LinearOfByte();
    m_rowSums.assign(columns * 3, 0.0);
    for (size_t c = 0; c < columns; ++c) {
        const DWORD begin = m_columns.FirstPixel(c), end = m_columns.EndPixel(c);
        // Whole pixels in integers; the two ends may be cut by the cell's edges.
        std::uint64_t whole[3] = {0, 0, 0};
        for (DWORD x = begin; x < end; ++x) {
            const BYTE* p = bgr + static_cast<size_t>(x) * 3;
            // Only a cell's first and last pixel can be cut by its edges; the pixels between them
            // count whole.
            const double share = x == begin || x + 1 == end ? m_columns.Share(c, x) : 1.0;
            if (share == 1.0) {
                whole[0] += linear[p[0]];
                whole[1] += linear[p[1]];
                whole[2] += linear[p[2]];
            } else {
                for (int i = 0; i < 3; ++i)
                    m_rowSums[c * 3 + i] += share * linear[p[i]];
            }
        }
        for (int i = 0; i < 3; ++i)
            m_rowSums[c * 3 + i] += static_cast<double>(whole[i]);
    }

    for (size_t r = first; r < last; ++r) {
        OpenRow& open = m_open[r];
        // The first pixel row to arrive opens a cell row. rowsLeft counts every pixel row touching
        // that cell row, so it completes only once each of them has been added once, in whatever
        // order.
        if (open.sums.empty()) {
            open.sums.assign(columns * 3, 0.0);
            open.rowsLeft = m_rows.EndPixel(r) - m_rows.FirstPixel(r);
        }
        // A pixel row on an edge between two cell rows counts for both: with an edge at 7.5, row 7
        // adds half its sums to each.
        const double share = m_rows.Share(r, top);
        for (size_t i = 0; i < open.sums.size(); ++i)
            open.sums[i] += share * m_rowSums[i];
        // A completed row is dropped at once; after a stop, no further cell row finishes.
        if (--open.rowsLeft == 0) {
            Finish(r, open);
            m_open.erase(r);
            if (m_stopped)
                return;
        }
    }
}

void CCellAverager::Finish(size_t cellRow, const OpenRow& open)
{
    const std::vector<BYTE>& encoded = ByteOfLinear();
    // The sums are weighted by share, so dividing by the fractional area gives the mean; a cell
    // with zero area gives 0.
    const double height = m_rows.to[cellRow] - m_rows.from[cellRow];
    const size_t columns = m_columns.from.size();
    BYTE* out = m_cells.data();
    for (size_t c = 0; c < columns; ++c) {
        const double area = height * (m_columns.to[c] - m_columns.from[c]);
        for (size_t i = 0; i < 3; ++i) {
            const double mean = area > 0 ? open.sums[c * 3 + i] / area : 0.0;
            out[c * 3 + i] =
                encoded[static_cast<size_t>(std::clamp(std::lround(mean), 0L, 65535L))];
        }
    }
    BYTE* sample = m_samples.data();
    // Spread out per sample, so samples that share a cell all get its colour, in the order the
    // positions were given.
    for (size_t c : m_columns.cellOfSample) {
        std::copy_n(out + c * 3, 3, sample);
        sample += 3;
    }
    ++m_rowsDone;
    m_stopped = !m_onRow(cellRow, m_samples.data());
}
