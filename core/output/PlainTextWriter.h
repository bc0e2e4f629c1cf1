#pragma once

#include "core/output/BufferedCellWriter.h"

#include <string_view>

// The cells' characters only, UTF-8, a line per row.
class CPlainTextWriter : public CBufferedCellWriter
{
public:
    explicit CPlainTextWriter(CByteSink& sink) : CBufferedCellWriter(sink) {}

    void Begin(const CellGridSize&) override {}
    void Row(const CellRow& row) override;
    void End() override { Flush(); }

    // A cell's character as a line of text shows it: a line break or tab of
    // the user's text would break the grid's line, so it is a space.
    static std::string_view OnOneLine(std::string_view ch)
    {
        return ch == "\r" || ch == "\n" || ch == "\r\n" || ch == "\t" ? std::string_view(" ") : ch;
    }
};
