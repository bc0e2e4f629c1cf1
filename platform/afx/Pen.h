/*
 * Declares a pen wrapper, with creation, lookup by handle and readback of the pen's description.
 */
#pragma once

#include "platform/afx/GdiObject.h"

class CPen : public CGdiObject
{
public:
    CPen() = default;
    /* The result of creation is discarded, so a pen that failed to be created shows only as a null
       GetSafeHandle. */
    CPen(int style, int width, COLORREF c) { CreatePen(style, width, c); }

    static CPen* FromHandle(HPEN h) { return FromHandleAs<CPen>(h); }
    operator HPEN() const { return static_cast<HPEN>(m_hObject); }

    BOOL CreatePen(int style, int width, COLORREF c);
    BOOL CreatePenIndirect(const LOGPEN* lp);
    /* Fills *lp with the pen's description and returns the number of bytes written, or 0 on
       failure. */
    int GetLogPen(LOGPEN* lp) const { return GetObject(sizeof(LOGPEN), lp); }
};
