// The drawing layer knows no windows.

#include "platform/gdi/Gdi.h"

#ifdef VARNOLITE_REACH_PAST
#include "platform/winsys/WindowApi.h"
#endif
