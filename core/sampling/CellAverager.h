#pragma once

// Area sampling: each cell of the grid takes the average colour of the
// pixels under it instead of the colour at its corner.

#include "platform/base/WinTypes.h"

#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

// How a row source turns the pixels under the grid into cell colours.
enum class SampleMode {
    Point, // the pixel at each sample point, exactly
    Area,  // the average of the pixels from each sample point to the next
};

struct SampleQuality
{
    SampleMode mode = SampleMode::Point;
    // Partly transparent pixels are laid over this colour first; without it
    // a pixel's colour is taken whatever its alpha.
    std::optional<COLORREF> blendOnto;
};

// One axis of a grid of cells: where the cells lie, and which cell each
// sample of the grid falls in. Cell edges may fall inside a pixel, when the
// picture was decoded smaller than the grid was laid on; such a pixel counts
// towards each cell by the share of it that cell covers.
struct CellAxis
{
    std::vector<double> from; // cell c covers [from[c], to[c]); both ascend
    std::vector<double> to;
    std::vector<size_t> cellOfSample;
    DWORD size = 0; // pixels along the axis

    // Each distinct sample position starts a cell that runs to the next
    // position, the last one to `edge`. Positions lie below `edge`, which is
    // at most `size`.
    static CellAxis FromSamples(std::span<const DWORD> positions, DWORD edge, DWORD size);

    // The same cells on the picture scaled to `size` pixels along this axis.
    CellAxis Scaled(DWORD newSize) const;

    // The narrowest cell other than the last (which the picture's edge may
    // cut short); the last when it is the only one.
    double NarrowestCell() const;

    // The pixels cell c touches: [FirstPixel(c), EndPixel(c)).
    DWORD FirstPixel(size_t c) const;
    DWORD EndPixel(size_t c) const;
    // The share of pixel `p` that cell c covers, 0 to 1.
    double Share(size_t c, DWORD p) const;
};

// Laying a pixel of this opacity over `background`, in the stored (not
// linear) values, as browsers composite pictures. A premultiplied colour
// has its share already.
void BlendPixel(BYTE* bgr, BYTE alpha, COLORREF background, bool premultiplied = false);

// Averages the pixels of rows handed to it, in linear light (an average of
// gamma-encoded values darkens every edge between light and dark), cell by
// cell. Holds running sums only for the rows of cells not yet complete, and
// hands each row of cells over as soon as its last pixel row is in.
class CCellAverager
{
public:
    // Gets a complete row of cells: its index on the rows' axis, and one
    // blue-green-red triplet per sample of the columns' axis. Answering
    // false stops the averaging: no row is wanted after it.
    using RowHandler = std::function<bool(size_t cellRow, const BYTE* bgr)>;

    CCellAverager(CellAxis rows, CellAxis columns, std::optional<COLORREF> blendOnto,
                  bool premultiplied, RowHandler onRow);

    // Whether picture row `top` lies under some cell.
    bool WantsRow(DWORD top) const;

    // Adds picture row `top` (blue-green-red, and alpha or null for opaque).
    // Each row is added at most once, in any order.
    void AddRow(DWORD top, const BYTE* bgr, const BYTE* alpha);

    // Whether every row of cells has been handed over.
    bool Complete() const { return m_rowsDone == m_rows.from.size(); }
    bool Stopped() const { return m_stopped; }

private:
    struct OpenRow
    {
        std::vector<double> sums; // linear blue, green, red per cell, weighted by share
        DWORD rowsLeft = 0;
    };

    void Finish(size_t cellRow, const OpenRow& open);

    CellAxis m_rows;
    CellAxis m_columns;
    std::optional<COLORREF> m_blendOnto;
    bool m_premultiplied;
    RowHandler m_onRow;
    std::map<size_t, OpenRow> m_open;
    std::vector<BYTE> m_cells;   // of the row being finished, one per cell
    std::vector<BYTE> m_samples; // the same, one per sample
    std::vector<BYTE> m_blended;
    std::vector<double> m_rowSums; // of the row being added
    size_t m_rowsDone = 0;
    bool m_stopped = false;
};
