#pragma once

#include "platform/base/WinTypes.h"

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
};
