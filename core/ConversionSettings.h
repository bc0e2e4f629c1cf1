#pragma once

#include "platform/base/WinTypes.h"

#include <string>

// The settings of one conversion, gathered afresh from the controls each time.
struct ConversionSettings
{
    std::string text = "TYPE YOUR TEXT HERE "; // UTF-8; empty means no conversion
    std::string fontFace = "Arial";
    int fontSizePx = 8;     // 6 ... 16: font-size slider position + 6
    int charsPerLine = 104; // 60 ... 180: characters-per-line slider position + 60
    double aspectFactor = AspectFactor(50);
    COLORREF backgroundColour = RGB(0, 0, 0); // only red, green and blue are used

    // The aspect factor for an "Adjust Aspect Ratio" slider position (0 ... 100).
    // The step is the single-precision 0.005, so the factors are those
    // figures' exact double products (0.4999999888241291 at position 50).
    static double AspectFactor(int sliderPosition)
    {
        return static_cast<double>(sliderPosition + 50) * static_cast<double>(0.005f);
    }

    static ConversionSettings FromSliders(std::string text, std::string fontFace,
                                          int fontSizePosition, int charsPerLinePosition,
                                          int aspectPosition, COLORREF background)
    {
        ConversionSettings s;
        s.text = std::move(text);
        s.fontFace = std::move(fontFace);
        s.fontSizePx = fontSizePosition + 6;
        s.charsPerLine = charsPerLinePosition + 60;
        s.aspectFactor = AspectFactor(aspectPosition);
        s.backgroundColour = background;
        return s;
    }
};
