/*
 * Brush creators that attach the handle each platform call returns, reporting failure through
 * Attach's FALSE.
 */
#include "platform/afx/Brush.h"
#include "platform/afx/Bitmap.h"

BOOL CBrush::CreateSolidBrush(COLORREF c)
{
    return Attach(::CreateSolidBrush(c));
}

BOOL CBrush::CreatePatternBrush(CBitmap* pattern)
{
    // A null pattern returns FALSE before any platform call.
    return pattern != nullptr && Attach(::CreatePatternBrush(static_cast<HBITMAP>(*pattern)));
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* lb)
{
    return Attach(::CreateBrushIndirect(lb));
}

BOOL CBrush::CreateSysColorBrush(int index)
{
    return Attach(::GetSysColorBrush(index));
}
