/*
 * Checks that default settings match the sliders' starting positions, and that a slider position
 * sets its setting as position plus a fixed offset. Font size starts at 6, so position 10 gives
 * 16. Characters per line start at 60, so position 120 gives 180. Aspect runs from about 0.25 at
 * position 0 to about 0.75 at 100. An unknown option name throws std::out_of_range.
 */
#include "core/ConversionSettings.h"

#include <gtest/gtest.h>

TEST(ConversionSettings, StartAsTheSlidersStart)
{
    const ConversionSettings s;
    EXPECT_EQ(s.text, "TYPE YOUR TEXT HERE ");
    EXPECT_EQ(s.fontFace, "Arial");
    EXPECT_EQ(s.fontSizePx, 8);
    EXPECT_EQ(s.charsPerLine, 104);
    EXPECT_EQ(s.aspectFactor, 0.4999999888241291);
    EXPECT_EQ(s.backgroundColour, RGB(0, 0, 0));
}

TEST(ConversionSettings, SliderPositionsSetTheirSettingWithTheOffset)
{
    struct Case
    {
        const char* option;
        int position;
        int fontSizePx, charsPerLine;
        double aspectFactor;
    };
    const Case cases[] = {
        {"--font-size", 0, 6, 104, 0.4999999888241291},
        {"--font-size", 10, 16, 104, 0.4999999888241291},
        {"--chars", 0, 8, 60, 0.4999999888241291},
        {"--chars", 120, 8, 180, 0.4999999888241291},
        {"--aspect", 0, 8, 104, 0.24999999441206455},
        {"--aspect", 100, 8, 104, 0.7499999832361937},
    };
    for (const Case& c : cases) {
        ConversionSettings s;
        kSliderSettings[SliderSettingIndex(c.option)].ApplyPosition(s, c.position);
        EXPECT_EQ(s.fontSizePx, c.fontSizePx) << c.option << " " << c.position;
        EXPECT_EQ(s.charsPerLine, c.charsPerLine) << c.option << " " << c.position;
        EXPECT_EQ(s.aspectFactor, c.aspectFactor) << c.option << " " << c.position;
    }
    EXPECT_THROW(SliderSettingIndex("--colour"), std::out_of_range);
}
