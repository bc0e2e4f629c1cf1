// Device contexts: creation, state, clipping and the fills everything else
// is built from.

#include "platform/gdi/GdiSystem.h"
#include "platform/gdi/internal/GdiImpl.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

namespace platform::gdi {
namespace {

// These are the values GetDeviceCaps reports for the screen size. SetScreenSize replaces them.
int g_screenWidth = 1280;
int g_screenHeight = 1024;

// "Everything" for a clip region that starts unrestricted.
constexpr RECT kHuge{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};

// Takes one reference on each object a state holds. A saved copy of a state needs its own
// references so that releasing either copy leaves the other valid.
void AddRefState(DcState& s)
{
    AddRef(s.pen);
    AddRef(s.brush);
    AddRef(s.font);
    AddRef(s.palette);
    AddRef(s.bitmap);
}

// Releases the references that AddRefState or MakeDc took on a state's objects.
void ReleaseState(DcState& s)
{
    Release(s.pen);
    Release(s.brush);
    Release(s.font);
    Release(s.palette);
    Release(s.bitmap);
}

// A new DC starts with the stock black pen, white brush, system font and default palette. Memory
// DCs also get the default bitmap. AddRefState references them once, so the release in DestroyDc
// balances it.
DcImpl* MakeDc(DcKind kind)
{
    auto dc = std::make_unique<DcImpl>(kind);
    DcState& s = dc->state;
    s.pen = AsPen(Stock(BLACK_PEN));
    s.brush = AsBrush(Stock(WHITE_BRUSH));
    s.font = AsFont(Stock(SYSTEM_FONT));
    s.palette = AsPalette(Stock(DEFAULT_PALETTE));
    if (kind == DcKind::Memory)
        s.bitmap = DefaultBitmap();
    AddRefState(s);
    return Register(std::move(dc));
}

// Reports the region kind of the combined device-space clip, which is what the clipping calls
// return.
int ClipKind(DcImpl* dc)
{
    return DeviceClip(dc).Kind();
}

} // namespace

// If this DC still marks its bitmap as selected, it clears that mark so the bitmap can be selected
// elsewhere. It then drops the references held by the current state and by every saved state
// before the object is destroyed.
void DestroyDc(DcImpl* dc)
{
    if (dc->state.bitmap != nullptr && dc->state.bitmap->selectedInto == dc)
        dc->state.bitmap->selectedInto = nullptr;
    ReleaseState(dc->state);
    for (DcState& s : dc->saved)
        ReleaseState(s);
    dc->saved.clear();
    dc->state = DcState{};
    DestroyObject(dc);
}

// Gives the device pixels per logical pixel. A memory DC uses its selected bitmap's scale, but
// while it holds the default bitmap or none it falls back to the scale copied from the reference
// DC at creation. Screen DCs are always 1.
int DcImpl::Scale() const
{
    switch (kind) {
    case DcKind::Memory:
        return state.bitmap != nullptr && state.bitmap != DefaultBitmap() ? state.bitmap->scale
                                                                          : compatibleScale;
    case DcKind::Surface:
        return surface != nullptr ? surface->scale : 1;
    case DcKind::Screen:
        break;
    }
    return 1;
}

// Gives the pixel buffer that fills write into. Screen DCs and surfaces with no pixels get an
// empty PixelView.
PixelView DcImpl::Target()
{
    switch (kind) {
    case DcKind::Memory:
        return state.bitmap != nullptr ? state.bitmap->View() : PixelView{};
    case DcKind::Surface:
        if (surface == nullptr || surface->pixels.empty())
            return PixelView{};
        return PixelView{surface->pixels.data(), surface->PixelWidth(), surface->PixelHeight(),
                         surface->PixelWidth()};
    case DcKind::Screen:
        break;
    }
    return PixelView{};
}

// Builds the drawing clip in device pixels. It starts from the target bounds, then intersects the
// surface's base clip, which is scaled only. It then intersects the user clip, which is first
// offset by the origin and then scaled. For example, with origin (10,5) and scale 2, a user rect
// (0,0,4,4) becomes (10,5,14,9) and then (20,10,28,18).
ClipRegion DeviceClip(DcImpl* dc)
{
    const PixelView v = dc->Target();
    ClipRegion clip(RECT{0, 0, v.width, v.height});
    const int scale = dc->Scale();
    if (dc->baseClip) {
        ClipRegion base = *dc->baseClip;
        base.Scale(scale);
        clip.Intersect(base);
    }
    if (dc->state.userClip) {
        ClipRegion user = *dc->state.userClip;
        user.Offset(dc->origin.x, dc->origin.y);
        user.Scale(scale);
        clip.Intersect(user);
    }
    return clip;
}

POINT Origin(DcImpl* dc)
{
    return dc->origin;
}

RECT ScaleRect(const RECT& rc, int scale)
{
    return RECT{rc.left * scale, rc.top * scale, rc.right * scale, rc.bottom * scale};
}

// Logical to device: the origin is added first, then the result is multiplied by the scale.
RECT ToDevice(DcImpl* dc, const RECT& rc)
{
    return ScaleRect(RECT{rc.left + dc->origin.x, rc.top + dc->origin.y, rc.right + dc->origin.x,
                          rc.bottom + dc->origin.y},
                     dc->Scale());
}

// Device to logical is the inverse of ToDevice. Left and top round down and right and bottom round
// up, so the logical rect covers every device pixel. With scale 2, left -3 gives -2 and right 5
// gives 3, before the origin is subtracted.
RECT FromDevice(DcImpl* dc, const RECT& rc)
{
    const int s = dc->Scale();
    auto down = [s](int v) { return v >= 0 ? v / s : -((-v + s - 1) / s); };
    auto up = [s](int v) { return v >= 0 ? (v + s - 1) / s : -(-v / s); };
    return RECT{down(rc.left) - dc->origin.x, down(rc.top) - dc->origin.y,
                up(rc.right) - dc->origin.x, up(rc.bottom) - dc->origin.y};
}

// The rect is already in device pixels. Only the parts of it inside the current clip are written.
void FillDeviceRect(DcImpl* dc, const RECT& rect, std::uint32_t colour)
{
    const PixelView v = dc->Target();
    const std::uint32_t px = colour & 0x00FFFFFF;
    ClipRegion clip = DeviceClip(dc);
    clip.Intersect(rect);
    for (const RECT& r : clip.Rects())
        for (int y = r.top; y < r.bottom; ++y)
            std::fill(v.Row(y) + r.left, v.Row(y) + r.right, px);
}

void FillDeviceRectWithBrush(DcImpl* dc, const RECT& rect, BrushImpl* brush)
{
    if (brush == nullptr || brush->style == BS_NULL)
        return;
    // Non-pattern brushes, and pattern brushes with no pixels, fill solid. A DC brush takes its
    // colour from the DC state, not from the brush.
    if (brush->style != BS_PATTERN || brush->pattern.empty()) {
        const COLORREF c = brush->dcBrush ? dc->state.dcBrushColor : brush->color;
        FillDeviceRect(dc, rect, ResolveColor(dc, c));
        return;
    }
    const PixelView v = dc->Target();
    // A resource's pattern has artwork drawn for the device's scale; any
    // other pattern repeats each of its pixels scale × scale times.
    const int scale = dc->Scale();
    // Resource artwork is only used when the scale is above 1. If the returned art was drawn for
    // another scale, it is discarded and the logical pattern is enlarged instead.
    const ScaledArt* art =
        scale > 1 && brush->resourceId != 0 ? ResourceArt(brush->resourceId, scale) : nullptr;
    if (art != nullptr && art->scale != scale)
        art = nullptr;
    // Art pixels map 1:1 to device pixels. A logical pattern pixel covers unit × unit device
    // pixels.
    const int unit = art != nullptr ? 1 : scale; // device pixels per pattern pixel
    const std::uint32_t* pattern = art != nullptr ? art->pixels.data() : brush->pattern.data();
    const int pw = art != nullptr ? art->width : brush->patternWidth;
    const int ph = art != nullptr ? art->height : brush->patternHeight;
    // The brush origin is logical. It is shifted by the DC origin and scaled so the tiling lines
    // up with device coordinates.
    const int ox = (dc->state.brushOrg.x + dc->origin.x) * scale;
    const int oy = (dc->state.brushOrg.y + dc->origin.y) * scale;
    const std::uint32_t fore = ResolveColor(dc, dc->state.textColor);
    const std::uint32_t back = ResolveColor(dc, dc->state.bkColor);
    // Positive modulo, so negative offsets still tile. For example, wrap(-1, 8) is 7.
    auto wrap = [](int a, int n) { return ((a % n) + n) % n; };
    // Floor division by unit. With unit 2, -1 maps to cell -1 and -3 to cell -2, so cells stay a
    // constant width across zero.
    auto cell = [unit](int a) { return a >= 0 ? a / unit : -((-a + unit - 1) / unit); };
    ClipRegion clip = DeviceClip(dc);
    clip.Intersect(rect);
    for (const RECT& r : clip.Rects()) {
        for (int y = r.top; y < r.bottom; ++y) {
            // Selects the pattern row for this device row. Each pattern row has pw entries.
            const std::uint32_t* pat = pattern + static_cast<size_t>(wrap(cell(y - oy), ph)) * pw;
            std::uint32_t* row = v.Row(y);
            for (int x = r.left; x < r.right; ++x) {
                std::uint32_t p = pat[wrap(cell(x - ox), pw)];
                if (brush->monoPattern)
                    p = p == 0 ? fore : back;
                row[x] = p & 0x00FFFFFF;
            }
        }
    }
}

} // namespace platform::gdi

using namespace platform::gdi;
using platform::ClipRegion;

// ---------------------------------------------------------------------------
// Seam with the window system

namespace platform {

HDC CreateSurfaceDC(Surface* surface, POINT origin, const RECT& clip)
{
    DcImpl* dc = MakeDc(DcKind::Surface);
    dc->surface = surface;
    dc->origin = origin;
    // The given clip becomes the base clip and is treated as logical: DeviceClip scales it but
    // does not offset it by the origin.
    dc->baseClip = ClipRegion(clip);
    return dc;
}

void SetSurfaceDCClip(HDC hdc, std::span<const RECT> rects)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr || dc->kind != DcKind::Surface)
        return;
    // The clip is rebuilt from the rects alone, so it replaces the earlier base clip instead of
    // narrowing it.
    ClipRegion clip;
    for (const RECT& r : rects)
        clip.Unite(r);
    dc->baseClip = std::move(clip);
}

void SetSurfaceDCOrigin(HDC hdc, POINT origin)
{
    if (DcImpl* dc = AsDc(hdc); dc != nullptr && dc->kind == DcKind::Surface)
        dc->origin = origin;
}

Surface* SurfaceOfDC(HDC hdc)
{
    DcImpl* dc = AsDc(hdc);
    return dc != nullptr && dc->kind == DcKind::Surface ? dc->surface : nullptr;
}

int DeviceScaleOfDC(HDC hdc)
{
    DcImpl* dc = AsDc(hdc);
    return dc != nullptr ? dc->Scale() : 1;
}

HDC CreateScreenDC()
{
    return MakeDc(DcKind::Screen);
}

void SetScreenSize(int width, int height)
{
    // Non-positive sizes are ignored and the previous size is kept.
    if (width > 0 && height > 0) {
        g_screenWidth = width;
        g_screenHeight = height;
    }
}

} // namespace platform

// ---------------------------------------------------------------------------

HDC CreateCompatibleDC(HDC hdc)
{
    DcImpl* reference = AsDc(hdc);
    // A null reference DC is allowed and gives scale 1. A non-null handle that is not a DC fails.
    if (hdc != nullptr && reference == nullptr)
        return nullptr;
    DcImpl* dc = MakeDc(DcKind::Memory);
    dc->compatibleScale = reference != nullptr ? reference->Scale() : 1;
    return dc;
}

BOOL DeleteDC(HDC hdc)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return FALSE;
    DestroyDc(dc);
    return TRUE;
}

int SaveDC(HDC hdc)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return 0;
    // The copy gets its own references. The return value is the new save depth, starting at 1.
    dc->saved.push_back(dc->state);
    AddRefState(dc->saved.back());
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int which)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return FALSE;
    const int count = static_cast<int>(dc->saved.size());
    // Negative values count back from the latest save. With 3 saves, -1 selects 3 and -3 selects
    // 1, while 0 maps to 4 and fails.
    const int index = which > 0 ? which : count + which + 1; // 1-based
    if (index < 1 || index > count)
        return FALSE;
    // The current bitmap is kept aside so its selection mark can be cleared and so it can replace
    // a saved bitmap that has since been claimed.
    BitmapImpl* oldBitmap = dc->state.bitmap;
    DcState restored = std::move(dc->saved[static_cast<size_t>(index - 1)]);
    if (restored.bitmap != oldBitmap && restored.bitmap != nullptr &&
        restored.bitmap != DefaultBitmap() && restored.bitmap->selectedInto != nullptr &&
        restored.bitmap->selectedInto != dc) {
        // Its bitmap went into another device context meanwhile; keep ours.
        Release(restored.bitmap);
        restored.bitmap = oldBitmap;
        AddRef(oldBitmap);
    }
    // Saves made after the restored one are discarded, releasing their references. The restored
    // slot was moved out, so its references now belong to `restored`.
    for (int i = count - 1; i >= index; --i)
        ReleaseState(dc->saved[static_cast<size_t>(i)]);
    // The stack is truncated just below the restored slot. With 3 saves, restoring 2 leaves 1.
    dc->saved.resize(static_cast<size_t>(index - 1));
    // The current state's references are dropped before it is overwritten.
    ReleaseState(dc->state);
    if (oldBitmap != nullptr && oldBitmap->selectedInto == dc)
        oldBitmap->selectedInto = nullptr;
    dc->state = std::move(restored);
    // The default bitmap is never marked as selected. Any other restored bitmap is now claimed by
    // this DC.
    if (dc->state.bitmap != nullptr && dc->state.bitmap != DefaultBitmap())
        dc->state.bitmap->selectedInto = dc;
    return TRUE;
}

int GetDeviceCaps(HDC hdc, int index)
{
    if (AsDc(hdc) == nullptr)
        return 0;
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
    case DESKTOPHORZRES:
        return g_screenWidth;
    case VERTRES:
    case DESKTOPVERTRES:
        return g_screenHeight;
    case HORZSIZE:
        // Millimetres at 96 pixels per inch: px × 25.4 / 96, kept in integers. For example, 1280
        // gives 338.
        return g_screenWidth * 254 / 960;
    case VERTSIZE:
        return g_screenHeight * 254 / 960;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // -1 is the value for devices with more than 8 bits per pixel.
        return -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case SIZEPALETTE:
    case NUMRESERVED:
        return 0;
    case COLORRES:
        return 24;
    default:
        return 0;
    }
}

// Each setter returns the previous value. An invalid handle gives the fallback from both the
// setter and the getter, and a setter with an invalid handle changes nothing.
#define DC_ATTRIBUTE(Type, SetName, GetName, field, fallback)                                      \
    Type SetName(HDC hdc, Type value)                                                              \
    {                                                                                              \
        DcImpl* dc = AsDc(hdc);                                                                    \
        if (dc == nullptr)                                                                         \
            return fallback;                                                                       \
        return std::exchange(dc->state.field, value);                                              \
    }                                                                                              \
    Type GetName(HDC hdc)                                                                          \
    {                                                                                              \
        DcImpl* dc = AsDc(hdc);                                                                    \
        return dc == nullptr ? fallback : dc->state.field;                                         \
    }

DC_ATTRIBUTE(COLORREF, SetBkColor, GetBkColor, bkColor, CLR_INVALID)
DC_ATTRIBUTE(COLORREF, SetTextColor, GetTextColor, textColor, CLR_INVALID)
DC_ATTRIBUTE(UINT, SetTextAlign, GetTextAlign, textAlign, static_cast<UINT>(-1))
#undef DC_ATTRIBUTE

int SetBkMode(HDC hdc, int mode)
{
    DcImpl* dc = AsDc(hdc);
    // Only TRANSPARENT and OPAQUE are stored. Anything else returns 0 and leaves the mode
    // unchanged.
    if (dc == nullptr || (mode != TRANSPARENT && mode != OPAQUE))
        return 0;
    return std::exchange(dc->state.bkMode, mode);
}

int GetBkMode(HDC hdc)
{
    DcImpl* dc = AsDc(hdc);
    return dc == nullptr ? 0 : dc->state.bkMode;
}

int SetStretchBltMode(HDC hdc, int mode)
{
    DcImpl* dc = AsDc(hdc);
    // Modes outside BLACKONWHITE..HALFTONE are rejected with 0.
    if (dc == nullptr || mode < BLACKONWHITE || mode > HALFTONE)
        return 0;
    return std::exchange(dc->state.stretchMode, mode);
}

int GetStretchBltMode(HDC hdc)
{
    DcImpl* dc = AsDc(hdc);
    return dc == nullptr ? 0 : dc->state.stretchMode;
}

COLORREF SetDCBrushColor(HDC hdc, COLORREF c)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return CLR_INVALID;
    // This colour is only used by brushes whose dcBrush flag is set.
    return std::exchange(dc->state.dcBrushColor, c);
}

COLORREF SetDCPenColor(HDC hdc, COLORREF c)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return CLR_INVALID;
    return std::exchange(dc->state.dcPenColor, c);
}

BOOL SetBrushOrgEx(HDC hdc, int x, int y, POINT* old)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return FALSE;
    // The old origin is optional. The new one is stored either way and read by pattern fills.
    if (old != nullptr)
        *old = dc->state.brushOrg;
    dc->state.brushOrg = POINT{x, y};
    return TRUE;
}

BOOL GetBrushOrgEx(HDC hdc, POINT* org)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr || org == nullptr)
        return FALSE;
    *org = dc->state.brushOrg;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Clipping

int SelectClipRgn(HDC hdc, HRGN rgn)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return ERROR;
    if (rgn == nullptr) {
        dc->state.userClip.reset();
    } else {
        RegionImpl* r = AsRegion(rgn);
        if (r == nullptr)
            return ERROR;
        dc->state.userClip = r->region; // a copy: the region stays the caller's
    }
    return ClipKind(dc);
}

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return ERROR;
    // With no user clip yet, the region starts as the huge rect, so excluding carves a hole out of
    // everything. Intersecting likewise narrows everything down to the rect.
    if (!dc->state.userClip)
        dc->state.userClip = ClipRegion(kHuge);
    dc->state.userClip->Subtract(RECT{left, top, right, bottom});
    return ClipKind(dc);
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return ERROR;
    if (!dc->state.userClip)
        dc->state.userClip = ClipRegion(kHuge);
    dc->state.userClip->Intersect(RECT{left, top, right, bottom});
    return ClipKind(dc);
}

int GetClipBox(HDC hdc, RECT* rc)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr || rc == nullptr)
        return ERROR;
    // The clip is computed in device pixels. Its bounds are converted back to logical coordinates
    // only when non-empty, and an empty clip's bounds are returned unconverted.
    const ClipRegion clip = DeviceClip(dc);
    RECT b = clip.Bounds();
    if (!clip.IsEmpty())
        b = FromDevice(dc, b);
    *rc = b;
    return clip.Kind();
}

BOOL PtVisible(HDC hdc, int x, int y)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return FALSE;
    const int s = dc->Scale();
    // The logical point is mapped to device pixels the same way ToDevice maps rects.
    return DeviceClip(dc).Contains((x + dc->origin.x) * s, (y + dc->origin.y) * s);
}

BOOL RectVisible(HDC hdc, const RECT* rc)
{
    DcImpl* dc = AsDc(hdc);
    // True when any part of the rect, mapped to device pixels, overlaps the clip.
    return dc != nullptr && rc != nullptr && DeviceClip(dc).Overlaps(ToDevice(dc, *rc));
}
