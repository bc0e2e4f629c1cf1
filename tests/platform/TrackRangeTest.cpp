/*
 * Checks that TrackRange maps a position in its bounds to a pixel along a track of a given length,
 * maps a pixel back to a position, and clamps values; each table case is run in both directions
 * under its own SCOPED_TRACE name.
 */
#include "platform/base/TrackRange.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct MappingCase
{
    const char* name;
    TrackRange range;
    int travel;
    int pixel;    // where the position stands
    int pixelAt;  // a pixel to map back
    int position; // the position found there, before clamping
};

TEST(TrackRange, MapsPositionsAndPixelsBothWays)
{
    // In the first case, 60 of a 120-unit range on a 130-pixel track sits at 60 × 130 / 120 = 65,
    // and pixel 73 maps back to 73 × 120 / 130 = 67.4, kept as 67; with minimum 5, position 8 over
    // 146 pixels gives 3 × 146 / 10 = 43.8, kept as 43.
    const MappingCase cases[] = {
        {"zero minimum, middle", {0, 120, 60}, 130, 65, 73, 67},
        {"non-zero minimum starts at pixel 0", {5, 15, 5}, 100, 0, 0, 5},
        {"non-zero minimum, far end", {5, 15, 15}, 100, 100, 100, 15},
        {"non-zero minimum, truncated", {5, 15, 8}, 146, 43, 145, 14},
        {"negative minimum", {-20, 20, 0}, 40, 20, 19, -1},
        // Products a division by a rounded pixels-per-unit put one short.
        {"exact where doubles fall short", {0, 22, 15}, 22, 15, 15, 15},
        {"last position at the last pixel", {0, 49, 49}, 1, 1, 1, 49},
        {"pointer before the track", {5, 15, 5}, 100, 0, -50, 0},
        {"pointer past the track", {0, 10, 10}, 100, 100, 250, 25},
        {"empty range stays at the start", {7, 7, 7}, 100, 0, 60, 7},
        {"track with no length", {5, 15, 10}, 0, 0, 30, 5},
        {"large values do not overflow", {INT_MIN, INT_MAX, INT_MAX}, 1000, 1000, 1000, INT_MAX},
    };
    for (const MappingCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.range.PixelOf(c.travel), c.pixel);
        // PositionAt does not clamp: pixel -50 over 5..15 on 100 pixels gives 5 − 5 = 0, and pixel
        // 250 over 0..10 gives 25.
        EXPECT_EQ(c.range.PositionAt(c.pixelAt, c.travel), c.position);
    }
}

TEST(TrackRange, ClampKeepsValuesInsideEvenWhenInverted)
{
    const TrackRange range{5, 15, 5};
    EXPECT_EQ(range.Clamp(-3), 5);
    EXPECT_EQ(range.Clamp(9), 9);
    EXPECT_EQ(range.Clamp(99), 15);
    EXPECT_TRUE(range.Contains(15));
    EXPECT_FALSE(range.Contains(4));
    // With the minimum 10 above the maximum 2, 6 comes back as 10, so the minimum wins when the
    // bounds cross.
    EXPECT_EQ((TrackRange{10, 2, 0}).Clamp(6), 10);
}

} // namespace
