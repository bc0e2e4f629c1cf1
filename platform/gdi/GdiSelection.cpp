// Selecting objects into device contexts, and reading back what is
// selected. Palettes are selected with SelectPalette (GdiPalettes.cpp).

#include "platform/gdi/internal/GdiImpl.h"

namespace platform::gdi {
namespace {

BitmapImpl* SelectBitmap(DcImpl* dc, BitmapImpl* b)
{
    if (dc->kind != DcKind::Memory)
        return nullptr;
    // A bitmap can be in one device context at a time (the default bitmap
    // is shared by all of them).
    if (b != DefaultBitmap() && b->selectedInto != nullptr && b->selectedInto != dc)
        return nullptr;
    BitmapImpl* old = dc->state.bitmap;
    if (old != nullptr && old->selectedInto == dc)
        old->selectedInto = nullptr;
    if (b != DefaultBitmap())
        b->selectedInto = dc;
    return SwapSelected(dc->state.bitmap, b);
}

} // namespace

} // namespace platform::gdi

using namespace platform::gdi;

// The previous object may be freed by the swap (it was deleted while
// selected), so the result is only ever converted upwards.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return nullptr;
    if (PenImpl* p = AsPen(obj))
        return SwapSelected(dc->state.pen, p);
    if (BrushImpl* b = AsBrush(obj))
        return SwapSelected(dc->state.brush, b);
    if (FontImpl* f = AsFont(obj))
        return SwapSelected(dc->state.font, f);
    if (BitmapImpl* b = AsBitmap(obj))
        return SelectBitmap(dc, b);
    if (RegionImpl* r = AsRegion(obj)) {
        SelectClipRgn(hdc, r);
        return nullptr;
    }
    return nullptr;
}

HBITMAP SelectObject(HDC hdc, HBITMAP obj)
{
    DcImpl* dc = AsDc(hdc);
    BitmapImpl* b = AsBitmap(obj);
    return dc != nullptr && b != nullptr ? SelectBitmap(dc, b) : nullptr;
}
HBRUSH SelectObject(HDC hdc, HBRUSH obj)
{
    DcImpl* dc = AsDc(hdc);
    BrushImpl* b = AsBrush(obj);
    return dc != nullptr && b != nullptr ? SwapSelected(dc->state.brush, b) : nullptr;
}
HPEN SelectObject(HDC hdc, HPEN obj)
{
    DcImpl* dc = AsDc(hdc);
    PenImpl* p = AsPen(obj);
    return dc != nullptr && p != nullptr ? SwapSelected(dc->state.pen, p) : nullptr;
}
HFONT SelectObject(HDC hdc, HFONT obj)
{
    DcImpl* dc = AsDc(hdc);
    FontImpl* f = AsFont(obj);
    return dc != nullptr && f != nullptr ? SwapSelected(dc->state.font, f) : nullptr;
}

HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->state.pen;
    case OBJ_BRUSH:
        return dc->state.brush;
    case OBJ_FONT:
        return dc->state.font;
    case OBJ_PAL:
        return dc->state.palette;
    case OBJ_BITMAP:
        return dc->state.bitmap;
    default:
        return nullptr;
    }
}
