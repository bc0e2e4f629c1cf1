#pragma once

// The named looks: each a set of colour settings and a way of sampling,
// which the converter's options and the window's menu start from.

#include "core/colour/ColourSettings.h"
#include "core/sampling/CellAverager.h"

enum class Style {
    Classic, // the pixel under each letter, as the desktop program's page
    Vivid,   // area samples, ink solved for each letter, bold
    Mosaic,  // vivid on cells tinted with the picture, on a fixed grid
};

struct StyleLook
{
    ColourSettings colour;
    SampleMode sample = SampleMode::Point;
};

StyleLook LookOfStyle(Style style);
