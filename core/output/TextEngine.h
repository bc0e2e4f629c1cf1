#pragma once

// The formats drawn with the text engine (Pango, cairo and fontconfig): the
// engine is a module of its own, so that only a run that draws maps it and
// the hundred libraries under it. Every drawn format's writer, and the
// measuring of faces, is reached through here.

#include "core/ConversionSettings.h"
#include "core/colour/CellMetrics.h"
#include "core/colour/CoverageTable.h"
#include "core/output/ByteSink.h"
#include "core/output/CellWriter.h"
#include "core/output/PrintPage.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

enum class DrawnFormat { Png, Svg, Pdf, Webp };

struct DrawnOptions
{
    int scale = 1;                  // device pixels a layout pixel, for formats made of pixels
    std::optional<PrintPage> sheet; // the paper the art fills (PNG, PDF)
    std::string title;              // a document's own title (PDF)
    // The most a frame may take to paint and encode (WebP).
    std::uint64_t maxBytes = std::uint64_t{512} << 20;

    static constexpr int kMaxScale = 4;
    // The largest side of a drawn picture, in pixels.
    static constexpr int kMaxSide = 32767;
};

// The format's name in a sentence: "PNG".
std::string_view DrawnFormatName(DrawnFormat format);

class CTextEngine
{
public:
    // The writer of `format` into `sink`; null, with a sentence in `error`,
    // when the engine cannot be loaded.
    static std::unique_ptr<CCellWriter> MakeWriter(DrawnFormat format, CByteSink& sink,
                                                   const ConversionSettings& settings,
                                                   const DrawnOptions& options, std::string& error);

    // A fixed grid's cell in the settings' face, size and weight.
    static std::optional<CellMetrics> MeasureFixedCell(const ConversionSettings& settings,
                                                       std::string& error);

    // The average advance of the text's characters and the line height.
    static std::optional<CellMetrics> MeasureMeanCell(const ConversionSettings& settings,
                                                      std::string& error);

    // How each character of the settings' text covers its cell.
    static std::shared_ptr<const CCoverageTable> MeasureCoverage(const ConversionSettings& settings,
                                                                 std::string& error);

    // The module's file name.
    static constexpr std::string_view kModuleFile = "varnolite-text.so";
};
