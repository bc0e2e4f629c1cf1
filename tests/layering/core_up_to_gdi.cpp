// The conversion core needs only the base values.

#include "core/picture/CxImage.h"

#ifdef VARNOLITE_REACH_PAST
#include "platform/gdi/Gdi.h"
#endif
