#pragma once

#include "platform/base/WinTypes.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

// Where the page builder gets its pixels: a decoded CxImage, or a decoder
// that streams the file and keeps only the samples the grid asks for.
class CRowSource
{
public:
    virtual ~CRowSource() = default;

    virtual DWORD GetWidth() const = 0;
    virtual DWORD GetHeight() const = 0;

    // Reads the colour at every crossing of `rows` (counted from the bottom,
    // in the order given) and `columns`, row by row, into `bgr` as
    // rows.size() * columns.size() blue-green-red triplets. Coordinates are
    // inside the picture. On failure returns false with a sentence in `error`.
    virtual bool Sample(std::span<const DWORD> rows, std::span<const DWORD> columns,
                        std::vector<BYTE>& bgr, std::string& error) = 0;

    // The same samples handed over one row at a time, in the order of
    // `rows`: `onRow(i, bgr)` gets row i's columns.size() triplets. A false
    // answer stops the sampling, and SampleRows returns false with `error`
    // left as it was. A source that can (a decoder streaming a file) holds
    // only the rows not yet handed over, not the grid.
    using RowHandler = std::function<bool(size_t index, const BYTE* bgr)>;
    virtual bool SampleRows(std::span<const DWORD> rows, std::span<const DWORD> columns,
                            const RowHandler& onRow, std::string& error);
};
