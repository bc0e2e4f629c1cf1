/*
 * Creates pens and attaches each new handle to this wrapper.
 */
#include "platform/afx/Pen.h"

BOOL CPen::CreatePen(int style, int width, COLORREF c)
{
    return Attach(::CreatePen(style, width, c));
}

BOOL CPen::CreatePenIndirect(const LOGPEN* lp)
{
    return Attach(::CreatePenIndirect(lp));
}
