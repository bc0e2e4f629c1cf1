#pragma once

#include "core/output/BufferedCellWriter.h"
#include "core/terminal/TerminalPalette.h"

#include <cstdint>
#include <vector>

// The grid as terminal text: one line per row of cells, each cell
// `cellColumns` wide, the colour reset at each line's end.
class CAnsiTextWriter : public CBufferedCellWriter
{
public:
    CAnsiTextWriter(CByteSink& sink, const TerminalTextStyle& style, int cellColumns)
        : CBufferedCellWriter(sink), m_style(style), m_cellColumns(cellColumns)
    {
    }

    // Each grid after the first is drawn over the one before: only its
    // cells that look different are written, the cursor moved over the rest.
    void DrawChangesOnly() { m_changesOnly = true; }

    void Begin(const CellGridSize& size) override;
    void Row(const CellRow& row) override;
    void End() override
    {
        m_shown = m_changesOnly;
        Flush();
    }

private:
    TerminalTextStyle m_style;
    int m_cellColumns;
    bool m_changesOnly = false;
    bool m_shown = false;               // m_looks holds the grid on the screen
    std::vector<std::uint64_t> m_looks; // each cell's escapes and character, hashed
    size_t m_columns = 0;
};
