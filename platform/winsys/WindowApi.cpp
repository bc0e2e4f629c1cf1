/*
 * Implements the platform's window calls as thin wrappers over the one WindowSystem reached
 * through WS(), and supplies DefWindowProc's default message handling. Most calls check the handle
 * with Live before touching it. They then either read the window's own fields (tree links, style,
 * id, text, icons) or pass the request on to the WindowSystem (creation, positioning, painting,
 * focus, capture, timers). Text travels through messages: GetWindowText and SetWindowText send
 * WM_GETTEXT and WM_SETTEXT, which the default handlers serve from the window's text field unless
 * a window procedure answers first. Several default handlers pass WM_SETCURSOR, WM_MOUSEACTIVATE,
 * WM_HELP, WM_MOUSEWHEEL and WM_CONTEXTMENU to the parent, so these messages climb the tree until
 * someone answers.
 */
#include "platform/winsys/WindowApi.h"

#include "platform/gdi/GdiSystem.h"
#include "platform/winsys/internal/WindowSystem.h"

#include <algorithm>
#include <cstring>

using platform::WindowSystem;

namespace {

// The single accessor for the WindowSystem from WindowSystem::Get; focus, capture, activation,
// timers and the queue are asked of it rather than kept in this file.
WindowSystem& WS()
{
    return WindowSystem::Get();
}

bool Live(HWND h)
{
    return WS().IsLive(h);
}

// A class background can be stored as a system colour index plus one inside the handle value.
// Values 1 to 64 are turned back into that colour's brush: a value of 6 gives GetSysColorBrush(5).
// Zero stays null, meaning no background, and any larger value is used as a real brush.
HBRUSH ClassBrush(HWND h)
{
    HBRUSH b = h->cls->wc.hbrBackground;
    auto v = reinterpret_cast<std::uintptr_t>(b);
    if (v != 0 && v <= 64)
        return GetSysColorBrush(static_cast<int>(v) - 1); // (HBRUSH)(COLOR_x + 1)
    return b;
}

} // namespace

// ---- classes ------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc)
{
    // A null class description registers nothing and returns 0, the failing atom.
    return wc ? WS().Register(*wc) : 0;
}

BOOL UnregisterClass(const char* name, HINSTANCE)
{
    // The instance is ignored because classes are keyed by name alone; a null name fails.
    return name && WS().Unregister(name) ? TRUE : FALSE;
}

BOOL GetClassInfo(HINSTANCE, const char* name, WNDCLASS* wc)
{
    // The instance is ignored as in RegisterClass. A null wc still reports whether the class
    // exists, without copying anything out.
    const platform::WindowClass* cls = name ? WS().FindClass(name) : nullptr;
    if (cls == nullptr)
        return FALSE;
    if (wc)
        *wc = cls->wc;
    return TRUE;
}

HINSTANCE AfxGetInstanceHandle()
{
    // The address of a function-local static gives a non-null instance handle that is the same on
    // every call; nothing here dereferences it.
    static int instance;
    return &instance;
}

// ---- creation -----------------------------------------------------------------

HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, UINT_PTR id, HINSTANCE,
                    void* param)
{
    // The instance handle is dropped, and the last two arguments to Create are fixed by this entry
    // point.
    return WS().Create(exStyle, className, windowName, style, x, y, width, height, parent, id,
                       param, nullptr, false);
}

BOOL DestroyWindow(HWND hwnd)
{
    return WS().Destroy(hwnd) ? TRUE : FALSE;
}

BOOL IsWindow(HWND hwnd)
{
    // A handle counts as a window only while it is live, is not the desktop, and is not already
    // being destroyed. A window in the middle of DestroyWindow therefore reports FALSE here even
    // though Live still accepts it.
    return hwnd != nullptr && hwnd != WS().Desktop() && Live(hwnd) && !hwnd->destroying ? TRUE
                                                                                        : FALSE;
}

// ---- tree -----------------------------------------------------------------------

HWND GetDesktopWindow()
{
    return WS().Desktop();
}

HWND GetParent(HWND hwnd)
{
    // The desktop and dead handles have no parent.
    if (!Live(hwnd) || hwnd == WS().Desktop())
        return nullptr;
    if (hwnd->parent)
        return hwnd->parent;
    // A top-level window reports its owner only when it has WS_POPUP; any other top-level gives
    // null.
    return (hwnd->style & WS_POPUP) ? hwnd->owner : nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    if (!Live(hwnd) || hwnd == WS().Desktop())
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        // A top-level has no parent pointer, so GA_PARENT reports the desktop for it.
        return hwnd->parent ? hwnd->parent : WS().Desktop();
    case GA_ROOT:
        return WS().TopLevelOf(hwnd);
    case GA_ROOTOWNER: {
        HWND r = WS().TopLevelOf(hwnd);
        // Climbs owners from the top-level until one has none; the owner chain must not loop, or
        // this never ends.
        while (r->owner)
            r = r->owner;
        return r;
    }
    default:
        return nullptr;
    }
}

HWND GetWindow(HWND hwnd, UINT cmd)
{
    if (!Live(hwnd))
        return nullptr;
    // GW_CHILD and GW_OWNER need no sibling list and return before the search.
    if (cmd == GW_CHILD)
        return hwnd->children.empty() ? nullptr : hwnd->children.front();
    if (cmd == GW_OWNER)
        return hwnd->owner;
    // For the sibling commands, a top-level's siblings are the desktop's children.
    const auto& list = hwnd->parent ? hwnd->parent->children : WS().Desktop()->children;
    auto it = std::find(list.begin(), list.end(), hwnd);
    // A window that is not in its own sibling list gives null for every sibling command.
    if (it == list.end())
        return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST:
        return list.front();
    case GW_HWNDLAST:
        return list.back();
    case GW_HWNDNEXT:
        // NEXT is null at the end of the list and PREV at its start; neither wraps around.
        return it + 1 == list.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
        return it == list.begin() ? nullptr : *(it - 1);
    default:
        return nullptr;
    }
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    if (!Live(parent) || !Live(hwnd))
        return FALSE;
    // Only parent pointers are walked, so an owned pop-up is never a child of its owner. A window
    // is not its own child, because the walk starts at its parent.
    for (HWND w = hwnd->parent; w != nullptr; w = w->parent) {
        if (w == parent)
            return TRUE;
    }
    return FALSE;
}

HWND GetDlgItem(HWND dialog, int id)
{
    if (!Live(dialog))
        return nullptr;
    // Only direct children are searched, and the first match wins when ids repeat. Ids are
    // compared after conversion to int.
    for (HWND c : dialog->children) {
        if (static_cast<int>(c->id) == id)
            return c;
    }
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    // Dead handles give 0, which cannot be told apart from a real id of 0.
    return Live(hwnd) ? static_cast<int>(hwnd->id) : 0;
}

LONG_PTR GetWindowLongPtr(HWND hwnd, int index)
{
    if (!Live(hwnd))
        return 0;
    switch (index) {
    case GWL_STYLE:
        // The style is sign-extended through LONG, so a style with bit 31 set reads as a negative
        // LONG_PTR. The extended style below is zero-extended instead.
        return static_cast<LONG_PTR>(static_cast<LONG>(hwnd->style));
    case GWL_EXSTYLE:
        return static_cast<LONG_PTR>(hwnd->exStyle);
    case GWL_ID:
        return static_cast<LONG_PTR>(hwnd->id);
    case GWLP_USERDATA:
        return hwnd->userData;
    default:
        // Unknown indices read as 0.
        return 0;
    }
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value)
{
    if (!Live(hwnd))
        return 0;
    // The old value is read first so it can be returned. An unknown index returns 0 and changes
    // nothing.
    LONG_PTR old = GetWindowLongPtr(hwnd, index);
    switch (index) {
    case GWL_STYLE: {
        // Visibility and the enabled state change through their own calls.
        DWORD keep = hwnd->style & (WS_VISIBLE | WS_DISABLED | WS_MINIMIZE);
        // Example: the window has WS_VISIBLE, and value has WS_DISABLED set and WS_VISIBLE clear.
        // The new style takes every other bit from value, keeps WS_VISIBLE, and drops WS_DISABLED.
        hwnd->style =
            (static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_DISABLED | WS_MINIMIZE)) | keep;
        break;
    }
    case GWL_EXSTYLE:
        hwnd->exStyle = static_cast<DWORD>(value);
        break;
    case GWL_ID:
        hwnd->id = static_cast<UINT_PTR>(value);
        break;
    case GWLP_USERDATA:
        hwnd->userData = value;
        break;
    default:
        return 0;
    }
    return old;
}

int GetWindowText(HWND hwnd, char* buffer, int size)
{
    if (!Live(hwnd) || buffer == nullptr || size <= 0)
        return 0;
    // Under DefWindowProc, size counts the terminator: at most size-1 characters are copied, and
    // the count returned excludes the NUL.
    return static_cast<int>(
        SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND hwnd)
{
    return Live(hwnd) ? static_cast<int>(SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0)) : 0;
}

std::string GetWindowTextString(HWND hwnd)
{
    int n = GetWindowTextLength(hwnd);
    if (n <= 0)
        return std::string();
    // Room for the terminator that WM_GETTEXT writes. For a length of 5 the buffer has 6 chars and
    // wParam is 6.
    std::string s(static_cast<size_t>(n) + 1, '\0');
    int got = GetWindowText(hwnd, s.data(), n + 1);
    // Trims to the count actually copied, which can be shorter than the reported length if a
    // procedure answers the two messages differently; a negative count gives an empty string.
    s.resize(static_cast<size_t>(std::max(got, 0)));
    return s;
}

BOOL SetWindowText(HWND hwnd, const char* text)
{
    // A null text is sent as an empty string, so handlers never get a null lParam from this call.
    return Live(hwnd) ? static_cast<BOOL>(SendMessage(hwnd, WM_SETTEXT, 0,
                                                      reinterpret_cast<LPARAM>(text ? text : "")))
                      : FALSE;
}

// ---- geometry -----------------------------------------------------------------

BOOL GetWindowRect(HWND hwnd, RECT* rc)
{
    if (!Live(hwnd) || rc == nullptr)
        return FALSE;
    *rc = WS().WindowRectOnScreen(hwnd);
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rc)
{
    if (!Live(hwnd) || rc == nullptr)
        return FALSE;
    *rc = WS().ClientRect(hwnd);
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* pt)
{
    if (!Live(hwnd) || pt == nullptr)
        return FALSE;
    // Adds the client origin's screen position. ScreenToClient subtracts the same origin, so the
    // two calls undo each other.
    POINT o = WS().ClientOriginOnScreen(hwnd);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* pt)
{
    if (!Live(hwnd) || pt == nullptr)
        return FALSE;
    POINT o = WS().ClientOriginOnScreen(hwnd);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    // A null or dead window stands for the screen, with origin (0, 0).
    POINT a = (from && Live(from)) ? WS().ClientOriginOnScreen(from) : POINT{0, 0};
    POINT b = (to && Live(to)) ? WS().ClientOriginOnScreen(to) : POINT{0, 0};
    // Example: from's client origin at (100, 50) and to's at (30, 20) give dx 70 and dy 30, which
    // are added to each point.
    int dx = a.x - b.x;
    int dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // The offset is also returned packed, with dx in the low word and dy in the high. Each is cut
    // to 16 bits, so offsets beyond the short range wrap.
    return MAKELPARAM(static_cast<WORD>(static_cast<short>(dx)),
                      static_cast<WORD>(static_cast<short>(dy)));
}

BOOL AdjustWindowRectEx(RECT* rc, DWORD style, BOOL, DWORD exStyle)
{
    if (rc == nullptr)
        return FALSE;
    // The menu flag is ignored, and the insets come only from the styles. Insets of 3 on every
    // side grow (0,0,100,100) to (-3,-3,103,103).
    RECT ins = WindowSystem::InsetsFor(style, exStyle);
    rc->left -= ins.left;
    rc->top -= ins.top;
    rc->right += ins.right;
    rc->bottom += ins.bottom;
    return TRUE;
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    // Never changes z-order or activation. A repaint of FALSE adds SWP_NOREDRAW.
    return WS().SetPos(hwnd, nullptr, x, y, width, height,
                       SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW))
               ? TRUE
               : FALSE;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    return WS().SetPos(hwnd, insertAfter, x, y, cx, cy, flags) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmd)
{
    return WS().Show(hwnd, cmd) ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    return WS().IsVisible(hwnd) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    return Live(hwnd) && (hwnd->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    return WS().Enable(hwnd, enable != FALSE) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    return WS().IsEnabled(hwnd) ? TRUE : FALSE;
}

BOOL BringWindowToTop(HWND hwnd)
{
    // Changes z-order only; SWP_NOMOVE and SWP_NOSIZE make the zero position and size arguments
    // irrelevant.
    return WS().SetPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE) ? TRUE : FALSE;
}

HWND WindowFromPoint(POINT screenPoint)
{
    // The hit-test code is thrown away; only the window is returned.
    int hit = 0;
    return WS().HitTest(screenPoint, &hit);
}

HWND ChildWindowFromPoint(HWND parent, POINT clientPoint)
{
    if (!Live(parent))
        return nullptr;
    RECT cr = WS().ClientRect(parent);
    // Points outside the client rectangle give null; the right and bottom edges count as outside.
    if (clientPoint.x < cr.left || clientPoint.y < cr.top || clientPoint.x >= cr.right ||
        clientPoint.y >= cr.bottom)
        return nullptr;
    HWND c = WS().ChildAt(parent, clientPoint, false);
    // The parent itself is returned when no child lies at the point.
    return c ? c : parent;
}

// ---- messages -------------------------------------------------------------------

LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return WS().Send(hwnd, msg, wParam, lParam);
}

BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return WS().Post(hwnd, msg, wParam, lParam) ? TRUE : FALSE;
}

void PostQuitMessage(int exitCode)
{
    WS().PostQuit(exitCode);
}

LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    // A null proc falls back to DefWindowProc instead of failing.
    return proc ? proc(hwnd, msg, wParam, lParam) : DefWindowProc(hwnd, msg, wParam, lParam);
}

BOOL GetMessage(MSG* msg, HWND, UINT, UINT)
{
    MSG m;
    // The window and message-range filters are ignored; messages come from the WindowSystem's
    // single queue.
    BOOL r = WS().GetMsg(m) ? TRUE : FALSE;
    if (msg)
        *msg = m;
    return r;
}

BOOL PeekMessage(MSG* msg, HWND, UINT, UINT, UINT remove)
{
    MSG m;
    bool got = WS().Peek(m, (remove & PM_REMOVE) != 0);
    // With PM_NOREMOVE the result only says whether a message is waiting; msg is left untouched.
    if (got && msg && (remove & PM_REMOVE))
        *msg = m;
    return got ? TRUE : FALSE;
}

BOOL TranslateMessage(const MSG*)
{
    return FALSE; // characters arrive from the backend as text already
}

LRESULT DispatchMessage(const MSG* msg)
{
    return msg ? WS().Dispatch(*msg) : 0;
}

DWORD GetMessagePos()
{
    const MSG& m = WS().CurrentMessage();
    // Packs the last retrieved message's screen point, each coordinate cut to 16 bits: (-5, 300)
    // becomes low word 0xFFFB and high word 0x012C.
    return static_cast<DWORD>(MAKELPARAM(static_cast<WORD>(static_cast<short>(m.pt.x)),
                                         static_cast<WORD>(static_cast<short>(m.pt.y))));
}

LONG GetMessageTime()
{
    return static_cast<LONG>(WS().CurrentMessage().time);
}

DWORD GetTickCount()
{
    // Cut to 32 bits, so the count wraps every 2^32 milliseconds.
    return static_cast<DWORD>(WS().Now());
}

// ---- capture, focus, activation ---------------------------------------------------

HWND SetCapture(HWND hwnd)
{
    return WS().SetCaptureTo(hwnd);
}

BOOL ReleaseCapture()
{
    // Always reports success, even when nothing held the capture.
    WS().SetCaptureTo(nullptr);
    return TRUE;
}

HWND GetCapture()
{
    return WS().Capture();
}

HWND SetFocus(HWND hwnd)
{
    return WS().SetFocusTo(hwnd);
}

HWND GetFocus()
{
    return WS().Focus();
}

HWND SetActiveWindow(HWND hwnd)
{
    // Activation always goes to the top-level that contains hwnd; a null hwnd is passed on as
    // null.
    return WS().Activate(hwnd ? WS().TopLevelOf(hwnd) : nullptr);
}

HWND GetActiveWindow()
{
    return WS().Active();
}

HWND GetForegroundWindow()
{
    // There is no separate foreground state: the foreground window is the active one.
    return WS().Active();
}

BOOL SetForegroundWindow(HWND hwnd)
{
    // The result of activation is ignored, so this always returns TRUE.
    SetActiveWindow(hwnd);
    return TRUE;
}

SHORT GetKeyState(int vk)
{
    return WS().KeyState(vk);
}

SHORT GetAsyncKeyState(int vk)
{
    // Returns the same state as GetKeyState; there is no separate asynchronous query.
    return WS().KeyState(vk);
}

// ---- timers -----------------------------------------------------------------

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc)
{
    return WS().AddTimer(hwnd, id, elapseMs, proc);
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    return WS().RemoveTimer(hwnd, id) ? TRUE : FALSE;
}

// ---- pointer and cursors -------------------------------------------------------

BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme)
{
    if (tme == nullptr)
        return FALSE;
    // TME_QUERY succeeds without filling in tme.
    if (tme->dwFlags & TME_QUERY) {
        return TRUE;
    }
    if (!(tme->dwFlags & TME_LEAVE))
        return TRUE; // hover reports are not used by this program
    // Only leave tracking reaches the window system. TME_CANCEL stops it for hwndTrack.
    return WS().TrackLeave(tme->hwndTrack, (tme->dwFlags & TME_CANCEL) != 0) ? TRUE : FALSE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    return WS().SetCursorTo(cursor);
}

HCURSOR GetCursor()
{
    return WS().CursorNow();
}

BOOL GetCursorPos(POINT* pt)
{
    if (pt == nullptr)
        return FALSE;
    int x = 0, y = 0;
    // Read from the backend, not from the last message, so it can differ from GetMessagePos.
    WS().GetBackend().PointerPosition(x, y);
    *pt = POINT{x, y};
    return TRUE;
}

HCURSOR LoadCursor(HINSTANCE instance, const char* name)
{
    using platform::SystemCursor;
    // Only integer resource ids are accepted; named resources give null.
    if (!IS_INTRESOURCE(name))
        return nullptr;
    int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
    // A null instance selects the system cursors. An id with no mapping gives null and is not
    // looked up among resources.
    if (instance == nullptr) {
        switch (id) {
        case IDC_ARROW_ID:
            return platform::SystemCursorHandle(SystemCursor::Arrow);
        case IDC_IBEAM_ID:
            return platform::SystemCursorHandle(SystemCursor::IBeam);
        case IDC_WAIT_ID:
            return platform::SystemCursorHandle(SystemCursor::Wait);
        case IDC_CROSS_ID:
            return platform::SystemCursorHandle(SystemCursor::Cross);
        case IDC_SIZEALL_ID:
            return platform::SystemCursorHandle(SystemCursor::SizeAll);
        case IDC_SIZENWSE_ID:
            return platform::SystemCursorHandle(SystemCursor::SizeNWSE);
        case IDC_SIZENESW_ID:
            return platform::SystemCursorHandle(SystemCursor::SizeNESW);
        case IDC_SIZEWE_ID:
            return platform::SystemCursorHandle(SystemCursor::SizeWE);
        case IDC_SIZENS_ID:
            return platform::SystemCursorHandle(SystemCursor::SizeNS);
        case IDC_NO_ID:
            return platform::SystemCursorHandle(SystemCursor::No);
        case IDC_HAND_ID:
            return platform::SystemCursorHandle(SystemCursor::Hand);
        default:
            return nullptr;
        }
    }
    // Any non-null instance looks up a cursor resource by id; which instance it is does not
    // matter.
    return platform::LoadCursorResource(id);
}

HICON LoadIcon(HINSTANCE, const char* name)
{
    // The instance is ignored, and only integer ids are loaded; the same holds for LoadBitmap.
    if (!IS_INTRESOURCE(name))
        return nullptr;
    return platform::LoadIconResource(static_cast<int>(reinterpret_cast<std::uintptr_t>(name)));
}

HBITMAP LoadBitmap(HINSTANCE, const char* name)
{
    if (!IS_INTRESOURCE(name))
        return nullptr;
    return platform::LoadBitmapResource(static_cast<int>(reinterpret_cast<std::uintptr_t>(name)));
}

// ---- painting -------------------------------------------------------------------

BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase)
{
    if (!Live(hwnd))
        return FALSE;
    // Children are invalidated with the window unless it has WS_CLIPCHILDREN.
    WS().Invalidate(hwnd, rc, erase != FALSE, !(hwnd->style & WS_CLIPCHILDREN));
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT*)
{
    if (!Live(hwnd))
        return FALSE;
    // The rectangle is ignored, and the whole window is validated.
    WS().Validate(hwnd);
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags)
{
    if (!Live(hwnd))
        return FALSE;
    RECT box{};
    // A region is used only through its bounding box, and only when no rectangle was given.
    if (rgn != nullptr && rc == nullptr && GetRgnBox(rgn, &box) != ERROR)
        rc = &box;
    // RDW_ALLCHILDREN always includes children. Otherwise they are included unless RDW_NOCHILDREN
    // is set or the window clips its children.
    bool children = (flags & RDW_ALLCHILDREN) ||
                    (!(flags & RDW_NOCHILDREN) && !(hwnd->style & WS_CLIPCHILDREN));
    // The steps run in this order. So RDW_INVALIDATE with RDW_VALIDATE leaves the window valid,
    // and RDW_UPDATENOW paints whatever is still invalid after both.
    if (flags & RDW_INVALIDATE)
        WS().Invalidate(hwnd, rc, (flags & RDW_ERASE) != 0, children);
    if (flags & RDW_FRAME)
        hwnd->needsNcPaint = true;
    if (flags & RDW_VALIDATE)
        WS().Validate(hwnd);
    if (flags & RDW_UPDATENOW)
        WS().PaintNow(hwnd, children);
    return TRUE;
}

BOOL UpdateWindow(HWND hwnd)
{
    if (!Live(hwnd))
        return FALSE;
    // Children are always included, whatever the window's clipping style.
    WS().PaintNow(hwnd, true);
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL)
{
    if (!Live(hwnd))
        return FALSE;
    // An empty rectangle comes back when nothing needs painting; the erase flag is ignored.
    if (rc)
        *rc = hwnd->needsPaint ? hwnd->update : RECT{};
    return hwnd->needsPaint ? TRUE : FALSE;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    if (ps == nullptr)
        return nullptr;
    return WS().BeginPaintOf(hwnd, *ps);
}

BOOL EndPaint(HWND, const PAINTSTRUCT* ps)
{
    // The DC that BeginPaint put in ps is deleted here. Each BeginPaint must be paired with
    // exactly one EndPaint on the same PAINTSTRUCT, or the DC is never freed.
    if (ps && ps->hdc)
        DeleteDC(ps->hdc);
    return TRUE;
}

HDC GetDC(HWND hwnd)
{
    // A null window gives a screen DC, and a dead one gives null. GetDC and GetWindowDC differ
    // only in the flag they pass to WindowDC.
    if (hwnd == nullptr)
        return platform::CreateScreenDC();
    return Live(hwnd) ? WS().WindowDC(hwnd, true) : nullptr;
}

HDC GetWindowDC(HWND hwnd)
{
    if (hwnd == nullptr)
        return platform::CreateScreenDC();
    return Live(hwnd) ? WS().WindowDC(hwnd, false) : nullptr;
}

int ReleaseDC(HWND, HDC dc)
{
    // Every DC is deleted rather than returned to a cache, and the window argument is ignored.
    return dc && DeleteDC(dc) ? 1 : 0;
}

// ---- system -----------------------------------------------------------------------

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
        // The screen size comes from the backend. Every other known metric is a fixed number, and
        // unknown indices give 0.
        return WS().GetBackend().ScreenWidth();
    case SM_CYSCREEN:
        return WS().GetBackend().ScreenHeight();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return 17;
    case SM_CYCAPTION:
        return 19;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR:
        return 32;
    case SM_CXSMICON:
    case SM_CYSMICON:
        return 16;
    case SM_CXEDGE:
    case SM_CYEDGE:
        return 2;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK:
        return 4;
    default:
        return 0;
    }
}

BOOL SystemParametersInfo(UINT action, UINT, void* data, UINT)
{
    if (action != SPI_GETNONCLIENTMETRICS || data == nullptr)
        return FALSE;
    // The structure is reset to its declared defaults, cbSize included, so the caller's cbSize is
    // neither checked nor kept.
    auto* m = static_cast<NONCLIENTMETRICS*>(data);
    *m = NONCLIENTMETRICS{};
    LOGFONT message = platform::MessageLogFont();
    m->lfCaptionFont = message;
    // All five fonts are the message font; only the caption font is made bold.
    m->lfCaptionFont.lfWeight = FW_BOLD;
    m->lfSmCaptionFont = message;
    m->lfMenuFont = message;
    m->lfStatusFont = message;
    m->lfMessageFont = message;
    return TRUE;
}

int MulDiv(int number, int numerator, int denominator)
{
    // A zero denominator gives -1.
    if (denominator == 0)
        return -1;
    // The 64-bit product keeps number times numerator from overflowing before the division.
    long long p = static_cast<long long>(number) * numerator;
    long long half = (denominator > 0 ? denominator : -denominator) / 2;
    // Rounds half away from zero. MulDiv(5, 1, 2) is (5+1)/2 = 3, and MulDiv(-5, 1, 2) is (-5-1)/2
    // = -3. A negative denominator gives the same magnitudes with the opposite sign.
    long long q = p >= 0 ? (p + half) / denominator : (p - half) / denominator;
    return static_cast<int>(q);
}

// ---- the default window procedure -------------------------------------------------

namespace {

LRESULT OnNcHitTest(HWND hwnd, LPARAM lParam)
{
    WindowSystem& ws = WS();
    POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT wr = ws.WindowRectOnScreen(hwnd);
    // Tests run in order: outside the window rectangle is HTNOWHERE, then the client area (origin
    // plus client size) is HTCLIENT, then the caption band, and anything else is HTBORDER.
    if (p.x < wr.left || p.y < wr.top || p.x >= wr.right || p.y >= wr.bottom)
        return HTNOWHERE;
    POINT o = ws.ClientOriginOnScreen(hwnd);
    RECT cr = ws.ClientRect(hwnd);
    if (p.x >= o.x && p.y >= o.y && p.x < o.x + cr.right && p.y < o.y + cr.bottom)
        return HTCLIENT;
    RECT ins = ws.NonClientInsets(hwnd);
    // A top inset larger than the left one counts as a caption. Insets of left 3 and top 22 make
    // the top 22 rows HTCAPTION, while equal insets on every side give only HTBORDER.
    if (ins.top > ins.left && p.y < wr.top + ins.top)
        return HTCAPTION;
    return HTBORDER;
}

// A frame, where the window has one.
LRESULT OnNcPaint(HWND hwnd)
{
    WindowSystem& ws = WS();
    RECT ins = ws.NonClientInsets(hwnd);
    // Without a left or top inset there is no frame to draw.
    if (ins.left == 0 && ins.top == 0)
        return 0;
    HDC dc = GetWindowDC(hwnd);
    RECT wr = ws.WindowRectOnScreen(hwnd);
    // The frame is drawn in window-relative coordinates: the window's size placed at (0, 0).
    RECT r{0, 0, wr.right - wr.left, wr.bottom - wr.top};
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    ReleaseDC(hwnd, dc);
    return 0;
}

// Painting nothing still validates the window.
LRESULT OnPaint(HWND hwnd)
{
    PAINTSTRUCT ps;
    BeginPaint(hwnd, &ps);
    EndPaint(hwnd, &ps);
    return 0;
}

// The class background brush, if there is one, fills the client area.
LRESULT OnEraseBkgnd(HWND hwnd, WPARAM wParam)
{
    HBRUSH brush = ClassBrush(hwnd);
    // wParam carries the DC. Without a DC or a brush nothing is drawn, and 0 says the background
    // was not erased.
    if (brush == nullptr || wParam == 0)
        return 0;
    RECT cr = WS().ClientRect(hwnd);
    FillRect(reinterpret_cast<HDC>(wParam), &cr, brush);
    return 1;
}

LRESULT OnSetText(HWND hwnd, LPARAM lParam)
{
    // A null lParam stores empty text. For a top-level, the text also becomes the native window
    // title.
    hwnd->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
    if (hwnd->top)
        WS().GetBackend().SetTopLevelTitle(hwnd->top->native, hwnd->text);
    return TRUE;
}

LRESULT OnGetText(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // A zero size or a null buffer copies nothing, not even a terminator.
    if (wParam == 0 || lParam == 0)
        return 0;
    // wParam is the buffer size including the terminator. Text "hello" with wParam 4 copies "hel"
    // plus a NUL and returns 3.
    size_t n = std::min(hwnd->text.size(), static_cast<size_t>(wParam) - 1);
    std::memcpy(reinterpret_cast<char*>(lParam), hwnd->text.data(), n);
    reinterpret_cast<char*>(lParam)[n] = '\0';
    return static_cast<LRESULT>(n);
}

LRESULT OnSetFont(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    hwnd->font = reinterpret_cast<HFONT>(wParam);
    // The low word of lParam is the redraw flag; when it is set, the whole window is invalidated
    // and erased.
    if (LOWORD(static_cast<std::uintptr_t>(lParam)))
        InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

// The display shows the big icon, or the small one while there is no big one.
LRESULT OnSetIcon(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // icons[1] holds the big icon and icons[0] the small one. Any wParam other than ICON_BIG picks
    // the small slot.
    UINT which = wParam == ICON_BIG ? 1 : 0;
    HICON old = hwnd->icons[which];
    hwnd->icons[which] = reinterpret_cast<HICON>(lParam);
    // Clearing an icon (lParam 0) leaves the native icon as it was.
    if (hwnd->top && lParam != 0 && (which == 1 || hwnd->icons[1] == nullptr))
        WS().GetBackend().SetTopLevelIcon(
            hwnd->top->native,
            platform::IconImagesOf(reinterpret_cast<HICON>(lParam), hwnd->top->surface.scale));
    // The previous icon of that slot is returned.
    return reinterpret_cast<LRESULT>(old);
}

// Close, minimise and restore act on the top-level; a move is left to the
// window manager, which moves the window with the pointer.
LRESULT OnSysCommand(HWND hwnd, WPARAM wParam)
{
    WindowSystem& ws = WS();
    HWND top = ws.TopLevelOf(hwnd);
    // The low bits are masked off before comparing, because OnNcLButtonDown sends SC_MOVE combined
    // with HTCAPTION.
    switch (wParam & kSysCommandMask) {
    case SC_CLOSE:
        SendMessage(top, WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
        ShowWindow(top, SW_MINIMIZE);
        break;
    case SC_RESTORE:
        ShowWindow(top, SW_RESTORE);
        break;
    case SC_MOVE: {
        int x = 0, y = 0;
        ws.GetBackend().PointerPosition(x, y);
        // Only a window with top-level state can be dragged; for any other window SC_MOVE does
        // nothing.
        if (top->top)
            ws.GetBackend().BeginMoveDrag(top->top->native, x, y);
        break;
    }
    default:
        break;
    }
    return 0;
}

// A press on the caption activates the window and starts moving it.
LRESULT OnNcLButtonDown(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    if (wParam == HTCAPTION) {
        WindowSystem& ws = WS();
        HWND top = ws.TopLevelOf(hwnd);
        // Activation comes before the move starts, and happens only if the top-level is not
        // already active and may be activated.
        if (ws.Active() != top && ws.CanActivate(top))
            ws.Activate(top);
        SendMessage(top, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
    }
    return 0;
}

// The parent decides first; then the class cursor over the client area, the
// arrow elsewhere.
LRESULT OnSetCursor(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // A nonzero answer from the parent means it has set the cursor, so the default stops there.
    if (hwnd->parent && SendMessage(hwnd->parent, WM_SETCURSOR, wParam, lParam))
        return TRUE;
    // The hit-test code is the signed low word of lParam.
    int hit = static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lParam)));
    if (hit == HTCLIENT) {
        // Without a class cursor, the cursor is left as it is over the client area.
        if (hwnd->cls->wc.hCursor)
            SetCursor(hwnd->cls->wc.hCursor);
        return FALSE;
    }
    SetCursor(platform::SystemCursorHandle(platform::SystemCursor::Arrow));
    return FALSE;
}

LRESULT OnMouseActivate(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    if (hwnd->parent) {
        // The first nonzero answer from an ancestor wins; with none, MA_ACTIVATE.
        LRESULT r = SendMessage(hwnd->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r)
            return r;
    }
    return MA_ACTIVATE;
}

// An activated window gives the focus back to the child that last had it
// (or takes it itself), unless the focus already is inside it.
LRESULT OnActivate(HWND hwnd, WPARAM wParam)
{
    WindowSystem& ws = WS();
    // Deactivation, a minimised window, or a window without top-level state leaves the focus
    // untouched.
    if (LOWORD(wParam) != WA_INACTIVE && !(hwnd->style & WS_MINIMIZE) && hwnd->top) {
        HWND restore = hwnd->top->lastFocus;
        // The remembered focus is used only if it is still live, visible, and this window or
        // inside it; otherwise the window itself takes the focus.
        if (!ws.IsLive(restore) || !(restore == hwnd || IsChild(hwnd, restore)) ||
            !ws.IsVisible(restore))
            restore = hwnd;
        HWND focus = ws.Focus();
        if (!(focus && (focus == hwnd || IsChild(hwnd, focus))))
            ws.SetFocusTo(restore);
    }
    return 0;
}

// F1 asks for help.
LRESULT OnKeyDown(HWND hwnd, WPARAM wParam)
{
    if (wParam == VK_F1) {
        HELPINFO hi;
        hi.iContextType = HELPINFO_WINDOW;
        hi.iCtrlId = static_cast<int>(hwnd->id);
        hi.hItemHandle = hwnd;
        hi.MousePos = WS().PointerPos();
        // hi lives on the stack, so handlers may use the pointer only during this synchronous
        // send.
        SendMessage(hwnd, WM_HELP, 0, reinterpret_cast<LPARAM>(&hi));
    }
    return 0;
}

// Alt+F4 closes the top-level; Shift+F10 asks for the context menu.
LRESULT OnSysKeyDown(HWND hwnd, WPARAM wParam, LPARAM lParam)
{
    // The Alt flag is read from the key data's high word. The close is posted, so it arrives as
    // WM_SYSCOMMAND after the current message and reaches WM_CLOSE through OnSysCommand.
    if (wParam == VK_F4 && (HIWORD(static_cast<std::uintptr_t>(lParam)) & KF_ALTDOWN))
        PostMessage(WS().TopLevelOf(hwnd), WM_SYSCOMMAND, SC_CLOSE, 0);
    else if (wParam == VK_F10 && (GetKeyState(VK_SHIFT) & kKeyStateDown))
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), kContextMenuFromKeyboard);
    return 0;
}

// The menu key asks for the context menu when it is let go.
LRESULT OnKeyUp(HWND hwnd, WPARAM wParam)
{
    if (wParam == VK_APPS)
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd), kContextMenuFromKeyboard);
    return 0;
}

LRESULT OnCancelMode(HWND hwnd)
{
    // Capture is released only when this window holds it.
    if (WS().Capture() == hwnd)
        ReleaseCapture();
    return 0;
}

} // namespace

LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    WindowSystem& ws = WS();
    // Dead handles and the desktop get 0 for every message, which lets the handlers below read
    // hwnd's fields.
    if (!ws.IsLive(hwnd) || hwnd == ws.Desktop())
        return 0;
    switch (msg) {
    case WM_NCCREATE:
    case WM_NCACTIVATE:
        // TRUE lets creation and the non-client activation change go ahead.
        return TRUE;
    case WM_NCHITTEST:
        return OnNcHitTest(hwnd, lParam);
    case WM_NCPAINT:
        return OnNcPaint(hwnd);
    case WM_PAINT:
        return OnPaint(hwnd);
    case WM_ERASEBKGND:
    case WM_ICONERASEBKGND:
        return OnEraseBkgnd(hwnd, wParam);
    case WM_SETTEXT:
        return OnSetText(hwnd, lParam);
    case WM_GETTEXT:
        return OnGetText(hwnd, wParam, lParam);
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(hwnd->text.size());
    case WM_SETFONT:
        return OnSetFont(hwnd, wParam, lParam);
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(hwnd->font);
    case WM_SETICON:
        return OnSetIcon(hwnd, wParam, lParam);
    case WM_GETICON:
        // Uses the same slot rule as OnSetIcon.
        return reinterpret_cast<LRESULT>(hwnd->icons[wParam == ICON_BIG ? 1 : 0]);
    case WM_QUERYDRAGICON:
        // The drag icon is the big icon, or null when none was set.
        return reinterpret_cast<LRESULT>(hwnd->icons[1]);
    case WM_CLOSE:
        // The default close destroys the window; a procedure that handles WM_CLOSE itself keeps
        // the window.
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        return OnSysCommand(hwnd, wParam);
    case WM_NCLBUTTONDOWN:
        return OnNcLButtonDown(hwnd, wParam, lParam);
    case WM_SETCURSOR:
        return OnSetCursor(hwnd, wParam, lParam);
    case WM_MOUSEACTIVATE:
        return OnMouseActivate(hwnd, wParam, lParam);
    case WM_ACTIVATE:
        return OnActivate(hwnd, wParam);
    case WM_MOUSEWHEEL:
    case WM_HELP:
        // Passed up to the parent.
        return hwnd->parent ? SendMessage(hwnd->parent, msg, wParam, lParam) : 0;
    case WM_KEYDOWN:
        return OnKeyDown(hwnd, wParam);
    case WM_SYSKEYDOWN:
        return OnSysKeyDown(hwnd, wParam, lParam);
    case WM_KEYUP:
        return OnKeyUp(hwnd, wParam);
    case WM_RBUTTONUP: {
        // The release point is turned into screen coordinates for WM_CONTEXTMENU, and each
        // coordinate is cut to 16 bits when packed.
        POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(hwnd, &pt);
        SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                    MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)));
        return 0;
    }
    case WM_CONTEXTMENU:
        // A child without a menu of its own leaves it to its parent.
        return hwnd->parent ? SendMessage(hwnd->parent, msg, wParam, lParam) : 0;
    case WM_CANCELMODE:
        return OnCancelMode(hwnd);
    default:
        // Any message not listed returns 0.
        return 0;
    }
}
