/*
 * Writes only the cells' characters, one line per row, each padded with blanks to a fixed width.
 */
#include "core/output/PlainTextWriter.h"

#include "platform/base/Utf8.h"

#include <algorithm>

void CPlainTextWriter::AppendCell(std::string& out, std::string_view ch, int cellColumns)
{
    const std::string_view shown = OnOneLine(ch);
    out += shown;
    // Clamped so a character wider than its cell gets no blanks rather than a negative count.
    const int width = std::min(cellColumns, utf8::ColumnWidth(shown));
    out.append(static_cast<size_t>(cellColumns - width), ' ');
}

void CPlainTextWriter::Row(const CellRow& row)
{
    for (std::string_view ch : row.chars)
        AppendCell(m_out, ch, m_cellColumns);
    m_out += '\n';
    FlushWhenFull();
}
