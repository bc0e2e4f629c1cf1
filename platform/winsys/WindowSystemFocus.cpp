// The window system's capture, keyboard focus and activation, of windows and
// of the application.

#include "platform/winsys/internal/WindowSystem.h"
#include "platform/winsys/internal/WindowSystemShared.h"

namespace platform {

// Moves the pointer capture to h, or releases it when h is null, and returns the window that held
// it before. A window that is not live leaves the capture as it is. The display grabs the pointer
// for h's top-level native window, or for 0 when that top-level has no native part.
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
    // The old holder is told only after m_capture already names the new one, so a handler that
    // asks sees the new state; lParam carries the new holder.
    if (prev != nullptr && IsLive(prev))
        Send(prev, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(h));
    return prev;
}

// Only a live window without a parent can be active, and only if it is not WS_CHILD, not
// WS_EX_NOACTIVATE and not a tooltip.
bool WindowSystem::CanActivate(HWND top) const
{
    if (!IsLive(top) || top->parent != nullptr)
        return false;
    if (top->style & WS_CHILD)
        return false; // a child of the desktop (a drop-down) is never active
    if (top->exStyle & WS_EX_NOACTIVATE)
        return false;
    return !IsTooltip(top);
}

// Deactivates the current window and activates top, returning the previous active window; a null
// top only deactivates. A top that cannot be active leaves everything unchanged.
HWND WindowSystem::Activate(HWND top)
{
    HWND old = m_active;
    if (top == old)
        return old;
    if (top != nullptr && !CanActivate(top))
        return old;
    if (old != nullptr && IsLive(old)) {
        // The focus inside the window being left is kept in its lastFocus.
        if (m_focus && IsDescendantOrSelf(old, m_focus))
            old->top->lastFocus = m_focus;
        Send(old, WM_NCACTIVATE, FALSE, 0);
        Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (old->style & WS_MINIMIZE) ? 1 : 0),
             reinterpret_cast<LPARAM>(top));
    }
    m_active = top;
    if (top != nullptr) {
        m_appActive = true;
        // The display first, so that the focus WM_ACTIVATE gives back to a
        // native child (the text box) is not taken away again after it.
        if (top->top)
            m_backend->FocusTopLevel(top->top->native);
        Send(top, WM_NCACTIVATE, TRUE, 0);
        Send(top, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    }
    // The focus is dropped only when it lies outside the new active window and no activation
    // handler above has moved m_active in the meantime. m_focus is cleared before WM_KILLFOCUS, so
    // a handler that asks sees no focus.
    if (m_focus && (top == nullptr || !IsDescendantOrSelf(top, m_focus)) && m_active == top) {
        HWND f = m_focus;
        m_focus = nullptr;
        Send(f, WM_KILLFOCUS, 0, 0);
    }
    return old;
}

// Returns the previous focus, or null when h cannot take it. For example, when h lies in an
// inactive top-level, that top-level is activated first; if its WM_ACTIVATE handler already
// focused h or destroyed it, the focus as it then stands is returned.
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
    // The m_focus == h check matters because the WM_KILLFOCUS handler may have moved the focus
    // again.
    if (h != nullptr && IsLive(h) && m_focus == h) {
        Send(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
        // A native child gets the display's own focus. When the old focus had a native child and
        // the new one has none, the display's focus goes back to the top-level native window.
        if (IsLive(h) && h->nativeChild)
            m_backend->FocusChild(h->nativeChild);
        else if (IsLive(h) && old && IsLive(old) && old->nativeChild)
            m_backend->FocusTopLevel(TopLevelOf(h)->top->native);
    }
    return IsLive(old) ? old : nullptr;
}

// Handles the whole application gaining or losing activation. Losing it stores lastFocus,
// deactivates the active window, sends WM_ACTIVATEAPP to every top-level, drops the focus and
// remembers the window in m_lastActive. Gaining it reactivates that window if it is still live,
// visible and enabled.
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
        // This is a copy because handlers may create or destroy top-levels while the messages are
        // sent.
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

// Only gaining focus is acted on. A report for a native window that is not known is ignored.
void WindowSystem::OnTopLevelFocus(NativeId topLevel, bool focused)
{
    HWND h = FindByNative(topLevel);
    if (h == nullptr || !focused)
        return;
    LeaveMinimised(h);
    if (!m_appActive)
        OnAppActivate(true);
    // A disabled window gives the activation to the first visible, enabled and activatable
    // top-level it owns.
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

// The display focused a native child, so the focus moves to its window unless it is there already.
void WindowSystem::OnNativeChildFocus(NativeId child, bool focused)
{
    HWND h = FindByNativeChild(child);
    if (h != nullptr && focused && m_focus != h)
        SetFocusTo(h);
}

} // namespace platform
