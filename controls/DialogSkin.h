#pragma once

#include "platform/afx/DC.h"

#include <string>

// The template of one of the program's small dialogs: a popup of
// cx x cy dialog units in the dialogs' face.
void RegisterSkinDialogTemplate(UINT id, int cx, int cy);

// The face of the program's small dialogs (crop, look): the light title band
// with the title and its highlight, a plain body and a bottom strip, cut
// from one skin bitmap and fitted to width x height.
void PaintDialogSkin(CDC& dc, int width, int height, const std::string& title);
