#pragma once

// Cursor and icon pictures as the drawing layer makes them from resources
// and a display shows them.

#include <cstdint>
#include <vector>

namespace platform {

// Cursor images: a system cursor, or an image from a resource.
enum class SystemCursor {
    Arrow,
    Hand,
    IBeam,
    Wait,
    SizeAll,
    Cross,
    No,
    SizeNWSE,
    SizeNESW,
    SizeWE,
    SizeNS
};
struct CursorImage
{
    std::vector<std::uint32_t> argb;               // premultiplied not required; top row first
    int width = 0, height = 0, hotX = 0, hotY = 0; // in the image's own pixels
    int scale = 1; // drawn for a screen of this many device pixels per logical pixel
};

struct IconImage
{
    std::vector<std::uint32_t> argb;
    int width = 0, height = 0;
};

} // namespace platform
