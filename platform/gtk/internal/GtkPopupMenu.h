#pragma once

// A pop-up menu on GtkMenu, run in a loop of its own until it closes.

#include "platform/winsys/Backend.h"

#include <cstdint>
#include <vector>

typedef struct _GtkWindow GtkWindow;

namespace platform {

class GtkPopupMenu
{
public:
    explicit GtkPopupMenu(const std::vector<MenuEntry>& entries) : m_entries(entries) {}

    // Shows the menu with its top-left corner at a screen point, over
    // `owner` when there is one; the id chosen, or 0. `eventTime` is the
    // time of the input that asked for it, for the pointer grab.
    unsigned Run(GtkWindow* owner, int screenX, int screenY, std::uint32_t eventTime);

private:
    const std::vector<MenuEntry>& m_entries;
};

} // namespace platform
