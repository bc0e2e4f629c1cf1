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

// The palette entry that looks closest to `colour` (distance in OKLab, where
// equal steps look equally different): one of 0 ... 15 for Sixteen, one of
// 16 ... 255 for Palette256 (the first sixteen follow the terminal's theme,
// so they are never picked).
int NearestPaletteIndex(COLORREF colour, ColourDepth depth);

// Appends the sequence that sets the text (or cell, when `background`)
// colour at this depth; nothing for None.
void AppendColourEscape(std::string& out, COLORREF colour, ColourDepth depth, bool background);

// How terminal text is coloured.
struct TerminalTextStyle
{
    ColourDepth depth = ColourDepth::TrueColour;
    std::optional<COLORREF> background; // the cells' colour; none keeps the terminal's
};
