/*
 * Maps colours onto the xterm palette and writes the SGR escape sequences that select them.
 * XtermPaletteColour builds each of the 256 entries from the sixteen fixed colours, the 6 x 6 x 6
 * cube and the grey ramp. PaletteLab converts every entry to OKLab once, and NearestPaletteIndex
 * searches that table. AppendColourEscape uses that search for the 256- and 16-colour forms and
 * writes the channels directly for 24-bit colour.
 */
#include "core/terminal/TerminalPalette.h"

#include <array>
#include <cmath>
#include <limits>

namespace {

struct Lab
{
    double l, a, b;
};

// Undoes the sRGB transfer curve, turning a byte into linear light in 0 ... 1.
double Linear(BYTE v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// The OKLab conversion from linear sRGB: three weighted mixes, each cube-rooted, then mixed again
// into lightness and two colour axes.
Lab ToOkLab(COLORREF c)
{
    const double r = Linear(GetRValue(c)), g = Linear(GetGValue(c)), b = Linear(GetBValue(c));
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

// xterm's defaults for the sixteen themed colours.
constexpr unsigned kSystemColours[16] = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd,
                                         0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00,
                                         0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};
// The six channel levels of the colour cube, picked by each base-6 digit of the entry.
constexpr BYTE kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

const std::array<Lab, 256>& PaletteLab()
{
    // Filled on first use and kept for the life of the process; C++ runs the initialisation of a
    // function-local static only once, even across threads.
    static const std::array<Lab, 256> lab = [] {
        std::array<Lab, 256> t{};
        for (int i = 0; i < 256; ++i)
            t[static_cast<size_t>(i)] = ToOkLab(XtermPaletteColour(i));
        return t;
    }();
    return lab;
}

} // namespace

COLORREF XtermPaletteColour(int index)
{
    if (index < 16) {
        const unsigned rgb = kSystemColours[index];
        return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8),
                   static_cast<BYTE>(rgb));
    }
    if (index < 232) {
        const int i = index - 16;
        // Entry 16 + 36 r + 6 g + b. For example, 196 gives i = 180 and digits 5, 0, 0, so the
        // colour is RGB(255, 0, 0).
        return RGB(kCubeLevels[i / 36], kCubeLevels[i / 6 % 6], kCubeLevels[i % 6]);
    }
    // Entries 232 ... 255 step by 10 from 8: entry 232 is grey 8 and entry 255 is grey 238.
    const BYTE grey = static_cast<BYTE>(8 + 10 * (index - 232));
    return RGB(grey, grey, grey);
}

int NearestPaletteIndex(COLORREF colour, ColourDepth depth)
{
    const int first = depth == ColourDepth::Sixteen ? 0 : 16;
    const int last = depth == ColourDepth::Sixteen ? 15 : 255;
    const Lab c = ToOkLab(colour);
    int best = first;
    // Squared distance is enough for comparing. The strict less-than keeps the lowest index when
    // two entries tie.
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = first; i <= last; ++i) {
        const Lab& p = PaletteLab()[static_cast<size_t>(i)];
        const double d =
            (c.l - p.l) * (c.l - p.l) + (c.a - p.a) * (c.a - p.a) + (c.b - p.b) * (c.b - p.b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void AppendColourEscape(std::string& out, COLORREF colour, ColourDepth depth, bool background)
{
    switch (depth) {
    case ColourDepth::None:
        return;
    case ColourDepth::TrueColour:
        out += background ? "\x1b[48;2;" : "\x1b[38;2;";
        // For example, RGB(255, 128, 0) as text colour gives ESC[38;2;255;128;0m.
        out += std::to_string(GetRValue(colour)) + ';' + std::to_string(GetGValue(colour)) + ';' +
               std::to_string(GetBValue(colour)) + 'm';
        return;
    case ColourDepth::Palette256:
        out += background ? "\x1b[48;5;" : "\x1b[38;5;";
        out += std::to_string(NearestPaletteIndex(colour, depth)) + 'm';
        return;
    case ColourDepth::Sixteen: {
        const int i = NearestPaletteIndex(colour, depth);
        // 30-37 and 90-97 for text, ten more for the cell.
        const int code = (i < 8 ? 30 + i : 90 + i - 8) + (background ? 10 : 0);
        // For example, entry 9 gives code 91 for text and 101 for the cell.
        out += "\x1b[" + std::to_string(code) + 'm';
        return;
    }
    }
}
