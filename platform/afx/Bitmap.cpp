/*
 * Makes bitmaps from resources or the platform calls and attaches each new handle to this object.
 * A failed creation yields a null handle, which Attach rejects with FALSE.
 */
#include "platform/afx/Bitmap.h"
#include "platform/afx/DC.h"
#include "platform/gdi/GdiSystem.h"

BOOL CBitmap::LoadBitmap(UINT id)
{
    return Attach(platform::LoadBitmapResource(static_cast<int>(id)));
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height)
{
    // A null dc passes a null HDC to the platform call.
    return Attach(::CreateCompatibleBitmap(dc != nullptr ? dc->m_hDC : nullptr, width, height));
}

BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    return Attach(::CreateBitmap(width, height, planes, bitsPerPixel, bits));
}

int CBitmap::GetBitmap(BITMAP* bm) const
{
    // Fills `bm` through GetObject and returns its result.
    return GetObject(sizeof(BITMAP), bm);
}
