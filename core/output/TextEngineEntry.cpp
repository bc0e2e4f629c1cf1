// The text engine's module: the drawn formats' writers and the measuring of
// faces, with Pango, cairo and fontconfig behind them. A new drawn format is
// a case of MakeWriter here and of DrawnFormat.

#include "core/ProductInfo.h"
#include "core/colour/GlyphMeasure.h"
#include "core/output/PdfWriter.h"
#include "core/output/PngWriter.h"
#include "core/output/SvgWriter.h"
#include "core/output/WebpWriter.h"
#include "core/output/internal/TextEngineModule.h"

namespace {

std::unique_ptr<CCellWriter> MakeWriter(DrawnFormat format, CByteSink& sink,
                                        const ConversionSettings& settings,
                                        const DrawnOptions& options)
{
    switch (format) {
    case DrawnFormat::Png: {
        auto writer = std::make_unique<CPngWriter>(sink, settings, options.scale);
        if (options.sheet)
            writer->SetSheet(*options.sheet);
        return writer;
    }
    case DrawnFormat::Svg:
        return std::make_unique<CSvgWriter>(sink, settings);
    case DrawnFormat::Webp:
        return std::make_unique<CWebpWriter>(sink, settings, options.scale, options.maxBytes);
    case DrawnFormat::Pdf:
        break;
    }
    return std::make_unique<CPdfWriter>(sink, settings, options.sheet, options.title);
}

} // namespace

extern "C" __attribute__((visibility("default"))) const TextEngineModule* varnolite_text_engine()
{
    static const TextEngineModule module{{kProductVersion, kModuleLayout},
                                         MakeWriter,
                                         MeasureFixedCell,
                                         MeasureMeanCell,
                                         MeasureCoverage};
    return &module;
}
