// A backend sees only the seam.

#include "platform/headless/HeadlessBackend.h"

#ifdef VARNOLITE_REACH_PAST
#include "platform/winsys/WindowApi.h"
#endif
