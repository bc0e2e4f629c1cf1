#pragma once

#include "core/output/BufferedCellWriter.h"
#include "core/terminal/TerminalPalette.h"

// The grid as terminal text: one line per row of cells, each cell
// `cellColumns` wide, the colour reset at each line's end.
class CAnsiTextWriter : public CBufferedCellWriter
{
public:
    CAnsiTextWriter(CByteSink& sink, const TerminalTextStyle& style, int cellColumns)
        : CBufferedCellWriter(sink), m_style(style), m_cellColumns(cellColumns)
    {
    }

    void Begin(const CellGridSize&) override {}
    void Row(const CellRow& row) override;
    void End() override { Flush(); }

private:
    TerminalTextStyle m_style;
    int m_cellColumns;
};
