#pragma once

// The settings the output tests draw their art with.

#include "core/ConversionSettings.h"

#include <string>
#include <utility>

namespace fixtures {

// A 60-character line at the start aspect, in this face, size and background.
inline ConversionSettings ArtSettings(std::string text, std::string face, int fontPx,
                                      COLORREF background)
{
    ConversionSettings s;
    s.text = std::move(text);
    s.fontFace = std::move(face);
    s.fontSizePx = fontPx;
    s.charsPerLine = 60;
    s.aspectFactor = ConversionSettings::AspectFactor(50);
    s.backgroundColour = background;
    return s;
}

} // namespace fixtures
