/*
 * Samples the whole grid at once through Sample, then hands its rows over in order, stopping at
 * the first false answer.
 */
#include "core/sampling/RowSource.h"

bool CRowSource::SampleRows(std::span<const DWORD> rows, std::span<const DWORD> columns,
                            const RowHandler& onRow, std::string& error)
{
    std::vector<BYTE> bgr;
    if (!Sample(rows, columns, bgr, error))
        return false;
    for (size_t i = 0; i < rows.size(); ++i) {
        if (!onRow(i, bgr.data() + i * columns.size() * 3))
            return false;
    }
    return true;
}
