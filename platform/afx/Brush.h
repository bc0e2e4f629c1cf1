/*
 * Brush wrapper over CGdiObject, with constructors that create a solid or pattern brush at once
 * and a conversion operator that hands the HBRUSH back for drawing calls.
 */
#pragma once

#include "platform/afx/GdiObject.h"

class CBitmap;

class CBrush : public CGdiObject
{
public:
    CBrush() = default;
    // The creation result is dropped; on failure the brush simply holds no handle.
    explicit CBrush(COLORREF c) { CreateSolidBrush(c); }
    explicit CBrush(CBitmap* pattern) { CreatePatternBrush(pattern); }

    static CBrush* FromHandle(HBRUSH h) { return FromHandleAs<CBrush>(h); }
    operator HBRUSH() const { return static_cast<HBRUSH>(m_hObject); }

    BOOL CreateSolidBrush(COLORREF c);
    BOOL CreatePatternBrush(CBitmap* pattern);
    BOOL CreateBrushIndirect(const LOGBRUSH* lb);
    // Attaches the shared system-colour brush; it is not deleted.
    BOOL CreateSysColorBrush(int index);
    // Fills `lb` through GetObject and returns its result.
    int GetLogBrush(LOGBRUSH* lb) const { return GetObject(sizeof(LOGBRUSH), lb); }
};
