// The framework sees the window system's public headers only.

#include "platform/afx/Wnd.h"

#ifdef VARNOLITE_REACH_PAST
#include "platform/winsys/internal/WindowSystem.h"
#endif
