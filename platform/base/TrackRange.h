#pragma once

#include <algorithm>
#include <climits>

// A position kept in [min, max] and its place along a track of pixels: min
// at pixel 0, max at pixel `travel`. Exact integer arithmetic, truncating
// toward zero, so both ends map onto each other whatever the sizes.
struct TrackRange
{
    int min = 0;
    int max = 0;
    int position = 0;

    long long Span() const { return static_cast<long long>(max) - min; }
    bool Contains(int value) const { return value >= min && value <= max; }
    // Defined for an inverted range too: the minimum wins.
    int Clamp(int value) const { return std::max(min, std::min(value, max)); }

    // The pixel of the position; 0 for an empty range.
    int PixelOf(int travel) const
    {
        if (Span() <= 0)
            return 0;
        return Narrow((static_cast<long long>(position) - min) * travel / Span());
    }

    // The position at `pixel`, not clamped; the minimum when the track has
    // no length.
    int PositionAt(int pixel, int travel) const
    {
        if (travel <= 0)
            return min;
        return Narrow(min + static_cast<long long>(pixel) * Span() / travel);
    }

private:
    static int Narrow(long long value)
    {
        return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
    }
};
