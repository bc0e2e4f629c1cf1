// Regions: rectangle regions, combining, moving and testing them.

#include "platform/gdi/internal/GdiImpl.h"

#include <algorithm>

using namespace platform::gdi;

// Corners are put in order, so CreateRectRgn(10, 20, 0, 5) holds {0, 5, 10, 20}.
HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    auto r = std::make_unique<RegionImpl>();
    r->region.SetRect(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                           std::max(top, bottom)});
    return Register(std::move(r));
}

HRGN CreateRectRgnIndirect(const RECT* rc)
{
    return rc == nullptr ? nullptr : CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

// Every mode but RGN_COPY needs the second source. The result is built in a copy of a, so dst may
// be a or b. An unknown mode returns ERROR and leaves dst unchanged. The return value is the new
// region's kind.
int CombineRgn(HRGN hdst, HRGN ha, HRGN hb, int mode)
{
    RegionImpl* dst = AsRegion(hdst);
    RegionImpl* a = AsRegion(ha);
    RegionImpl* b = AsRegion(hb);
    if (dst == nullptr || a == nullptr || (mode != RGN_COPY && b == nullptr))
        return ERROR;
    platform::ClipRegion result = a->region;
    switch (mode) {
    case RGN_AND:
        result.Intersect(b->region);
        break;
    case RGN_OR:
        result.Unite(b->region);
        break;
    case RGN_XOR:
        result.Xor(b->region);
        break;
    case RGN_DIFF:
        result.Subtract(b->region);
        break;
    case RGN_COPY:
        break;
    default:
        return ERROR;
    }
    dst->region = std::move(result);
    return dst->region.Kind();
}

// Orders the corners as CreateRectRgn does and replaces the whole region.
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom)
{
    RegionImpl* r = AsRegion(rgn);
    if (r == nullptr)
        return FALSE;
    r->region.SetRect(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                           std::max(top, bottom)});
    return TRUE;
}

// Moves every part of the region and returns its kind, or ERROR for a bad handle.
int OffsetRgn(HRGN rgn, int dx, int dy)
{
    RegionImpl* r = AsRegion(rgn);
    if (r == nullptr)
        return ERROR;
    r->region.Offset(dx, dy);
    return r->region.Kind();
}

// Fills box with the bounds and also returns the region's kind.
int GetRgnBox(HRGN rgn, RECT* box)
{
    RegionImpl* r = AsRegion(rgn);
    if (r == nullptr || box == nullptr)
        return ERROR;
    *box = r->region.Bounds();
    return r->region.Kind();
}

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    RegionImpl* r = AsRegion(rgn);
    return r != nullptr && r->region.Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rc)
{
    RegionImpl* r = AsRegion(rgn);
    return r != nullptr && rc != nullptr && r->region.Overlaps(*rc);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    RegionImpl* ra = AsRegion(a);
    RegionImpl* rb = AsRegion(b);
    return ra != nullptr && rb != nullptr && ra->region.SameArea(rb->region);
}

// An invalid handle gives an empty list rather than an error.
std::vector<RECT> GetRegionRects(HRGN rgn)
{
    RegionImpl* r = AsRegion(rgn);
    return r == nullptr ? std::vector<RECT>{} : r->region.Sorted();
}
