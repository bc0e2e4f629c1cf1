#include "core/output/ModernPageWriter.h"

#include "core/output/PlainTextWriter.h"
#include "core/page/PageBuilder.h"

#include <cstdio>

namespace {

// Letters and digits a class name may hold; it starts with a letter.
constexpr std::string_view kNameChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

std::string ClassName(size_t index)
{
    std::string name(1, 'v');
    do {
        name += kNameChars[index % kNameChars.size()];
        index /= kNameChars.size();
    } while (index > 0);
    return name;
}

std::string RgbHex(std::uint32_t rgb)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string s = "#";
    for (int shift = 20; shift >= 0; shift -= 4)
        s += kDigits[(rgb >> shift) & 0xF];
    return s;
}

} // namespace

CModernPageWriter::CModernPageWriter(CByteSink& sink, const ConversionSettings& settings,
                                     std::string title, bool fragment)
    : CBufferedCellWriter(sink), m_settings(settings), m_title(std::move(title)),
      m_fragment(fragment)
{
}

std::string CModernPageWriter::CssString(std::string_view text)
{
    std::string s = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            s += '\\';
        if (c == '<')
            s += "\\3c ";
        else if (static_cast<unsigned char>(c) < 0x20)
            s += ' ';
        else
            s += c;
    }
    return s + '"';
}

const std::string& CModernPageWriter::ClassOf(std::uint64_t colours)
{
    auto [it, added] = m_classes.try_emplace(colours);
    if (added) {
        it->second = ClassName(m_classes.size() - 1);
        m_styles += '.';
        m_styles += it->second;
        m_styles += "{color:";
        m_styles += RgbHex(static_cast<std::uint32_t>(colours & 0xFFFFFF));
        if (colours >> 48) {
            m_styles += ";background:";
            m_styles += RgbHex(static_cast<std::uint32_t>((colours >> 24) & 0xFFFFFF));
        }
        m_styles += "}\n";
    }
    return it->second;
}

void CModernPageWriter::Begin(const CellGridSize& size)
{
    m_block.reserve(size.rows * (size.columns * 16 + 1));
}

void CModernPageWriter::Row(const CellRow& row)
{
    const BYTE* c = row.bgr.data();
    const BYTE* b = row.background.empty() ? nullptr : row.background.data();
    const bool fixed = m_settings.colour.grid == GridMode::Fixed && m_settings.colour.cellWidth > 0;
    std::uint64_t current = 0;
    for (size_t k = 0; k < row.chars.size(); ++k, c += 3) {
        std::uint64_t rgb = (std::uint32_t{c[2]} << 16) | (std::uint32_t{c[1]} << 8) | c[0];
        if (b != nullptr) {
            rgb |= (std::uint64_t{1} << 48) |
                   (std::uint64_t((std::uint32_t{b[2]} << 16) | (std::uint32_t{b[1]} << 8) | b[0])
                    << 24);
            b += 3;
        }
        // On a fixed grid each cell is a box of its own.
        if (k == 0 || rgb != current || fixed) {
            if (k != 0)
                m_block += "</span>";
            m_block += "<span class=";
            m_block += ClassOf(rgb);
            m_block += '>';
            current = rgb;
        }
        AppendHtmlEscaped(m_block, CPlainTextWriter::OnOneLine(row.chars[k]));
    }
    if (!row.chars.empty())
        m_block += "</span>";
    m_block += '\n';
}

void CModernPageWriter::End()
{
    const std::string background = HtmlColour(m_settings.backgroundColour);
    if (!m_fragment) {
        m_out += "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
                 "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                 "<title>";
        m_out += HtmlEscaped(TitleText(m_title));
        m_out += "</title>\n";
    }
    // The block shrinks to its widest row and centres the others on it, as
    // the program's own page centres its rows.
    m_out += "<style>\n";
    if (!m_fragment)
        m_out += "body{margin:8px;background:" +
                 (m_settings.colour.transparent ? std::string("transparent") : background) +
                 ";text-align:center}\n";
    const ColourSettings& colour = m_settings.colour;
    const bool fixed = colour.grid == GridMode::Fixed && colour.cellWidth > 0;
    const std::string shownBackground = colour.transparent ? "transparent" : background;
    m_out += ".varnolite{display:inline-block;margin:0;padding:0;text-align:center;"
             "line-height:" +
             (fixed && colour.lineHeight > 0 ? std::to_string(colour.lineHeight) + "px"
                                             : std::string("normal")) +
             ";font-size:" + std::to_string(m_settings.fontSizePx) + "px;";
    if (!m_settings.fontFace.empty())
        m_out += "font-family:" + CssString(m_settings.fontFace) + ";";
    if (colour.bold)
        m_out += "font-weight:bold;";
    m_out += "background:" + shownBackground + "}\n";
    if (fixed) {
        char width[32];
        std::snprintf(width, sizeof width, "%.3f", colour.cellWidth);
        m_out += std::string(".varnolite span{display:inline-block;width:") + width +
                 "px;text-align:center;vertical-align:top}\n";
    }
    m_out += m_styles;
    m_out += "</style>\n";
    if (!m_fragment)
        m_out += "</head>\n<body>\n";
    m_out += "<pre class=\"varnolite\">";
    Flush();
    m_out.swap(m_block);
    Flush();
    m_out += "</pre>\n";
    if (!m_fragment)
        m_out += "</body>\n</html>\n";
    Flush();
}
