#pragma once

// Helpers that more than one of the WindowSystem*.cpp files use; nothing
// outside the window system's own sources includes this.

#include "platform/winsys/internal/WindowSystem.h"

#include <string>

namespace platform {

// A class name as the class table keys it: names are case-insensitive.
std::string ClassKey(const std::string& name);

// Tooltips are never active and let the pointer through to what is below.
inline bool IsTooltip(HWND h)
{
    return ClassKey(h->cls->name) == ClassKey(TOOLTIPS_CLASS);
}

inline bool IsDescendantOrSelf(HWND ancestor, HWND h)
{
    for (HWND w = h; w != nullptr; w = w->parent) {
        if (w == ancestor)
            return true;
    }
    return false;
}

// Two signed 16-bit coordinates in one LPARAM, as mouse and size messages
// carry them.
inline LPARAM PackPoint(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                      static_cast<WORD>(static_cast<short>(y)));
}

} // namespace platform
