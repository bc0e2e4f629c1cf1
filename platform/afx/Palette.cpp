/*
 * Wraps palette creation and queries. Each creator attaches the new handle to this wrapper, and
 * each query passes the held handle through the HPALETTE conversion.
 */
#include "platform/afx/Palette.h"

BOOL CPalette::CreatePalette(const LOGPALETTE* lp)
{
    return Attach(::CreatePalette(lp));
}

BOOL CPalette::CreatePalette(std::span<const PALETTEENTRY> entries)
{
    return Attach(::CreatePalette(entries));
}

int CPalette::GetEntryCount() const
{
    // Asking for zero entries with a null buffer returns the number of entries in the palette.
    return static_cast<int>(::GetPaletteEntries(*this, 0, 0, nullptr));
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* entries) const
{
    // With a null buffer this returns 0 and not the entry count; GetEntryCount gives the count.
    return entries == nullptr ? 0 : ::GetPaletteEntries(*this, start, count, entries);
}

UINT CPalette::GetNearestPaletteIndex(COLORREF c) const
{
    return ::GetNearestPaletteIndex(*this, c);
}
