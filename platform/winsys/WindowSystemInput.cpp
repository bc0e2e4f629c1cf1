// The window system's input: pointer, wheel, key and text events from the
// display turned into messages, hover and leave tracking, cursors.

#include "platform/winsys/internal/WindowSystem.h"
#include "platform/winsys/internal/WindowSystemShared.h"

#include "platform/base/Utf8.h"
#include "platform/gdi/GdiSystem.h"

namespace platform {

namespace {

// Packs the held buttons and modifiers into MK_ flags. Indexes 0, 1 and 2 are left, middle and
// right, as PointerMessage fills them. For example, the left button held with Control gives
// MK_LBUTTON | MK_CONTROL. Alt has no flag.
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

} // namespace

// Drains queued input until one item yields a message. Items that yield none, such as a leave or a
// key with no target, are used up silently.
bool WindowSystem::FetchInput(MSG& out)
{
    while (!m_input.empty()) {
        // The item is removed before it is translated. Translation sends messages, so a loop
        // nested in a handler does not meet the same input again.
        Input in = std::move(m_input.front());
        m_input.pop_front();
        if (TranslateInput(in, out))
            return true;
    }
    return false;
}

// Posts WM_MOUSELEAVE to the tracked window once the pointer is no longer over it. Tracking ends
// there, and TrackLeave must renew it.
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
    // Reset first, so fields a translator leaves alone are zero.
    out = MSG{};
    out.time = static_cast<DWORD>(in.time);
    switch (in.kind) {
    // Ends any leave tracking and yields no message.
    case Input::LeaveAll:
        ApplyPointerHover(nullptr);
        return false;
    case Input::Key:
        return TranslateKey(in, out);
    case Input::Text:
        return TranslateText(in, out);
    case Input::Move:
    case Input::Button:
    case Input::Wheel:
        return TranslatePointer(in, out);
    }
    return false;
}

// Keys, characters and the wheel go to the focus, else to the active window.
HWND WindowSystem::KeyTarget() const
{
    HWND target = m_focus ? m_focus : m_active;
    return IsLive(target) ? target : nullptr;
}

// With Alt held (and for F10) keys are system keys.
bool WindowSystem::TranslateKey(const Input& in, MSG& out)
{
    HWND target = KeyTarget();
    if (target == nullptr)
        return false;
    out.hwnd = target;
    out.pt = m_pointer;
    // F10 counts as a system key even without Alt, so it arrives as WM_SYSKEYDOWN.
    bool sys = (in.mods & kModAlt) || in.vk == VK_F10;
    out.message = in.down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    out.wParam = in.vk;
    UINT flags = 0;
    if (in.mods & kModAlt)
        flags |= KF_ALTDOWN;
    // A release sets both the previous-state and transition bits, as key-up messages carry them.
    if (!in.down)
        flags |= KF_REPEAT | KF_UP;
    out.lParam = MAKELPARAM(1, static_cast<WORD>(flags)); // a repeat count of one
    return true;
}

// One character.
bool WindowSystem::TranslateText(const Input& in, MSG& out)
{
    HWND target = KeyTarget();
    if (target == nullptr)
        return false;
    out.hwnd = target;
    out.pt = m_pointer;
    // Input queued by OnText has Alt cleared, so that input comes out as WM_CHAR.
    out.message = (in.mods & kModAlt) ? WM_SYSCHAR : WM_CHAR;
    out.wParam = in.vk;
    out.lParam = 1;
    return true;
}

// Moves, presses and wheel turns: the pointer's position is updated and the
// window under it asked for its hit-test code first.
bool WindowSystem::TranslatePointer(const Input& in, MSG& out)
{
    // Position and modifiers are recorded before anything else. An input that yields no message
    // still moves m_pointer, which KeyState, TrackLeave and the pt of posted messages read.
    POINT screen{in.x, in.y};
    m_pointer = screen;
    m_mods = in.mods;
    out.pt = screen;
    int hit = HTNOWHERE;
    HWND under = HitTest(screen, &hit);
    // The wheel goes to the key target, without hover, cursor or activation handling.
    if (in.kind == Input::Wheel)
        return TranslateWheel(in, out);
    // Only the client area counts as hovering.
    ApplyPointerHover(hit == HTCLIENT ? under : nullptr);
    // This updates m_buttons, so the flags below already include a button just pressed: a left
    // press gives WM_LBUTTONDOWN with MK_LBUTTON.
    UINT msg = PointerMessage(in);
    UINT flags = KeyFlags(m_buttons, in.mods);

    // The capture takes everything, in its own client coordinates.
    if (m_capture != nullptr && IsLive(m_capture)) {
        // The capture gets a client message even over a nonclient area, with no activation and no
        // WM_SETCURSOR.
        ClientMouseMessage(m_capture, msg, flags, screen, out);
        return true;
    }
    if (under == nullptr)
        return false;
    HWND top = TopLevelOf(under);
    // Input over a disabled top-level is dropped and the arrow is shown.
    if (!IsEnabled(top)) {
        SetCursorTo(SystemCursorHandle(SystemCursor::Arrow));
        return false;
    }
    if (in.kind == Input::Button && in.down) {
        // Only a press on an inactive but activatable top-level asks about activation; a false
        // answer means the press is eaten.
        if (top != m_active && CanActivate(top) && !MouseActivate(under, top, hit, msg))
            return false;
        // The activation handlers may have destroyed the window.
        if (!IsLive(under))
            return false;
        // For example, WM_LBUTTONDOWN (0x201) becomes WM_LBUTTONDBLCLK (0x203). Classes without
        // CS_DBLCLKS get a second down message.
        if (in.dbl && (under->cls->wc.style & CS_DBLCLKS))
            msg += 2; // the double-click message follows the down message
    }
    if (!IsLive(under))
        return false;
    SendSetCursor(under, hit, msg);
    if (!IsLive(under))
        return false;
    if (hit == HTCLIENT) {
        ClientMouseMessage(under, msg, flags, screen, out);
    } else {
        out.hwnd = under;
        // Each client message sits a fixed distance from its nonclient one, so WM_LBUTTONDOWN maps
        // to WM_NCLBUTTONDOWN. wParam holds the hit code and lParam stays in screen coordinates.
        out.message = msg - (WM_MOUSEMOVE - WM_NCMOUSEMOVE);
        out.wParam = static_cast<WPARAM>(hit);
        out.lParam = PackPoint(screen.x, screen.y);
    }
    return true;
}

// The wheel's position stays in screen coordinates.
bool WindowSystem::TranslateWheel(const Input& in, MSG& out)
{
    HWND target = KeyTarget();
    if (target == nullptr)
        return false;
    out.hwnd = target;
    out.message = WM_MOUSEWHEEL;
    // The low word holds the key flags and the high word the signed delta; a delta of -120 is
    // stored as 0xFF88.
    out.wParam = MAKEWPARAM(static_cast<WORD>(KeyFlags(m_buttons, in.mods)),
                            static_cast<WORD>(static_cast<short>(in.delta)));
    out.lParam = PackPoint(in.x, in.y);
    return true;
}

// The client-area message of a move or a press or release; a press or
// release also changes the buttons held.
UINT WindowSystem::PointerMessage(const Input& in)
{
    if (in.kind != Input::Button)
        return WM_MOUSEMOVE;
    constexpr UINT kDown[3] = {WM_LBUTTONDOWN, WM_MBUTTONDOWN, WM_RBUTTONDOWN};
    constexpr UINT kUp[3] = {WM_LBUTTONUP, WM_MBUTTONUP, WM_RBUTTONUP};
    // Any button that is neither Left nor Middle counts as right.
    const int bi = in.button == PointerButton::Left     ? 0
                   : in.button == PointerButton::Middle ? 1
                                                        : 2;
    m_buttons[bi] = in.down;
    return in.down ? kDown[bi] : kUp[bi];
}

// Asks the window under a press whether the press activates its top-level;
// false when the press is eaten as well.
bool WindowSystem::MouseActivate(HWND under, HWND top, int hit, UINT mouseMsg)
{
    // MA_ACTIVATE activates and delivers the press, and MA_ACTIVATEANDEAT activates and eats it.
    // MA_NOACTIVATE delivers without activating, and MA_NOACTIVATEANDEAT does neither.
    LRESULT ma = Send(under, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                      MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(mouseMsg)));
    if (ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT)
        Activate(top);
    return !(ma == MA_NOACTIVATEANDEAT || ma == MA_ACTIVATEANDEAT);
}

void WindowSystem::ClientMouseMessage(HWND target, UINT msg, UINT flags, POINT screen,
                                      MSG& out) const
{
    POINT o = ClientOriginOnScreen(target);
    out.hwnd = target;
    out.message = msg;
    out.wParam = flags;
    // The position is relative to the client origin: with the origin at (100,50), a pointer at
    // (130,70) gives (30,20).
    out.lParam = PackPoint(screen.x - o.x, screen.y - o.y);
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
    // The On handlers only queue; translation, and with it the update of the pointer position,
    // happens when FetchInput reaches the item.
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
    // Unlike pointer state, key state changes as soon as the key is queued, so KeyState already
    // reports keys that have not been delivered.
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
    // Each decoded code point becomes one input, whose code point WM_CHAR carries whole in wParam.
    for (char32_t cp : utf8::Decode(utf8)) {
        Input in;
        in.kind = Input::Text;
        in.vk = cp;
        in.mods = m_mods & ~unsigned(kModAlt);
        in.time = Now();
        m_input.push_back(std::move(in));
    }
}

void WindowSystem::OnNativeEditChanged(NativeId edit)
{
    if (HWND h = FindByNativeChild(edit))
        NotifyParent(h, EN_CHANGE);
}

void WindowSystem::OnBrowserLoaded(NativeId browser)
{
    HWND h = FindByNativeChild(browser);
    // WM_PAGELOADED goes to the parent with the control's id and handle; a browser with no parent
    // is ignored.
    if (h != nullptr && h->parent != nullptr)
        Post(h->parent, WM_PAGELOADED, static_cast<WPARAM>(h->id), reinterpret_cast<LPARAM>(h));
}

// Mouse buttons come from m_buttons, and Shift, Control and Alt from the modifier bits; any other
// key comes from the set of held keys. No toggle bit is ever set.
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
    return down ? kKeyStateDown : SHORT(0);
}

// A cancel stops tracking only when h is the window being tracked. If the pointer is not over h's
// client area now, WM_MOUSELEAVE is posted at once and nothing is tracked. Otherwise h becomes the
// single tracked window, and any window tracked before it is sent its leave.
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
    // A null cursor is recorded without telling the display.
    if (c == nullptr)
        return prev;
    // The cursor is drawn for the screen the pointer is on.
    int scale = 1;
    // The scale comes from the first visible top-level, in child order, that contains the pointer;
    // it is 1 when none does.
    for (HWND top : m_desktop.children)
        if ((top->style & WS_VISIBLE) && top->top && rects::Contains(top->rect, m_pointer)) {
            scale = top->top->surface.scale;
            break;
        }
    // A handle with no known shape leaves the display as it is.
    if (auto shape = CursorShapeOf(c, scale)) {
        if (shape->system)
            m_backend->SetCursor(*shape->system);
        else
            m_backend->SetCursorImage(shape->image);
    }
    return prev;
}

} // namespace platform
