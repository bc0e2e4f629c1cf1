#pragma once

#include "core/colour/ColourSettings.h"
#include "platform/base/WinTypes.h"

#include <array>
#include <stdexcept>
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
// The numeric ones start as kSliderSettings says.
struct ConversionSettings
{
    ConversionSettings();

    std::string text = kStartText; // UTF-8; empty means no conversion
    std::string fontFace = kStartFontFace;
    int fontSizePx = 0;
    int charsPerLine = 0;
    double aspectFactor = 0;
    COLORREF backgroundColour = kStartBackground; // only red, green and blue are used
    // The converter's lines: exactly charsPerLine characters each. More
    // characters than the picture has pixels enlarge it (each cell takes the
    // pixel under it); fewer never gain the extra column that the page's
    // single-precision walk can add at the right edge. Off (the page's own
    // rule), a line stops at one character per pixel.
    bool exactLine = false;
    // Ink, tint, tone, weight and grid; the defaults are the classic look.
    ColourSettings colour;

    // The aspect factor for an "Adjust Aspect Ratio" value (0 ... 100).
    // The step is the single-precision 0.005, so the factors are those
    // figures' exact double products (0.4999999888241291 at 50).
    static double AspectFactor(int value)
    {
        return static_cast<double>(value + 50) * static_cast<double>(0.005f);
    }
};

// One numeric setting: the main window shows it as a labelled slider, the
// converter takes it as an option, and it sets one member of the settings.
struct SliderSetting
{
    const char* label;    // above the slider
    const char* option;   // the converter's long option
    const char* argument; // the option's value, as --help names it
    const char* help;     // --help's line, before the range
    const char* helpNote; // --help's line, after the range; '\n' breaks it
    SettingRange range;
    void (*apply)(ConversionSettings& settings, int value);

    void ApplyPosition(ConversionSettings& settings, int position) const
    {
        apply(settings, position + range.offset);
    }
};

// Adding a setting: a row here, and its use in BuildPage.
inline constexpr std::array kSliderSettings{
    SliderSetting{"Font Size", "--font-size", "PX", "font size in pixels", "",
                  SettingRange{0, 10, 2, 6},
                  [](ConversionSettings& s, int v) { s.fontSizePx = v; }},
    SliderSetting{"Characters Per Line", "--chars", "N", "characters per line", "",
                  SettingRange{0, 120, 44, 60},
                  [](ConversionSettings& s, int v) { s.charsPerLine = v; }},
    SliderSetting{
        "Adjust Aspect Ratio", "--aspect", "POS", "aspect-ratio adjustment",
        "; higher\nvalues give more rows", SettingRange{0, 100, 50, 0},
        [](ConversionSettings& s, int v) { s.aspectFactor = ConversionSettings::AspectFactor(v); }},
};

// The row of the setting whose option is `option`; at compile time, an
// option no row has does not compile.
constexpr size_t SliderSettingIndex(std::string_view option)
{
    for (size_t i = 0; i < kSliderSettings.size(); ++i) {
        if (option == kSliderSettings[i].option)
            return i;
    }
    throw std::out_of_range("no such setting");
}

inline ConversionSettings::ConversionSettings()
{
    for (const SliderSetting& setting : kSliderSettings)
        setting.ApplyPosition(*this, setting.range.start);
}
