/*
 * Writes the art as an HTML page or fragment: rows are built into the block's text as they arrive,
 * each run of one colour wrapped in a span whose class is named when that colour is first seen.
 * The style sheet must list every class, so the whole block is held until End, which writes the
 * head and styles first, then the block, then the closing tags.
 */
#include "core/output/ModernPageWriter.h"

#include "core/output/PlainTextWriter.h"
#include "core/page/PageBuilder.h"

namespace {

// Letters and digits a class name may hold; it starts with a letter.
constexpr std::string_view kNameChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Names are 'v' then the index in base 62, least significant digit first: index 0 gives "va", 62
// gives "vab".
std::string ClassName(size_t index)
{
    std::string name(1, 'v');
    do {
        name += kNameChars[index % kNameChars.size()];
        index /= kNameChars.size();
    } while (index > 0);
    return name;
}

// Six hex digits from bits 23 to 0: 0xFF8000 gives "#ff8000", and any bits above 23 are dropped.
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
        // '<' becomes the CSS escape \3c, whose trailing space ends the escape, so no "</style"
        // can appear; control characters become spaces.
        if (c == '<')
            s += "\\3c ";
        else if (static_cast<unsigned char>(c) < 0x20)
            s += ' ';
        else
            s += c;
    }
    return s + '"';
}

const std::string& CModernPageWriter::ClassOf(std::uint32_t rgb)
{
    auto [it, added] = m_classes.try_emplace(rgb);
    if (added) {
        // The map's size after insertion numbers the new entry, so names follow the order colours
        // are first seen, and each rule is appended once.
        it->second = ClassName(m_classes.size() - 1);
        m_styles += '.';
        m_styles += it->second;
        m_styles += "{color:";
        m_styles += RgbHex(rgb);
        m_styles += "}\n";
    }
    return it->second;
}

void CModernPageWriter::Begin(const CellGridSize& size)
{
    // An estimate of 16 bytes a cell plus a line break a row: 100 rows of 80 columns reserve
    // 128,100 bytes.
    m_block.reserve(size.rows * (size.columns * 16 + 1));
}

void CModernPageWriter::Row(const CellRow& row)
{
    const BYTE* c = row.bgr.data();
    std::uint32_t current = 0;
    for (size_t k = 0; k < row.chars.size(); ++k, c += 3) {
        // Cells come blue-green-red, so byte 2 is the red and goes highest.
        const std::uint32_t rgb = (std::uint32_t{c[2]} << 16) | (std::uint32_t{c[1]} << 8) | c[0];
        // A new span opens only when the colour changes, closing the one before.
        if (k == 0 || rgb != current) {
            if (k != 0)
                m_block += "</span>";
            m_block += "<span class=";
            m_block += ClassOf(rgb);
            m_block += '>';
            current = rgb;
        }
        AppendHtmlEscaped(m_block, CPlainTextWriter::OnOneLine(row.chars[k]));
    }
    // An empty row gets no span, only its line break.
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
        m_out += "body{margin:8px;background:" + background + ";text-align:center}\n";
    m_out += ".varnolite{display:inline-block;margin:0;padding:0;text-align:center;"
             "line-height:normal;font-size:" +
             std::to_string(m_settings.fontSizePx) + "px;";
    if (!m_settings.fontFace.empty())
        m_out += "font-family:" + CssString(m_settings.fontFace) + ";";
    m_out += "background:" + background + "}\n";
    m_out += m_styles;
    m_out += "</style>\n";
    if (!m_fragment)
        m_out += "</head>\n<body>\n";
    m_out += "<pre class=\"varnolite\">";
    // The head goes out first; the swap then puts the held block in m_out to be flushed, leaving
    // m_block empty.
    Flush();
    m_out.swap(m_block);
    Flush();
    m_out += "</pre>\n";
    if (!m_fragment)
        m_out += "</body>\n</html>\n";
    Flush();
}
