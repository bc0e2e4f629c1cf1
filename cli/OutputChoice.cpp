/*
 * Maps format names and file extensions to OutputFormat and back to a default extension. It also
 * builds the cell writer for the chosen format from the choice's fields. PNG uses the scale and
 * optional paper, PDF the paper and title, text and ANSI a column count from the text settings.
 * HTML becomes the modern or legacy page writer.
 */
#include "OutputChoice.h"

#include "core/ProductInfo.h"
#include "core/output/AnsiTextWriter.h"
#include "core/output/LegacyPageWriter.h"
#include "core/output/ModernPageWriter.h"
#include "core/output/PdfWriter.h"
#include "core/output/PlainTextWriter.h"
#include "core/output/PngWriter.h"
#include "core/output/SvgWriter.h"
#include "core/page/PageBuilder.h"

#include <array>
#include <utility>

namespace {

// Names are matched exactly, so case matters here but not for extensions.
constexpr std::array<std::pair<std::string_view, OutputFormat>, 6> kNames{{
    {"html", OutputFormat::Html},
    {"png", OutputFormat::Png},
    {"svg", OutputFormat::Svg},
    {"pdf", OutputFormat::Pdf},
    {"text", OutputFormat::Text},
    {"ansi", OutputFormat::Ansi},
}};

// Two extensions lead to HTML. The order here is the order KnownExtensions lists them in.
constexpr std::array<std::pair<std::string_view, OutputFormat>, 7> kExtensions{{
    {"html", OutputFormat::Html},
    {"htm", OutputFormat::Html},
    {"png", OutputFormat::Png},
    {"svg", OutputFormat::Svg},
    {"pdf", OutputFormat::Pdf},
    {"txt", OutputFormat::Text},
    {"ans", OutputFormat::Ansi},
}};

} // namespace

std::optional<OutputFormat> OutputChoice::FormatNamed(std::string_view name)
{
    for (const auto& [n, format] : kNames) {
        if (n == name)
            return format;
    }
    return std::nullopt;
}

// Only what follows the last '/' counts: "out/Page.HTML" gives "html", "v2.d/file" gives "", and
// ".profile" gives "" because of the rule below.
std::string OutputChoice::ExtensionOfFile(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A leading dot names a hidden file, not its type.
    if (dot == std::string::npos || dot == 0)
        return {};
    // A trailing dot gives an empty extension, which matches no entry. Only ASCII A to Z are
    // lowercased.
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return extension;
}

std::optional<OutputFormat> OutputChoice::FormatOfFile(const std::string& path)
{
    const std::string extension = ExtensionOfFile(path);
    for (const auto& [e, format] : kExtensions) {
        if (e == extension)
            return format;
    }
    return std::nullopt;
}

// Gives ".html, .htm, .png, .svg, .pdf, .txt or .ans": ", " between entries and " or " before the
// last.
std::string OutputChoice::KnownExtensions()
{
    std::string list;
    for (size_t i = 0; i < kExtensions.size(); ++i) {
        if (i > 0)
            list += i + 1 == kExtensions.size() ? " or " : ", ";
        list += "." + std::string(kExtensions[i].first);
    }
    return list;
}

// HTML falls out of the switch to "html", so "htm" is never produced.
std::string OutputChoice::Extension() const
{
    switch (format) {
    case OutputFormat::Png:
        return "png";
    case OutputFormat::Svg:
        return "svg";
    case OutputFormat::Pdf:
        return "pdf";
    case OutputFormat::Text:
        return "txt";
    case OutputFormat::Ansi:
        return "ans";
    case OutputFormat::Html:
        break;
    }
    return "html";
}

std::unique_ptr<CCellWriter> OutputChoice::MakeWriter(CByteSink& sink,
                                                      const ConversionSettings& settings,
                                                      const std::string& title,
                                                      const std::string& pageTemplate) const
{
    switch (format) {
    case OutputFormat::Png: {
        auto writer = std::make_unique<CPngWriter>(sink, settings, scale);
        // The sheet is set only when a paper was chosen; otherwise the writer keeps its own
        // default.
        if (paper)
            writer->SetSheet(*paper);
        return writer;
    }
    case OutputFormat::Svg:
        return std::make_unique<CSvgWriter>(sink, settings);
    case OutputFormat::Pdf:
        return std::make_unique<CPdfWriter>(sink, settings, paper, title);
    case OutputFormat::Text:
        // Both text formats take their width from TerminalCellColumns of the text settings.
        return std::make_unique<CPlainTextWriter>(sink, TerminalCellColumns(settings.text));
    case OutputFormat::Ansi:
        return std::make_unique<CAnsiTextWriter>(sink, terminal,
                                                 TerminalCellColumns(settings.text));
    case OutputFormat::Html:
        break;
    }
    // A fragment or modernHtml choice always takes the modern writer. Only the legacy writer gets
    // pageTemplate and the product web address.
    if (modernHtml || fragment)
        return std::make_unique<CModernPageWriter>(sink, settings, title, fragment);
    return std::make_unique<CLegacyPageWriter>(sink, settings, title, pageTemplate,
                                               kProductWebAddress);
}
