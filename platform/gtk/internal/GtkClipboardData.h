#pragma once

// What the program put on the clipboard, offered to other programs in each
// of its forms (text in every form X11 programs ask for), and handed to the
// desktop's clipboard keeper when the program ends.

#include "platform/winsys/Backend.h"

#include <vector>

namespace platform {

class GtkClipboardData
{
public:
    GtkClipboardData() = default;
    ~GtkClipboardData();
    GtkClipboardData(const GtkClipboardData&) = delete;
    GtkClipboardData& operator=(const GtkClipboardData&) = delete;

    bool Set(const std::vector<ClipboardItem>& items);

private:
    bool m_owned = false; // something was set, to be kept after the program ends
};

} // namespace platform
