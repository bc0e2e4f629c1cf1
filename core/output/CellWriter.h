#pragma once

// The grid of cells, a colour and a character each, goes to a writer row by
// row as it is sampled; each output format is one writer.

#include "core/output/ByteSink.h"
#include "platform/base/WinTypes.h"

#include <span>
#include <string_view>

struct CellGridSize
{
    size_t rows = 0;
    size_t columns = 0;
};

// One row of cells, top row first: blue-green-red triplets (the ink) and the
// character (a grapheme cluster of the user's text) of each cell.
struct CellRow
{
    size_t index = 0;
    std::span<const BYTE> bgr;
    std::span<const std::string_view> chars;
    // Each cell's own background, blue-green-red; empty when the page's
    // shows through every cell.
    std::span<const BYTE> background = {};
    // What each cell should look like from a distance, and how much of it
    // its letter covers (0 when unmeasured); empty in the classic look.
    std::span<const BYTE> target = {};
    std::span<const float> coverage = {};
};

class CCellWriter
{
public:
    virtual ~CCellWriter() = default;
    // Each throws OutputError when the output cannot be made.
    virtual void Begin(const CellGridSize& size) = 0;
    virtual void Row(const CellRow& row) = 0;
    virtual void End() = 0;
};
