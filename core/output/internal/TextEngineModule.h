#pragma once

// What the text engine's module gives the program. A drawn format's writer
// is one case of `makeWriter`.

#include "core/modules/ModuleLoader.h"
#include "core/output/TextEngine.h"

struct TextEngineModule
{
    ModuleStamp stamp;
    std::unique_ptr<CCellWriter> (*makeWriter)(DrawnFormat format, CByteSink& sink,
                                               const ConversionSettings& settings,
                                               const DrawnOptions& options);
    CellMetrics (*measureFixedCell)(const ConversionSettings& settings);
    CellMetrics (*measureMeanCell)(const ConversionSettings& settings);
    std::shared_ptr<const CCoverageTable> (*measureCoverage)(const ConversionSettings& settings);
};

inline constexpr char kTextEngineSymbol[] = "varnolite_text_engine";
