/*
 * Declares CFont, a CGdiObject for font handles. Its creators attach a newly made font, and
 * FromHandle returns the wrapper registered for a handle, or a temporary one.
 */
#pragma once

#include "platform/afx/GdiObject.h"

class CDC;

class CFont : public CGdiObject
{
public:
    static CFont* FromHandle(HFONT h) { return FromHandleAs<CFont>(h); }
    // The conversion lets a CFont be passed wherever a font handle is expected.
    operator HFONT() const { return static_cast<HFONT>(m_hObject); }

    BOOL CreateFontIndirect(const LOGFONT* lf);
    BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                    BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                    BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, const char* face);
    // Size in tenths of a point at the display's 96 pixels per inch.
    BOOL CreatePointFont(int pointSize10, const char* face, CDC* dc = nullptr);
    // Copies the font's description into lf and returns GetObject's result.
    int GetLogFont(LOGFONT* lf) const { return GetObject(sizeof(LOGFONT), lf); }
};
