/*
 * Binds a CWnd object to a platform window through the platform's attachment slot and routes that
 * window's messages: OnWindowMessage hands them to WindowProc, which tries the message map through
 * OnWndMsg and otherwise calls the window's own procedure. Notifications from child controls
 * (WM_COMMAND and the owner-draw messages) are first offered to the control's own object as
 * reflected messages. FromHandle gives callers an object for any live handle, either the attached
 * one or a temporary one kept by the platform. The default handlers pass the message being sent to
 * Default, so overrides that call the base keep the standard behaviour.
 */
#include "platform/afx/Wnd.h"

#include "platform/afx/WinApp.h"

#include <algorithm>
#include <cstdio>
#include <set>

IMPLEMENT_DYNAMIC(CWnd, CCmdTarget)

namespace {

CWnd* AttachedWnd(HWND h)
{
    // Only framework windows attach themselves.
    return static_cast<CWnd*>(platform::AttachmentOf(h));
}

} // namespace

LRESULT CWnd::OnWindowMessage(UINT msg, WPARAM wp, LPARAM lp)
{
    // Overrides of the virtual WindowProc therefore see every message that arrives here.
    return WindowProc(msg, wp, lp);
}

void CWnd::OnAttachedAtCreation(HWND h)
{
    // The handle is set first so a PreSubclassWindow override can already use the window.
    m_hWnd = h;
    PreSubclassWindow();
}

void CWnd::OnWindowGone()
{
    // Cleared before PostNcDestroy because no member may be touched once that call returns.
    m_hWnd = nullptr;
    PostNcDestroy(); // may delete this
}

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
ON_WM_DRAWITEM()
ON_WM_MEASUREITEM()
ON_WM_COMPAREITEM()
ON_WM_DELETEITEM()
END_MESSAGE_MAP()

const CWnd CWnd::wndTop(HWND_TOP);
// These pseudo windows, and wndTop above, wrap the special z-order handle values for SetWindowPos
// and are never attached; the destructor skips them.
const CWnd CWnd::wndBottom(HWND_BOTTOM);
const CWnd CWnd::wndTopMost(HWND_TOPMOST);
const CWnd CWnd::wndNoTopMost(HWND_NOTOPMOST);

CWnd::~CWnd()
{
    if (this == &wndTop || this == &wndBottom || this == &wndTopMost || this == &wndNoTopMost)
        return;
    // Only the object the window is attached to destroys it; a temporary or detached wrapper
    // leaves the window alive.
    if (m_hWnd != nullptr && AttachedWnd(m_hWnd) == this) {
        // The object goes first: the window follows without reaching it.
        HWND h = m_hWnd;
        platform::SetAttachment(h, nullptr);
        m_hWnd = nullptr;
        ::DestroyWindow(h);
    }
}

CWnd* CWnd::FromHandlePermanent(HWND h)
{
    // Never makes an object: a window with no framework object gives null.
    return AttachedWnd(h);
}

CWnd* CWnd::FromHandle(HWND h)
{
    // Dead handles give null. A window with no framework object gets a plain CWnd owned by the
    // platform's temporary slot, and later calls for the same handle return that same object.
    if (!platform::IsLiveWindow(h))
        return nullptr;
    if (CWnd* attached = AttachedWnd(h))
        return attached;
    if (auto* temporary = static_cast<CWnd*>(platform::TemporaryAttachmentOf(h)))
        return temporary;
    auto made = std::make_unique<CWnd>();
    CWnd* raw = made.get();
    raw->m_hWnd = h;
    platform::SetTemporaryAttachment(h, std::move(made));
    return raw;
}

BOOL CWnd::Attach(HWND h)
{
    // Refuses a dead handle, a window already attached to any object, and an object that already
    // holds a handle.
    if (!platform::IsLiveWindow(h) || AttachedWnd(h) != nullptr || m_hWnd != nullptr)
        return FALSE;
    m_hWnd = h;
    platform::SetAttachment(h, this);
    return TRUE;
}

HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    // The attachment is cleared only when it points here; the handle is returned either way, null
    // when there was none.
    if (AttachedWnd(h) == this)
        platform::SetAttachment(h, nullptr);
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::SubclassWindow(HWND h)
{
    if (!Attach(h))
        return FALSE;
    // Runs only after a successful attach, so overrides see m_hWnd set.
    PreSubclassWindow();
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    return parent ? SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id))) : FALSE;
}

BOOL CWnd::PreCreateWindow(CREATESTRUCT&)
{
    // Overrides may edit the CREATESTRUCT or return FALSE to cancel creation.
    return TRUE;
}

BOOL CWnd::Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, void*)
{
    // WS_CHILD is always added, so Create makes only child windows.
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id, void* param)
{
    // The rect becomes position and size: {10, 20, 110, 70} gives x 10, y 20, width 100, height
    // 50.
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top,
                    rect.right - rect.left, rect.bottom - rect.top,
                    parent ? parent->m_hWnd : nullptr, id, param);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, UINT_PTR id, void* param)
{
    // One object holds one window; a second create fails.
    if (m_hWnd != nullptr)
        return FALSE;
    CREATESTRUCT cs;
    cs.dwExStyle = exStyle;
    cs.lpszClass = className;
    cs.lpszName = windowName;
    cs.style = static_cast<LONG>(style);
    cs.x = x;
    cs.y = y;
    cs.cx = width;
    cs.cy = height;
    cs.hwndParent = parent;
    // The control id travels in hMenu, as child windows take it.
    cs.hMenu = id;
    cs.lpCreateParams = param;
    // Runs before the window exists and may have changed any field of cs.
    if (!PreCreateWindow(cs))
        return FALSE;
    // The platform is given this object to attach while it creates the window; success is judged
    // only by the returned handle.
    HWND h = platform::CreateAttachedWindow(cs, this);
    return h != nullptr ? TRUE : FALSE;
}

BOOL CWnd::DestroyWindow()
{
    if (m_hWnd == nullptr)
        return FALSE;
    return ::DestroyWindow(m_hWnd);
}

BOOL CWnd::PreTranslateMessage(MSG*)
{
    return FALSE;
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    // Unhandled messages, including those whose handler cleared its handled flag, go to the
    // window's own procedure.
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return platform::CallOwnProcedure(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Commands skip the lookup by message and go through OnCommand, which routes by id and
    // notification code; a handled command results in 0.
    if (message == WM_COMMAND) {
        if (OnCommand(wParam, lParam)) {
            if (result)
                *result = 0;
            return TRUE;
        }
        return FALSE;
    }
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message, 0, 0);
    if (e == nullptr)
        return FALSE;
    bool handled = true;
    // A handler can clear handled to let default processing run after it.
    LRESULT r = e->pfn(this, wParam, lParam, handled);
    if (handled && result)
        *result = r;
    return handled ? TRUE : FALSE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    UINT id = LOWORD(wParam);
    int code = HIWORD(wParam);
    HWND control = reinterpret_cast<HWND>(lParam);
    // A control's notification is first offered to the control's own object; menu and accelerator
    // commands carry no control handle and go straight to OnCmdMsg.
    if (control != nullptr && ReflectMessage(control, WM_COMMAND, wParam, lParam))
        return TRUE;
    return OnCmdMsg(id, code);
}

BOOL CWnd::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Overrides can take child notifications before, or instead of, the reflected map entries.
    return ReflectChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::ReflectChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    UINT code = 0;
    // For WM_COMMAND the notification code is the second lookup key; the four owner-draw messages
    // use 0, and any other message is not reflected.
    if (message == WM_COMMAND)
        code = HIWORD(wParam);
    else if (message != WM_DRAWITEM && message != WM_MEASUREITEM && message != WM_COMPAREITEM &&
             message != WM_DELETEITEM)
        return FALSE;
    // Example: a button's BN_CLICKED reaches the parent as WM_COMMAND with that code in the high
    // word, and is looked up here as WM_COMMAND + WM_REFLECT_BASE with code BN_CLICKED.
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(message + WM_REFLECT_BASE, code, 0);
    if (e == nullptr)
        return FALSE;
    bool handled = true;
    LRESULT r = e->pfn(this, wParam, lParam, handled);
    if (handled && result)
        *result = r;
    return handled ? TRUE : FALSE;
}

BOOL CWnd::ReflectMessage(HWND child, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // Only children with a framework object can receive reflections; temporary wrappers are never
    // used.
    CWnd* c = FromHandlePermanent(child);
    if (c == nullptr)
        return FALSE;
    return c->OnChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::WalkPreTranslateTree(HWND stop, MSG* msg)
{
    // Walks from the message's window up through ChildParent; the first framework window whose
    // PreTranslateMessage returns TRUE consumes the message. The stop window is still asked before
    // the walk ends, and a null stop walks as far as live parents go.
    for (HWND h = msg->hwnd; platform::IsLiveWindow(h); h = platform::ChildParent(h)) {
        CWnd* wnd = AttachedWnd(h);
        if (wnd != nullptr && wnd->PreTranslateMessage(msg))
            return TRUE;
        if (h == stop)
            break;
    }
    return FALSE;
}

LRESULT CWnd::Default()
{
    const MSG* m = platform::MessageBeingSent();
    // Only the message currently being sent, and only when it is for this window, is replayed;
    // otherwise nothing runs and the result is 0.
    if (m == nullptr || m->hwnd != m_hWnd)
        return 0;
    MSG copy = *m;
    return DefWindowProc(copy.message, copy.wParam, copy.lParam);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessage(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

CWnd* CWnd::GetParent() const
{
    const HWND parent = platform::ChildParent(m_hWnd);
    // The ChildParent handle when there is one, else the owner; the result may be a temporary
    // object or null.
    return FromHandle(parent != nullptr ? parent : ::GetWindow(m_hWnd, GW_OWNER));
}

CWnd* CWnd::GetOwner() const
{
    const HWND parent = platform::ChildParent(m_hWnd);
    return FromHandle(parent != nullptr ? parent : ::GetWindow(m_hWnd, GW_OWNER));
}

CWnd* CWnd::GetTopLevelParent() const
{
    return FromHandle(::GetAncestor(m_hWnd, GA_ROOT));
}

CWnd* CWnd::GetDlgItem(int id) const
{
    return FromHandle(::GetDlgItem(m_hWnd, id));
}

int CWnd::GetDlgCtrlID() const
{
    return ::GetDlgCtrlID(m_hWnd);
}

int CWnd::SetDlgCtrlID(int id)
{
    // SetWindowLongPtr returns the old value, so the previous id comes back.
    return static_cast<int>(::SetWindowLongPtr(m_hWnd, GWL_ID, id));
}

BOOL CWnd::IsChild(const CWnd* wnd) const
{
    return wnd ? ::IsChild(m_hWnd, wnd->m_hWnd) : FALSE;
}

CWnd* CWnd::GetDesktopWindow()
{
    return FromHandle(::GetDesktopWindow());
}

CWnd* CWnd::WindowFromPoint(POINT screenPoint)
{
    return FromHandle(::WindowFromPoint(screenPoint));
}

CWnd* CWnd::ChildWindowFromPoint(POINT clientPoint) const
{
    return FromHandle(::ChildWindowFromPoint(m_hWnd, clientPoint));
}

void CWnd::GetWindowRect(LPRECT rc) const
{
    ::GetWindowRect(m_hWnd, rc);
}

void CWnd::GetClientRect(LPRECT rc) const
{
    ::GetClientRect(m_hWnd, rc);
}

void CWnd::ClientToScreen(LPPOINT pt) const
{
    ::ClientToScreen(m_hWnd, pt);
}

// A RECT is two POINTs, top-left then bottom-right, so one call maps both corners.
void CWnd::ClientToScreen(LPRECT rc) const
{
    ::MapWindowPoints(m_hWnd, nullptr, reinterpret_cast<POINT*>(rc), 2);
}

void CWnd::ScreenToClient(LPPOINT pt) const
{
    ::ScreenToClient(m_hWnd, pt);
}

void CWnd::ScreenToClient(LPRECT rc) const
{
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(rc), 2);
}

// A null target maps to screen coordinates.
void CWnd::MapWindowPoints(CWnd* to, LPPOINT points, UINT count) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, points, count);
}

void CWnd::MapWindowPoints(CWnd* to, LPRECT rc) const
{
    ::MapWindowPoints(m_hWnd, to ? to->m_hWnd : nullptr, reinterpret_cast<POINT*>(rc), 2);
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint)
{
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

void CWnd::MoveWindow(LPCRECT rc, BOOL repaint)
{
    MoveWindow(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, repaint);
}

BOOL CWnd::SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    // The pseudo windows (&wndTop, &wndTopMost...) are plain handle values.
    HWND after = insertAfter ? insertAfter->m_hWnd : HWND_TOP;
    // A null insertAfter means the top of the z-order.
    return ::SetWindowPos(m_hWnd, after, x, y, cx, cy, flags);
}

void CWnd::CenterWindow(CWnd* alternateOwner)
{
    if (m_hWnd == nullptr)
        return;
    RECT wr;
    ::GetWindowRect(m_hWnd, &wr);
    int w = wr.right - wr.left;
    int h = wr.bottom - wr.top;
    // The screen is the clamping area unless the window is a child, in which case the parent's
    // client area is both the area and the frame to center in.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    RECT around = area;
    const HWND parent = platform::ChildParent(m_hWnd);
    // A WS_CHILD style without a parent is centered like a top-level window.
    bool child = (GetStyle() & WS_CHILD) && parent != nullptr;
    if (child) {
        ::GetClientRect(parent, &around);
        area = around;
    } else {
        HWND ref = alternateOwner ? alternateOwner->m_hWnd : ::GetWindow(m_hWnd, GW_OWNER);
        if (ref == nullptr) {
            CWinApp* app = AfxGetApp();
            // The main window is the fallback reference, but never for itself.
            if (app && app->m_pMainWnd && app->m_pMainWnd->m_hWnd != m_hWnd)
                ref = app->m_pMainWnd->m_hWnd;
        }
        // A hidden or minimized reference leaves the window centered on the screen.
        if (ref && ::IsWindowVisible(ref) && !::IsIconic(ref))
            ::GetWindowRect(ref, &around);
    }
    // Example: on a 1920x1080 screen a 400x300 window gets x = (1920 - 400) / 2 = 760 and y =
    // (1080 - 300) / 2 = 390.
    int x = around.left + (around.right - around.left - w) / 2;
    int y = around.top + (around.bottom - around.top - h) / 2;
    // Clamping keeps the window inside the area: centering a 600-wide window over a 400-wide owner
    // at left -200 gives x = -300, which becomes 0. A window larger than the area lands at the
    // area's left or top.
    x = std::max<int>(area.left, std::min<int>(x, area.right - w));
    y = std::max<int>(area.top, std::min<int>(y, area.bottom - h));
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL CWnd::ShowWindow(int cmd)
{
    return ::ShowWindow(m_hWnd, cmd);
}

BOOL CWnd::IsWindowVisible() const
{
    return ::IsWindowVisible(m_hWnd);
}

BOOL CWnd::IsIconic() const
{
    return ::IsIconic(m_hWnd);
}

BOOL CWnd::EnableWindow(BOOL enable)
{
    return ::EnableWindow(m_hWnd, enable);
}

BOOL CWnd::IsWindowEnabled() const
{
    return ::IsWindowEnabled(m_hWnd);
}

void CWnd::BringWindowToTop()
{
    ::BringWindowToTop(m_hWnd);
}

DWORD CWnd::GetStyle() const
{
    return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_STYLE));
}

DWORD CWnd::GetExStyle() const
{
    return static_cast<DWORD>(::GetWindowLongPtr(m_hWnd, GWL_EXSTYLE));
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    if (m_hWnd == nullptr)
        return FALSE;
    DWORD old = GetStyle();
    DWORD now = (old & ~remove) | add;
    // No change means no write, no SetWindowPos, and a FALSE result.
    if (now == old)
        return FALSE;
    ::SetWindowLongPtr(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(static_cast<LONG>(now)));
    // Flags such as SWP_FRAMECHANGED make the frame take the new style; position, size, z-order
    // and activation stay as they are.
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void CWnd::DragAcceptFiles(BOOL accept)
{
    if (m_hWnd != nullptr)
        ::DragAcceptFiles(m_hWnd, accept);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags)
{
    if (m_hWnd == nullptr)
        return FALSE;
    DWORD old = GetExStyle();
    DWORD now = (old & ~remove) | add;
    if (now == old)
        return FALSE;
    ::SetWindowLongPtr(m_hWnd, GWL_EXSTYLE, static_cast<LONG_PTR>(now));
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       flags | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

void CWnd::SetWindowText(const char* text)
{
    ::SetWindowText(m_hWnd, text);
}

int CWnd::GetWindowText(char* buffer, int size) const
{
    return ::GetWindowText(m_hWnd, buffer, size);
}

void CWnd::GetWindowText(std::string& text) const
{
    text = ::GetWindowTextString(m_hWnd);
}

std::string CWnd::GetWindowText() const
{
    return ::GetWindowTextString(m_hWnd);
}

int CWnd::GetWindowTextLength() const
{
    return ::GetWindowTextLength(m_hWnd);
}

void CWnd::SetFont(CFont* font, BOOL redraw)
{
    // A null font sends a null handle; lParam carries the redraw flag.
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font ? static_cast<HFONT>(*font) : nullptr),
                redraw);
}

CFont* CWnd::GetFont() const
{
    return CFont::FromHandle(reinterpret_cast<HFONT>(SendMessage(WM_GETFONT)));
}

HICON CWnd::SetIcon(HICON icon, BOOL big)
{
    // WM_SETICON returns the icon it replaced.
    return reinterpret_cast<HICON>(
        SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
}

HICON CWnd::GetIcon(BOOL big) const
{
    return reinterpret_cast<HICON>(SendMessage(WM_GETICON, big ? ICON_BIG : ICON_SMALL));
}

CWnd* CWnd::SetCapture()
{
    // Returns the window that held capture before, possibly a temporary object, or null.
    return FromHandle(::SetCapture(m_hWnd));
}

CWnd* CWnd::GetCapture()
{
    return FromHandle(::GetCapture());
}

CWnd* CWnd::SetFocus()
{
    return FromHandle(::SetFocus(m_hWnd));
}

CWnd* CWnd::GetFocus()
{
    return FromHandle(::GetFocus());
}

CWnd* CWnd::SetActiveWindow()
{
    return FromHandle(::SetActiveWindow(m_hWnd));
}

CWnd* CWnd::GetActiveWindow()
{
    return FromHandle(::GetActiveWindow());
}

BOOL CWnd::SetForegroundWindow()
{
    return ::SetForegroundWindow(m_hWnd);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    return ::SetTimer(m_hWnd, id, elapseMs, proc);
}

BOOL CWnd::KillTimer(UINT_PTR id)
{
    return ::KillTimer(m_hWnd, id);
}

void CWnd::Invalidate(BOOL erase)
{
    ::InvalidateRect(m_hWnd, nullptr, erase);
}

void CWnd::InvalidateRect(LPCRECT rc, BOOL erase)
{
    ::InvalidateRect(m_hWnd, rc, erase);
}

void CWnd::ValidateRect(LPCRECT rc)
{
    ::ValidateRect(m_hWnd, rc);
}

void CWnd::UpdateWindow()
{
    ::UpdateWindow(m_hWnd);
}

BOOL CWnd::RedrawWindow(LPCRECT rc, HRGN rgn, UINT flags)
{
    return ::RedrawWindow(m_hWnd, rc, rgn, flags);
}

CDC* CWnd::GetDC()
{
    // Each DC obtained here must be given back with ReleaseDC on this same window.
    return CDC::FromHandle(::GetDC(m_hWnd));
}

CDC* CWnd::GetWindowDC()
{
    return CDC::FromHandle(::GetWindowDC(m_hWnd));
}

int CWnd::ReleaseDC(CDC* dc)
{
    return dc ? ::ReleaseDC(m_hWnd, dc->m_hDC) : 0;
}

CDC* CWnd::BeginPaint(PAINTSTRUCT* ps)
{
    // Must be matched by EndPaint with the same PAINTSTRUCT.
    return CDC::FromHandle(::BeginPaint(m_hWnd, ps));
}

void CWnd::EndPaint(PAINTSTRUCT* ps)
{
    ::EndPaint(m_hWnd, ps);
}

int CWnd::MessageBox(const char* text, const char* caption, UINT type)
{
    return ::MessageBox(m_hWnd, text, caption ? caption : AfxGetAppName(), type);
}

// ---- default handlers ---------------------------------------------------------

int CWnd::OnCreate(LPCREATESTRUCT)
{
    // Each default handler from here on ignores its arguments and calls Default, which replays the
    // message being sent through the window's own procedure, then casts the result to the
    // handler's return type.
    return static_cast<int>(Default());
}
void CWnd::OnDestroy()
{
    Default();
}
void CWnd::OnNcDestroy()
{
    Default();
}
void CWnd::OnClose()
{
    Default();
}
void CWnd::OnPaint()
{
    Default();
}
void CWnd::OnNcPaint()
{
    Default();
}
BOOL CWnd::OnEraseBkgnd(CDC*)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnSize(UINT, int, int)
{
    Default();
}
void CWnd::OnMove(int, int)
{
    Default();
}
void CWnd::OnTimer(UINT_PTR)
{
    Default();
}
void CWnd::OnShowWindow(BOOL, UINT)
{
    Default();
}
void CWnd::OnEnable(BOOL)
{
    Default();
}
void CWnd::OnMouseMove(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnLButtonDblClk(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnRButtonUp(UINT, CPoint)
{
    Default();
}
void CWnd::OnMouseLeave()
{
    Default();
}
BOOL CWnd::OnMouseWheel(UINT, short, CPoint)
{
    return static_cast<BOOL>(Default());
}
int CWnd::OnMouseActivate(CWnd*, UINT, UINT)
{
    return static_cast<int>(Default());
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT)
{
    return static_cast<BOOL>(Default());
}
LRESULT CWnd::OnNcHitTest(CPoint)
{
    return Default();
}
void CWnd::OnNcLButtonDown(UINT, CPoint)
{
    Default();
}
void CWnd::OnCaptureChanged(CWnd*)
{
    Default();
}
void CWnd::OnSetFocus(CWnd*)
{
    Default();
}
void CWnd::OnKillFocus(CWnd*)
{
    Default();
}
void CWnd::OnActivate(UINT, CWnd*, BOOL)
{
    Default();
}
void CWnd::OnActivateApp(BOOL, DWORD)
{
    Default();
}
void CWnd::OnKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnKeyUp(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnSysKeyDown(UINT, UINT, UINT)
{
    Default();
}
void CWnd::OnChar(UINT, UINT, UINT)
{
    Default();
}
UINT CWnd::OnGetDlgCode()
{
    return static_cast<UINT>(Default());
}
void CWnd::OnSysCommand(UINT, LPARAM)
{
    Default();
}

void CWnd::OnDrawItem(int, LPDRAWITEMSTRUCT dis)
{
    const MSG* m = platform::MessageBeingSent();
    // The handler's signature lacks the raw arguments, so they come from the message being sent,
    // and the control named in the DRAWITEMSTRUCT gets the first chance to draw itself.
    if (dis && m && ReflectMessage(dis->hwndItem, WM_DRAWITEM, m->wParam, m->lParam))
        return;
    Default();
}

void CWnd::OnMeasureItem(int id, LPMEASUREITEMSTRUCT mis)
{
    const MSG* m = platform::MessageBeingSent();
    // MEASUREITEMSTRUCT has no control handle, so the control is found by its id among this
    // window's children.
    if (mis && m && ReflectMessage(::GetDlgItem(m_hWnd, id), WM_MEASUREITEM, m->wParam, m->lParam))
        return;
    Default();
}

int CWnd::OnCompareItem(int, LPCOMPAREITEMSTRUCT cis)
{
    const MSG* m = platform::MessageBeingSent();
    LRESULT r = 0;
    // The reflected handler's result becomes the comparison result.
    if (cis && m && ReflectMessage(cis->hwndItem, WM_COMPAREITEM, m->wParam, m->lParam, &r))
        return static_cast<int>(r);
    return static_cast<int>(Default());
}

void CWnd::OnDeleteItem(int, LPDELETEITEMSTRUCT dis)
{
    const MSG* m = platform::MessageBeingSent();
    if (dis && m && ReflectMessage(dis->hwndItem, WM_DELETEITEM, m->wParam, m->lParam))
        return;
    Default();
}

HCURSOR CWnd::OnQueryDragIcon()
{
    return reinterpret_cast<HCURSOR>(Default());
}
BOOL CWnd::OnHelpInfo(HELPINFO*)
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnDropFiles(HDROP)
{
    Default();
}
void CWnd::OnContextMenu(CWnd*, CPoint)
{
    Default();
}
BOOL CWnd::OnQueryNewPalette()
{
    return static_cast<BOOL>(Default());
}
void CWnd::OnPaletteChanged(CWnd*)
{
    Default();
}
HBRUSH CWnd::OnCtlColor(CDC*, CWnd*, UINT)
{
    return reinterpret_cast<HBRUSH>(Default());
}

const char* AfxRegisterWndClass(UINT classStyle, HCURSOR cursor, HBRUSH background, HICON icon)
{
    static std::set<std::string> names;
    char buffer[128];
    // The name encodes all four values, so equal arguments share one class; for example, style 3
    // gives a name starting Afx:3:.
    std::snprintf(buffer, sizeof buffer, "Afx:%x:%p:%p:%p", classStyle, static_cast<void*>(cursor),
                  static_cast<void*>(background), static_cast<void*>(icon));
    // insert returns the existing string for a name seen before; the set never erases, so the
    // returned pointer stays valid for the rest of the program.
    auto it = names.insert(buffer).first;
    WNDCLASS wc;
    // Registers only when no class of that name exists yet for this instance.
    if (!::GetClassInfo(AfxGetInstanceHandle(), it->c_str(), &wc)) {
        wc.style = classStyle;
        wc.hCursor = cursor;
        wc.hbrBackground = background;
        wc.hIcon = icon;
        wc.lpszClassName = it->c_str();
        ::RegisterClass(&wc);
    }
    return it->c_str();
}
