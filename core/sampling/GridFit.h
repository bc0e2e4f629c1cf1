#pragma once

#include "platform/base/WinTypes.h"

// Sizes the page grid (core/page/PageBuilder.h) of a width x height picture to a
// number of rows, for the converter's --height and --fit.

// The most characters per line, from 1 to maxChars, whose grid has at most
// maxRows rows at this aspect factor (1 when even one character has more).
// `exactLine` as ConversionSettings::exactLine.
int CharsPerLineForRows(DWORD width, DWORD height, double aspectFactor, int maxChars, int maxRows,
                        bool exactLine = false);

// The aspect factor that gives the grid of charsPerLine characters per line
// exactly `rows` rows (or the nearest count below it the picture allows): the
// picture stretched to a size both ways.
double AspectFactorForRows(DWORD width, DWORD height, int charsPerLine, int rows,
                           bool exactLine = false);
