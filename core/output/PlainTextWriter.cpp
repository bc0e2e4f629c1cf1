#include "core/output/PlainTextWriter.h"

void CPlainTextWriter::Row(const CellRow& row)
{
    for (std::string_view ch : row.chars)
        m_out += OnOneLine(ch);
    m_out += '\n';
    FlushWhenFull();
}
