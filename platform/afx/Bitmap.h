/*
 * Bitmap wrapper over CGdiObject: creation methods attach a new HBITMAP, and the conversion
 * operator hands the held handle back for platform calls.
 */
#pragma once

#include "platform/afx/GdiObject.h"

// Only a pointer to CDC is used here, so a declaration suffices.
class CDC;

class CBitmap : public CGdiObject
{
public:
    static CBitmap* FromHandle(HBITMAP h) { return FromHandleAs<CBitmap>(h); }
    operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }

    // From the program's bitmap resources.
    BOOL LoadBitmap(UINT id);
    BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
    BOOL CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
    int GetBitmap(BITMAP* bm) const;
};
