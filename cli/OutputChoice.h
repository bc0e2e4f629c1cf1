#pragma once

// What the converter writes: the format asked for, or the one the output
// file's extension names, and the writer that makes it.

#include "core/ConversionSettings.h"
#include "core/output/CellWriter.h"
#include "core/output/PrintPage.h"
#include "core/terminal/TerminalPalette.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

enum class OutputFormat { Html, Png, Svg, Text, Ansi, Pdf };

struct OutputChoice
{
    OutputFormat format = OutputFormat::Html;
    bool modernHtml = false;        // --html modern
    bool fragment = false;          // --fragment: the modern page's block and style only
    int scale = 1;                  // PNG pixels a layout pixel
    std::optional<PrintPage> paper; // --paper, --landscape, --dpi: the sheet the art fills
    TerminalTextStyle terminal;

    // "html", "png", "svg", "pdf", "text", "ansi"; nullopt for any other.
    static std::optional<OutputFormat> FormatNamed(std::string_view name);
    // The format an output file's extension names (".png", ".SVG", ".txt",
    // ".html", ".htm", ".pdf", ".ans"), nullopt for none or any other.
    static std::optional<OutputFormat> FormatOfFile(const std::string& path);
    // The extension of a file's name, without the dot; empty for none.
    static std::string ExtensionOfFile(const std::string& path);
    // ".html, .htm, .png, .svg, .pdf, .txt or .ans"
    static std::string KnownExtensions();

    // The program's own page: the template filled, stored with CR LF line
    // ends; everything else has LF.
    bool UsesPageTemplate() const
    {
        return format == OutputFormat::Html && !modernHtml && !fragment;
    }
    bool CrLf() const { return UsesPageTemplate(); }
    // The extension of a file of this format, without the dot.
    std::string Extension() const;

    // The writer for this choice, writing to `sink`.
    std::unique_ptr<CCellWriter> MakeWriter(CByteSink& sink, const ConversionSettings& settings,
                                            const std::string& title,
                                            const std::string& pageTemplate) const;
};
