#pragma once

// Dialog templates: a dialog's style, size in dialog units, title and font.
// Templates come from RegisterDialogTemplate (data in code) or from an
// embedded "DIALOG" resource of the same id holding lines such as
//
//   style 0x90C80040
//   exstyle 0x00040000
//   rect 0 0 316 256
//   font 8 Microsoft Sans Serif
//   caption Crop Image
//
// (numbers in decimal or 0x hex; the font line sets DS_SETFONT's face).

#include "platform/base/Win32.h"

#include <optional>
#include <string>
#include <string_view>

struct DialogTemplate
{
    DWORD style = WS_POPUP | DS_SETFONT;
    DWORD exStyle = 0;
    int x = 0, y = 0, cx = 0, cy = 0; // dialog units
    std::string title;
    std::string fontFace = "MS Shell Dlg";
    int pointSize = 8;
};

void RegisterDialogTemplate(UINT id, const DialogTemplate& tpl);
std::optional<DialogTemplate> FindDialogTemplate(UINT id);
// Parses the resource text form above; nullopt (with `error` set) when a
// line cannot be read.
std::optional<DialogTemplate> ParseDialogTemplate(std::string_view text, std::string* error);
// The horizontal and vertical dialog base units of a font: the average
// width of the Latin letters and the character height, in pixels.
SIZE DialogBaseUnits(HFONT font);
// Dialog units to pixels for those base units.
RECT DialogUnitsToPixels(const RECT& units, SIZE baseUnits);
