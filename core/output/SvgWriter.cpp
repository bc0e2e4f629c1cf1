/*
 * Writes the laid-out art as one SVG document. Row hands each row to CArtLayout, and End emits the
 * header, a background rect and one group that carries the face and size. Inside the group, each
 * line becomes a centred <text> with a <tspan> for each run of one colour. The output is built in
 * a string and handed to the sink in pieces of about 64 KiB.
 */
#include "core/output/SvgWriter.h"

#include "core/output/ModernPageWriter.h"
#include "core/page/PageBuilder.h"

#include <cstdio>

namespace {

std::string RgbHex(std::uint32_t rgb)
{
    char s[8];
    // Only the low 24 bits are printed, so any top byte is dropped and the result is always "#"
    // followed by six hex digits.
    std::snprintf(s, sizeof s, "#%06x", static_cast<unsigned>(rgb & 0xFFFFFF));
    return s;
}

} // namespace

CSvgWriter::CSvgWriter(CByteSink& sink, const ConversionSettings& settings)
    : m_sink(sink), m_settings(settings),
      m_layout(settings, CArtLayout::GlyphPlacement::TrueAdvances)
{
}

void CSvgWriter::AppendXml(std::string& out, std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '\xEF' && text.substr(i, 2) == "\xEF\xBF" && i + 2 < text.size() &&
                 (text[i + 2] == '\xBE' || text[i + 2] == '\xBF')) {
            // The three-byte sequence becomes the three-byte U+FFFD, and i skips its two
            // continuation bytes. A lead byte at the end of the text, or one followed by other
            // bytes, is copied unchanged.
            out += "\xEF\xBF\xBD";
            i += 2;
        } else {
            out += c;
        }
    }
}

void CSvgWriter::End()
{
    const std::string width = std::to_string(m_layout.Width());
    const std::string height = std::to_string(m_layout.Height());
    std::string out;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
           width + "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height + "\">\n";
    out += "<rect width=\"" + width + "\" height=\"" + height + "\" fill=\"" +
           HtmlColour(m_settings.backgroundColour) + "\"/>\n";
    out += "<g font-family=\"";
    // A page without a face gets the browser's default.
    if (m_settings.fontFace.empty())
        out += "sans-serif";
    else
        AppendXml(out, CModernPageWriter::CssString(m_settings.fontFace));
    out += "\" font-size=\"" + std::to_string(m_settings.fontSizePx) +
           "px\" text-anchor=\"middle\" xml:space=\"preserve\">\n";
    const int w = m_layout.Width();
    // The centre keeps a half pixel for odd widths: a width of 101 gives "50.5" and 100 gives
    // "50". text-anchor="middle" centres every line on this x.
    const std::string middle = std::to_string(w / 2) + (w % 2 ? ".5" : "");
    int baseline = m_layout.Baseline();
    for (const CArtLayout::Line& line : m_layout.Lines()) {
        out += "<text x=\"" + middle + "\" y=\"" + std::to_string(baseline) + "\">";
        for (const CArtLayout::Run& run : line.runs) {
            out += "<tspan fill=\"" + RgbHex(run.rgb) + "\">";
            AppendXml(out, run.text);
            out += "</tspan>";
        }
        out += "</text>\n";
        baseline += m_layout.LineHeight();
        // Flushing each time the buffer passes 64 KiB bounds memory for large art; the closing
        // tags go out with the final write.
        if (out.size() >= 64 * 1024) {
            m_sink.Write(out);
            out.clear();
        }
    }
    out += "</g>\n</svg>\n";
    m_sink.Write(out);
}
