#pragma once

#include "platform/afx/Wnd.h"

// The window a native dialog belongs to: the given parent, else the main
// window when no window of the program is active.
HWND NativeDialogOwner(CWnd* parent);
