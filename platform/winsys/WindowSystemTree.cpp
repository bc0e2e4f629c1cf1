// The window system's tree: creation and destruction, geometry, showing,
// enabling, z-order, hit-testing and the native windows that follow them.

#include "platform/winsys/internal/WindowSystem.h"
#include "platform/winsys/internal/WindowSystemShared.h"

#include "platform/base/Trace.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

using rects::Contains;
using rects::Offset;

} // namespace

// Builds the window object, links it at the front of its sibling list, and gives a top-level its
// surface and native window. It then sends WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, and shows
// the window if WS_VISIBLE was asked. Any handler may destroy the window, so liveness is checked
// after each send and null is returned once it is gone.
HWND WindowSystem::Create(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                          int x, int y, int w, int h, HWND parent, UINT_PTR id, void* param,
                          WindowAttachment* attach, bool dialog)
{
    // An unregistered class fails creation before anything is built.
    const WindowClass* cls = FindClass(className ? className : "AfxWnd");
    if (cls == nullptr)
        return nullptr;
    // Passing the desktop as parent means no parent. A WS_CHILD window then becomes a top-level,
    // while WS_CHILD with a null parent fails.
    bool desktopParent = parent == &m_desktop;
    if (desktopParent)
        parent = nullptr;
    if (parent != nullptr && !IsLive(parent))
        return nullptr;
    bool child = (style & WS_CHILD) != 0 && parent != nullptr;
    if ((style & WS_CHILD) && parent == nullptr && !desktopParent)
        return nullptr;

    auto* obj = new WindowObject;
    obj->cls = cls;
    obj->proc = cls->wc.lpfnWndProc;
    // WS_VISIBLE is held back until creation is done; Show sets it at the end.
    obj->style = style & ~WS_VISIBLE;
    obj->exStyle = exStyle;
    obj->text = windowName ? windowName : "";
    // Negative sizes become 0, but the surface is still made at least 1×1.
    w = std::max(w, 0);
    h = std::max(h, 0);
    obj->rect = RECT{x, y, x + w, y + h};
    if (child) {
        obj->parent = parent;
        obj->id = id;
    } else {
        // A top-level's owner is always the top-level of the given parent, never a child window.
        obj->owner = parent ? TopLevelOf(parent) : nullptr;
        obj->top = std::make_unique<TopLevelState>();
        obj->top->dialog = dialog;
        obj->top->surface.Resize(std::max(w, 1), std::max(h, 1));
        TopLevelParams p;
        p.screenRect = BackendRect{x, y, x + w, y + h};
        // Child styles, tooltips, tool windows and owned non-dialog popups become native popups.
        // Only non-popups that are unowned or WS_EX_APPWINDOW go on the taskbar.
        p.popup = (style & WS_CHILD) || IsTooltip(obj) || (exStyle & WS_EX_TOOLWINDOW) ||
                  (obj->owner != nullptr && !dialog && (style & WS_POPUP));
        p.taskbar = !p.popup && (obj->owner == nullptr || (exStyle & WS_EX_APPWINDOW));
        p.title = obj->text;
        p.owner = obj->owner ? obj->owner->top->native : 0;
        // For the benchmarks: the first window's drawing starts here.
        static bool firstWindow = true;
        if (std::exchange(firstWindow, false))
            trace::Mark("first-window");
        obj->top->native = m_backend->CreateTopLevel(p);
        // The backend's scale is clamped to 1..3; a surface first made at scale 1 is rebuilt when
        // the native window reports more.
        const int scale = std::clamp(m_backend->TopLevelScale(obj->top->native), 1, 3);
        if (scale != 1) {
            obj->top->surface.scale = scale;
            obj->top->surface.Resize(obj->top->surface.width, obj->top->surface.height);
        }
    }
    // The window is live before any message, so IsLive holds during WM_NCCREATE. It goes to the
    // front of its siblings, and InsertZ then places a top-level behind any top-most ones.
    m_live.insert(obj);
    (child ? parent->children : m_desktop.children)
        .insert((child ? parent->children : m_desktop.children).begin(), obj);
    if (!child)
        InsertZ(obj, HWND_TOP);
    // The attachment is joined before the first message so that handlers can reach it.
    if (attach != nullptr) {
        obj->attached = attach;
        attach->OnAttachedAtCreation(obj);
    }

    CREATESTRUCT cs;
    cs.lpCreateParams = param;
    cs.hMenu = id;
    cs.hwndParent = parent;
    cs.cx = w;
    cs.cy = h;
    cs.x = x;
    cs.y = y;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = windowName;
    cs.lpszClass = cls->name.c_str();
    cs.dwExStyle = exStyle;
    // WM_NCCREATE returning 0 fails creation, as does WM_CREATE returning -1; either way the
    // half-made window is destroyed.
    if (!Send(obj, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        Destroy(obj);
        return nullptr;
    }
    if (!IsLive(obj) || Send(obj, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        Destroy(obj);
        return nullptr;
    }
    if (!IsLive(obj))
        return nullptr;
    // `created` becomes true only after WM_CREATE succeeds.
    obj->created = true;
    SendSize(obj, SIZE_RESTORED);
    if (!IsLive(obj))
        return nullptr;
    SendMove(obj, obj->rect);
    if (!IsLive(obj))
        return nullptr;
    // WS_EX_NOACTIVATE shows the window without activating it.
    if (style & WS_VISIBLE)
        Show(obj, (exStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    return IsLive(obj) ? obj : nullptr;
}

// Sends WM_DESTROY parent first, then records windows in post-order, so `order` ends with h.
// `destroying` makes re-entrant Destroy calls on these windows return false. The child list is
// copied because handlers may change it.
void WindowSystem::DestroyTree(HWND h, std::vector<HWND>& order)
{
    h->destroying = true;
    Send(h, WM_DESTROY, 0, 0);
    std::vector<HWND> kids = h->children;
    for (HWND c : kids) {
        if (IsLive(c) && !c->destroying)
            DestroyTree(c, order);
    }
    order.push_back(h);
}

// Tears h down in phases: owned top-levels, hiding, capture, focus and tracking, WM_DESTROY down
// the tree, per-window cleanup, WM_NCDESTROY, unlinking, then freeing. Returns false for dead
// handles, the desktop, or a window already being destroyed.
bool WindowSystem::Destroy(HWND h)
{
    if (!IsLive(h) || h == &m_desktop || h->destroying)
        return false;
    if (IsTopLevel(h)) {
        // Owned windows go first, as they do on the platform.
        std::vector<HWND> owned;
        for (HWND t : m_desktop.children) {
            if (t->owner == h)
                owned.push_back(t);
        }
        // Destroying an owned window may destroy h through its handlers, hence the check that
        // follows.
        for (HWND t : owned)
            Destroy(t);
        if (!IsLive(h) || h->destroying)
            return false;
    }
    bool wasVisible = IsVisible(h);
    // A top-level's native window is hidden. A visible child invalidates its old area in a parent
    // that stays, so that area gets repainted.
    if (h->style & WS_VISIBLE) {
        h->style &= ~WS_VISIBLE;
        if (h->top)
            m_backend->ShowTopLevel(h->top->native, false);
        else if (wasVisible && h->parent && !h->parent->destroying) {
            RECT r = h->rect;
            Invalidate(h->parent, &r, true, true);
        }
    }
    if (m_capture && IsDescendantOrSelf(h, m_capture))
        SetCaptureTo(nullptr);
    // m_focus is cleared before WM_KILLFOCUS, so the handler does not find focus inside the dying
    // tree.
    if (m_focus && IsDescendantOrSelf(h, m_focus)) {
        HWND old = m_focus;
        m_focus = nullptr;
        Send(old, WM_KILLFOCUS, 0, 0);
    }
    if (m_tracked && IsDescendantOrSelf(h, m_tracked))
        m_tracked = nullptr;

    std::vector<HWND> order;
    DestroyTree(h, order);

    // Every window of the subtree loses its timers, queued and cross-thread posts, native child,
    // capture, focus and tracking before any WM_NCDESTROY goes out.
    for (HWND w : order) {
        m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                      [w](const Timer& t) { return t.hwnd == w; }),
                       m_timers.end());
        m_posted.erase(std::remove_if(m_posted.begin(), m_posted.end(),
                                      [w](const MSG& m) { return m.hwnd == w; }),
                       m_posted.end());
        DropForeignPosts(w);
        if (w->nativeChild) {
            m_backend->DestroyChild(w->nativeChild);
            w->nativeChild = 0;
        }
        if (m_capture == w)
            SetCaptureTo(nullptr);
        if (m_focus == w)
            m_focus = nullptr;
        if (m_tracked == w)
            m_tracked = nullptr;
    }
    // WM_NCDESTROY goes children first. Each attachment is taken off before it is told, so it
    // hears of the loss once.
    for (HWND w : order) {
        Send(w, WM_NCDESTROY, 0, 0);
        if (WindowAttachment* a = std::exchange(w->attached, nullptr))
            a->OnWindowGone();
    }
    // Unlink, then free.
    auto& siblings = h->parent ? h->parent->children : m_desktop.children;
    // Only h leaves its sibling list; its descendants are unlinked by being freed.
    siblings.erase(std::remove(siblings.begin(), siblings.end(), h), siblings.end());
    bool wasActive = false;
    for (HWND w : order) {
        if (m_active == w) {
            m_active = nullptr;
            wasActive = true;
        }
        if (m_lastActive == w)
            m_lastActive = nullptr;
        if (w->top && w->top->native)
            m_backend->DestroyTopLevel(w->top->native);
        // Owner and lastFocus pointers to w in other top-levels are cleared so nothing points at
        // freed memory.
        for (HWND t : m_desktop.children) {
            if (t->owner == w)
                t->owner = nullptr;
            if (t->top && t->top->lastFocus == w)
                t->top->lastFocus = nullptr;
        }
        // After this, IsLive(w) is false for every window in the subtree.
        m_live.erase(w);
    }
    // Freeing is a pass of its own, after all bookkeeping; a temporary attachment is told just
    // before its window is deleted.
    for (HWND w : order) {
        if (w->temporary)
            w->temporary->OnWindowGone();
        delete w;
    }
    // Only when a destroyed window was active; otherwise activation stays as it was.
    if (wasActive) {
        // Hand activation to the nearest enabled, visible top-level.
        for (HWND t : m_desktop.children) {
            if (IsVisible(t) && IsEnabled(t) && CanActivate(t)) {
                Activate(t);
                break;
            }
        }
    }
    return true;
}

// Walks parent links up to a window with no parent; a top-level returns itself.
HWND WindowSystem::TopLevelOf(HWND h) const
{
    if (h == nullptr)
        return nullptr;
    while (h->parent != nullptr)
        h = h->parent;
    return h;
}

// The frame width is 4 for a thick frame, else 3 for a dialog frame, else 1 for a border, plus 2
// for a client edge. A full WS_CAPTION adds 19 to the top. A thick frame with a caption and a
// client edge gives 6 on three sides and 25 on top.
RECT WindowSystem::InsetsFor(DWORD style, DWORD exStyle)
{
    int b = 0;
    if (style & WS_THICKFRAME)
        b = 4;
    else if (style & WS_DLGFRAME)
        b = 3;
    else if (style & WS_BORDER)
        b = 1;
    if (exStyle & WS_EX_CLIENTEDGE)
        b += 2;
    int caption = (style & WS_CAPTION) == WS_CAPTION ? 19 : 0;
    return RECT{b, b + caption, b, b};
}

RECT WindowSystem::NonClientInsets(HWND h) const
{
    return InsetsFor(h->style, h->exStyle);
}

// Adds up each window's position and frame insets up to the top-level, whose rect is already in
// screen coordinates. A top-level at (100,50) with insets (4,23) holding a frameless child at
// (10,10) gives (114,83).
POINT WindowSystem::ClientOriginOnScreen(HWND h) const
{
    if (h == nullptr || h == &m_desktop)
        return POINT{0, 0};
    RECT ins = NonClientInsets(h);
    POINT base = h->parent ? ClientOriginOnScreen(h->parent) : POINT{0, 0};
    return POINT{base.x + h->rect.left + ins.left, base.y + h->rect.top + ins.top};
}

// h->rect shifted by the parent's client origin; a top-level's rect is returned as is.
RECT WindowSystem::WindowRectOnScreen(HWND h) const
{
    if (h == nullptr || h == &m_desktop)
        return m_desktop.rect;
    POINT base = h->parent ? ClientOriginOnScreen(h->parent) : POINT{0, 0};
    return Offset(h->rect, base.x, base.y);
}

// Size only, at origin (0,0); a frame wider than the window gives 0 rather than a negative size.
RECT WindowSystem::ClientRect(HWND h) const
{
    if (h == &m_desktop)
        return m_desktop.rect;
    RECT ins = NonClientInsets(h);
    int w = h->rect.right - h->rect.left - ins.left - ins.right;
    int ht = h->rect.bottom - h->rect.top - ins.top - ins.bottom;
    return RECT{0, 0, std::max(w, 0), std::max(ht, 0)};
}

// Moves h within its front-first sibling list. HWND_TOP, TOPMOST and NOTOPMOST put it in front,
// HWND_BOTTOM at the back, and a sibling handle just behind that sibling. TOPMOST and NOTOPMOST
// also set or clear WS_EX_TOPMOST.
void WindowSystem::InsertZ(HWND h, HWND after)
{
    auto& list = h->parent ? h->parent->children : m_desktop.children;
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
    if (after == HWND_TOPMOST)
        h->exStyle |= WS_EX_TOPMOST;
    else if (after == HWND_NOTOPMOST)
        h->exStyle &= ~WS_EX_TOPMOST;
    if (after == HWND_BOTTOM) {
        list.push_back(h);
        return;
    }
    auto pos = list.begin();
    // A handle that is not a sibling falls back to the front.
    if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        auto it = std::find(list.begin(), list.end(), after);
        pos = it == list.end() ? list.begin() : it + 1;
    }
    // Top-most windows stay in front of the others.
    if (!h->parent && !(h->exStyle & WS_EX_TOPMOST)) {
        // A top-level without WS_EX_TOPMOST is moved past the top-most block at the front;
        // children and top-most windows go where asked.
        while (pos != list.end() && ((*pos)->exStyle & WS_EX_TOPMOST))
            ++pos;
    }
    list.insert(pos, h);
    // The native window is raised only for placements at the top.
    if (h->top && h->top->native && (after == HWND_TOP || after == HWND_TOPMOST))
        m_backend->RaiseTopLevel(h->top->native);
}

// The screen window rect less the top-level's screen position, in surface coordinates.
BackendRect WindowSystem::RectInTopLevel(HWND h) const
{
    HWND top = TopLevelOf(h);
    RECT r = Offset(WindowRectOnScreen(h), -top->rect.left, -top->rect.top);
    return BackendRect{r.left, r.top, r.right, r.bottom};
}

void WindowSystem::UpdateNativeChild(HWND w)
{
    // Only windows that carry a native child are synced.
    if (!w->nativeChild)
        return;
    m_backend->MoveChild(w->nativeChild, RectInTopLevel(w));
    m_backend->ShowChild(w->nativeChild, IsVisible(w));
}

// WM_MOVE gives the client area's origin, for a window at `rect`.
void WindowSystem::SendMove(HWND h, const RECT& rect)
{
    RECT ins = NonClientInsets(h);
    Send(h, WM_MOVE, 0, PackPoint(rect.left + ins.left, rect.top + ins.top));
}

// WM_SIZE gives the client area's size.
void WindowSystem::SendSize(HWND h, WPARAM type)
{
    RECT cr = ClientRect(h);
    Send(h, WM_SIZE, type, PackPoint(cr.right, cr.bottom));
}

// A minimised top-level comes back: restored size, all of it to repaint.
void WindowSystem::LeaveMinimised(HWND h)
{
    // Does nothing for a window that is not minimised.
    if (!(h->style & WS_MINIMIZE))
        return;
    h->style &= ~WS_MINIMIZE;
    SendSize(h, SIZE_RESTORED);
    Invalidate(h, nullptr, true, true);
}

// A move shifts every descendant, so every native child in the subtree is repositioned and its
// visibility reapplied.
void WindowSystem::MoveNativeChildren(HWND h)
{
    UpdateNativeChild(h);
    for (HWND c : h->children)
        MoveNativeChildren(c);
}

// Applies the SWP_* flags: new rect, z-order, surface and native resize, invalidation, show or
// hide, then WM_MOVE and WM_SIZE last. Returns false only for dead handles and the desktop.
bool WindowSystem::SetPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    if (!IsLive(h) || h == &m_desktop)
        return false;
    RECT old = h->rect;
    RECT r = old;
    // Moving keeps the size: the rect is shifted so that its top-left becomes (x, y).
    if (!(flags & SWP_NOMOVE))
        r = Offset(r, x - r.left, y - r.top);
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
    }
    // Position and size are compared separately, so repeating the current values invalidates
    // nothing and sends no messages.
    bool moved = r.left != old.left || r.top != old.top;
    bool sized = (r.right - r.left) != (old.right - old.left) ||
                 (r.bottom - r.top) != (old.bottom - old.top);
    bool frame = (flags & SWP_FRAMECHANGED) != 0;
    if (!(flags & SWP_NOZORDER))
        InsertZ(h, after);
    h->rect = r;
    if (h->top) {
        if (sized) {
            Surface& s = h->top->surface;
            // The surface is remade at the new size, at least 1×1. Old pixels are copied row by
            // row over the shared width and height, so the content stays at the top-left until
            // repainted.
            Surface grown;
            grown.scale = s.scale;
            grown.Resize(std::max<int>(r.right - r.left, 1), std::max<int>(r.bottom - r.top, 1));
            for (int yy = 0; yy < std::min(s.PixelHeight(), grown.PixelHeight()); ++yy)
                std::copy_n(s.pixels.begin() + static_cast<ptrdiff_t>(yy) * s.PixelWidth(),
                            std::min(s.PixelWidth(), grown.PixelWidth()),
                            grown.pixels.begin() + static_cast<ptrdiff_t>(yy) * grown.PixelWidth());
            s = std::move(grown);
        }
        if (moved || sized)
            m_backend->MoveTopLevel(h->top->native, BackendRect{r.left, r.top, r.right, r.bottom});
    } else if ((moved || sized) && IsVisible(h) && h->parent && !(flags & SWP_NOREDRAW)) {
        // A moved or resized visible child invalidates its old area in the parent so that the
        // uncovered part is repainted.
        Invalidate(h->parent, &old, true, true);
    }
    if ((moved || sized || frame) && !(flags & SWP_NOREDRAW))
        Invalidate(h, nullptr, true, true);
    if (frame)
        h->needsNcPaint = true;
    if (moved || sized)
        MoveNativeChildren(h);
    if (flags & SWP_SHOWWINDOW)
        Show(h, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        Show(h, SW_HIDE);
    if (moved)
        SendMove(h, r);
    // WM_SIZE is skipped if an earlier handler destroyed h; a minimised window reports
    // SIZE_MINIMIZED.
    if ((sized || frame) && IsLive(h))
        SendSize(h, (h->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED);
    return true;
}

// Returns whether h was visible before. SW_HIDE and the minimise commands are handled in the
// switch. Every other command shows the window, first restoring it for SW_RESTORE and
// SW_SHOWNORMAL, and activates a top-level unless a no-activate command was given.
bool WindowSystem::Show(HWND h, int cmd)
{
    if (!IsLive(h) || h == &m_desktop)
        return false;
    bool wasVisible = (h->style & WS_VISIBLE) != 0;
    auto syncNative = [&]() { MoveNativeChildren(h); };
    switch (cmd) {
    case SW_HIDE:
        if (!wasVisible)
            return false;
        h->style &= ~WS_VISIBLE;
        Send(h, WM_SHOWWINDOW, FALSE, 0);
        if (h->top) {
            m_backend->ShowTopLevel(h->top->native, false);
            // Hiding the active top-level passes activation to its owner if that is visible and
            // enabled. Otherwise it goes to the first other visible, enabled, activatable
            // top-level, or to none.
            if (m_active == h) {
                HWND next = nullptr;
                if (h->owner && IsVisible(h->owner) && IsEnabled(h->owner))
                    next = h->owner;
                for (HWND t : m_desktop.children) {
                    if (next == nullptr && t != h && IsVisible(t) && IsEnabled(t) && CanActivate(t))
                        next = t;
                }
                Activate(next);
            }
        } else if (h->parent) {
            RECT r = h->rect;
            Invalidate(h->parent, &r, true, true);
        }
        syncNative();
        return true;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
        // Minimising applies only to top-levels; a child is left as it is.
        if (!h->top)
            return wasVisible;
        if (!wasVisible) {
            h->style |= WS_VISIBLE;
            m_backend->ShowTopLevel(h->top->native, true);
        }
        // A minimise sends WM_SIZE with SIZE_MINIMIZED and a zero size; minimising again sends
        // nothing.
        if (!(h->style & WS_MINIMIZE)) {
            h->style |= WS_MINIMIZE;
            m_backend->MinimiseTopLevel(h->top->native);
            Send(h, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        return wasVisible;
    default:
        break;
    }
    if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL)
        LeaveMinimised(h);
    if (!wasVisible) {
        h->style |= WS_VISIBLE;
        Send(h, WM_SHOWWINDOW, TRUE, 0);
        // The WM_SHOWWINDOW handler may have destroyed h.
        if (!IsLive(h))
            return false;
        if (h->top)
            m_backend->ShowTopLevel(h->top->native, true);
        // Showing asks for a full repaint, frame included.
        h->needsNcPaint = true;
        Invalidate(h, nullptr, true, true);
        syncNative();
        if (h->top && m_active == h) {
            // Activated while hidden (a dialog's initialisation): the display
            // learns of it now.
            m_backend->FocusTopLevel(h->top->native);
            if (m_focus && IsDescendantOrSelf(h, m_focus) && m_focus->nativeChild)
                m_backend->FocusChild(m_focus->nativeChild);
        }
    }
    if (h->top && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE && CanActivate(h) && IsEnabled(h))
        Activate(h);
    return wasVisible;
}

// Visible only when h and every ancestor carry WS_VISIBLE.
bool WindowSystem::IsVisible(HWND h) const
{
    if (!IsLive(h))
        return false;
    for (HWND w = h; w != nullptr; w = w->parent) {
        if (!(w->style & WS_VISIBLE))
            return false;
    }
    return true;
}

// Returns whether h was disabled before. Asking for the state it already has changes nothing and
// sends no WM_ENABLE.
bool WindowSystem::Enable(HWND h, bool enable)
{
    if (!IsLive(h))
        return false;
    bool wasDisabled = (h->style & WS_DISABLED) != 0;
    if (wasDisabled == !enable)
        return wasDisabled;
    if (enable)
        h->style &= ~WS_DISABLED;
    else
        h->style |= WS_DISABLED;
    // Re-enabling the active top-level while nothing has focus hands focus back to lastFocus, if
    // that is still live and inside h.
    if (enable && h->top && m_active == h && m_focus == nullptr && IsLive(h->top->lastFocus) &&
        IsDescendantOrSelf(h, h->top->lastFocus))
        SetFocusTo(h->top->lastFocus);
    // Disabling drops capture held by h. If focus is inside h, a top-level saves it in lastFocus
    // before focus is cleared.
    if (!enable) {
        if (m_capture == h)
            SetCaptureTo(nullptr);
        if (m_focus && IsDescendantOrSelf(h, m_focus)) {
            if (h->top)
                h->top->lastFocus = m_focus;
            SetFocusTo(nullptr);
        }
    }
    Send(h, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled;
}

bool WindowSystem::IsEnabled(HWND h) const
{
    return IsLive(h) && !(h->style & WS_DISABLED);
}

// Returns the first visible child, front to back, whose rect holds the point in the parent's
// client coordinates. With skipDisabled, disabled children are passed over so that a sibling
// behind them can be hit.
HWND WindowSystem::ChildAt(HWND parent, POINT client, bool skipDisabled) const
{
    for (HWND c : parent->children) {
        if (!(c->style & WS_VISIBLE) || !Contains(c->rect, client))
            continue;
        if (skipDisabled && (c->style & WS_DISABLED))
            continue;
        return c;
    }
    return nullptr;
}

// Takes the front-most visible, non-minimised, non-tooltip top-level under the point. It then
// descends through visible, enabled children while the point stays in each target's client area,
// so a point on a frame stops at that window. That window's WM_NCHITTEST gives the hit code.
HWND WindowSystem::HitTest(POINT screen, int* hitCode)
{
    for (HWND top : m_desktop.children) {
        if (!(top->style & WS_VISIBLE) || (top->style & WS_MINIMIZE) ||
            !Contains(top->rect, screen))
            continue;
        if (IsTooltip(top))
            continue; // tips let the pointer through
        HWND target = top;
        for (;;) {
            POINT o = ClientOriginOnScreen(target);
            POINT cp{screen.x - o.x, screen.y - o.y};
            if (!Contains(ClientRect(target), cp))
                break;
            HWND c = ChildAt(target, cp, true);
            if (c == nullptr)
                break;
            target = c;
        }
        // WM_NCHITTEST gets the point in screen coordinates.
        int hit = static_cast<int>(Send(target, WM_NCHITTEST, 0, PackPoint(screen.x, screen.y)));
        if (hitCode)
            *hitCode = hit;
        return IsLive(target) ? target : nullptr;
    }
    if (hitCode)
        *hitCode = HTNOWHERE;
    return nullptr;
}

// Follows a move made by the display, keeping the size. No backend call is made since the native
// window is already there, and nothing is sent when the position is unchanged.
void WindowSystem::OnTopLevelMoved(NativeId topLevel, int screenX, int screenY)
{
    HWND h = FindByNative(topLevel);
    if (h == nullptr || (h->rect.left == screenX && h->rect.top == screenY))
        return;
    h->rect = Offset(h->rect, screenX - h->rect.left, screenY - h->rect.top);
    SendMove(h, h->rect);
}

// Searches top-levels only; id 0 matches nothing.
HWND WindowSystem::FindByNative(NativeId id) const
{
    if (id == 0)
        return nullptr;
    for (HWND t : m_desktop.children) {
        if (t->top && t->top->native == id)
            return t;
    }
    return nullptr;
}

// Searches every live window, children included; id 0 matches nothing.
HWND WindowSystem::FindByNativeChild(NativeId id) const
{
    if (id == 0)
        return nullptr;
    for (HWND h : m_live) {
        if (h->nativeChild == id)
            return h;
    }
    return nullptr;
}

} // namespace platform
