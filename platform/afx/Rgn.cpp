/*
 * Wraps region creation, combination and queries. Each call forwards to the platform region
 * function on the held handle, which CreateRectRgn or CreateRectRgnIndirect attaches.
 */
#include "platform/afx/Rgn.h"

BOOL CRgn::CreateRectRgn(int left, int top, int right, int bottom)
{
    return Attach(::CreateRectRgn(left, top, right, bottom));
}

BOOL CRgn::CreateRectRgnIndirect(const RECT* rc)
{
    return Attach(::CreateRectRgnIndirect(rc));
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode)
{
    // The result goes into this region, which must already exist. A null a or b is passed as a
    // null handle, and mode decides which operands are read; for example, RGN_COPY reads only a.
    return ::CombineRgn(*this, a != nullptr ? static_cast<HRGN>(*a) : nullptr,
                        b != nullptr ? static_cast<HRGN>(*b) : nullptr, mode);
}

void CRgn::SetRectRgn(int left, int top, int right, int bottom)
{
    ::SetRectRgn(*this, left, top, right, bottom);
}

int CRgn::OffsetRgn(int dx, int dy)
{
    return ::OffsetRgn(*this, dx, dy);
}

int CRgn::GetRgnBox(RECT* rc) const
{
    return ::GetRgnBox(*this, rc);
}

BOOL CRgn::PtInRegion(int x, int y) const
{
    return ::PtInRegion(*this, x, y);
}

BOOL CRgn::RectInRegion(const RECT* rc) const
{
    return ::RectInRegion(*this, rc);
}

BOOL CRgn::EqualRgn(const CRgn* other) const
{
    // Returns FALSE for a null other without calling the platform.
    return other != nullptr && ::EqualRgn(*this, *other);
}

std::vector<RECT> CRgn::Rects() const
{
    return ::GetRegionRects(*this);
}
