// Brushes (solid, pattern, null) and pens.

#include "platform/gdi/internal/GdiImpl.h"

#include <algorithm>

namespace platform::gdi {
// Builds an unregistered BS_SOLID brush. The public entry points pass the result to Register to
// get a handle.
std::unique_ptr<BrushImpl> MakeSolidBrush(COLORREF c)
{
    auto b = std::make_unique<BrushImpl>();
    b->style = BS_SOLID;
    b->color = c;
    return b;
}

std::unique_ptr<PenImpl> MakePen(int style, int width, COLORREF c)
{
    auto p = std::make_unique<PenImpl>();
    p->style = style;
    // Widths of zero or less are clamped, so a width of 0 or -3 gives a 1-pixel pen.
    p->width = std::max(1, width);
    p->color = c;
    return p;
}

} // namespace platform::gdi

using namespace platform::gdi;

HBRUSH CreateSolidBrush(COLORREF c)
{
    return Register(MakeSolidBrush(c));
}

HBRUSH CreatePatternBrush(HBITMAP hbmp)
{
    BitmapImpl* bmp = AsBitmap(hbmp);
    // A null or invalid handle, or a bitmap with no area, yields no brush, and nothing is
    // registered.
    if (bmp == nullptr || bmp->width <= 0 || bmp->height <= 0)
        return nullptr;
    auto b = std::make_unique<BrushImpl>();
    b->style = BS_PATTERN;
    b->patternWidth = bmp->width;
    b->patternHeight = bmp->height;
    // A 1-bit bitmap is flagged as mono. The pattern fill then draws pixel value 0 in the text
    // colour and every other value in the background colour.
    b->monoPattern = bmp->bitsPixel == 1;
    b->resourceId = bmp->resourceId;
    const PixelView v = bmp->View();
    // The pattern is stored at the bitmap's logical size, width × height entries, row by row.
    b->pattern.reserve(static_cast<size_t>(bmp->width) * static_cast<size_t>(bmp->height));
    for (int y = 0; y < bmp->height; ++y)
        for (int x = 0; x < bmp->width; ++x)
            b->pattern.push_back(v.At(x * bmp->scale, y * bmp->scale) & 0x00FFFFFF);
    return Register(std::move(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (lb == nullptr)
        return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID:
    case BS_HATCHED: // hatches are not drawn by anything here; solid is the kind fallback
        return CreateSolidBrush(lb->lbColor);
    case BS_NULL: {
        auto b = std::make_unique<BrushImpl>();
        b->style = BS_NULL;
        return Register(std::move(b));
    }
    case BS_PATTERN:
        // For BS_PATTERN the lbHatch field carries the bitmap handle.
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default:
        return nullptr;
    }
}

HPEN CreatePen(int style, int width, COLORREF c)
{
    // Styles outside PS_SOLID..PS_INSIDEFRAME are rejected before any pen is built.
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return nullptr;
    return Register(MakePen(style, width, c));
}

HPEN CreatePenIndirect(const LOGPEN* lp)
{
    if (lp == nullptr)
        return nullptr;
    // Only the x component of lopnWidth is used as the pen width.
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}
