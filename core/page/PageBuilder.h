#pragma once

// Turns a picture into a page of coloured text: the grid is sampled, every
// sample becomes one character of the user's text in the pixel's colour, and
// the result and the settings fill a copy of the page template.

#include "core/ConversionSettings.h"
#include "core/sampling/RowSource.h"
#include "core/terminal/TerminalPalette.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CxImage;

// The most rows of text a page may have: more than a browser lays out in
// any useful time, about 100 MB of page at 180 characters a line.
inline constexpr size_t kMaxPageRows = 20'000;

// "00" ... "FF": the value as two upper-case hexadecimal digits.
std::string ByteToHex(int value);
// "#RRGGBB" of the colour's red, green and blue.
std::string HtmlColour(COLORREF colour);

// A text the page shows as typed, never as markup.
void AppendHtmlEscaped(std::string& out, std::string_view text);
std::string HtmlEscaped(std::string_view text);
// A title is one line: every control character, line breaks and tabs too,
// and every invalid byte become U+FFFD.
std::string TitleText(std::string_view text);
// The characters that paint the cells, in turn: one visible character
// (grapheme cluster) each, a control character (always a cluster of its own)
// shown as U+FFFD.
std::vector<std::string_view> TextCells(std::string_view text);

// Where the grid falls on a picture of width x height pixels.
struct PageGeometry
{
    float step = 0;             // between columns, in pixels
    float rowStep = 0;          // between rows, in pixels
    int minStreamLength = 0;    // N: the text is repeated to at least this many characters
    std::vector<DWORD> columns; // sampled columns, left to right
    std::vector<DWORD> rows;    // sampled rows counted from the bottom, top row first
    bool stalled = false;       // the row walk stopped moving (a picture far too tall)
};

PageGeometry ComputePageGeometry(DWORD width, DWORD height, int charsPerLine, double aspectFactor,
                                 bool exactLine = false);

// Length in visible characters of the text repeated end to end until it is at least
// `minLength` long (0 for an empty text).
size_t CharacterStreamLength(const std::string& text, int minLength);

// Builds the page. `pageTemplate` holds "\n" line ends; so does the page.
// Fails (std::nullopt, with a sentence in *error) when the text is empty,
// the picture is missing or empty, or its pixels cannot be read.
std::optional<std::string> BuildPage(CRowSource& source, const ConversionSettings& settings,
                                     const std::string& imageName, const std::string& pageTemplate,
                                     const std::string& footerLink, std::string* error = nullptr);
// Columns each cell of terminal text takes for this text: the widest of its
// characters (1 or 2), so every row is as wide as every other.
int TerminalCellColumns(const std::string& text);

// The same grid as terminal text: one line per row of cells, each cell
// TerminalCellColumns wide, the colour reset at each line's end.
std::optional<std::string> BuildTerminalText(CRowSource& source, const ConversionSettings& settings,
                                             std::string* error = nullptr,
                                             const TerminalTextStyle& style = {});
std::optional<std::string> BuildPage(const CxImage& image, const ConversionSettings& settings,
                                     const std::string& imageName, const std::string& pageTemplate,
                                     const std::string& footerLink, std::string* error = nullptr);
