#pragma once

// How each cell is coloured: the target it should show from a distance (the
// sample after tone), the ink of its letter and the cell's own background.
// The defaults are the classic look: ink is the sample, no cell background.

#include "core/colour/CoverageTable.h"
#include "platform/base/WinTypes.h"

#include <memory>

enum class InkMode {
    Pixel, // the ink is the target colour itself
    Exact, // the ink is solved so that letter and cell average to the target
};

enum class GridMode {
    Flow,  // each cell as wide as its character
    Fixed, // every cell as wide as the text's widest character
};

// Applied to each cell's target, in this order: levels, invert, brightness,
// contrast and gamma on the gamma-encoded (sRGB) values, then saturation in
// linear light.
struct ToneSettings
{
    int brightness = 0;   // -100 ... 100: added, as a share of full scale
    int contrast = 0;     // -100 ... 100: spread around mid grey
    int saturation = 100; // 0 ... 200: distance from the grey of equal luminance
    double gamma = 1.0;   // 0.2 ... 5: value^(1/gamma), so above 1 brightens
    bool invert = false;
    bool levelsAuto = false; // darkest and brightest 0.5 % of the cells to black and white

    bool IsIdentity() const
    {
        return brightness == 0 && contrast == 0 && saturation == 100 && gamma == 1.0 && !invert &&
               !levelsAuto;
    }
};

struct ColourSettings
{
    InkMode ink = InkMode::Pixel;
    int tint = 0; // 0 ... 100: each cell's background, that share of the target
    ToneSettings tone;
    bool bold = false;
    bool skipSpaces = false; // blanks and tabs of the text take no cell
    GridMode grid = GridMode::Flow;
    bool transparent = false; // no page background: pictures keep alpha
    // A fixed grid's cell width and row height in layout pixels, measured
    // from the face; 0 until measured.
    double cellWidth = 0;
    int lineHeight = 0;
    // The letters' measured coverage, which exact ink needs (pixel ink
    // without it).
    std::shared_ptr<const CCoverageTable> coverage;

    bool IsClassic() const
    {
        return ink == InkMode::Pixel && tint == 0 && tone.IsIdentity() && !bold && !skipSpaces &&
               grid == GridMode::Flow && !transparent;
    }
};
