#pragma once

#include "core/output/BufferedCellWriter.h"

// The grid as 24-bit-colour terminal text: one line per row of cells, the
// colour reset at each line's end.
class CAnsiTextWriter : public CBufferedCellWriter
{
public:
    explicit CAnsiTextWriter(CByteSink& sink) : CBufferedCellWriter(sink) {}

    void Begin(const CellGridSize&) override {}
    void Row(const CellRow& row) override;
    void End() override { Flush(); }
};
