// Fills, frames, edges, lines and simple shapes.

#include "platform/gdi/internal/GdiImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::gdi {
namespace {

// Orders the corners so that left <= right and top <= bottom; for example (10, 5, 2, 8) becomes
// {2, 5, 10, 8}.
RECT Normalised(int l, int t, int r, int b)
{
    return RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)};
}

// A pen flagged dcPen takes the colour held in the DC state instead of its own; either colour is
// then passed through ResolveColor.
std::uint32_t PenColour(DcImpl* dc, PenImpl* pen)
{
    return ResolveColor(dc, pen->dcPen ? dc->state.dcPenColor : pen->color);
}

// Whether the n-th pixel along a styled line is drawn.
bool PenDraws(int style, int n)
{
    // n counts pixels from the start of one DrawLine call, so the pattern restarts with every
    // segment. Dash is 18 on and 6 off. Dot is 3 on and 3 off. Dash-dot is 18 on, 6 off, 3 on, 3
    // off. Dash-dot-dot adds a further 3 on and 3 off.
    switch (style) {
    case PS_DASH:
        return n % 24 < 18;
    case PS_DOT:
        return n % 6 < 3;
    case PS_DASHDOT:
        return n % 30 < 18 || (n % 30 >= 24 && n % 30 < 27);
    case PS_DASHDOTDOT:
        return n % 36 < 18 || (n % 36 >= 24 && n % 36 < 27) || (n % 36 >= 30 && n % 36 < 33);
    default:
        return true;
    }
}

// A pen dot at a logical point: one pixel, or a square for wide pens; on a
// scaled device, whole device pixels.
void PenDot(DcImpl* dc, const ClipRegion& clip, const PixelView& v, int x, int y, int width,
            std::uint32_t colour)
{
    // half centres the square on the point. Width 3 gives half 1 and covers x-1..x+1, while width
    // 4 also gives half 1 and covers x-1..x+2, so even widths extend right and down. The origin is
    // added in logical units before multiplying by the scale.
    const int scale = dc->Scale();
    const int half = (width - 1) / 2;
    const int dx = (x + dc->origin.x - half) * scale, dy = (y + dc->origin.y - half) * scale;
    const int side = width * scale;
    for (int yy = dy; yy < dy + side; ++yy)
        for (int xx = dx; xx < dx + side; ++xx)
            if (clip.Contains(xx, yy))
                v.At(xx, yy) = colour & 0x00FFFFFF;
}

// Bresenham from (x0, y0) up to, not including, (x1, y1).
void DrawLine(DcImpl* dc, int x0, int y0, int x1, int y1)
{
    PenImpl* pen = dc->state.pen;
    if (pen == nullptr || pen->style == PS_NULL)
        return;
    // The clip is computed once per line, and an empty clip ends the call before any pixel work.
    const ClipRegion clip = DeviceClip(dc);
    if (clip.IsEmpty())
        return;
    const PixelView v = dc->Target();
    const std::uint32_t colour = PenColour(dc, pen);
    // dy is kept negative so that err = dx + dy drives both steps. The loop stops on reaching (x1,
    // y1), so a zero-length line draws nothing.
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    int n = 0;
    int x = x0, y = y0;
    while (x != x1 || y != y1) {
        // n advances for every step, including skipped pixels, so the dash pattern follows
        // distance along the line.
        if (PenDraws(pen->style, n++))
            PenDot(dc, clip, v, x, y, pen->width, colour);
        // One e2 can pass both tests, which steps x and y together on diagonal moves.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void FillLogical(DcImpl* dc, const RECT& rc, std::uint32_t colour)
{
    // Converts the logical rectangle with ToDevice and fills it with a plain colour, not a brush.
    FillDeviceRect(dc, ToDevice(dc, rc), colour);
}

void XorLogical(DcImpl* dc, const RECT& rc, bool dotted)
{
    const PixelView v = dc->Target();
    const int scale = dc->Scale();
    ClipRegion clip = DeviceClip(dc);
    // Only pixels that are both inside the clip and inside the rectangle are inverted; XOR of the
    // low 24 bits means a second identical call restores them.
    clip.Intersect(ToDevice(dc, rc));
    // Dots of one logical pixel each.
    for (const RECT& r : clip.Rects())
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if (!dotted || ((x / scale + y / scale) & 1) == 0)
                    v.At(x, y) ^= 0x00FFFFFF;
}

// Scanline fill of a polygon (alternate rule) with the brush.
void FillPolygon(DcImpl* dc, const POINT* pts, int count, BrushImpl* brush)
{
    // A null or hollow brush, or fewer than three points, fills nothing.
    if (brush == nullptr || brush->style == BS_NULL || count < 3)
        return;
    int top = pts[0].y, bottom = pts[0].y;
    for (int i = 1; i < count; ++i) {
        top = std::min<int>(top, pts[i].y);
        bottom = std::max<int>(bottom, pts[i].y);
    }
    std::vector<double> xs;
    // Each row is sampled at its centre y + 0.5. The half-open test skips horizontal edges and
    // counts a vertex shared by two edges only once. For example, an edge from (0,0) to (10,10) on
    // row 4 crosses at x = 4.5.
    for (int y = top; y < bottom; ++y) {
        const double sy = y + 0.5;
        xs.clear();
        for (int i = 0; i < count; ++i) {
            const POINT& a = pts[i];
            const POINT& b = pts[(i + 1) % count];
            if ((a.y <= sy && b.y > sy) || (b.y <= sy && a.y > sy))
                xs.push_back(a.x + (sy - a.y) * (b.x - a.x) / static_cast<double>(b.y - a.y));
        }
        // Sorted crossings are paired into spans, which gives the alternate (even-odd) rule.
        // lround rounds halves away from zero, so 4.5 becomes 5.
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            const int l = static_cast<int>(std::lround(xs[i]));
            const int r = static_cast<int>(std::lround(xs[i + 1]));
            FillDeviceRectWithBrush(dc, ToDevice(dc, RECT{l, y, r, y + 1}), brush);
        }
    }
}

} // namespace
} // namespace platform::gdi

using namespace platform::gdi;
using platform::ClipRegion;

int FillRect(HDC hdc, const RECT* rc, HBRUSH hbrush)
{
    DcImpl* dc = AsDc(hdc);
    BrushImpl* brush = AsBrush(hbrush);
    if (dc == nullptr || rc == nullptr || brush == nullptr)
        return 0;
    // Fills with the given brush only; the DC's selected pen and brush are not used.
    FillDeviceRectWithBrush(dc, ToDevice(dc, *rc), brush);
    return 1;
}

int FrameRect(HDC hdc, const RECT* rc, HBRUSH hbrush)
{
    DcImpl* dc = AsDc(hdc);
    BrushImpl* brush = AsBrush(hbrush);
    if (dc == nullptr || rc == nullptr || brush == nullptr)
        return 0;
    // An empty or inverted rectangle draws nothing but still reports success.
    if (rc->right <= rc->left || rc->bottom <= rc->top)
        return 1;
    // The top and bottom strips take the full width, and the side strips fit between them, so no
    // corner pixel is painted twice.
    const RECT sides[] = {
        {rc->left, rc->top, rc->right, rc->top + 1},
        {rc->left, rc->bottom - 1, rc->right, rc->bottom},
        {rc->left, rc->top + 1, rc->left + 1, rc->bottom - 1},
        {rc->right - 1, rc->top + 1, rc->right, rc->bottom - 1},
    };
    for (const RECT& s : sides)
        FillDeviceRectWithBrush(dc, ToDevice(dc, s), brush);
    return 1;
}

BOOL FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbrush)
{
    DcImpl* dc = AsDc(hdc);
    RegionImpl* rgn = AsRegion(hrgn);
    BrushImpl* brush = AsBrush(hbrush);
    if (dc == nullptr || rgn == nullptr || brush == nullptr)
        return FALSE;
    // Region rectangles go through ToDevice, so the region is treated as being in logical
    // coordinates.
    for (const RECT& r : rgn->region.Rects())
        FillDeviceRectWithBrush(dc, ToDevice(dc, r), brush);
    return TRUE;
}

BOOL InvertRect(HDC hdc, const RECT* rc)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr || rc == nullptr)
        return FALSE;
    XorLogical(dc, *rc, false);
    return TRUE;
}

BOOL DrawFocusRect(HDC hdc, const RECT* rc)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr || rc == nullptr)
        return FALSE;
    // Each side is XORed separately. A second XOR over the same row or column would cancel the
    // first, so the bottom row is skipped when the height is 1 and the right column when the width
    // is 1.
    if (rc->right <= rc->left || rc->bottom <= rc->top)
        return TRUE;
    XorLogical(dc, RECT{rc->left, rc->top, rc->right, rc->top + 1}, true);
    if (rc->bottom - 1 > rc->top)
        XorLogical(dc, RECT{rc->left, rc->bottom - 1, rc->right, rc->bottom}, true);
    XorLogical(dc, RECT{rc->left, rc->top + 1, rc->left + 1, rc->bottom - 1}, true);
    if (rc->right - 1 > rc->left)
        XorLogical(dc, RECT{rc->right - 1, rc->top + 1, rc->right, rc->bottom - 1}, true);
    return TRUE;
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return FALSE;
    const RECT rc = Normalised(left, top, right, bottom);
    PenImpl* pen = dc->state.pen;
    const bool outline = pen != nullptr && pen->style != PS_NULL;
    if (!outline) {
        // Without a pen the filled area is one pixel smaller, as on the platform.
        FillDeviceRectWithBrush(
            dc, ToDevice(dc, RECT{rc.left, rc.top, rc.right - 1, rc.bottom - 1}), dc->state.brush);
        return TRUE;
    }
    // Limits the band width to half the shorter side plus one. For example, a 10x4 rectangle with
    // a width-5 pen gets w = min(5, 4/2 + 1) = 3.
    const int w =
        std::min<int>(pen->width, std::min(rc.right - rc.left, rc.bottom - rc.top) / 2 + 1);
    FillDeviceRectWithBrush(
        dc, ToDevice(dc, RECT{rc.left + w, rc.top + w, rc.right - w, rc.bottom - w}),
        dc->state.brush);
    const std::uint32_t colour = PenColour(dc, pen);
    // Solid, inside-frame and any wider pens draw filled bands w thick inside the rectangle. Only
    // 1-pixel styled pens use DrawLine, so only those show the dash pattern.
    if (pen->style == PS_SOLID || pen->style == PS_INSIDEFRAME || pen->width > 1) {
        const RECT sides[] = {
            {rc.left, rc.top, rc.right, rc.top + w},
            {rc.left, rc.bottom - w, rc.right, rc.bottom},
            {rc.left, rc.top + w, rc.left + w, rc.bottom - w},
            {rc.right - w, rc.top + w, rc.right, rc.bottom - w},
        };
        for (const RECT& s : sides)
            FillLogical(dc, s, colour);
    } else {
        // Each DrawLine stops short of its end point, and the next one starts there, so every
        // corner is drawn exactly once; the pattern restarts on each side.
        DrawLine(dc, rc.left, rc.top, rc.right - 1, rc.top);
        DrawLine(dc, rc.right - 1, rc.top, rc.right - 1, rc.bottom - 1);
        DrawLine(dc, rc.right - 1, rc.bottom - 1, rc.left, rc.bottom - 1);
        DrawLine(dc, rc.left, rc.bottom - 1, rc.left, rc.top);
    }
    return TRUE;
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return FALSE;
    const RECT rc = Normalised(left, top, right, bottom);
    // a and b are the semi-axes; for example, a 10x6 rectangle at the origin gives a = 5, b = 3
    // and centre (5, 3). A zero width or height draws nothing but succeeds.
    const double a = (rc.right - rc.left) / 2.0, b = (rc.bottom - rc.top) / 2.0;
    if (a <= 0 || b <= 0)
        return TRUE;
    const double cx = rc.left + a, cy = rc.top + b;
    PenImpl* pen = dc->state.pen;
    const bool outline = pen != nullptr && pen->style != PS_NULL;
    const double pw = outline ? pen->width : 0;
    // Tests a pixel centre against the ellipse shrunk by shrink on both axes; once the shrink
    // reaches an axis the test is false, so the whole shape becomes outline.
    auto inside = [&](double px, double py, double shrink) {
        const double aa = a - shrink, bb = b - shrink;
        if (aa <= 0 || bb <= 0)
            return false;
        const double nx = (px - cx) / aa, ny = (py - cy) / bb;
        return nx * nx + ny * ny <= 1.0;
    };
    const std::uint32_t penColour = outline ? PenColour(dc, pen) : 0;
    for (int y = rc.top; y < rc.bottom; ++y) {
        for (int x = rc.left; x < rc.right; ++x) {
            const double px = x + 0.5, py = y + 0.5;
            if (!inside(px, py, 0))
                continue;
            // A pixel inside the outer ellipse but outside the one shrunk by the pen width gets
            // the pen colour; others get the brush. Filling is done one pixel per call.
            if (outline && !inside(px, py, pw))
                FillLogical(dc, RECT{x, y, x + 1, y + 1}, penColour);
            else
                FillDeviceRectWithBrush(dc, ToDevice(dc, RECT{x, y, x + 1, y + 1}),
                                        dc->state.brush);
        }
    }
    return TRUE;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return FALSE;
    // Only stores the new current position in logical coordinates; nothing is drawn.
    if (old != nullptr)
        *old = dc->state.position;
    dc->state.position = POINT{x, y};
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return FALSE;
    // The end point is not drawn here; updating the position lets a following LineTo start on that
    // pixel.
    DrawLine(dc, dc->state.position.x, dc->state.position.y, x, y);
    dc->state.position = POINT{x, y};
    return TRUE;
}

BOOL Polyline(HDC hdc, const POINT* pts, int count)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr || pts == nullptr || count < 2)
        return FALSE;
    // The last point is left undrawn, and the DC's current position is not changed.
    for (int i = 0; i + 1 < count; ++i)
        DrawLine(dc, pts[i].x, pts[i].y, pts[i + 1].x, pts[i + 1].y);
    return TRUE;
}

BOOL Polygon(HDC hdc, const POINT* pts, int count)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr || pts == nullptr || count < 2)
        return FALSE;
    // The fill comes first so the outline lands on top, and the loop includes the closing edge
    // from the last point to the first. With two points FillPolygon does nothing, and the same
    // segment is drawn out and back.
    FillPolygon(dc, pts, count, dc->state.brush);
    for (int i = 0; i < count; ++i)
        DrawLine(dc, pts[i].x, pts[i].y, pts[(i + 1) % count].x, pts[(i + 1) % count].y);
    return TRUE;
}

BOOL DrawEdge(HDC hdc, RECT* rc, UINT edge, UINT flags)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr || rc == nullptr)
        return FALSE;
    // Works on a copy, outer ring first. Each ring draws one pixel per chosen side and then
    // shrinks the copy on those sides.
    RECT r = *rc;
    struct Ring
    {
        UINT raised, sunken;
        int raisedTL, raisedBR, sunkenTL, sunkenBR;
    };
    const Ring rings[] = {
        {BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_3DSHADOW,
         COLOR_3DHIGHLIGHT},
        {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_3DHIGHLIGHT, COLOR_3DSHADOW, COLOR_3DDKSHADOW,
         COLOR_3DLIGHT},
    };
    for (const Ring& ring : rings) {
        const bool raised = (edge & ring.raised) != 0;
        const bool sunken = (edge & ring.sunken) != 0;
        if (!raised && !sunken)
            continue;
        int tl = raised ? ring.raisedTL : ring.sunkenTL;
        int br = raised ? ring.raisedBR : ring.sunkenBR;
        // Mono takes precedence over flat; soft only changes the top-left colour of a raised outer
        // ring.
        if (flags & BF_MONO) {
            tl = br = COLOR_WINDOWFRAME;
        } else if (flags & BF_FLAT) {
            tl = br = COLOR_3DSHADOW;
        } else if ((flags & BF_SOFT) && raised && &ring == &rings[0]) {
            tl = COLOR_3DHIGHLIGHT;
        }
        const std::uint32_t ctl = ToPixel(GetSysColor(tl));
        const std::uint32_t cbr = ToPixel(GetSysColor(br));
        // Stops once the rectangle is used up, so later rings and the middle fill are skipped.
        if (r.right <= r.left || r.bottom <= r.top)
            break;
        // The top and left lines stop one pixel short so that the bottom and right lines, drawn
        // later over full lengths, own the shared corners.
        if (flags & BF_TOP)
            FillLogical(dc, RECT{r.left, r.top, r.right - 1, r.top + 1}, ctl);
        if (flags & BF_LEFT)
            FillLogical(dc, RECT{r.left, r.top, r.left + 1, r.bottom - 1}, ctl);
        if (flags & BF_BOTTOM)
            FillLogical(dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, cbr);
        if (flags & BF_RIGHT)
            FillLogical(dc, RECT{r.right - 1, r.top, r.right, r.bottom}, cbr);
        if (flags & BF_LEFT)
            ++r.left;
        if (flags & BF_TOP)
            ++r.top;
        if (flags & BF_RIGHT)
            --r.right;
        if (flags & BF_BOTTOM)
            --r.bottom;
    }
    // The middle uses the window colour in mono mode and the 3-D face colour otherwise.
    if ((flags & BF_MIDDLE) && r.right > r.left && r.bottom > r.top)
        FillLogical(dc, r, ToPixel(GetSysColor((flags & BF_MONO) ? COLOR_WINDOW : COLOR_3DFACE)));
    // The shrunk rectangle is written back only with BF_ADJUST; otherwise the caller's rectangle
    // is left unchanged.
    if (flags & BF_ADJUST)
        *rc = r;
    return TRUE;
}
