#include "core/output/AnsiTextWriter.h"

#include "core/output/PlainTextWriter.h"

void CAnsiTextWriter::Row(const CellRow& row)
{
    if (m_style.background)
        AppendColourEscape(m_out, *m_style.background, m_style.depth, true);
    const BYTE* c = row.bgr.data();
    for (std::string_view ch : row.chars) {
        AppendColourEscape(m_out, RGB(c[2], c[1], c[0]), m_style.depth, false);
        CPlainTextWriter::AppendCell(m_out, ch, m_cellColumns);
        c += 3;
    }
    m_out += m_style.depth != ColourDepth::None ? "\x1b[0m\n" : "\n";
    FlushWhenFull();
}
