#include "core/PageBuilder.h"

#include "core/CxImage.h"
#include "core/ImageRowSource.h"
#include "core/ProductInfo.h"
#include "platform/base/Utf8.h"

#include <cmath>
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

void ReplaceAll(std::string& s, std::string_view from, const std::string& to)
{
    size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
}

} // namespace

std::string ByteToHex(int value)
{
    static const char kDigits[] = "0123456789ABCDEF";
    const int v = value & 0xFF;
    return std::string{kDigits[v >> 4], kDigits[v & 0x0F]};
}

PageGeometry ComputePageGeometry(DWORD width, DWORD height, int charsPerLine, double aspectFactor)
{
    PageGeometry g;
    // Single-precision values are stored as float and used as such; all
    // arithmetic on them is done in double.
    const double q = static_cast<double>(width) / charsPerLine;
    g.step = q < 1.0 ? 1.0f : static_cast<float>(q);
    g.rowStep = static_cast<float>(static_cast<double>(g.step) / aspectFactor);
    const DWORD area = 2u * width * height; // unsigned 32-bit on purpose
    g.minStreamLength =
        static_cast<int>(static_cast<double>(area) / (static_cast<double>(g.rowStep) * g.step));

    if (width > 0) {
        float x = 0.0f;
        do {
            g.columns.push_back(static_cast<DWORD>(std::floor(static_cast<double>(x))));
            x = static_cast<float>(static_cast<double>(x) + g.step);
        } while (static_cast<double>(width) > x);
    }
    if (height == 0)
        return g;
    float y = static_cast<float>(height - 1);
    do {
        g.rows.push_back(static_cast<DWORD>(std::floor(static_cast<double>(y))));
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
    const size_t len = utf8::CharacterCount(text);
    if (len == 0 || minLength <= 0)
        return 0;
    return (static_cast<size_t>(minLength) + len - 1) / len * len;
}

std::optional<std::string> BuildPage(CRowSource& source, const ConversionSettings& settings,
                                     const std::string& imageName, const std::string& pageTemplate,
                                     const std::string& footerLink, std::string* error)
{
    auto fail = [&](std::string why) -> std::optional<std::string> {
        if (error != nullptr)
            *error = std::move(why);
        return std::nullopt;
    };
    if (settings.text.empty())
        return fail("There is no text to paint the picture with.");
    if (settings.charsPerLine <= 0 || !(settings.aspectFactor > 0.0))
        return fail("The conversion settings are out of range.");
    const DWORD width = source.GetWidth();
    const DWORD height = source.GetHeight();
    if (width == 0 || height == 0)
        return fail("There is no picture to convert.");

    try {
        const PageGeometry g =
            ComputePageGeometry(width, height, settings.charsPerLine, settings.aspectFactor);
        if (g.stalled)
            return fail("The picture is too tall to be turned into a page at these settings.");
        std::vector<BYTE> colours;
        std::string why;
        if (!source.Sample(g.rows, g.columns, colours, why))
            return fail(why);

        // The stream never runs dry: past its end the text simply goes on
        // repeating, so character i is always text[i mod length]. A byte
        // that starts no valid character shows as U+FFFD, so the page stays
        // valid UTF-8.
        const std::vector<std::string_view> chars = utf8::SplitCharacters(settings.text);
        std::string art;
        art.reserve(g.rows.size() * (g.columns.size() * 30 + 5) + 200);
        size_t i = 0;
        const BYTE* c = colours.data();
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
        std::string page = pageTemplate;
        ReplaceAll(page, "##bgColor",
                   "#" + ByteToHex(GetRValue(bg)) + ByteToHex(GetGValue(bg)) +
                       ByteToHex(GetBValue(bg)));
        ReplaceAll(page, "##8px", std::to_string(settings.fontSizePx) + "px");
        ReplaceAll(page, "##Arial", settings.fontFace);
        ReplaceAll(page, "##ASCII", art);
        ReplaceAll(page, "##IMAGE", Escaped(imageName));
        return page;
    } catch (const std::bad_alloc&) {
        return fail("There is not enough memory to build the page for this picture.");
    }
}

std::optional<std::string> BuildPage(const CxImage& image, const ConversionSettings& settings,
                                     const std::string& imageName, const std::string& pageTemplate,
                                     const std::string& footerLink, std::string* error)
{
    CImageRowSource source(image);
    return BuildPage(source, settings, imageName, pageTemplate, footerLink, error);
}
