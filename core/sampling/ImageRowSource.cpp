#include "core/sampling/ImageRowSource.h"

#include <cstring>

bool CImageRowSource::Sample(std::span<const DWORD> rows, std::span<const DWORD> columns,
                             std::vector<BYTE>& bgr, std::string& error)
{
    if (!m_image.IsValid()) {
        error = "There is no picture to convert.";
        return false;
    }
    bgr.resize(rows.size() * columns.size() * 3);
    BYTE* out = bgr.data();
    for (DWORD y : rows) {
        const BYTE* line = m_image.GetBits() + static_cast<size_t>(y) * m_image.GetEffWidth();
        for (DWORD x : columns) {
            std::memcpy(out, line + static_cast<size_t>(x) * 3, 3);
            out += 3;
        }
    }
    return true;
}
