// The window system's painting: invalidation, WM_PAINT, window device
// contexts and presenting changed surfaces to the display.

#include "platform/winsys/internal/WindowSystem.h"
#include "platform/winsys/internal/WindowSystemShared.h"

#include "platform/gdi/ClipRegion.h"
#include "platform/gdi/GdiSystem.h"

#include <algorithm>

namespace platform {

namespace {

using rects::Intersect;
using rects::Offset;
using rects::Union;

// `area` less the visible children of h, their rectangles moved by (dx, dy).
std::vector<RECT> LessVisibleChildren(HWND h, const RECT& area, int dx, int dy)
{
    // The children's rectangles are in h's client coordinates, so (dx, dy) moves them into the
    // same space as `area` before each is removed. For example, a child at (10,10)-(20,20) with dx
    // = dy = 5 removes (15,15)-(25,25). What is left may be several rectangles, which is what
    // Rects returns for a DC clip.
    ClipRegion parts(area);
    for (HWND c : h->children) {
        if (c->style & WS_VISIBLE)
            parts.Subtract(Offset(c->rect, dx, dy));
    }
    return parts.Rects();
}

} // namespace

// Adds rc, clipped to the client rectangle, to h's pending update area, or adds the whole client
// area when rc is null. Dead handles and the desktop are ignored. With `children` set, the same
// area is pushed down into every visible child, converted to that child's client coordinates,
// recursively.
void WindowSystem::Invalidate(HWND h, const RECT* rc, bool erase, bool children)
{
    if (!IsLive(h) || h == &m_desktop)
        return;
    RECT cr = ClientRect(h);
    RECT r = rc ? Intersect(*rc, cr) : cr;
    // Only a whole-window invalidation asks for the frame to be repainted, and only when the
    // window has a frame at all (some non-zero inset).
    if (rc == nullptr) {
        RECT ins = NonClientInsets(h);
        if (ins.left || ins.top || ins.right || ins.bottom)
            h->needsNcPaint = true;
    }
    if (!rects::IsEmpty(r)) {
        // A fresh area replaces whatever RECT Validate left behind; otherwise it is unioned with
        // the pending one. Two calls for (0,0,10,10) and (20,20,30,30) leave (0,0,30,30).
        h->update = h->needsPaint ? Union(h->update, r) : r;
        h->needsPaint = true;
        if (erase)
            h->needsErase = true;
        // Wakes the backend so that a waiting loop notices there is paint work.
        m_backend->Wake();
    }
    // Nothing reaches the children when the clipped area is empty.
    if (!children || rects::IsEmpty(r))
        return;
    for (HWND c : h->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        RECT ins = NonClientInsets(c);
        // Moves r from h's client coordinates to c's by subtracting c's position in h and c's own
        // frame insets. A child at left 10 with a 1-pixel border turns r.left 15 into 4.
        RECT inChild = Offset(r, -(c->rect.left + ins.left), -(c->rect.top + ins.top));
        RECT rr = Intersect(inChild, ClientRect(c));
        if (!rects::IsEmpty(rr))
            Invalidate(c, &rr, erase, true);
    }
}

// Clears the update area and both flags. BeginPaintOf reads them first, then calls this.
void WindowSystem::Validate(HWND h)
{
    if (!IsLive(h))
        return;
    h->needsPaint = false;
    h->needsErase = false;
    h->update = RECT{};
}

// Depth-first search for a visible window with a pending paint, checking the window before its
// children. A hidden window hides its whole subtree. Children are tried from the back of their
// front-first list.
HWND WindowSystem::FindPaintable(HWND h)
{
    if (!(h->style & WS_VISIBLE))
        return nullptr;
    if (h->needsPaint)
        return h;
    for (auto it = h->children.rbegin(); it != h->children.rend(); ++it) {
        if (HWND p = FindPaintable(*it))
            return p;
    }
    return nullptr;
}

// Builds a WM_PAINT for the first paintable window under the top-levels, taken front first.
// Nothing here clears the flags, so the same window comes back on each call until BeginPaintOf or
// Validate clears them.
bool WindowSystem::FetchPaint(MSG& out)
{
    for (HWND t : m_desktop.children) {
        if (HWND p = FindPaintable(t)) {
            out = MSG{};
            out.hwnd = p;
            out.message = WM_PAINT;
            out.time = static_cast<DWORD>(Now());
            out.pt = m_pointer;
            return true;
        }
    }
    return false;
}

// Dispatches WM_PAINT directly, without the queue, to h if it needs it, then to its descendants in
// the same way.
void WindowSystem::PaintNow(HWND h, bool children)
{
    if (!IsLive(h) || !IsVisible(h))
        return;
    if (h->needsPaint)
        Dispatch(MSG{h, WM_PAINT, 0, 0, static_cast<DWORD>(Now()), m_pointer});
    // The paint handler may have destroyed h, so h is checked again before its children are read.
    if (!children || !IsLive(h))
        return;
    // Copies the child list, back-most first, because handlers may add or remove children while
    // the loop runs.
    std::vector<HWND> kids(h->children.rbegin(), h->children.rend());
    for (HWND c : kids)
        PaintNow(c, true);
}

// Flags h's top-level surface for the next Present; a top-level without top-level state is left
// alone.
void WindowSystem::MarkDirty(HWND h)
{
    HWND top = TopLevelOf(h);
    if (top && top->top)
        top->top->dirty = true;
}

// Makes a DC that draws into h's top-level surface. The origin maps (0,0) of h's client area or
// whole window to surface coordinates. The drawable area is cut by each ancestor's client
// rectangle and by the surface bounds, and is emptied when h is not visible. Dead handles and the
// desktop get a screen DC instead.
HDC WindowSystem::WindowDC(HWND h, bool client)
{
    if (!IsLive(h) || h == &m_desktop)
        return CreateScreenDC();
    HWND top = TopLevelOf(h);
    POINT topOrigin{top->rect.left, top->rect.top};
    RECT area;
    POINT origin;
    if (client) {
        POINT o = ClientOriginOnScreen(h);
        // Surface coordinates are screen coordinates less the top-level's screen position. A
        // client origin at (110,220) in a top-level at (100,200) gives (10,20).
        origin = POINT{o.x - topOrigin.x, o.y - topOrigin.y};
        area = Offset(ClientRect(h), origin.x, origin.y);
    } else {
        RECT wr = WindowRectOnScreen(h);
        origin = POINT{wr.left - topOrigin.x, wr.top - topOrigin.y};
        area = Offset(wr, -topOrigin.x, -topOrigin.y);
    }
    // Each ancestor's client area bounds what h may draw, so the part of a child that lies outside
    // its parent is cut off.
    for (HWND p = h->parent; p != nullptr; p = p->parent) {
        POINT o = ClientOriginOnScreen(p);
        area = Intersect(area, Offset(ClientRect(p), o.x - topOrigin.x, o.y - topOrigin.y));
    }
    Surface& s = top->top->surface;
    area = Intersect(area, RECT{0, 0, s.width, s.height});
    if (!IsVisible(h))
        area = RECT{};
    HDC dc = CreateSurfaceDC(&s, origin, area);
    if (client && (h->style & WS_CLIPCHILDREN) && !rects::IsEmpty(area))
        SetSurfaceDCClip(dc, LessVisibleChildren(h, area, origin.x, origin.y));
    // The surface counts as changed as soon as a DC is handed out.
    top->top->dirty = true;
    return dc;
}

// Sends WM_NCPAINT first if the frame is pending, takes the update area and erase flag, then
// validates h so the paint is not asked for again. The client DC is then clipped further to the
// update area, less the visible children when WS_CLIPCHILDREN is set.
HDC WindowSystem::BeginPaintOf(HWND h, PAINTSTRUCT& ps)
{
    ps = PAINTSTRUCT{};
    if (!IsLive(h))
        return nullptr;
    if (h->needsNcPaint) {
        h->needsNcPaint = false;
        Send(h, WM_NCPAINT, 1, 0);
    }
    // Both values are read before Validate clears them.
    RECT upd = h->needsPaint ? h->update : RECT{};
    bool erase = h->needsErase;
    Validate(h);
    HDC dc = WindowDC(h, true);
    // Restrict drawing to the update area (in surface coordinates).
    HWND top = TopLevelOf(h);
    POINT o = ClientOriginOnScreen(h);
    RECT area = Offset(upd, o.x - top->rect.left, o.y - top->rect.top);
    RECT box{};
    // The clip box is in client coordinates; it gets the same offset as the update area so that
    // the two can be intersected in surface coordinates.
    GetClipBox(dc, &box);
    RECT boxSurface = Offset(box, o.x - top->rect.left, o.y - top->rect.top);
    std::vector<RECT> parts;
    RECT clipped = Intersect(area, boxSurface);
    if (!rects::IsEmpty(clipped)) {
        if (h->style & WS_CLIPCHILDREN)
            parts = LessVisibleChildren(h, clipped, o.x - top->rect.left, o.y - top->rect.top);
        else
            parts.push_back(clipped);
    }
    SetSurfaceDCClip(dc, parts);
    ps.hdc = dc;
    ps.rcPaint = upd;
    // fErase TRUE means the background still needs erasing. A WM_ERASEBKGND handler returning
    // non-zero turns it FALSE. Without a pending erase no WM_ERASEBKGND is sent and fErase stays
    // TRUE.
    ps.fErase = TRUE;
    if (erase)
        ps.fErase = Send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

// Hands each changed top-level surface to the backend whole, clearing its dirty flag first.
// Unchanged top-levels and those without top-level state are skipped.
void WindowSystem::Present()
{
    for (HWND t : m_desktop.children) {
        if (!t->top || !t->top->dirty)
            continue;
        t->top->dirty = false;
        Surface& s = t->top->surface;
        SurfaceView view{s.pixels.data(), s.PixelWidth(), s.PixelHeight(), s.scale};
        m_backend->Present(t->top->native, view, BackendRect{0, 0, s.width, s.height});
    }
}

// A minimised top-level shown again by the display is restored and fully invalidated, and its
// surface goes out on the next Present.
void WindowSystem::OnExpose(NativeId topLevel)
{
    HWND h = FindByNative(topLevel);
    if (h == nullptr)
        return;
    LeaveMinimised(h);
    h->top->dirty = true;
}

// Rebuilds the surface at the new scale, clamped to 1..3 so that 4 becomes 3. It then sends
// WM_DPICHANGED to the top-level and WM_DPICHANGED_AFTERPARENT to every live descendant, and ends
// with a full repaint.
void WindowSystem::OnTopLevelScaleChanged(NativeId topLevel, int scale)
{
    HWND h = FindByNative(topLevel);
    scale = std::clamp(scale, 1, 3);
    if (h == nullptr || h->top->surface.scale == scale)
        return;
    Surface& s = h->top->surface;
    s.scale = scale;
    s.Resize(s.width, s.height);
    // The icon drawn for the new scale.
    if (HICON icon = h->icons[1] != nullptr ? h->icons[1] : h->icons[0])
        m_backend->SetTopLevelIcon(h->top->native, IconImagesOf(icon, scale));
    // Back buffers made for the old scale are made again.
    RECT rect = h->rect;
    // The low and high words both carry 96 × scale, so scale 2 puts 192 in each.
    const WPARAM dpi = static_cast<WPARAM>(96 * scale) | (static_cast<WPARAM>(96 * scale) << 16);
    Send(h, WM_DPICHANGED, dpi, reinterpret_cast<LPARAM>(&rect));
    // An explicit stack walks the tree in pre-order. Children are pushed reversed so the front one
    // pops first. Each window's children are pushed only after its message, so changes its handler
    // makes are seen, and windows destroyed by earlier handlers are skipped.
    std::vector<HWND> pending(h->children.rbegin(), h->children.rend());
    while (!pending.empty()) {
        HWND c = pending.back();
        pending.pop_back();
        if (!IsLive(c))
            continue;
        Send(c, WM_DPICHANGED_AFTERPARENT, 0, 0);
        pending.insert(pending.end(), c->children.rbegin(), c->children.rend());
    }
    // One of the handlers above may have destroyed the top-level.
    if (!IsLive(h))
        return;
    Invalidate(h, nullptr, true, true);
    h->needsNcPaint = true;
    h->top->dirty = true;
}

// frameShown lets WM_FIRSTFRAMESHOWN be posted once per top-level; later frames post nothing.
void WindowSystem::OnFrameShown(NativeId topLevel)
{
    HWND h = FindByNative(topLevel);
    if (h == nullptr || !h->top || h->top->frameShown)
        return;
    h->top->frameShown = true;
    Post(h, WM_FIRSTFRAMESHOWN, 0, 0);
}

} // namespace platform
