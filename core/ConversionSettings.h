#pragma once

#include "platform/base/WinTypes.h"

#include <string>
#include <string_view>

// A numeric setting's slider: positions first ... last, starting at start;
// the setting's value is the position plus offset.
struct SettingRange
{
    int first;
    int last;
    int start;
    int offset;

    constexpr int FirstValue() const { return first + offset; }
    constexpr int LastValue() const { return last + offset; }
    constexpr int StartValue() const { return start + offset; }
};

inline constexpr SettingRange kFontSizeRange{0, 10, 2, 6};        // 6 ... 16 pixels
inline constexpr SettingRange kCharsPerLineRange{0, 120, 44, 60}; // 60 ... 180 characters
inline constexpr SettingRange kAspectRange{0, 100, 50, 0};        // "Adjust Aspect Ratio"
inline constexpr const char kStartText[] = "TYPE YOUR TEXT HERE ";
inline constexpr const char kStartFontFace[] = "Arial";
inline constexpr COLORREF kStartBackground = RGB(0, 0, 0);

// Whether a face name can go into the page's style sheet as it stands:
// nothing in it may end the rule or the element, or open a string or an
// escape that would swallow the rest of the rule.
constexpr bool IsPageSafeFaceName(std::string_view face)
{
    for (char c : face) {
        if (c == '<' || c == '>' || c == '{' || c == '}' || c == ';' || c == '"' || c == '\'' ||
            c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    }
    return true;
}

// The settings of one conversion, gathered afresh from the controls each time.
struct ConversionSettings
{
    std::string text = kStartText; // UTF-8; empty means no conversion
    std::string fontFace = kStartFontFace;
    int fontSizePx = kFontSizeRange.StartValue();
    int charsPerLine = kCharsPerLineRange.StartValue();
    double aspectFactor = AspectFactor(kAspectRange.start);
    COLORREF backgroundColour = kStartBackground; // only red, green and blue are used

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
        s.fontSizePx = fontSizePosition + kFontSizeRange.offset;
        s.charsPerLine = charsPerLinePosition + kCharsPerLineRange.offset;
        s.aspectFactor = AspectFactor(aspectPosition);
        s.backgroundColour = background;
        return s;
    }
};
