// The push button class: pressed while the left button is held over it,
// BN_CLICKED to the parent on release; owner-drawn through WM_DRAWITEM.

#include "platform/winsys/internal/WindowSystem.h"

namespace platform {

namespace {

// pushed selects the sunken look and BST_PUSHED; tracking holds only from a left press until its
// release or loss of capture; focused adds the focus rectangle and ODS_FOCUS.
struct ButtonState : ControlState
{
    bool pushed = false;
    bool tracking = false;
    bool focused = false;
};

ButtonState& State(HWND h)
{
    return ControlStateOf<ButtonState>(h);
}

bool OwnerDraw(HWND h)
{
    return (h->style & BS_TYPEMASK) == BS_OWNERDRAW;
}

void Draw(HWND h, HDC dc)
{
    ButtonState& st = State(h);
    RECT rc;
    GetClientRect(h, &rc);
    // An owner-drawn button paints nothing itself: it hands its id, state flags and client
    // rectangle to the parent through WM_DRAWITEM, so with no parent nothing is drawn.
    if (OwnerDraw(h)) {
        DRAWITEMSTRUCT dis;
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = static_cast<UINT>(h->id);
        dis.itemAction = ODA_DRAWENTIRE;
        dis.itemState = (st.pushed ? ODS_SELECTED : 0) | (st.focused ? ODS_FOCUS : 0) |
                        ((h->style & WS_DISABLED) ? ODS_DISABLED : 0);
        dis.hwndItem = h;
        dis.hDC = dc;
        dis.rcItem = rc;
        if (h->parent)
            SendMessage(h->parent, WM_DRAWITEM, h->id, reinterpret_cast<LPARAM>(&dis));
        return;
    }
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    RECT edge = rc;
    DrawEdge(dc, &edge, st.pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(ControlFont(h)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor((h->style & WS_DISABLED) ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
    RECT text = rc;
    // The label moves one pixel right and down while pushed, so a client rectangle of (0,0,80,24)
    // draws its text in (1,1,81,25) and looks pressed in with the sunken edge.
    if (st.pushed)
        OffsetRect(&text, 1, 1);
    DrawText(dc, h->text, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (st.focused) {
        RECT f = rc;
        // The focus rectangle sits 3 pixels inside each side, so it stays within the raised or
        // sunken edge.
        InflateRect(&f, -3, -3);
        DrawFocusRect(dc, &f);
    }
    SelectObject(dc, old);
}

void Redraw(HWND h)
{
    // Painting at once, rather than at the next WM_PAINT, shows the press or release before the
    // caller goes on to capture changes or the click.
    InvalidateRect(h, nullptr, FALSE);
    UpdateWindow(h);
}

void Click(HWND h)
{
    NotifyParent(h, BN_CLICKED);
}

LRESULT OnPaint(HWND h)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    Draw(h, dc);
    EndPaint(h, &ps);
    return 0;
}

// A press pushes the button and tracks the pointer until the release.
LRESULT OnLButtonDown(HWND h)
{
    ButtonState& st = State(h);
    // Taking focus can run other windows' handlers, which may destroy this button, so its liveness
    // is checked before capturing the pointer.
    SetFocus(h);
    if (!WindowSystem::Get().IsLive(h))
        return 0;
    SetCapture(h);
    st.tracking = true;
    st.pushed = true;
    Redraw(h);
    return 0;
}

// While tracking, the button is pushed only while the pointer is over it.
LRESULT OnMouseMove(HWND h, LPARAM lp)
{
    ButtonState& st = State(h);
    if (!st.tracking)
        return 0;
    RECT rc;
    GetClientRect(h, &rc);
    // lp holds client coordinates; PtInRect leaves out the right and bottom edges, so on an
    // 80-pixel-wide button x = 80 counts as outside and un-pushes it.
    bool inside = PtInRect(&rc, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}) != FALSE;
    if (inside != st.pushed) {
        st.pushed = inside;
        Redraw(h);
    }
    return 0;
}

// A release over the button clicks it.
LRESULT OnLButtonUp(HWND h)
{
    ButtonState& st = State(h);
    if (!st.tracking)
        return 0;
    // The click depends on where the pointer was at the last move: released after sliding off,
    // pushed is false and no BN_CLICKED is sent.
    bool click = st.pushed;
    st.tracking = false;
    st.pushed = false;
    // tracking is cleared first, so the WM_CAPTURECHANGED that ReleaseCapture sends finds nothing
    // to cancel.
    if (GetCapture() == h)
        ReleaseCapture();
    Redraw(h);
    // The notification comes last, after every state change, and only if the button survived the
    // capture release and redraw.
    if (click && WindowSystem::Get().IsLive(h))
        Click(h);
    return 0;
}

// Losing capture mid-press, to another window, cancels the press with no click.
LRESULT OnCaptureChanged(HWND h)
{
    ButtonState& st = State(h);
    if (st.tracking) {
        st.tracking = false;
        st.pushed = false;
        Redraw(h);
    }
    return 0;
}

// The space bar pushes the button; its release clicks it.
LRESULT OnKeyDown(HWND h, WPARAM wp, LPARAM lp)
{
    if (wp != VK_SPACE)
        return DefWindowProc(h, WM_KEYDOWN, wp, lp);
    State(h).pushed = true;
    Redraw(h);
    return 0;
}

LRESULT OnKeyUp(HWND h, WPARAM wp, LPARAM lp)
{
    // Only a space release after a space press handled here clicks; a release with pushed already
    // cleared, say by a mouse release, goes to the default handling.
    if (wp != VK_SPACE || !State(h).pushed)
        return DefWindowProc(h, WM_KEYUP, wp, lp);
    State(h).pushed = false;
    Redraw(h);
    Click(h);
    return 0;
}

LRESULT OnFocusChange(HWND h, bool focused)
{
    State(h).focused = focused;
    InvalidateRect(h, nullptr, FALSE);
    return 0;
}

LRESULT GetDlgCode(HWND h)
{
    // Tells the dialog manager whether this button is the default one, from the style's type bits.
    return DLGC_BUTTON | ((h->style & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON
                                                                       : DLGC_UNDEFPUSHBUTTON);
}

LRESULT GetState(HWND h)
{
    return (State(h).pushed ? BST_PUSHED : 0) | (State(h).focused ? BST_FOCUS : 0);
}

LRESULT SetState(HWND h, WPARAM wp)
{
    // Changes only the look; tracking stays off, so no click follows.
    State(h).pushed = wp != 0;
    Redraw(h);
    return 0;
}

LRESULT SetStyle(HWND h, WPARAM wp, LPARAM lp)
{
    // Only the type bits of the style are replaced; a nonzero lp repaints with erase.
    h->style = (h->style & ~BS_TYPEMASK) | (static_cast<DWORD>(wp) & BS_TYPEMASK);
    if (lp)
        InvalidateRect(h, nullptr, TRUE);
    return 0;
}

LRESULT OnSetText(HWND h, WPARAM wp, LPARAM lp)
{
    LRESULT r = DefWindowProc(h, WM_SETTEXT, wp, lp);
    InvalidateRect(h, nullptr, FALSE);
    return r;
}

} // namespace

LRESULT ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_CREATE:
        State(h);
        return 0;
    case WM_PAINT:
        return OnPaint(h);
    case WM_ERASEBKGND:
        return 1; // the face covers the whole client area
    case WM_LBUTTONDOWN:
    // A double-click is treated as a fresh press, so two quick clicks give two BN_CLICKED.
    case WM_LBUTTONDBLCLK:
        return OnLButtonDown(h);
    case WM_MOUSEMOVE:
        return OnMouseMove(h, lp);
    case WM_LBUTTONUP:
        return OnLButtonUp(h);
    case WM_CAPTURECHANGED:
        return OnCaptureChanged(h);
    case WM_KEYDOWN:
        return OnKeyDown(h, wp, lp);
    case WM_KEYUP:
        return OnKeyUp(h, wp, lp);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return OnFocusChange(h, msg == WM_SETFOCUS);
    case WM_ENABLE:
        InvalidateRect(h, nullptr, FALSE);
        return 0;
    case WM_GETDLGCODE:
        return GetDlgCode(h);
    case BM_GETSTATE:
        return GetState(h);
    case BM_SETSTATE:
        return SetState(h, wp);
    case BM_SETSTYLE:
        return SetStyle(h, wp, lp);
    case BM_CLICK:
        // The notification is sent at once, with no pushed look shown.
        Click(h);
        return 0;
    case WM_SETTEXT:
        return OnSetText(h, wp, lp);
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

} // namespace platform
