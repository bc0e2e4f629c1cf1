#pragma once

// The pixels of one top-level window, and the seam between the window system
// and the drawing layer: a window's device context is a surface DC whose
// origin is the window's client origin and whose clip is its visible part.

#include "platform/base/WinTypes.h"

#include <cstdint>
#include <cstddef>
#include <vector>

namespace platform {

struct Surface
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, top row first, stride == width

    void Resize(int w, int h)
    {
        width = w;
        height = h;
        pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
    }
};

// A device context that draws into `surface`, with logical (0, 0) at `origin`
// (surface coordinates) and everything clipped to `clip` (surface
// coordinates). Freed with DeleteDC. Defined by the drawing layer.
HDC CreateSurfaceDC(Surface* surface, POINT origin, const RECT& clip);

} // namespace platform
