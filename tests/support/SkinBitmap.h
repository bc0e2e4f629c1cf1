#pragma once

// A resource bitmap's pixels, read back through a memory device context, so
// tests can compare what a window drew with the artwork it drew from; and
// the artwork it carries for scaled screens, read straight from its file.

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <vector>

struct Skin
{
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels; // top row first; empty when the bitmap did not load
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

Skin LoadSkin(UINT id);
// The artwork the resource carries for a screen of `scale` (2 or 3) device
// pixels per logical pixel, decoded from its embedded PNG; empty when none.
Skin LoadScaledSkin(UINT id, int scale);
