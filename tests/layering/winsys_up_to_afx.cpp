// The window system knows no framework classes.

#include "platform/winsys/WindowApi.h"

#ifdef VARNOLITE_REACH_PAST
#include "platform/afx/Wnd.h"
#endif
