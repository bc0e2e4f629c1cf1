#pragma once

#include "platform/base/Size.h"

// The size at which a picture iw x ih is shown in a box cw x ch: never
// enlarged; when it does not fit, scaled to the box's width if it is
// relatively wider, otherwise (ties too) to the box's height. (0, 0) when
// either size has a zero side. The thumbnail panel and the crop view share it.
CSize FitPictureSize(DWORD iw, DWORD ih, int cw, int ch);
