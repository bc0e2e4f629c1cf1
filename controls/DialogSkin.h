#pragma once

#include "platform/afx/DC.h"

#include <string>

// The face of the program's small dialogs (crop, look): the light title band
// with the title and its highlight, a plain body and a bottom strip, cut
// from one skin bitmap and fitted to width x height.
void PaintDialogSkin(CDC& dc, int width, int height, const std::string& title);
