/*
 * Turns a picture, read row by row through a row source, into a page or into terminal text of
 * coloured characters, and holds the text helpers both outputs share. ComputePageGeometry picks
 * the pixel columns and rows that are sampled and how long the repeated text must be. BuildPage
 * and BuildTerminalText give the source, the settings and a writer to WriteCellGrid, which fills a
 * string sink whose bytes become the result. The escaping, title and cell helpers keep the user's
 * text from acting as markup or as terminal control.
 */
#include "core/page/PageBuilder.h"

#include "core/output/AnsiTextWriter.h"
#include "core/output/CellGrid.h"
#include "core/output/LegacyPageWriter.h"
#include "core/output/PlainTextWriter.h"
#include "core/output/StringSink.h"
#include "core/picture/CxImage.h"
#include "core/sampling/ImageRowSource.h"
#include "platform/base/Utf8.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <string_view>

namespace {

// Control characters other than tab, CR and LF have no place in a page or
// on a terminal.
bool IsUnwantedControl(char32_t c)
{
    // The first range is the C0 controls other than tab, CR and LF; the second is DEL and the C1
    // controls, 0x7F to 0x9F.
    return (c < 0x20 && c != U'\t' && c != U'\r' && c != U'\n') || (c >= 0x7F && c < 0xA0);
}

} // namespace

void AppendHtmlEscaped(std::string& out, std::string_view s)
{
    for (char c : s) {
        switch (c) {
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '&':
            out += "&amp;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
}

std::string HtmlEscaped(std::string_view s)
{
    std::string out;
    AppendHtmlEscaped(out, s);
    return out;
}

std::string TitleText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        // Here tab, CR and LF are replaced as well, because the test c < 0x20 catches them before
        // IsUnwantedControl is asked.
        const utf8::Decoded d = utf8::DecodeAt(text, i);
        if (!d.valid || d.codePoint < 0x20 || IsUnwantedControl(d.codePoint))
            out += utf8::kReplacementBytes;
        else
            out.append(text.substr(i, d.length));
        i += d.length;
    }
    return out;
}

std::vector<std::string_view> TextCells(std::string_view text)
{
    // Only each cluster's first code point is tested, since a control character forms a cluster of
    // its own.
    std::vector<std::string_view> cells = utf8::SplitGraphemes(text);
    for (std::string_view& c : cells) {
        if (IsUnwantedControl(utf8::DecodeAt(c, 0).codePoint))
            c = utf8::kReplacementBytes;
    }
    return cells;
}

std::string HtmlColour(COLORREF colour)
{
    return "#" + ByteToHex(GetRValue(colour)) + ByteToHex(GetGValue(colour)) +
           ByteToHex(GetBValue(colour));
}

std::string ByteToHex(int value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    // Only the low byte counts: 300 becomes 300 & 0xFF = 44, giving "2C"; 0xAB gives digits 10 and
    // 11, "AB".
    const int v = value & 0xFF;
    return std::string{kDigits[v >> 4], kDigits[v & 0x0F]};
}

namespace {

// More cells than pixels: cell i of an axis takes the pixel under its
// corner, i * step, so every pixel gets the same number of cells.
PageGeometry EnlargedGeometry(DWORD width, DWORD height, int charsPerLine, double aspectFactor)
{
    PageGeometry g;
    // Example: width 90, 180 characters a line and aspect factor 0.5 give step 0.5 and rowStep
    // 1.0, so the columns are 0,0,1,1,... and each pixel is painted by two cells.
    const double step = static_cast<double>(width) / charsPerLine;
    const double rowStep = step / aspectFactor;
    g.step = static_cast<float>(step);
    g.rowStep = static_cast<float>(rowStep);
    const double rows = std::ceil(height / rowStep);
    // Twice the number of cells, capped so that the cast to int cannot overflow.
    g.minStreamLength = static_cast<int>(
        std::min(2.0 * width * height / (rowStep * step), static_cast<double>(INT_MAX)));
    // Far more rows than any page holds: refused before any are listed.
    if (rows > static_cast<double>(kMaxPageRows)) {
        g.stalled = true;
        return g;
    }
    for (int k = 0; k < charsPerLine; ++k)
        g.columns.push_back(std::min(width - 1, static_cast<DWORD>(k * step)));
    for (size_t i = 0; i < static_cast<size_t>(rows); ++i)
        g.rows.push_back(height - 1 - std::min(height - 1, static_cast<DWORD>(i * rowStep)));
    return g;
}

} // namespace

PageGeometry ComputePageGeometry(DWORD width, DWORD height, int charsPerLine, double aspectFactor,
                                 bool exactLine)
{
    // Single-precision values are stored as float and used as such; all
    // arithmetic on them is done in double.
    const double q = static_cast<double>(width) / charsPerLine;
    // Without exactLine a narrow picture keeps step 1 and gets one column per pixel, fewer than
    // charsPerLine: width 90 at 180 a line gives 90 columns.
    if (exactLine && q < 1.0 && height > 0)
        return EnlargedGeometry(width, height, charsPerLine, aspectFactor);
    PageGeometry g;
    g.step = q < 1.0 ? 1.0f : static_cast<float>(q);
    g.rowStep = static_cast<float>(static_cast<double>(g.step) / aspectFactor);
    const DWORD area = 2u * width * height; // unsigned 32-bit on purpose
    g.minStreamLength =
        static_cast<int>(static_cast<double>(area) / (static_cast<double>(g.rowStep) * g.step));

    if (width > 0) {
        float x = 0.0f;
        // Example: width 100 at 40 a line gives step 2.5 and columns 0, 2, 5, 7, ..., 97, which is
        // 40 in all.
        do {
            g.columns.push_back(
                std::min(width - 1, static_cast<DWORD>(std::floor(static_cast<double>(x)))));
            x = static_cast<float>(static_cast<double>(x) + g.step);
        } while (static_cast<double>(width) > x);
        // The float walk can fall a hair short of the edge and take one column more.
        if (exactLine && g.columns.size() > static_cast<size_t>(charsPerLine))
            g.columns.resize(static_cast<size_t>(charsPerLine));
    }
    // A picture with no rows gets columns but no rows, and it is not marked stalled.
    if (height == 0)
        return g;
    // Rows are walked from the top down until y drops below zero: height 10 with rowStep 5 samples
    // rows 9 and 4.
    float y = static_cast<float>(height - 1);
    do {
        // From 2^24 rows on, a float can round past the picture's last row.
        g.rows.push_back(
            std::min(height - 1, static_cast<DWORD>(std::floor(static_cast<double>(y)))));
        const float next = static_cast<float>(static_cast<double>(y) - g.rowStep);
        if (next == y) {
            // Far up a very tall picture the step is below the float's
            // resolution and the walk would never end.
            g.stalled = true;
            break;
        }
        y = next;
    } while (y >= 0.0f);
    return g;
}

size_t CharacterStreamLength(const std::string& text, int minLength)
{
    const size_t len = utf8::SplitGraphemes(text).size();
    if (len == 0 || minLength <= 0)
        return 0;
    // Rounds minLength up to a whole number of repeats: a text of 3 visible characters with
    // minLength 10 gives (10 + 2) / 3 * 3 = 12.
    return (static_cast<size_t>(minLength) + len - 1) / len * len;
}

std::optional<std::string> BuildPage(CRowSource& source, const ConversionSettings& settings,
                                     const std::string& imageName, const std::string& pageTemplate,
                                     const std::string& footerLink, std::string* error)
{
    CStringSink page;
    CLegacyPageWriter writer(page, settings, imageName, pageTemplate, footerLink);
    // WriteCellGrid fills *error on failure, and the partly filled page is then dropped.
    if (!WriteCellGrid(source, settings, writer, error))
        return std::nullopt;
    return std::move(page.Bytes());
}

int TerminalCellColumns(const std::string& text)
{
    // Starting at 1 keeps an empty text at one column a cell.
    int columns = 1;
    for (std::string_view ch : TextCells(text))
        columns = std::max(columns, utf8::ColumnWidth(CPlainTextWriter::OnOneLine(ch)));
    return columns;
}

std::optional<std::string> BuildTerminalText(CRowSource& source, const ConversionSettings& settings,
                                             std::string* error, const TerminalTextStyle& style)
{
    CStringSink text;
    // The cell width is worked out once from the whole text, so every cell is padded to the same
    // width.
    CAnsiTextWriter writer(text, style, TerminalCellColumns(settings.text));
    if (!WriteCellGrid(source, settings, writer, error))
        return std::nullopt;
    return std::move(text.Bytes());
}

std::optional<std::string> BuildPage(const CxImage& image, const ConversionSettings& settings,
                                     const std::string& imageName, const std::string& pageTemplate,
                                     const std::string& footerLink, std::string* error)
{
    // Wraps the picture in a row source so that it takes the same path as a streamed source.
    CImageRowSource source(image);
    return BuildPage(source, settings, imageName, pageTemplate, footerLink, error);
}
