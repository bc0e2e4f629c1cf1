/*
 * A region wrapper over the HRGN kept in m_hObject, covering creation, combining, moving, hit
 * tests, comparison and reading the region back as a list of rectangles.
 */
#pragma once

#include "platform/afx/GdiObject.h"

#include <vector>

class CRgn : public CGdiObject
{
public:
    static CRgn* FromHandle(HRGN h) { return FromHandleAs<CRgn>(h); }
    operator HRGN() const { return static_cast<HRGN>(m_hObject); }

    BOOL CreateRectRgn(int left, int top, int right, int bottom);
    BOOL CreateRectRgnIndirect(const RECT* rc);
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);
    /* Copying is a combine with no second region, so it returns whatever CombineRgn returns. */
    int CopyRgn(const CRgn* src) { return CombineRgn(src, nullptr, RGN_COPY); }
    void SetRectRgn(int left, int top, int right, int bottom);
    void SetRectRgn(const RECT* rc) { SetRectRgn(rc->left, rc->top, rc->right, rc->bottom); }
    int OffsetRgn(int dx, int dy);
    int GetRgnBox(RECT* rc) const;
    BOOL PtInRegion(int x, int y) const;
    BOOL PtInRegion(POINT p) const { return PtInRegion(p.x, p.y); }
    BOOL RectInRegion(const RECT* rc) const;
    BOOL EqualRgn(const CRgn* other) const;
    std::vector<RECT> Rects() const;
};
