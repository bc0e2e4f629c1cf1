/*
 * Samples a CxImage held in memory. In point mode it copies the pixel at each grid crossing. In
 * area mode it feeds the image's rows, top first, to a CCellAverager and copies each finished cell
 * row into every output row whose sample lies in it.
 */
#include "core/sampling/ImageRowSource.h"

#include <cstring>

bool CImageRowSource::Sample(std::span<const DWORD> rows, std::span<const DWORD> columns,
                             std::vector<BYTE>& bgr, std::string& error)
{
    if (!m_image.IsValid()) {
        error = "There is no picture to convert.";
        return false;
    }
    // Sized first so that area mode can fill output rows in any order.
    bgr.resize(rows.size() * columns.size() * 3);
    if (m_mode == SampleMode::Area) {
        SampleAreas(rows, columns, bgr);
        return true;
    }
    BYTE* out = bgr.data();
    for (DWORD y : rows) {
        // Rows are counted from the bottom, which is the order this indexing reads CxImage rows
        // in.
        const BYTE* line = m_image.GetBits() + static_cast<size_t>(y) * m_image.GetEffWidth();
        for (DWORD x : columns) {
            std::memcpy(out, line + static_cast<size_t>(x) * 3, 3);
            out += 3;
        }
    }
    return true;
}

void CImageRowSource::SampleAreas(std::span<const DWORD> rows, std::span<const DWORD> columns,
                                  std::vector<BYTE>& bgr) const
{
    const DWORD width = m_image.GetWidth(), height = m_image.GetHeight();
    // The cells run down from the top, as the file's rows do.
    std::vector<DWORD> tops;
    tops.reserve(rows.size());
    // Example: in a 100-row picture, row 0 from the bottom is top 99.
    for (DWORD y : rows)
        tops.push_back(height - 1 - y);
    CellAxis cellRows = CellAxis::FromSamples(tops, height, height);
    std::vector<std::vector<size_t>> outputsOfCell(cellRows.from.size());
    // Several output rows may sample the same picture row, and so share one cell row.
    for (size_t i = 0; i < tops.size(); ++i)
        outputsOfCell[cellRows.cellOfSample[i]].push_back(i);
    const size_t rowBytes = columns.size() * 3;
    CCellAverager averager(std::move(cellRows), CellAxis::FromSamples(columns, width, width),
                           std::nullopt, false, [&](size_t cellRow, const BYTE* samples) {
                               for (size_t out : outputsOfCell[cellRow])
                                   std::memcpy(bgr.data() + out * rowBytes, samples, rowBytes);
                               return true;
                           });
    // WantsRow skips the rows above the first cell.
    for (DWORD top = 0; top < height && !averager.Complete(); ++top) {
        if (averager.WantsRow(top))
            averager.AddRow(top,
                            m_image.GetBits() +
                                static_cast<size_t>(height - 1 - top) * m_image.GetEffWidth(),
                            nullptr);
    }
}
