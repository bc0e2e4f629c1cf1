// Controls know nothing of the windows built from them.

#include "controls/SkinButton.h"

#ifdef VARNOLITE_REACH_PAST
#include "crop/CropView.h"
#endif
