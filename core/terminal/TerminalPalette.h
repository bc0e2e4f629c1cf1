#pragma once

#include "platform/base/WinTypes.h"

#include <optional>
#include <string>

// How many colours a terminal shows, and the escape sequences that pick them.
enum class ColourDepth {
    None,       // plain text
    Sixteen,    // the eight colours and their bright forms
    Palette256, // xterm's colour cube and grey ramp
    TrueColour, // 24-bit
};

// The xterm palette entry (0 ... 255) shown for entry `index`.
COLORREF XtermPaletteColour(int index);

// The palette entry that looks closest to `colour`: one of 0 ... 15 for
// Sixteen, one of 16 ... 255 for Palette256 (the first sixteen follow the
// terminal's theme, so they are never picked). The distance is OKLab's, where
// equal steps look equally different, with the colourfulness a colour would
// lose counted again, so that a muted colour keeps its hue rather than turn
// grey.
int NearestPaletteIndex(COLORREF colour, ColourDepth depth);

// A cell's ink and background chosen together from the palette: the pair
// whose mix (`coverage` of ink over the rest of background, in linear
// light) looks nearest to `target`, held near the wanted ink and background
// so that the letter stays readable.
struct PalettePair
{
    int ink = 0;
    int background = 0;
};
PalettePair NearestPalettePair(COLORREF target, COLORREF ink, COLORREF background, double coverage,
                               ColourDepth depth);

// The escape that sets a palette entry found above, for text or cell.
void AppendPaletteEscape(std::string& out, int index, ColourDepth depth, bool background);

// Appends the sequence that sets the text (or cell, when `background`)
// colour at this depth; nothing for None.
void AppendColourEscape(std::string& out, COLORREF colour, ColourDepth depth, bool background);

// How terminal text is coloured.
struct TerminalTextStyle
{
    ColourDepth depth = ColourDepth::TrueColour;
    std::optional<COLORREF> background; // the cells' colour; none keeps the terminal's
    bool bold = false;
};
