#include "OutputChoice.h"

#include "core/ProductInfo.h"
#include "core/output/AnsiTextWriter.h"
#include "core/output/LegacyPageWriter.h"
#include "core/output/ModernPageWriter.h"
#include "core/output/PlainTextWriter.h"
#include "core/output/PngWriter.h"
#include "core/output/SvgWriter.h"
#include "core/output/WebpWriter.h"
#include "core/page/PageBuilder.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<std::string_view, OutputFormat>, 6> kNames{{
    {"html", OutputFormat::Html},
    {"png", OutputFormat::Png},
    {"svg", OutputFormat::Svg},
    {"text", OutputFormat::Text},
    {"ansi", OutputFormat::Ansi},
    {"webp", OutputFormat::Webp},
}};

constexpr std::array<std::pair<std::string_view, OutputFormat>, 6> kExtensions{{
    {"html", OutputFormat::Html},
    {"htm", OutputFormat::Html},
    {"png", OutputFormat::Png},
    {"svg", OutputFormat::Svg},
    {"txt", OutputFormat::Text},
    {"webp", OutputFormat::Webp},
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

std::optional<OutputFormat> OutputChoice::FormatOfFile(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return std::nullopt;
    std::string extension = name.substr(dot + 1);
    for (char& c : extension) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    for (const auto& [e, format] : kExtensions) {
        if (e == extension)
            return format;
    }
    return std::nullopt;
}

std::string OutputChoice::Extension() const
{
    switch (format) {
    case OutputFormat::Png:
        return "png";
    case OutputFormat::Svg:
        return "svg";
    case OutputFormat::Text:
        return "txt";
    case OutputFormat::Ansi:
        return "ans";
    case OutputFormat::Webp:
        return "webp";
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
    case OutputFormat::Png:
        return std::make_unique<CPngWriter>(sink, settings, scale);
    case OutputFormat::Svg:
        return std::make_unique<CSvgWriter>(sink, settings);
    case OutputFormat::Text:
        return std::make_unique<CPlainTextWriter>(sink, TerminalCellColumns(settings.text));
    case OutputFormat::Ansi:
        return std::make_unique<CAnsiTextWriter>(sink, terminal,
                                                 TerminalCellColumns(settings.text));
    case OutputFormat::Webp:
        return std::make_unique<CWebpWriter>(sink, settings, scale, maxBytes);
    case OutputFormat::Html:
        break;
    }
    if (modernHtml || fragment)
        return std::make_unique<CModernPageWriter>(sink, settings, title, fragment);
    return std::make_unique<CLegacyPageWriter>(sink, settings, title, pageTemplate,
                                               kProductWebAddress);
}
