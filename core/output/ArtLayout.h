#pragma once

// The rows of cells laid out as a browser lays out the program's page: the
// face resolved through fontconfig at the page's pixel size, white space
// collapsed (a run of blanks is one, none at a row's ends), each row as wide
// as its characters and centred on the widest, every row one line high.

#include "core/ConversionSettings.h"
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
    // Characters of one colour, side by side.
    struct Run
    {
        std::uint32_t rgb = 0; // 0xRRGGBB
        std::string text;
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

    // Paints the background, then rows [first, end) at their places, onto
    // `cr` (in layout pixels). Each row is laid out again as it is drawn, so
    // drawing holds one row's layout at a time.
    void Draw(cairo_t* cr, size_t first, size_t end) const;

    // The cells' characters as the browser shows them on one line.
    static std::vector<Run> Collapsed(const CellRow& row);

private:
    struct Pango;
    struct LayoutUnref
    {
        void operator()(PangoLayout* layout) const;
    };
    std::unique_ptr<PangoLayout, LayoutUnref> MakeLayout(const Line& line) const;

    std::unique_ptr<Pango> m_pango;
    COLORREF m_background;
    int m_lineHeight = 0;
    int m_baseline = 0;
    std::vector<Line> m_lines;
};
