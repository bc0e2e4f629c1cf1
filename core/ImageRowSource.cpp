/*
 * Gathers the chosen pixels of a decoded picture into a packed blue-green-red buffer, row by row,
 * with no padding between rows.
 */
#include "core/ImageRowSource.h"

#include <cstring>

bool CImageRowSource::Sample(std::span<const DWORD> rows, std::span<const DWORD> columns,
                             std::vector<BYTE>& bgr, std::string& error)
{
    if (!image_.IsValid()) {
        error = "There is no picture to convert.";
        return false;
    }
    bgr.resize(rows.size() * columns.size() * 3);
    BYTE* out = bgr.data();
    for (DWORD y : rows) {
        // Row numbers index the stored bottom-up rows directly, so the picture's top row is height
        // minus one.
        const BYTE* line = image_.GetBits() + static_cast<size_t>(y) * image_.GetEffWidth();
        for (DWORD x : columns) {
            std::memcpy(out, line + static_cast<size_t>(x) * 3, 3);
            out += 3;
        }
    }
    return true;
}
