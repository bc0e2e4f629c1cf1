#include "core/PageBuilder.h"

#include "core/CxImage.h"
#include "core/ImageRowSource.h"
#include "core/ProductInfo.h"
#include "platform/base/Utf8.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <initializer_list>
#include <new>
#include <string_view>

namespace {

// A character the page shows as typed, never as markup.
void AppendEscaped(std::string& out, std::string_view s)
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

std::string Escaped(std::string_view s)
{
    std::string out;
    AppendEscaped(out, s);
    return out;
}

// Control characters other than tab, CR and LF have no place in a page or
// on a terminal.
bool IsUnwantedControl(char32_t c)
{
    return (c < 0x20 && c != U'\t' && c != U'\r' && c != U'\n') || (c >= 0x7F && c < 0xA0);
}

// A title is one line: every control character, line breaks and tabs too,
// and every invalid byte become U+FFFD.
std::string TitleText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const utf8::Decoded d = utf8::DecodeAt(text, i);
        if (!d.valid || d.codePoint < 0x20 || IsUnwantedControl(d.codePoint))
            out += utf8::kReplacementBytes;
        else
            out.append(text.substr(i, d.length));
        i += d.length;
    }
    return out;
}

// The cells' characters: one visible character each, a control character
// (always a cluster of its own) shown as U+FFFD.
std::vector<std::string_view> Cells(std::string_view text)
{
    std::vector<std::string_view> cells = utf8::SplitGraphemes(text);
    for (std::string_view& c : cells) {
        if (IsUnwantedControl(utf8::DecodeAt(c, 0).codePoint))
            c = utf8::kReplacementBytes;
    }
    return cells;
}

// The grid's samples and the characters that paint them.
struct Grid
{
    PageGeometry geometry;
    std::vector<BYTE> colours; // blue-green-red, row by row
    std::vector<std::string_view> chars;
};

std::optional<Grid> SampleGrid(CRowSource& source, const ConversionSettings& settings,
                               std::string& error)
{
    if (settings.text.empty()) {
        error = "There is no text to paint the picture with.";
        return std::nullopt;
    }
    if (settings.charsPerLine <= 0 || !(settings.aspectFactor > 0.0)) {
        error = "The conversion settings are out of range.";
        return std::nullopt;
    }
    const DWORD width = source.GetWidth();
    const DWORD height = source.GetHeight();
    if (width == 0 || height == 0) {
        error = "There is no picture to convert.";
        return std::nullopt;
    }
    Grid grid;
    grid.geometry = ComputePageGeometry(width, height, settings.charsPerLine, settings.aspectFactor,
                                        settings.enlarge);
    if (grid.geometry.stalled) {
        error = "The picture is too tall to be turned into a page at these settings.";
        return std::nullopt;
    }
    if (!source.Sample(grid.geometry.rows, grid.geometry.columns, grid.colours, error))
        return std::nullopt;
    // The stream never runs dry: past its end the text simply goes on
    // repeating, so cell i always shows character i mod length.
    grid.chars = Cells(settings.text);
    return grid;
}

struct Placeholder
{
    std::string_view name;
    const std::string* value;
};

// One pass over the template: a value put in is never searched again, so
// text that looks like a placeholder stays as typed.
std::string FillTemplate(std::string_view pageTemplate, std::initializer_list<Placeholder> fills)
{
    size_t size = pageTemplate.size();
    for (const Placeholder& p : fills)
        size += p.value->size();
    std::string out;
    out.reserve(size);
    size_t i = 0;
    while (i < pageTemplate.size()) {
        const size_t at = pageTemplate.find("##", i);
        if (at == std::string_view::npos)
            break;
        out.append(pageTemplate.substr(i, at - i));
        i = at;
        const Placeholder* hit = nullptr;
        for (const Placeholder& p : fills) {
            if (pageTemplate.substr(at).starts_with(p.name)) {
                hit = &p;
                break;
            }
        }
        if (hit != nullptr) {
            out += *hit->value;
            i += hit->name.size();
        } else {
            out += '#';
            ++i;
        }
    }
    out.append(pageTemplate.substr(i));
    return out;
}

} // namespace

std::string ByteToHex(int value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    const int v = value & 0xFF;
    return std::string{kDigits[v >> 4], kDigits[v & 0x0F]};
}

namespace {

// More cells than pixels: cell i of an axis takes the pixel under its
// corner, i * step, so every pixel gets the same number of cells.
PageGeometry EnlargedGeometry(DWORD width, DWORD height, int charsPerLine, double aspectFactor)
{
    PageGeometry g;
    const double step = static_cast<double>(width) / charsPerLine;
    const double rowStep = step / aspectFactor;
    g.step = static_cast<float>(step);
    g.rowStep = static_cast<float>(rowStep);
    const double rows = std::ceil(height / rowStep);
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
                                 bool enlarge)
{
    // Single-precision values are stored as float and used as such; all
    // arithmetic on them is done in double.
    const double q = static_cast<double>(width) / charsPerLine;
    if (enlarge && q < 1.0 && height > 0)
        return EnlargedGeometry(width, height, charsPerLine, aspectFactor);
    PageGeometry g;
    g.step = q < 1.0 ? 1.0f : static_cast<float>(q);
    g.rowStep = static_cast<float>(static_cast<double>(g.step) / aspectFactor);
    const DWORD area = 2u * width * height; // unsigned 32-bit on purpose
    g.minStreamLength =
        static_cast<int>(static_cast<double>(area) / (static_cast<double>(g.rowStep) * g.step));

    if (width > 0) {
        float x = 0.0f;
        do {
            g.columns.push_back(
                std::min(width - 1, static_cast<DWORD>(std::floor(static_cast<double>(x)))));
            x = static_cast<float>(static_cast<double>(x) + g.step);
        } while (static_cast<double>(width) > x);
    }
    if (height == 0)
        return g;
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
    return (static_cast<size_t>(minLength) + len - 1) / len * len;
}

std::optional<std::string> BuildPage(CRowSource& source, const ConversionSettings& settings,
                                     const std::string& imageName, const std::string& pageTemplate,
                                     const std::string& footerLink, std::string* error)
{
    std::string why;
    auto fail = [&]() -> std::optional<std::string> {
        if (error != nullptr)
            *error = std::move(why);
        return std::nullopt;
    };
    try {
        std::optional<Grid> grid = SampleGrid(source, settings, why);
        if (!grid)
            return fail();
        const PageGeometry& g = grid->geometry;
        const std::vector<std::string_view>& chars = grid->chars;
        std::string art;
        art.reserve(g.rows.size() * (g.columns.size() * 30 + 5) + 200);
        size_t i = 0;
        const BYTE* c = grid->colours.data();
        for (size_t r = 0; r < g.rows.size(); ++r) {
            for (size_t k = 0; k < g.columns.size(); ++k, c += 3, ++i) {
                art += "<Font color=#";
                art += ByteToHex(c[2]);
                art += ByteToHex(c[1]);
                art += ByteToHex(c[0]);
                art += '>';
                AppendEscaped(art, chars[i % chars.size()]);
                art += "</Font>";
            }
            art += "<br>\n";
        }
        art += "<br><br><br><br><br><br><br><Font color = #2c2c2c>Generated by <a href = \"";
        art += footerLink;
        art += "\" target = \"_blank\"> ";
        art += kProductName;
        art += ' ';
        art += kProductVersion;
        art += "</a></font>";

        const COLORREF bg = settings.backgroundColour;
        const std::string colour =
            "#" + ByteToHex(GetRValue(bg)) + ByteToHex(GetGValue(bg)) + ByteToHex(GetBValue(bg));
        const std::string size = std::to_string(settings.fontSizePx) + "px";
        const std::string title = Escaped(TitleText(imageName));
        return FillTemplate(pageTemplate, {{"##bgColor", &colour},
                                           {"##8px", &size},
                                           {"##Arial", &settings.fontFace},
                                           {"##ASCII", &art},
                                           {"##IMAGE", &title}});
    } catch (const std::bad_alloc&) {
        why = "There is not enough memory to build the page for this picture.";
        return fail();
    }
}

namespace {

// A line break or tab of the text would break the grid's line.
std::string_view OnOneLine(std::string_view ch)
{
    return ch == "\r" || ch == "\n" || ch == "\t" ? std::string_view(" ") : ch;
}

} // namespace

int TerminalCellColumns(const std::string& text)
{
    int columns = 1;
    for (std::string_view ch : Cells(text))
        columns = std::max(columns, utf8::ColumnWidth(OnOneLine(ch)));
    return columns;
}

std::optional<std::string> BuildTerminalText(CRowSource& source, const ConversionSettings& settings,
                                             std::string* error, const TerminalTextStyle& style)
{
    std::string why;
    try {
        std::optional<Grid> grid = SampleGrid(source, settings, why);
        if (!grid) {
            if (error != nullptr)
                *error = std::move(why);
            return std::nullopt;
        }
        const PageGeometry& g = grid->geometry;
        const bool coloured = style.depth != ColourDepth::None;
        // Each character with the blanks that make up its cell's width.
        const int cellColumns = TerminalCellColumns(settings.text);
        std::vector<std::string> cells;
        cells.reserve(grid->chars.size());
        for (std::string_view ch : grid->chars) {
            std::string cell(OnOneLine(ch));
            cell.append(
                static_cast<size_t>(cellColumns - std::min(cellColumns, utf8::ColumnWidth(cell))),
                ' ');
            cells.push_back(std::move(cell));
        }
        std::string out;
        out.reserve(g.rows.size() * (g.columns.size() * (coloured ? 22 : 2) + 8));
        size_t i = 0;
        const BYTE* c = grid->colours.data();
        for (size_t r = 0; r < g.rows.size(); ++r) {
            if (style.background)
                AppendColourEscape(out, *style.background, style.depth, true);
            for (size_t k = 0; k < g.columns.size(); ++k, c += 3, ++i) {
                AppendColourEscape(out, RGB(c[2], c[1], c[0]), style.depth, false);
                out += cells[i % cells.size()];
            }
            out += coloured ? "\x1b[0m\n" : "\n";
        }
        return out;
    } catch (const std::bad_alloc&) {
        if (error != nullptr)
            *error = "There is not enough memory to build the text for this picture.";
        return std::nullopt;
    }
}

std::optional<std::string> BuildPage(const CxImage& image, const ConversionSettings& settings,
                                     const std::string& imageName, const std::string& pageTemplate,
                                     const std::string& footerLink, std::string* error)
{
    CImageRowSource source(image);
    return BuildPage(source, settings, imageName, pageTemplate, footerLink, error);
}
