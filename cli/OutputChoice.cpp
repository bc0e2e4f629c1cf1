#include "OutputChoice.h"

#include "core/ProductInfo.h"
#include "core/output/AnsiTextWriter.h"
#include "core/output/LegacyPageWriter.h"
#include "core/output/ModernPageWriter.h"
#include "core/output/PlainTextWriter.h"
#include "core/output/TextEngine.h"
#include "core/page/PageBuilder.h"

#include <array>
#include <utility>

namespace {

constexpr std::array<std::pair<std::string_view, OutputFormat>, 7> kNames{{
    {"html", OutputFormat::Html},
    {"png", OutputFormat::Png},
    {"svg", OutputFormat::Svg},
    {"pdf", OutputFormat::Pdf},
    {"text", OutputFormat::Text},
    {"ansi", OutputFormat::Ansi},
    {"webp", OutputFormat::Webp},
}};

constexpr std::array<std::pair<std::string_view, OutputFormat>, 8> kExtensions{{
    {"html", OutputFormat::Html},
    {"htm", OutputFormat::Html},
    {"png", OutputFormat::Png},
    {"svg", OutputFormat::Svg},
    {"pdf", OutputFormat::Pdf},
    {"txt", OutputFormat::Text},
    {"ans", OutputFormat::Ansi},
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

std::string OutputChoice::ExtensionOfFile(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    // A leading dot names a hidden file, not its type.
    if (dot == std::string::npos || dot == 0)
        return {};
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
    case OutputFormat::Webp:
        return "webp";
    case OutputFormat::Html:
        break;
    }
    return "html";
}

std::optional<DrawnFormat> OutputChoice::Drawn() const
{
    switch (format) {
    case OutputFormat::Png:
        return DrawnFormat::Png;
    case OutputFormat::Svg:
        return DrawnFormat::Svg;
    case OutputFormat::Pdf:
        return DrawnFormat::Pdf;
    case OutputFormat::Webp:
        return DrawnFormat::Webp;
    case OutputFormat::Html:
    case OutputFormat::Text:
    case OutputFormat::Ansi:
        break;
    }
    return std::nullopt;
}

std::unique_ptr<CCellWriter> OutputChoice::MakeWriter(CByteSink& sink,
                                                      const ConversionSettings& settings,
                                                      const std::string& title,
                                                      const std::string& pageTemplate) const
{
    if (const std::optional<DrawnFormat> drawn = Drawn()) {
        std::string error;
        std::unique_ptr<CCellWriter> writer = CTextEngine::MakeWriter(
            *drawn, sink, settings, DrawnOptions{scale, paper, title, maxBytes}, error);
        if (!writer)
            throw OutputError(error);
        return writer;
    }
    switch (format) {
    case OutputFormat::Png:
    case OutputFormat::Svg:
    case OutputFormat::Pdf:
    case OutputFormat::Webp:
        break;
    case OutputFormat::Text:
        return std::make_unique<CPlainTextWriter>(sink, TerminalCellColumns(settings.text));
    case OutputFormat::Ansi:
        return std::make_unique<CAnsiTextWriter>(sink, terminal,
                                                 TerminalCellColumns(settings.text));
    case OutputFormat::Html:
        break;
    }
    if (modernHtml || fragment)
        return std::make_unique<CModernPageWriter>(sink, settings, title, fragment);
    return std::make_unique<CLegacyPageWriter>(sink, settings, title, pageTemplate,
                                               kProductWebAddress);
}
