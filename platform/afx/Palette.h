/*
 * Declares a palette wrapper. FromHandle returns a permanent CPalette already attached to the
 * handle, or else a temporary one that belongs to the handle.
 */
#pragma once

#include "platform/afx/GdiObject.h"

class CPalette : public CGdiObject
{
public:
    static CPalette* FromHandle(HPALETTE h) { return FromHandleAs<CPalette>(h); }
    operator HPALETTE() const { return static_cast<HPALETTE>(m_hObject); }

    BOOL CreatePalette(const LOGPALETTE* lp);
    BOOL CreatePalette(std::span<const PALETTEENTRY> entries);
    int GetEntryCount() const;
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const;
    UINT GetNearestPaletteIndex(COLORREF c) const;
};
