// Base values may not draw.

#include "platform/base/Rect.h"

#ifdef VARNOLITE_REACH_PAST
#include "platform/gdi/Gdi.h"
#endif
