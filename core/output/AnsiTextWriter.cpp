#include "core/output/AnsiTextWriter.h"

#include "core/output/PlainTextWriter.h"

namespace {

COLORREF Colour(const BYTE* bgr)
{
    return RGB(bgr[2], bgr[1], bgr[0]);
}

// Adds `escape` unless it is the one already in force.
void Change(std::string& out, std::string& current, const std::string& escape)
{
    if (escape != current) {
        out += escape;
        current = escape;
    }
}

// A letter's share of its cell when none was measured: a typical one's.
constexpr double kTypicalCoverage = 0.2;

} // namespace

void CAnsiTextWriter::Row(const CellRow& row)
{
    const bool coloured = m_style.depth != ColourDepth::None;
    if (coloured && m_style.bold)
        m_out += "\x1b[1m";
    const bool cellBackgrounds = coloured && !row.background.empty();
    if (m_style.background && !cellBackgrounds)
        AppendColourEscape(m_out, *m_style.background, m_style.depth, true);
    const bool pairs = cellBackgrounds && m_style.depth != ColourDepth::TrueColour &&
                       row.target.size() == row.bgr.size();
    std::string ink, back, escape;
    for (size_t k = 0; k < row.chars.size(); ++k) {
        const BYTE* c = &row.bgr[k * 3];
        if (pairs) {
            const double coverage =
                k < row.coverage.size() && row.coverage[k] > 0 ? row.coverage[k] : kTypicalCoverage;
            const PalettePair pair =
                NearestPalettePair(Colour(&row.target[k * 3]), Colour(c),
                                   Colour(&row.background[k * 3]), coverage, m_style.depth);
            escape.clear();
            AppendPaletteEscape(escape, pair.background, m_style.depth, true);
            Change(m_out, back, escape);
            escape.clear();
            AppendPaletteEscape(escape, pair.ink, m_style.depth, false);
            Change(m_out, ink, escape);
        } else {
            if (cellBackgrounds) {
                escape.clear();
                AppendColourEscape(escape, Colour(&row.background[k * 3]), m_style.depth, true);
                Change(m_out, back, escape);
            }
            escape.clear();
            AppendColourEscape(escape, Colour(c), m_style.depth, false);
            Change(m_out, ink, escape);
        }
        CPlainTextWriter::AppendCell(m_out, row.chars[k], m_cellColumns);
    }
    m_out += coloured ? "\x1b[0m\n" : "\n";
    FlushWhenFull();
}
