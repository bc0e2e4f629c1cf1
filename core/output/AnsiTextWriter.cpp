#include "core/output/AnsiTextWriter.h"

#include "core/output/PlainTextWriter.h"

#include <charconv>

void CAnsiTextWriter::Row(const CellRow& row)
{
    const BYTE* c = row.bgr.data();
    for (std::string_view ch : row.chars) {
        m_out += "\x1b[38;2;";
        for (int channel : {2, 1, 0}) {
            char digits[4];
            auto [end, ec] = std::to_chars(digits, digits + sizeof digits, c[channel]);
            m_out.append(digits, end);
            m_out += channel == 0 ? 'm' : ';';
        }
        m_out += CPlainTextWriter::OnOneLine(ch);
        c += 3;
    }
    m_out += "\x1b[0m\n";
    FlushWhenFull();
}
