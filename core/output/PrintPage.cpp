/*
 * Looks up paper sizes by name, lists their names, and converts a page's millimetres into pixels
 * or points and a centred art placement that keeps the art's proportions. The one table of sheets
 * feeds both Named and Names, so a new row is both found and listed.
 */
#include "core/output/PrintPage.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

struct Sheet
{
    std::string_view name;
    double widthMm, heightMm;
};

constexpr std::array<Sheet, 7> kSheets{{
    {"A4", 210, 297},
    {"A3", 297, 420},
    {"A2", 420, 594},
    {"A1", 594, 841},
    {"A0", 841, 1189},
    {"letter", 215.9, 279.4},
    {"tabloid", 279.4, 431.8},
}};

// Only ASCII letters are folded and the lengths must match, so "a4" matches "A4" but "A4 " does
// not.
bool SameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

std::optional<PrintPage> PrintPage::Named(std::string_view name)
{
    for (const Sheet& sheet : kSheets) {
        if (SameName(sheet.name, name))
            return PrintPage{sheet.widthMm, sheet.heightMm};
    }
    return std::nullopt;
}

std::string PrintPage::Names()
{
    std::string list;
    for (size_t i = 0; i < kSheets.size(); ++i) {
        // A separator goes before every name after the first, and the last one gets " or ", which
        // gives "A4, A3, ..., letter or tabloid".
        if (i > 0)
            list += i + 1 == kSheets.size() ? " or " : ", ";
        list += kSheets[i].name;
    }
    return list;
}

PrintPage PrintPage::Landscape() const
{
    PrintPage turned = *this;
    std::swap(turned.widthMm, turned.heightMm);
    return turned;
}

int PrintPage::PixelWidth() const
{
    // A4 at 300 dpi is 210 / 25.4 * 300 = 2480.3, which rounds to 2480; the floor of 1 keeps a
    // zero-sized sheet from giving an empty picture.
    return std::max(1, static_cast<int>(std::lround(Width(dpi))));
}

int PrintPage::PixelHeight() const
{
    return std::max(1, static_cast<int>(std::lround(Height(dpi))));
}

ArtPlacement ArtPlacement::Fit(double artWidth, double artHeight, double pageWidth,
                               double pageHeight, double margin)
{
    // The floors of 1 keep the room positive when the margins exceed the page, and keep zero-sized
    // art from dividing by zero. For a 2480 x 3508 page, a 118 margin and 1000 x 500 art: scale =
    // min(2244 / 1000, 3272 / 500) = 2.244, x = 118 and y = (3508 - 1122) / 2 = 1193.
    const double roomWidth = std::max(1.0, pageWidth - 2 * margin);
    const double roomHeight = std::max(1.0, pageHeight - 2 * margin);
    ArtPlacement placed;
    placed.scale =
        std::min(roomWidth / std::max(1.0, artWidth), roomHeight / std::max(1.0, artHeight));
    placed.x = (pageWidth - artWidth * placed.scale) / 2;
    placed.y = (pageHeight - artHeight * placed.scale) / 2;
    return placed;
}
