#pragma once

// What the colour stage and the fixed grid need to know of a face, measured
// by drawing its letters with the engine that draws the pictures.

#include "core/ConversionSettings.h"
#include "core/colour/CoverageTable.h"

#include <memory>

struct CellMetrics
{
    double cellWidth = 0; // the text's widest character, pixels
    int lineHeight = 0;
};

// A fixed grid's cell in the settings' face, size and weight.
CellMetrics MeasureFixedCell(const ConversionSettings& settings);

// The average advance of the text's characters and the line height, in the
// settings' face, size and weight: how wide a flowing row is a character.
CellMetrics MeasureMeanCell(const ConversionSettings& settings);

// How each character of the settings' text covers the cell it is drawn in
// (its own advance, or the fixed grid's cell). Each character is measured
// once per face, size, weight and cell width in a process.
std::shared_ptr<const CCoverageTable> MeasureCoverage(const ConversionSettings& settings);
