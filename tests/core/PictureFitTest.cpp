// The fit rule that the thumbnail panel and the crop view share.

#include "core/picture/PictureFit.h"

#include <gtest/gtest.h>

namespace {

TEST(PictureFit, NeverEnlargesAndTiesFitTheHeight)
{
    struct Case
    {
        DWORD iw, ih;
        int cw, ch;
        LONG w, h;
    };
    const Case cases[] = {
        {128, 94, 153, 140, 128, 94},   // fits: drawn as it is
        {153, 140, 153, 140, 153, 140}, // exactly the box
        {1000, 500, 153, 140, 153, 76}, // wider: fitted to the width
        {500, 1000, 153, 140, 70, 140}, // taller: fitted to the height
        {306, 280, 153, 140, 153, 140}, // same proportions: the tie goes to the height
        {154, 140, 153, 140, 153, 139}, // one column too wide
        {10, 1000, 153, 140, 1, 140},   // a sliver
        {0, 94, 153, 140, 0, 0},        // nothing to fit
        {128, 94, 0, 140, 0, 0},        // nowhere to fit it
        {40000, 30000, 153, 140, 153, 114},
    };
    for (const Case& c : cases) {
        const CSize s = FitPictureSize(c.iw, c.ih, c.cw, c.ch);
        EXPECT_EQ(s.cx, c.w) << c.iw << "x" << c.ih << " in " << c.cw << "x" << c.ch;
        EXPECT_EQ(s.cy, c.h) << c.iw << "x" << c.ih << " in " << c.cw << "x" << c.ch;
    }
}

} // namespace
