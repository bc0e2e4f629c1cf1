#pragma once

#include "core/output/BufferedCellWriter.h"

#include <string_view>

// The cells' characters only, UTF-8, a line per row, each cell
// `cellColumns` terminal columns wide so that every row is as wide.
class CPlainTextWriter : public CBufferedCellWriter
{
public:
    CPlainTextWriter(CByteSink& sink, int cellColumns)
        : CBufferedCellWriter(sink), m_cellColumns(cellColumns)
    {
    }

    void Begin(const CellGridSize&) override {}
    void Row(const CellRow& row) override;
    void End() override { Flush(); }

    // A cell's character as a line of text shows it: a line break or tab of
    // the user's text would break the grid's line, so it is a space.
    static std::string_view OnOneLine(std::string_view ch)
    {
        return ch == "\r" || ch == "\n" || ch == "\r\n" || ch == "\t" ? std::string_view(" ") : ch;
    }
    // The character on one line, then the blanks that fill its cell.
    static void AppendCell(std::string& out, std::string_view ch, int cellColumns);

private:
    int m_cellColumns;
};
