/*
 * Writes each row of cells as terminal text with colour escapes, adding an escape only when it
 * differs from the one already in force on that row. With DrawChangesOnly, Begin sizes a table
 * holding one hash per cell. Row then compares each cell's escapes and character with that table
 * and skips unchanged cells with a single cursor-forward escape. End marks the table as showing
 * what is on screen, so the first grid, or any grid after a size change, is written whole.
 */
#include "core/output/AnsiTextWriter.h"

#include "core/output/PlainTextWriter.h"

namespace {

COLORREF Colour(const BYTE* bgr)
{
    // Cells store their colours as blue, green, red bytes.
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

// FNV-1a over the parts of a cell's look.
std::uint64_t Look(std::initializer_list<std::string_view> parts)
{
    std::uint64_t h = 14695981039346656037ull;
    for (std::string_view part : parts) {
        for (char c : part)
            h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        h = (h ^ 0xFF) * 1099511628211ull; // no part runs into the next
    }
    return h;
}

} // namespace

void CAnsiTextWriter::Begin(const CellGridSize& size)
{
    if (!m_changesOnly)
        return;
    // A grid of another size discards the table, and with it the screen state, so the next grid is
    // written in full.
    if (m_looks.size() != size.rows * size.columns) {
        m_looks.assign(size.rows * size.columns, 0);
        m_shown = false;
    }
    m_columns = size.columns;
}

void CAnsiTextWriter::Row(const CellRow& row)
{
    const bool coloured = m_style.depth != ColourDepth::None;
    if (coloured && m_style.bold)
        m_out += "\x1b[1m";
    const bool cellBackgrounds = coloured && !row.background.empty();
    if (m_style.background && !cellBackgrounds)
        AppendColourEscape(m_out, *m_style.background, m_style.depth, true);
    // Ink and background are solved as a palette pair only when the row carries a target colour
    // for every cell and the depth is a palette one; otherwise each colour maps on its own.
    const bool pairs = cellBackgrounds && m_style.depth != ColourDepth::TrueColour &&
                       row.target.size() == row.bgr.size();
    std::string ink, back, cellInk, cellBack;
    size_t skipped = 0; // cells passed over, unchanged, since the last written
    for (size_t k = 0; k < row.chars.size(); ++k) {
        const BYTE* c = &row.bgr[k * 3];
        cellInk.clear();
        cellBack.clear();
        if (pairs) {
            const double coverage =
                k < row.coverage.size() && row.coverage[k] > 0 ? row.coverage[k] : kTypicalCoverage;
            const PalettePair pair =
                NearestPalettePair(Colour(&row.target[k * 3]), Colour(c),
                                   Colour(&row.background[k * 3]), coverage, m_style.depth);
            AppendPaletteEscape(cellBack, pair.background, m_style.depth, true);
            AppendPaletteEscape(cellInk, pair.ink, m_style.depth, false);
        } else {
            if (cellBackgrounds)
                AppendColourEscape(cellBack, Colour(&row.background[k * 3]), m_style.depth, true);
            AppendColourEscape(cellInk, Colour(c), m_style.depth, false);
        }
        // The cell's place in the table is row index times columns plus k; a cell beyond the table
        // is always written.
        const size_t at = row.index * m_columns + k;
        if (m_changesOnly && at < m_looks.size()) {
            // The hash covers the escapes as well as the character, so a change of colour alone
            // rewrites the cell.
            const std::uint64_t look = Look({cellBack, cellInk, row.chars[k]});
            if (m_shown && m_looks[at] == look) {
                ++skipped;
                continue;
            }
            m_looks[at] = look;
            // A run of unchanged cells becomes one cursor move: 3 skipped cells, each 2 columns
            // wide, give ESC[6C.
            if (skipped > 0)
                m_out += "\x1b[" + std::to_string(skipped * m_cellColumns) + "C";
            skipped = 0;
        }
        if (!cellBack.empty())
            Change(m_out, back, cellBack);
        Change(m_out, ink, cellInk);
        CPlainTextWriter::AppendCell(m_out, row.chars[k], m_cellColumns);
    }
    // Resetting at each line's end matches the empty ink and background trackers the next row
    // starts with.
    m_out += coloured ? "\x1b[0m\n" : "\n";
    FlushWhenFull();
}
