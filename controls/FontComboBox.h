#pragma once

#include "controls/VelComboBox.h"

#include <string>

// Name: the combo box of fonts; it has no runtime class of its own.
// The font chooser: a skinned combo box listing the installed faces that
// can become a font, in the order the system enumerates them.
class CFontComboBox : public CVelComboBox
{
public:
    // Call once, after the window exists and GDI+ has started.
    void FillFontList();
    // Makes the first item with exactly this name current; nothing changes
    // when none has it.
    void SelectFontName(const std::string& name);

private:
    static int AddFace(const LOGFONT* lf, const TEXTMETRIC* tm, DWORD fontType, LPARAM self);
};
