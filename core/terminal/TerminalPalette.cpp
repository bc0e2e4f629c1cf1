#include "core/terminal/TerminalPalette.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace {

struct Lab
{
    double l, a, b;
};

double Linear(BYTE v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

Lab LinearToOkLab(double r, double g, double b)
{
    const double l = std::cbrt(0.4122214708 * r + 0.5363325363 * g + 0.0514459929 * b);
    const double m = std::cbrt(0.2119034982 * r + 0.6806995451 * g + 0.1073969566 * b);
    const double s = std::cbrt(0.0883024619 * r + 0.2817188376 * g + 0.6299787005 * b);
    return {0.2104542553 * l + 0.7936177850 * m - 0.0040720468 * s,
            1.9779984951 * l - 2.4285922050 * m + 0.4505937099 * s,
            0.0259040371 * l + 0.7827717662 * m - 0.8086757660 * s};
}

Lab ToOkLab(COLORREF c)
{
    return LinearToOkLab(Linear(GetRValue(c)), Linear(GetGValue(c)), Linear(GetBValue(c)));
}

// OKLab's distance, squared, weighted to keep hue: lightness counts half,
// a change of hue twice, and the colourfulness `to` lacks of `from`'s three
// times more, since a muted colour turned grey looks worse than the figures
// say.
double Distance(const Lab& from, const Lab& to)
{
    const double dl = from.l - to.l;
    const double cf = std::hypot(from.a, from.b), ct = std::hypot(to.a, to.b);
    const double dc = cf - ct;
    const double dab = (from.a - to.a) * (from.a - to.a) + (from.b - to.b) * (from.b - to.b);
    const double dh = std::max(0.0, dab - dc * dc);
    const double lost = std::max(0.0, dc);
    return 0.5 * dl * dl + dc * dc + 2 * dh + 3 * lost * lost;
}

int FirstEntry(ColourDepth depth)
{
    return depth == ColourDepth::Sixteen ? 0 : 16;
}
int LastEntry(ColourDepth depth)
{
    return depth == ColourDepth::Sixteen ? 15 : 255;
}

// xterm's defaults for the sixteen themed colours.
constexpr unsigned kSystemColours[16] = {0x000000, 0xcd0000, 0x00cd00, 0xcdcd00, 0x0000ee, 0xcd00cd,
                                         0x00cdcd, 0xe5e5e5, 0x7f7f7f, 0xff0000, 0x00ff00, 0xffff00,
                                         0x5c5cff, 0xff00ff, 0x00ffff, 0xffffff};
constexpr BYTE kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

const std::array<Lab, 256>& PaletteLab()
{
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
        return RGB(kCubeLevels[i / 36], kCubeLevels[i / 6 % 6], kCubeLevels[i % 6]);
    }
    const BYTE grey = static_cast<BYTE>(8 + 10 * (index - 232));
    return RGB(grey, grey, grey);
}

int NearestPaletteIndex(COLORREF colour, ColourDepth depth)
{
    const Lab c = ToOkLab(colour);
    int best = FirstEntry(depth);
    double bestDistance = std::numeric_limits<double>::max();
    for (int i = FirstEntry(depth); i <= LastEntry(depth); ++i) {
        const double d = Distance(c, PaletteLab()[static_cast<size_t>(i)]);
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
        out += std::to_string(GetRValue(colour)) + ';' + std::to_string(GetGValue(colour)) + ';' +
               std::to_string(GetBValue(colour)) + 'm';
        return;
    case ColourDepth::Palette256:
    case ColourDepth::Sixteen:
        AppendPaletteEscape(out, NearestPaletteIndex(colour, depth), depth, background);
        return;
    }
}

void AppendPaletteEscape(std::string& out, int index, ColourDepth depth, bool background)
{
    if (depth == ColourDepth::Palette256) {
        out += background ? "\x1b[48;5;" : "\x1b[38;5;";
        out += std::to_string(index) + 'm';
    } else if (depth == ColourDepth::Sixteen) {
        // 30-37 and 90-97 for text, ten more for the cell.
        const int code = (index < 8 ? 30 + index : 90 + index - 8) + (background ? 10 : 0);
        out += "\x1b[" + std::to_string(code) + 'm';
    }
}

PalettePair NearestPalettePair(COLORREF target, COLORREF ink, COLORREF background, double coverage,
                               ColourDepth depth)
{
    static const std::array<std::array<double, 3>, 256> linear = [] {
        std::array<std::array<double, 3>, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const COLORREF c = XtermPaletteColour(i);
            t[static_cast<size_t>(i)] = {Linear(GetRValue(c)), Linear(GetGValue(c)),
                                         Linear(GetBValue(c))};
        }
        return t;
    }();
    const Lab want = ToOkLab(target), wantInk = ToOkLab(ink), wantBack = ToOkLab(background);
    // The entries nearest the wanted ink and the wanted background; the
    // sixteen colours are few enough to try every pair.
    auto candidates = [&](const Lab& colour) {
        std::vector<std::pair<double, int>> near;
        for (int i = FirstEntry(depth); i <= LastEntry(depth); ++i)
            near.push_back({Distance(colour, PaletteLab()[static_cast<size_t>(i)]), i});
        const size_t keep = std::min<size_t>(near.size(), depth == ColourDepth::Sixteen ? 16 : 12);
        std::partial_sort(near.begin(), near.begin() + static_cast<long>(keep), near.end());
        near.resize(keep);
        return near;
    };
    const auto inks = candidates(wantInk);
    const auto backs = candidates(wantBack);
    PalettePair best;
    double bestScore = std::numeric_limits<double>::max();
    for (const auto& [inkDistance, i] : inks) {
        for (const auto& [backDistance, b] : backs) {
            const auto& li = linear[static_cast<size_t>(i)];
            const auto& lb = linear[static_cast<size_t>(b)];
            const Lab mix = LinearToOkLab(coverage * li[0] + (1 - coverage) * lb[0],
                                          coverage * li[1] + (1 - coverage) * lb[1],
                                          coverage * li[2] + (1 - coverage) * lb[2]);
            const double score = Distance(want, mix) + 0.25 * (inkDistance + backDistance);
            if (score < bestScore) {
                bestScore = score;
                best = {i, b};
            }
        }
    }
    return best;
}
