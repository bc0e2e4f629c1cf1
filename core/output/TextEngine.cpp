/*
 * Reaches the text engine's functions through its separately loaded module. Each call loads the
 * module by file name and entry symbol. When that fails, it turns the loader's result into a
 * sentence in `error` and returns an empty result instead of a writer or a measurement.
 */
#include "core/output/TextEngine.h"

#include "core/output/internal/TextEngineModule.h"

namespace {

const TextEngineModule* Engine(std::string_view what, std::string& error)
{
    // `what` begins the error sentence, for example "Drawing PNG pictures", so the user learns
    // which task needed the module.
    const LoadedModule loaded = LoadModule(CTextEngine::kModuleFile, kTextEngineSymbol);
    if (loaded.entry == nullptr) {
        error = ModuleUnavailable(what, "text engine module", CTextEngine::kModuleFile, loaded);
        return nullptr;
    }
    return static_cast<const TextEngineModule*>(loaded.entry);
}

} // namespace

std::string_view DrawnFormatName(DrawnFormat format)
{
    // Pdf breaks out to the shared return, so any value outside the listed cases also reads "PDF".
    switch (format) {
    case DrawnFormat::Png:
        return "PNG";
    case DrawnFormat::Svg:
        return "SVG";
    case DrawnFormat::Webp:
        return "WebP";
    case DrawnFormat::Pdf:
        break;
    }
    return "PDF";
}

std::unique_ptr<CCellWriter> CTextEngine::MakeWriter(DrawnFormat format, CByteSink& sink,
                                                     const ConversionSettings& settings,
                                                     const DrawnOptions& options,
                                                     std::string& error)
{
    const TextEngineModule* engine =
        Engine("Drawing " + std::string(DrawnFormatName(format)) + " pictures", error);
    return engine ? engine->makeWriter(format, sink, settings, options) : nullptr;
}

std::optional<CellMetrics> CTextEngine::MeasureFixedCell(const ConversionSettings& settings,
                                                         std::string& error)
{
    const TextEngineModule* engine = Engine("Measuring the face's letters", error);
    // A failed load gives nullopt with `error` set; a loaded engine's measurement is always
    // returned as a value.
    if (!engine)
        return std::nullopt;
    return engine->measureFixedCell(settings);
}

std::optional<CellMetrics> CTextEngine::MeasureMeanCell(const ConversionSettings& settings,
                                                        std::string& error)
{
    const TextEngineModule* engine = Engine("Measuring the face's letters", error);
    if (!engine)
        return std::nullopt;
    return engine->measureMeanCell(settings);
}

std::shared_ptr<const CCoverageTable>
CTextEngine::MeasureCoverage(const ConversionSettings& settings, std::string& error)
{
    const TextEngineModule* engine = Engine("Measuring the face's letters", error);
    // Null here means the module could not be loaded, and the reason is in `error`.
    return engine ? engine->measureCoverage(settings) : nullptr;
}
