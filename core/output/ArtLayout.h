#pragma once

// The rows of cells laid out as a browser lays out the program's page: the
// face resolved through fontconfig at the page's pixel size, white space
// collapsed (a run of blanks is one, none at a row's ends), each row as wide
// as its characters and centred on the widest, every row one line high. On a
// fixed grid every cell is as wide as the text's widest character, each
// character centred in it, and nothing collapses.

#include "core/ConversionSettings.h"
#include "core/colour/CoverageTable.h"
#include "core/output/CellWriter.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

typedef struct _cairo cairo_t;
typedef struct _PangoLayout PangoLayout;

class CArtLayout
{
public:
    // Characters of one colour, side by side (one cell on a fixed grid).
    struct Run
    {
        std::uint32_t rgb = 0; // 0xRRGGBB, the ink
        std::string text;
        bool hasBackground = false; // the cells' own background
        std::uint32_t background = 0;
        double left = 0, right = 0; // pixels from the line's start
    };
    struct Line
    {
        std::vector<Run> runs;
        double width = 0; // pixels
    };

    // Where glyphs fall along a row. A browser showing the page puts each at a
    // whole pixel, so a picture of the page does too; an SVG renderer places
    // text itself, at the face's true advances, and its layout must say so.
    enum class GlyphPlacement { WholePixels, TrueAdvances };

    CArtLayout(const ConversionSettings& settings, GlyphPlacement placement);
    ~CArtLayout();
    CArtLayout(const CArtLayout&) = delete;
    CArtLayout& operator=(const CArtLayout&) = delete;

    // Lays out one row and keeps its runs; nothing of Pango's is kept.
    void Add(const CellRow& row);

    const std::vector<Line>& Lines() const { return m_lines; }
    int LineHeight() const { return m_lineHeight; }
    // From a line's top down to its baseline.
    int Baseline() const { return m_baseline; }
    // The widest row, whole pixels (at least 1).
    int Width() const;
    int Height() const { return static_cast<int>(m_lines.size()) * m_lineHeight; }

    // Paints the background (none on a transparent page), then rows
    // [first, end) at their places, onto `cr` (in layout pixels). Each row is
    // laid out again as it is drawn, so drawing holds one row's layout at a
    // time. The background fills the clip, only the art's own box, or
    // nothing (it is there already).
    enum class Background { FillClip, ArtBox, None };
    void Draw(cairo_t* cr, size_t first, size_t end,
              Background background = Background::FillClip) const;

    // The cells' characters as the browser shows them on one line.
    static std::vector<Run> Collapsed(const CellRow& row);

    bool Fixed() const { return m_cellWidth > 0; }
    bool Transparent() const { return m_transparent; }
    double CellWidth() const { return m_cellWidth; }
    // A character's advance in this face, pixels.
    double Advance(std::string_view ch) const;
    // The widest advance of the text's characters (at least 1 pixel).
    double WidestCharacter(const std::string& text) const;
    // How the character's ink covers a cell `cellWidth` wide and a line high,
    // centred in it as on a fixed grid.
    CoverageProfile Coverage(std::string_view ch, double cellWidth) const;

private:
    // The layout of one character alone, kept for a fixed grid's cells.
    struct Glyph;
    const Glyph& GlyphOf(std::string_view ch) const;
    void DrawFixedLine(cairo_t* cr, const Line& line, double y) const;

    struct Pango;
    struct LayoutUnref
    {
        void operator()(PangoLayout* layout) const;
    };
    std::unique_ptr<PangoLayout, LayoutUnref> MakeLayout(const Line& line) const;

    std::unique_ptr<Pango> m_pango;
    COLORREF m_background;
    bool m_transparent = false;
    double m_cellWidth = 0; // a fixed grid's; 0 when cells flow
    int m_lineHeight = 0;
    int m_baseline = 0;
    std::vector<Line> m_lines;
};
