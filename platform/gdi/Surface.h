#pragma once

// The pixels of one top-level window, and the seam between the window system
// and the drawing layer: a window's device context is a surface DC whose
// origin is the window's client origin and whose clip is its visible part.

#include "platform/base/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

// On a screen of scale 2 or 3 each logical pixel is scale × scale pixels;
// width and height stay logical, like every coordinate the program sees.
struct Surface
{
    int width = 0;
    int height = 0;
    int scale = 1;
    std::vector<std::uint32_t> pixels; // 0x00RRGGBB, top row first, stride == PixelWidth()

    int PixelWidth() const { return width * scale; }
    int PixelHeight() const { return height * scale; }

    void Resize(int w, int h)
    {
        width = w;
        height = h;
        pixels.assign(static_cast<size_t>(PixelWidth()) * static_cast<size_t>(PixelHeight()), 0);
    }
};

// A device context that draws into `surface`, with logical (0, 0) at `origin`
// (surface coordinates) and everything clipped to `clip` (surface
// coordinates). Freed with DeleteDC. Defined by the drawing layer.
HDC CreateSurfaceDC(Surface* surface, POINT origin, const RECT& clip);

} // namespace platform
