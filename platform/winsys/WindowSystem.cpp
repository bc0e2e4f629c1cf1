#include "platform/winsys/internal/WindowSystem.h"

#include "platform/gdi/ClipRegion.h"
#include "platform/gdi/GdiSystem.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

std::unique_ptr<WindowSystem>& Instance()
{
    static std::unique_ptr<WindowSystem> instance;
    return instance;
}

std::string ClassKey(const std::string& name)
{
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

using rects::Contains;
using rects::Intersect;
using rects::Offset;
using rects::Union;

// `area` less the visible children of h, their rectangles moved by (dx, dy).
std::vector<RECT> LessVisibleChildren(HWND h, const RECT& area, int dx, int dy)
{
    ClipRegion parts(area);
    for (HWND c : h->children) {
        if (c->style & WS_VISIBLE)
            parts.Subtract(Offset(c->rect, dx, dy));
    }
    return parts.Rects();
}

bool IsDescendantOrSelf(HWND ancestor, HWND h)
{
    for (HWND w = h; w != nullptr; w = w->parent) {
        if (w == ancestor)
            return true;
    }
    return false;
}

UINT KeyFlags(const bool buttons[3], unsigned mods)
{
    UINT f = 0;
    if (buttons[0])
        f |= MK_LBUTTON;
    if (buttons[1])
        f |= MK_MBUTTON;
    if (buttons[2])
        f |= MK_RBUTTON;
    if (mods & kModShift)
        f |= MK_SHIFT;
    if (mods & kModControl)
        f |= MK_CONTROL;
    return f;
}

LPARAM PackPoint(int x, int y)
{
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(x)),
                      static_cast<WORD>(static_cast<short>(y)));
}

// Splits UTF-8 into code points; a malformed byte stands for itself.
std::vector<unsigned> CodePoints(const std::string& s)
{
    std::vector<unsigned> out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + static_cast<size_t>(len) > s.size())
            len = 1;
        unsigned cp = len == 1 ? c : c & (0x7F >> len);
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

} // namespace

WindowSystem& WindowSystem::Get()
{
    auto& inst = Instance();
    if (!inst)
        throw std::logic_error("the window system was not started on a display");
    return *inst;
}

WindowSystem* WindowSystem::Running()
{
    return Instance().get();
}

void WindowSystem::Reset(std::unique_ptr<Backend> backend)
{
    auto& inst = Instance();
    if (inst)
        inst->DestroyAll(); // while it is still the one Get() returns
    inst.reset();
    inst = std::make_unique<WindowSystem>(std::move(backend));
}

void WindowSystem::DestroyAll()
{
    while (!m_desktop.children.empty()) {
        HWND h = m_desktop.children.front();
        if (!Destroy(h))
            m_desktop.children.erase(m_desktop.children.begin());
    }
    m_posted.clear();
    m_input.clear();
    m_timers.clear();
}

WindowSystem::WindowSystem(std::unique_ptr<Backend> backend) : m_backend(std::move(backend))
{
    m_startMs = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now().time_since_epoch())
                                               .count());
    m_backend->SetSink(this);
    SetScreenSize(m_backend->ScreenWidth(), m_backend->ScreenHeight());
    m_desktop.rect = RECT{0, 0, m_backend->ScreenWidth(), m_backend->ScreenHeight()};
    m_desktop.style = WS_VISIBLE;
    m_live.insert(&m_desktop);
    InitBuiltinClasses();
}

WindowSystem::~WindowSystem()
{
    // Windows left at shutdown still get their destruction messages.
    DestroyAll();
    // The desktop's wrapper asks whether its window is live as it goes, so it
    // must go while the set it asks still exists.
    m_desktop.temporary.reset();
    m_backend->SetSink(nullptr);
}

void WindowSystem::InitBuiltinClasses()
{
    HCURSOR arrow = SystemCursorHandle(SystemCursor::Arrow);
    auto add = [&](const char* name, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH brush) {
        WNDCLASS wc;
        wc.style = style;
        wc.lpfnWndProc = proc;
        wc.hCursor = cursor;
        wc.hbrBackground = brush;
        wc.lpszClassName = name;
        Register(wc);
    };
    auto sys = [](int index) {
        return reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(index + 1));
    };
    add("AfxWnd", nullptr, CS_HREDRAW | CS_VREDRAW, arrow, nullptr);
    add(WC_BUTTON, ButtonProc, CS_HREDRAW | CS_VREDRAW | CS_PARENTDC, arrow, nullptr);
    add(WC_EDIT, EditProc, CS_PARENTDC, SystemCursorHandle(SystemCursor::IBeam), nullptr);
    add(WC_LISTBOX, ListBoxProc, CS_PARENTDC, arrow, sys(COLOR_WINDOW));
    add(TRACKBAR_CLASS, TrackbarProc, CS_HREDRAW | CS_VREDRAW, arrow, nullptr);
    add(TOOLTIPS_CLASS, TooltipProc, CS_SAVEBITS, arrow, nullptr);
    add(WC_DIALOG, DialogProc, CS_SAVEBITS, arrow, sys(COLOR_BTNFACE));
}

// ---- classes ----------------------------------------------------------------

const WindowClass* WindowSystem::FindClass(const std::string& name) const
{
    auto it = m_classes.find(ClassKey(name));
    return it == m_classes.end() ? nullptr : it->second.get();
}

ATOM WindowSystem::Register(const WNDCLASS& wc)
{
    if (wc.lpszClassName == nullptr || *wc.lpszClassName == '\0')
        return 0;
    std::string key = ClassKey(wc.lpszClassName);
    if (m_classes.count(key))
        return 0; // already registered, as the platform answers
    auto cls = std::make_unique<WindowClass>();
    cls->name = wc.lpszClassName;
    cls->wc = wc;
    cls->wc.lpszClassName = cls->name.c_str();
    if (cls->wc.lpfnWndProc == nullptr)
        cls->wc.lpfnWndProc = ::DefWindowProc;
    m_classes[key] = std::move(cls);
    return static_cast<ATOM>(m_classes.size());
}

bool WindowSystem::Unregister(const std::string& name)
{
    std::string key = ClassKey(name);
    auto it = m_classes.find(key);
    if (it == m_classes.end())
        return false;
    for (HWND h : m_live) {
        if (h->cls == it->second.get())
            return false; // still in use
    }
    m_classes.erase(it);
    return true;
}

// ---- creation and destruction ---------------------------------------------

HWND WindowSystem::Create(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                          int x, int y, int w, int h, HWND parent, UINT_PTR id, void* param,
                          WindowAttachment* attach, bool dialog)
{
    const WindowClass* cls = FindClass(className ? className : "AfxWnd");
    if (cls == nullptr)
        return nullptr;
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
    obj->style = style & ~WS_VISIBLE;
    obj->exStyle = exStyle;
    obj->text = windowName ? windowName : "";
    w = std::max(w, 0);
    h = std::max(h, 0);
    obj->rect = RECT{x, y, x + w, y + h};
    if (child) {
        obj->parent = parent;
        obj->id = id;
    } else {
        obj->owner = parent ? TopLevelOf(parent) : nullptr;
        obj->top = std::make_unique<TopLevelState>();
        obj->top->dialog = dialog;
        obj->top->surface.Resize(std::max(w, 1), std::max(h, 1));
        TopLevelParams p;
        p.screenRect = BackendRect{x, y, x + w, y + h};
        bool tooltip = ClassKey(cls->name) == ClassKey(TOOLTIPS_CLASS);
        p.popup = (style & WS_CHILD) || tooltip || (exStyle & WS_EX_TOOLWINDOW) ||
                  (obj->owner != nullptr && !dialog && (style & WS_POPUP));
        p.taskbar = !p.popup && (obj->owner == nullptr || (exStyle & WS_EX_APPWINDOW));
        p.title = obj->text;
        p.owner = obj->owner ? obj->owner->top->native : 0;
        obj->top->native = m_backend->CreateTopLevel(p);
    }
    m_live.insert(obj);
    (child ? parent->children : m_desktop.children)
        .insert((child ? parent->children : m_desktop.children).begin(), obj);
    if (!child)
        InsertZ(obj, HWND_TOP);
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
    obj->created = true;
    RECT cr = ClientRect(obj);
    Send(obj, WM_SIZE, SIZE_RESTORED, PackPoint(cr.right, cr.bottom));
    if (!IsLive(obj))
        return nullptr;
    RECT ins = NonClientInsets(obj);
    Send(obj, WM_MOVE, 0, PackPoint(obj->rect.left + ins.left, obj->rect.top + ins.top));
    if (!IsLive(obj))
        return nullptr;
    if (style & WS_VISIBLE)
        Show(obj, (exStyle & WS_EX_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    return IsLive(obj) ? obj : nullptr;
}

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
        for (HWND t : owned)
            Destroy(t);
        if (!IsLive(h) || h->destroying)
            return false;
    }
    bool wasVisible = IsVisible(h);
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
    if (m_focus && IsDescendantOrSelf(h, m_focus)) {
        HWND old = m_focus;
        m_focus = nullptr;
        Send(old, WM_KILLFOCUS, 0, 0);
    }
    if (m_tracked && IsDescendantOrSelf(h, m_tracked))
        m_tracked = nullptr;

    std::vector<HWND> order;
    DestroyTree(h, order);

    for (HWND w : order) {
        m_timers.erase(std::remove_if(m_timers.begin(), m_timers.end(),
                                      [w](const Timer& t) { return t.hwnd == w; }),
                       m_timers.end());
        m_posted.erase(std::remove_if(m_posted.begin(), m_posted.end(),
                                      [w](const MSG& m) { return m.hwnd == w; }),
                       m_posted.end());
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
    for (HWND w : order) {
        Send(w, WM_NCDESTROY, 0, 0);
        if (WindowAttachment* a = std::exchange(w->attached, nullptr))
            a->OnWindowGone();
    }
    // Unlink, then free.
    auto& siblings = h->parent ? h->parent->children : m_desktop.children;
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
        for (HWND t : m_desktop.children) {
            if (t->owner == w)
                t->owner = nullptr;
            if (t->top && t->top->lastFocus == w)
                t->top->lastFocus = nullptr;
        }
        m_live.erase(w);
    }
    for (HWND w : order) {
        if (w->temporary)
            w->temporary->OnWindowGone();
        delete w;
    }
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

// ---- geometry ---------------------------------------------------------------

HWND WindowSystem::TopLevelOf(HWND h) const
{
    if (h == nullptr)
        return nullptr;
    while (h->parent != nullptr)
        h = h->parent;
    return h;
}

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

POINT WindowSystem::ClientOriginOnScreen(HWND h) const
{
    if (h == nullptr || h == &m_desktop)
        return POINT{0, 0};
    RECT ins = NonClientInsets(h);
    POINT base = h->parent ? ClientOriginOnScreen(h->parent) : POINT{0, 0};
    return POINT{base.x + h->rect.left + ins.left, base.y + h->rect.top + ins.top};
}

RECT WindowSystem::WindowRectOnScreen(HWND h) const
{
    if (h == nullptr || h == &m_desktop)
        return m_desktop.rect;
    POINT base = h->parent ? ClientOriginOnScreen(h->parent) : POINT{0, 0};
    return Offset(h->rect, base.x, base.y);
}

RECT WindowSystem::ClientRect(HWND h) const
{
    if (h == &m_desktop)
        return m_desktop.rect;
    RECT ins = NonClientInsets(h);
    int w = h->rect.right - h->rect.left - ins.left - ins.right;
    int ht = h->rect.bottom - h->rect.top - ins.top - ins.bottom;
    return RECT{0, 0, std::max(w, 0), std::max(ht, 0)};
}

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
    if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        auto it = std::find(list.begin(), list.end(), after);
        pos = it == list.end() ? list.begin() : it + 1;
    }
    // Top-most windows stay in front of the others.
    if (!h->parent && !(h->exStyle & WS_EX_TOPMOST)) {
        while (pos != list.end() && ((*pos)->exStyle & WS_EX_TOPMOST))
            ++pos;
    }
    list.insert(pos, h);
    if (h->top && h->top->native && (after == HWND_TOP || after == HWND_TOPMOST))
        m_backend->RaiseTopLevel(h->top->native);
}

void WindowSystem::UpdateNativeChild(HWND w)
{
    if (!w->nativeChild)
        return;
    HWND top = TopLevelOf(w);
    RECT r = WindowRectOnScreen(w);
    r = Offset(r, -top->rect.left, -top->rect.top);
    m_backend->MoveChild(w->nativeChild, BackendRect{r.left, r.top, r.right, r.bottom});
    m_backend->ShowChild(w->nativeChild, IsVisible(w));
}

void WindowSystem::MoveNativeChildren(HWND h)
{
    UpdateNativeChild(h);
    for (HWND c : h->children)
        MoveNativeChildren(c);
}

bool WindowSystem::SetPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    if (!IsLive(h) || h == &m_desktop)
        return false;
    RECT old = h->rect;
    RECT r = old;
    if (!(flags & SWP_NOMOVE))
        r = Offset(r, x - r.left, y - r.top);
    if (!(flags & SWP_NOSIZE)) {
        r.right = r.left + std::max(cx, 0);
        r.bottom = r.top + std::max(cy, 0);
    }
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
            Surface grown;
            grown.Resize(std::max<int>(r.right - r.left, 1), std::max<int>(r.bottom - r.top, 1));
            for (int yy = 0; yy < std::min(s.height, grown.height); ++yy)
                std::copy_n(s.pixels.begin() + static_cast<ptrdiff_t>(yy) * s.width,
                            std::min(s.width, grown.width),
                            grown.pixels.begin() + static_cast<ptrdiff_t>(yy) * grown.width);
            s = std::move(grown);
        }
        if (moved || sized)
            m_backend->MoveTopLevel(h->top->native, BackendRect{r.left, r.top, r.right, r.bottom});
    } else if ((moved || sized) && IsVisible(h) && h->parent && !(flags & SWP_NOREDRAW)) {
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
    if (moved) {
        RECT ins = NonClientInsets(h);
        Send(h, WM_MOVE, 0, PackPoint(r.left + ins.left, r.top + ins.top));
    }
    if ((sized || frame) && IsLive(h)) {
        RECT cr = ClientRect(h);
        Send(h, WM_SIZE, (h->style & WS_MINIMIZE) ? SIZE_MINIMIZED : SIZE_RESTORED,
             PackPoint(cr.right, cr.bottom));
    }
    return true;
}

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
        if (!h->top)
            return wasVisible;
        if (!wasVisible) {
            h->style |= WS_VISIBLE;
            m_backend->ShowTopLevel(h->top->native, true);
        }
        if (!(h->style & WS_MINIMIZE)) {
            h->style |= WS_MINIMIZE;
            m_backend->MinimiseTopLevel(h->top->native);
            Send(h, WM_SIZE, SIZE_MINIMIZED, 0);
        }
        return wasVisible;
    default:
        break;
    }
    if ((h->style & WS_MINIMIZE) && (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL)) {
        h->style &= ~WS_MINIMIZE;
        RECT cr = ClientRect(h);
        Send(h, WM_SIZE, SIZE_RESTORED, PackPoint(cr.right, cr.bottom));
        Invalidate(h, nullptr, true, true);
    }
    if (!wasVisible) {
        h->style |= WS_VISIBLE;
        Send(h, WM_SHOWWINDOW, TRUE, 0);
        if (!IsLive(h))
            return false;
        if (h->top)
            m_backend->ShowTopLevel(h->top->native, true);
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
    if (enable && h->top && m_active == h && m_focus == nullptr && IsLive(h->top->lastFocus) &&
        IsDescendantOrSelf(h, h->top->lastFocus))
        SetFocusTo(h->top->lastFocus);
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

HWND WindowSystem::HitTest(POINT screen, int* hitCode)
{
    for (HWND top : m_desktop.children) {
        if (!(top->style & WS_VISIBLE) || (top->style & WS_MINIMIZE) ||
            !Contains(top->rect, screen))
            continue;
        if (ClassKey(top->cls->name) == ClassKey(TOOLTIPS_CLASS))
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
        int hit = static_cast<int>(Send(target, WM_NCHITTEST, 0, PackPoint(screen.x, screen.y)));
        if (hitCode)
            *hitCode = hit;
        return IsLive(target) ? target : nullptr;
    }
    if (hitCode)
        *hitCode = HTNOWHERE;
    return nullptr;
}

// ---- messages -----------------------------------------------------------------

LRESULT WindowSystem::Send(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!IsLive(h) || h == &m_desktop)
        return 0;
    MSG m;
    m.hwnd = h;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    m_sent.push_back(m);
    LRESULT r = h->attached ? h->attached->OnWindowMessage(msg, wp, lp) : h->proc(h, msg, wp, lp);
    m_sent.pop_back();
    return r;
}

bool WindowSystem::Post(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (h != nullptr && !IsLive(h))
        return false;
    MSG m;
    m.hwnd = h;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    m.time = static_cast<DWORD>(Now());
    m.pt = m_pointer;
    m_posted.push_back(m);
    m_backend->Wake();
    return true;
}

void WindowSystem::PostQuit(int code)
{
    m_quit = true;
    m_quitCode = code;
    m_backend->Wake();
}

bool WindowSystem::HasPendingWork() const
{
    if (!m_posted.empty() || !m_input.empty() || m_quit)
        return true;
    for (HWND h : m_live) {
        if (h->needsPaint && IsVisible(h))
            return true;
    }
    return NextTimerDue() <= Now();
}

bool WindowSystem::Peek(MSG& out, bool remove)
{
    if (!remove)
        return HasPendingWork();
    if (!m_posted.empty()) {
        out = m_posted.front();
        m_posted.pop_front();
    } else if (m_quit) {
        m_quit = false;
        out = MSG{};
        out.message = WM_QUIT;
        out.wParam = static_cast<WPARAM>(m_quitCode);
    } else if (!FetchInput(out) && !FetchPaint(out) && !FetchTimer(out)) {
        return false;
    }
    m_current = out;
    return true;
}

bool WindowSystem::GetMsg(MSG& out)
{
    for (;;) {
        if (Peek(out, true))
            return out.message != WM_QUIT;
        Present();
        if (m_abandon) {
            out = MSG{};
            out.message = WM_QUIT;
            return false;
        }
        WaitForEvents();
    }
}

void WindowSystem::WaitForEvents()
{
    std::uint64_t due = NextTimerDue();
    int timeout = -1;
    if (due != UINT64_MAX) {
        std::uint64_t now = Now();
        timeout = due <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(due - now, INT_MAX));
    }
    m_backend->WaitForEvents(timeout);
}

LRESULT WindowSystem::Dispatch(const MSG& msg)
{
    if (msg.hwnd == nullptr || !IsLive(msg.hwnd))
        return 0;
    if (msg.message == WM_TIMER && msg.lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(msg.lParam);
        proc(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
        return 0;
    }
    LRESULT r = Send(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    // A paint handler that never began painting must not be asked again.
    if (msg.message == WM_PAINT && IsLive(msg.hwnd) && msg.hwnd->needsPaint)
        Validate(msg.hwnd);
    return r;
}

bool WindowSystem::PreTranslate(MSG& msg)
{
    return s_preTranslate != nullptr && s_preTranslate(msg);
}

bool WindowSystem::PumpOne(bool wait, bool* quit)
{
    MSG m;
    if (!Peek(m, true)) {
        Present();
        if (!wait || m_abandon)
            return false;
        // Wait once; the caller looks at its own exit condition again.
        WaitForEvents();
        return true;
    }
    if (m.message == WM_QUIT) {
        if (quit)
            *quit = true;
        m_quitCode = static_cast<int>(m.wParam);
        return false;
    }
    if (!PreTranslate(m))
        Dispatch(m);
    return true;
}

void WindowSystem::PumpPending()
{
    // A window that keeps asking to be repainted (or posting to itself)
    // would keep this busy for ever; give up after a generous amount.
    for (int handled = 0; handled < 1000000; ++handled) {
        bool quit = false;
        if (!PumpOne(false, &quit)) {
            if (quit)
                PostQuit(m_quitCode); // leave it for the loop that owns it
            break;
        }
    }
    Present();
}

INT_PTR WindowSystem::RunModal(HWND h)
{
    ++m_modalDepth;
    while (IsLive(h) && !h->endDialog && !m_abandon) {
        bool quit = false;
        if (!PumpOne(true, &quit) && quit) {
            PostQuit(m_quitCode); // the outer loop ends too
            break;
        }
    }
    if (--m_modalDepth == 0)
        m_abandon = false;
    if (!IsLive(h) || !h->endDialog)
        return -1;
    return h->dialogResult;
}

void WindowSystem::Present()
{
    for (HWND t : m_desktop.children) {
        if (!t->top || !t->top->dirty)
            continue;
        t->top->dirty = false;
        Surface& s = t->top->surface;
        SurfaceView view{s.pixels.data(), s.width, s.height};
        m_backend->Present(t->top->native, view, BackendRect{0, 0, s.width, s.height});
    }
}

void WindowSystem::RunNativeModal(HWND owner,
                                  const std::function<void(Backend&, NativeId)>& run)
{
    HWND top = IsLive(owner) && owner != &m_desktop ? TopLevelOf(owner) : m_active;
    if (!IsLive(top) || !top->top) {
        run(*m_backend, 0);
        return;
    }
    HWND disabled = nullptr;
    if (IsEnabled(top)) {
        Enable(top, false);
        disabled = top;
    }
    run(*m_backend, top->top->native);
    if (!IsLive(disabled))
        return;
    Enable(disabled, true);
    if (IsVisible(disabled))
        Activate(disabled);
}

// ---- input ------------------------------------------------------------------

bool WindowSystem::FetchInput(MSG& out)
{
    while (!m_input.empty()) {
        Input in = std::move(m_input.front());
        m_input.pop_front();
        if (TranslateInput(in, out))
            return true;
    }
    return false;
}

void WindowSystem::ApplyPointerHover(HWND under)
{
    if (m_tracked != nullptr && IsLive(m_tracked) && under != m_tracked) {
        HWND t = m_tracked;
        m_tracked = nullptr;
        t->trackLeave = false;
        Post(t, WM_MOUSELEAVE, 0, 0);
    }
}

void WindowSystem::SendSetCursor(HWND target, int hit, UINT mouseMsg)
{
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
         MAKELPARAM(static_cast<WORD>(static_cast<short>(hit)), static_cast<WORD>(mouseMsg)));
}

bool WindowSystem::TranslateInput(const Input& in, MSG& out)
{
    out = MSG{};
    out.time = static_cast<DWORD>(in.time);
    switch (in.kind) {
    case Input::LeaveAll:
        ApplyPointerHover(nullptr);
        return false;
    case Input::Key:
    case Input::Text: {
        HWND target = m_focus ? m_focus : m_active;
        if (target == nullptr || !IsLive(target))
            return false;
        out.hwnd = target;
        out.pt = m_pointer;
        if (in.kind == Input::Text) {
            out.message = (in.mods & kModAlt) ? WM_SYSCHAR : WM_CHAR;
            out.wParam = in.vk;
            out.lParam = 1;
            return true;
        }
        bool sys = (in.mods & kModAlt) || in.vk == VK_F10;
        out.message = in.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
        out.wParam = in.vk;
        LPARAM lp = 1;
        if (in.mods & kModAlt)
            lp |= LPARAM(1) << 29;
        if (!in.down)
            lp |= (LPARAM(1) << 30) | (LPARAM(1) << 31);
        out.lParam = lp;
        return true;
    }
    default:
        break;
    }

    POINT screen{in.x, in.y};
    m_pointer = screen;
    m_mods = in.mods;
    out.pt = screen;
    int hit = HTNOWHERE;
    HWND under = HitTest(screen, &hit);
    if (in.kind == Input::Move || in.kind == Input::Button)
        ApplyPointerHover(hit == HTCLIENT ? under : nullptr);

    if (in.kind == Input::Wheel) {
        HWND target = m_focus ? m_focus : m_active;
        if (target == nullptr)
            return false;
        out.hwnd = target;
        out.message = WM_MOUSEWHEEL;
        out.wParam = MAKEWPARAM(static_cast<WORD>(KeyFlags(m_buttons, in.mods)),
                                static_cast<WORD>(static_cast<short>(in.delta)));
        out.lParam = PackPoint(screen.x, screen.y);
        return true;
    }

    int bi = in.button == PointerButton::Left ? 0 : in.button == PointerButton::Middle ? 1 : 2;
    if (in.kind == Input::Button)
        m_buttons[bi] = in.down;
    UINT flags = KeyFlags(m_buttons, in.mods);

    UINT base = WM_MOUSEMOVE;
    if (in.kind == Input::Button) {
        UINT down[3] = {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
        UINT up[3] = {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
        base = in.down ? down[bi] : up[bi];
    }

    if (m_capture != nullptr && IsLive(m_capture)) {
        POINT o = ClientOriginOnScreen(m_capture);
        out.hwnd = m_capture;
        out.message = base;
        out.wParam = flags;
        out.lParam = PackPoint(screen.x - o.x, screen.y - o.y);
        return true;
    }
    if (under == nullptr)
        return false;
    HWND top = TopLevelOf(under);
    if (!IsEnabled(top)) {
        SetCursorTo(SystemCursorHandle(SystemCursor::Arrow));
        return false;
    }
    if (in.kind == Input::Button && in.down) {
        if (top != m_active && CanActivate(top)) {
            LRESULT ma = Send(under, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                              MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(base)));
            if (ma != MA_NOACTIVATE && ma != 4 /* MA_NOACTIVATEANDEAT */)
                Activate(top);
            if (ma == 4 || ma == 2 /* MA_ACTIVATEANDEAT */)
                return false;
        }
        if (!IsLive(under))
            return false;
        if (in.dbl && (under->cls->wc.style & CS_DBLCLKS))
            base += 2; // the double-click message follows the down message
    }
    if (!IsLive(under))
        return false;
    SendSetCursor(under, hit, base);
    if (!IsLive(under))
        return false;
    out.hwnd = under;
    if (hit == HTCLIENT) {
        POINT o = ClientOriginOnScreen(under);
        out.message = base;
        out.wParam = flags;
        out.lParam = PackPoint(screen.x - o.x, screen.y - o.y);
    } else {
        out.message = base - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        out.wParam = static_cast<WPARAM>(hit);
        out.lParam = PackPoint(screen.x, screen.y);
    }
    return true;
}

WindowSystem::Input WindowSystem::PointerInput(Input::Kind kind, int screenX, int screenY,
                                               unsigned mods) const
{
    Input in;
    in.kind = kind;
    in.x = screenX;
    in.y = screenY;
    in.mods = mods;
    in.time = Now();
    return in;
}

void WindowSystem::OnPointerMove(int screenX, int screenY, unsigned mods)
{
    m_input.push_back(PointerInput(Input::Move, screenX, screenY, mods));
}

void WindowSystem::OnPointerButton(PointerButton button, bool down, int screenX, int screenY,
                                   unsigned mods, bool doubleClick)
{
    Input in = PointerInput(Input::Button, screenX, screenY, mods);
    in.button = button;
    in.down = down;
    in.dbl = doubleClick;
    m_input.push_back(std::move(in));
}

void WindowSystem::OnPointerWheel(int delta, int screenX, int screenY, unsigned mods)
{
    Input in = PointerInput(Input::Wheel, screenX, screenY, mods);
    in.delta = delta;
    m_input.push_back(std::move(in));
}

void WindowSystem::OnPointerLeaveAll()
{
    Input in;
    in.kind = Input::LeaveAll;
    m_input.push_back(std::move(in));
}

void WindowSystem::OnKey(unsigned vk, bool down, unsigned mods)
{
    if (down)
        m_keysDown.insert(vk);
    else
        m_keysDown.erase(vk);
    m_mods = mods;
    Input in;
    in.kind = Input::Key;
    in.vk = vk;
    in.down = down;
    in.mods = mods;
    in.time = Now();
    m_input.push_back(std::move(in));
}

void WindowSystem::OnText(const std::string& utf8)
{
    for (unsigned cp : CodePoints(utf8)) {
        Input in;
        in.kind = Input::Text;
        in.vk = cp;
        in.mods = m_mods & ~unsigned(kModAlt);
        in.time = Now();
        m_input.push_back(std::move(in));
    }
}

void WindowSystem::OnAppActivate(bool active)
{
    if (active == m_appActive)
        return;
    m_appActive = active;
    if (!active) {
        HWND was = m_active;
        if (was && IsLive(was)) {
            if (m_focus && IsDescendantOrSelf(was, m_focus))
                was->top->lastFocus = m_focus;
            Send(was, WM_NCACTIVATE, FALSE, 0);
            Send(was, WM_ACTIVATE, WA_INACTIVE, 0);
        }
        std::vector<HWND> tops = m_desktop.children;
        for (HWND t : tops)
            Send(t, WM_ACTIVATEAPP, FALSE, 0);
        m_active = nullptr;
        if (m_focus) {
            HWND old = m_focus;
            m_focus = nullptr;
            Send(old, WM_KILLFOCUS, 0, 0);
        }
        m_lastActive = was;
    } else {
        std::vector<HWND> tops = m_desktop.children;
        for (HWND t : tops)
            Send(t, WM_ACTIVATEAPP, TRUE, 0);
        HWND back = IsLive(m_lastActive) ? m_lastActive : nullptr;
        if (back && IsVisible(back) && IsEnabled(back))
            Activate(back);
    }
}

void WindowSystem::OnTopLevelFocus(NativeId topLevel, bool focused)
{
    HWND h = FindByNative(topLevel);
    if (h == nullptr || !focused)
        return;
    if (h->style & WS_MINIMIZE) {
        h->style &= ~WS_MINIMIZE;
        RECT cr = ClientRect(h);
        Send(h, WM_SIZE, SIZE_RESTORED, PackPoint(cr.right, cr.bottom));
        Invalidate(h, nullptr, true, true);
    }
    if (!m_appActive)
        OnAppActivate(true);
    if (!IsEnabled(h)) {
        // The owner of a modal window hands the activation to it.
        for (HWND t : m_desktop.children) {
            if (t->owner == h && IsVisible(t) && IsEnabled(t) && CanActivate(t)) {
                Activate(t);
                return;
            }
        }
        return;
    }
    if (CanActivate(h))
        Activate(h);
}

void WindowSystem::OnCloseRequest(NativeId topLevel)
{
    if (HWND h = FindByNative(topLevel))
        Post(h, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void WindowSystem::OnTopLevelMoved(NativeId topLevel, int screenX, int screenY)
{
    HWND h = FindByNative(topLevel);
    if (h == nullptr || (h->rect.left == screenX && h->rect.top == screenY))
        return;
    h->rect = Offset(h->rect, screenX - h->rect.left, screenY - h->rect.top);
    RECT ins = NonClientInsets(h);
    Send(h, WM_MOVE, 0, PackPoint(h->rect.left + ins.left, h->rect.top + ins.top));
}

void WindowSystem::OnExpose(NativeId topLevel)
{
    HWND h = FindByNative(topLevel);
    if (h == nullptr)
        return;
    if (h->style & WS_MINIMIZE) {
        h->style &= ~WS_MINIMIZE;
        RECT cr = ClientRect(h);
        Send(h, WM_SIZE, SIZE_RESTORED, PackPoint(cr.right, cr.bottom));
        Invalidate(h, nullptr, true, true);
    }
    h->top->dirty = true;
}

void WindowSystem::OnNativeEditChanged(NativeId edit)
{
    if (HWND h = FindByNativeChild(edit))
        NotifyParent(h, EN_CHANGE);
}

void WindowSystem::OnNativeChildFocus(NativeId child, bool focused)
{
    HWND h = FindByNativeChild(child);
    if (h != nullptr && focused && m_focus != h)
        SetFocusTo(h);
}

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

SHORT WindowSystem::KeyState(int vk) const
{
    bool down = false;
    switch (vk) {
    case VK_LBUTTON:
        down = m_buttons[0];
        break;
    case VK_MBUTTON:
        down = m_buttons[1];
        break;
    case VK_RBUTTON:
        down = m_buttons[2];
        break;
    case VK_SHIFT:
        down = (m_mods & kModShift) != 0;
        break;
    case VK_CONTROL:
        down = (m_mods & kModControl) != 0;
        break;
    case VK_MENU:
        down = (m_mods & kModAlt) != 0;
        break;
    default:
        down = m_keysDown.count(static_cast<unsigned>(vk)) != 0;
    }
    return down ? static_cast<SHORT>(0x8000) : 0;
}

// ---- capture, focus, activation -------------------------------------------

HWND WindowSystem::SetCaptureTo(HWND h)
{
    if (h != nullptr && !IsLive(h))
        return m_capture;
    HWND prev = m_capture;
    if (h == prev)
        return prev;
    m_capture = h;
    if (h != nullptr) {
        HWND top = TopLevelOf(h);
        m_backend->GrabPointer(top->top ? top->top->native : 0);
    } else {
        m_backend->UngrabPointer();
    }
    if (prev != nullptr && IsLive(prev))
        Send(prev, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
    return prev;
}

bool WindowSystem::CanActivate(HWND top) const
{
    if (!IsLive(top) || top->parent != nullptr)
        return false;
    if (top->style & WS_CHILD)
        return false; // a child of the desktop (a drop-down) is never active
    if (top->exStyle & WS_EX_NOACTIVATE)
        return false;
    return ClassKey(top->cls->name) != ClassKey(TOOLTIPS_CLASS);
}

HWND WindowSystem::Activate(HWND top)
{
    HWND old = m_active;
    if (top == old)
        return old;
    if (top != nullptr && !CanActivate(top))
        return old;
    if (old != nullptr && IsLive(old)) {
        if (m_focus && IsDescendantOrSelf(old, m_focus))
            old->top->lastFocus = m_focus;
        Send(old, WM_NCACTIVATE, FALSE, 0);
        Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (old->style & WS_MINIMIZE) ? 1 : 0),
             reinterpret_cast<LPARAM>(top));
    }
    m_active = top;
    if (top != nullptr) {
        m_appActive = true;
        Send(top, WM_NCACTIVATE, TRUE, 0);
        Send(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
        if (IsLive(top) && top->top)
            m_backend->FocusTopLevel(top->top->native);
    }
    if (m_focus && (top == nullptr || !IsDescendantOrSelf(top, m_focus)) && m_active == top) {
        HWND f = m_focus;
        m_focus = nullptr;
        Send(f, WM_KILLFOCUS, 0, 0);
    }
    return old;
}

HWND WindowSystem::SetFocusTo(HWND h)
{
    if (h == m_focus)
        return h;
    if (h != nullptr) {
        if (!IsLive(h))
            return nullptr;
        HWND top = TopLevelOf(h);
        if (!CanActivate(top))
            return m_focus; // windows that cannot be active take no focus
        if (!IsEnabled(top))
            return nullptr;
        if (m_active != top) {
            Activate(top);
            if (h == m_focus || !IsLive(h))
                return m_focus;
        }
    }
    HWND old = m_focus;
    m_focus = h;
    if (old != nullptr && IsLive(old))
        Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
    if (h != nullptr && IsLive(h) && m_focus == h) {
        Send(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
        if (IsLive(h) && h->nativeChild)
            m_backend->FocusChild(h->nativeChild);
        else if (IsLive(h) && old && IsLive(old) && old->nativeChild)
            m_backend->FocusTopLevel(TopLevelOf(h)->top->native);
    }
    return IsLive(old) ? old : nullptr;
}

// ---- timers -----------------------------------------------------------------

std::uint64_t WindowSystem::Now() const
{
    if (m_virtualTime)
        return m_virtualNow;
    auto ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
    return ms - m_startMs;
}

void WindowSystem::UseVirtualTime(bool on)
{
    if (on && !m_virtualTime)
        m_virtualNow = Now();
    m_virtualTime = on;
}

UINT_PTR WindowSystem::AddTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC proc)
{
    if (h != nullptr && !IsLive(h))
        return 0;
    UINT period = std::max<UINT>(ms, 10);
    if (h == nullptr)
        id = ++m_nextTimerId;
    for (Timer& t : m_timers) {
        if (t.hwnd == h && t.id == id) {
            t.period = period;
            t.proc = proc;
            t.due = Now() + period;
            return id == 0 ? 1 : id;
        }
    }
    m_timers.push_back(Timer{h, id, period, proc, Now() + period});
    m_backend->Wake();
    return id == 0 ? 1 : id;
}

bool WindowSystem::RemoveTimer(HWND h, UINT_PTR id)
{
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const Timer& t) { return t.hwnd == h && t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

std::uint64_t WindowSystem::NextTimerDue() const
{
    std::uint64_t due = UINT64_MAX;
    for (const Timer& t : m_timers)
        due = std::min(due, t.due);
    return due;
}

bool WindowSystem::FetchTimer(MSG& out)
{
    std::uint64_t now = Now();
    Timer* best = nullptr;
    for (Timer& t : m_timers) {
        if (t.due <= now && (best == nullptr || t.due < best->due))
            best = &t;
    }
    if (best == nullptr)
        return false;
    best->due = now + best->period; // ticks missed while busy are merged
    out = MSG{};
    out.hwnd = best->hwnd;
    out.message = WM_TIMER;
    out.wParam = best->id;
    out.lParam = reinterpret_cast<LPARAM>(best->proc);
    out.time = static_cast<DWORD>(now);
    out.pt = m_pointer;
    return true;
}

// ---- pointer ----------------------------------------------------------------

bool WindowSystem::TrackLeave(HWND h, bool cancel)
{
    if (!IsLive(h))
        return false;
    if (cancel) {
        if (m_tracked == h) {
            m_tracked = nullptr;
            h->trackLeave = false;
        }
        return true;
    }
    int hit = HTNOWHERE;
    HWND under = HitTest(m_pointer, &hit);
    if (under != h || hit != HTCLIENT) {
        Post(h, WM_MOUSELEAVE, 0, 0);
        return true;
    }
    if (m_tracked && m_tracked != h && IsLive(m_tracked)) {
        m_tracked->trackLeave = false;
        Post(m_tracked, WM_MOUSELEAVE, 0, 0);
    }
    m_tracked = h;
    h->trackLeave = true;
    return true;
}

HCURSOR WindowSystem::SetCursorTo(HCURSOR c)
{
    HCURSOR prev = m_cursor;
    if (c == prev)
        return prev;
    m_cursor = c;
    if (c == nullptr)
        return prev;
    if (auto shape = CursorShapeOf(c)) {
        if (shape->system)
            m_backend->SetCursor(*shape->system);
        else
            m_backend->SetCursorImage(shape->image);
    }
    return prev;
}

// ---- painting ---------------------------------------------------------------

void WindowSystem::Invalidate(HWND h, const RECT* rc, bool erase, bool children)
{
    if (!IsLive(h) || h == &m_desktop)
        return;
    RECT cr = ClientRect(h);
    RECT r = rc ? Intersect(*rc, cr) : cr;
    if (rc == nullptr) {
        RECT ins = NonClientInsets(h);
        if (ins.left || ins.top || ins.right || ins.bottom)
            h->needsNcPaint = true;
    }
    if (!rects::IsEmpty(r)) {
        h->update = h->needsPaint ? Union(h->update, r) : r;
        h->needsPaint = true;
        if (erase)
            h->needsErase = true;
        m_backend->Wake();
    }
    if (!children || rects::IsEmpty(r))
        return;
    for (HWND c : h->children) {
        if (!(c->style & WS_VISIBLE))
            continue;
        RECT ins = NonClientInsets(c);
        RECT inChild = Offset(r, -(c->rect.left + ins.left), -(c->rect.top + ins.top));
        RECT rr = Intersect(inChild, ClientRect(c));
        if (!rects::IsEmpty(rr))
            Invalidate(c, &rr, erase, true);
    }
}

void WindowSystem::Validate(HWND h)
{
    if (!IsLive(h))
        return;
    h->needsPaint = false;
    h->needsErase = false;
    h->update = RECT{};
}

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

void WindowSystem::PaintNow(HWND h, bool children)
{
    if (!IsLive(h) || !IsVisible(h))
        return;
    if (h->needsPaint)
        Dispatch(MSG{h, WM_PAINT, 0, 0, static_cast<DWORD>(Now()), m_pointer});
    if (!children || !IsLive(h))
        return;
    std::vector<HWND> kids(h->children.rbegin(), h->children.rend());
    for (HWND c : kids)
        PaintNow(c, true);
}

void WindowSystem::MarkDirty(HWND h)
{
    HWND top = TopLevelOf(h);
    if (top && top->top)
        top->top->dirty = true;
}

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
        origin = POINT{o.x - topOrigin.x, o.y - topOrigin.y};
        area = Offset(ClientRect(h), origin.x, origin.y);
    } else {
        RECT wr = WindowRectOnScreen(h);
        origin = POINT{wr.left - topOrigin.x, wr.top - topOrigin.y};
        area = Offset(wr, -topOrigin.x, -topOrigin.y);
    }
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
    top->top->dirty = true;
    return dc;
}

HDC WindowSystem::BeginPaintOf(HWND h, PAINTSTRUCT& ps)
{
    ps = PAINTSTRUCT{};
    if (!IsLive(h))
        return nullptr;
    if (h->needsNcPaint) {
        h->needsNcPaint = false;
        Send(h, WM_NCPAINT, 1, 0);
    }
    RECT upd = h->needsPaint ? h->update : RECT{};
    bool erase = h->needsErase;
    Validate(h);
    HDC dc = WindowDC(h, true);
    // Restrict drawing to the update area (in surface coordinates).
    HWND top = TopLevelOf(h);
    POINT o = ClientOriginOnScreen(h);
    RECT area = Offset(upd, o.x - top->rect.left, o.y - top->rect.top);
    RECT box{};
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
    ps.fErase = TRUE;
    if (erase)
        ps.fErase = Send(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
    return dc;
}

void NotifyParent(HWND h, UINT code)
{
    if (h->parent)
        WindowSystem::Get().Send(h->parent, WM_COMMAND,
                                 MAKEWPARAM(static_cast<WORD>(h->id), static_cast<WORD>(code)),
                                 reinterpret_cast<LPARAM>(h));
}

} // namespace platform
