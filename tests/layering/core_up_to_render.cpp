// The conversion core needs no text engine: the picture writers are above it.

#include "core/output/CellGrid.h"

#ifdef VARNOLITE_REACH_PAST
#include "core/output/PngWriter.h"
#endif
