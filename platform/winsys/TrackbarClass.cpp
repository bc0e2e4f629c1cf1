// The trackbar (slider) class: keeps a range and a position, draws a plain
// channel and thumb, and reports moves to its parent with WM_HSCROLL.

#include "platform/base/TrackRange.h"
#include "platform/winsys/internal/WindowSystem.h"

#include <algorithm>
#include <utility>

namespace platform {

namespace {

struct TrackState : ControlState
{
    // Starts with the range 0..100 at position 0.
    TrackRange range{0, 100, 0};
    int line = 1;
    int page = 20;
    bool dragging = false;
};

TrackState& State(HWND h)
{
    return ControlStateOf<TrackState>(h);
}

constexpr int kThumbWidth = 10;

// The pixels the thumb's left edge can move across: the client width minus the thumb, and never
// negative.
int Travel(HWND h)
{
    RECT rc;
    GetClientRect(h, &rc);
    return std::max<int>(rc.right - kThumbWidth, 0);
}

RECT ThumbRect(HWND h)
{
    RECT rc;
    GetClientRect(h, &rc);
    // The thumb's left edge is found by mapping the position onto Travel.
    const int x = State(h).range.PixelOf(Travel(h));
    return RECT{x, 0, x + kThumbWidth, rc.bottom};
}

// The pointer holds the thumb by its middle.
int PosFromX(HWND h, int x)
{
    const TrackRange& range = State(h).range;
    // At least 1 is passed, so a control narrower than the thumb still has a nonzero travel; the
    // result is clamped into the range.
    return range.Clamp(range.PositionAt(x - kThumbWidth / 2, std::max(Travel(h), 1)));
}

void Notify(HWND h, UINT code)
{
    // The high word of WPARAM carries the position truncated to 16 bits, so receivers needing the
    // full value should send TBM_GETPOS; nothing is sent without a parent.
    if (h->parent)
        SendMessage(h->parent, (h->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL,
                    MAKEWPARAM(static_cast<WORD>(code), static_cast<WORD>(State(h).range.position)),
                    reinterpret_cast<LPARAM>(h));
}

void SetPos(HWND h, int pos, bool redraw)
{
    TrackRange& range = State(h).range;
    // Every path that changes the position goes through Clamp.
    range.position = range.Clamp(pos);
    if (redraw)
        InvalidateRect(h, nullptr, TRUE);
}

void Paint(HWND h)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
    // The channel is inset by half a thumb at each end, so the thumb's middle covers it from end
    // to end.
    RECT channel{kThumbWidth / 2, rc.bottom / 2 - 2, rc.right - kThumbWidth / 2, rc.bottom / 2 + 2};
    DrawEdge(dc, &channel, EDGE_SUNKEN, BF_RECT);
    RECT thumb = ThumbRect(h);
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &thumb, EDGE_RAISED, BF_RECT);
    EndPaint(h, &ps);
}

// A new range keeps the position inside it.
LRESULT SetRange(HWND h, int min, int max, bool redraw)
{
    TrackRange& range = State(h).range;
    range.min = min;
    range.max = max;
    SetPos(h, range.position, redraw);
    return 0;
}

// A press on the thumb starts dragging it; elsewhere on the channel it
// moves a page towards the press.
LRESULT OnLButtonDown(HWND h, LPARAM lp)
{
    TrackState& st = State(h);
    // Taking the focus lets the arrow keys in OnKeyDown work after a click.
    SetFocus(h);
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    RECT thumb = ThumbRect(h);
    if (PtInRect(&thumb, p)) {
        st.dragging = true;
        // Capture keeps WM_MOUSEMOVE and WM_LBUTTONUP coming while the pointer is off the control.
        SetCapture(h);
        return 0;
    }
    bool up = p.x < thumb.left;
    // For example, at position 50 with a page of 20, a press left of the thumb goes to 30, and
    // SetPos clamps the result.
    SetPos(h, st.range.position + (up ? -st.page : st.page), true);
    Notify(h, up ? TB_PAGEUP : TB_PAGEDOWN);
    Notify(h, TB_ENDTRACK);
    return 0;
}

LRESULT OnMouseMove(HWND h, LPARAM lp)
{
    if (State(h).dragging) {
        SetPos(h, PosFromX(h, GET_X_LPARAM(lp)), true);
        Notify(h, TB_THUMBTRACK);
    }
    return 0;
}

LRESULT OnLButtonUp(HWND h)
{
    TrackState& st = State(h);
    if (st.dragging) {
        st.dragging = false;
        // Capture is released only if it is still held here; another window may have taken it.
        if (GetCapture() == h)
            ReleaseCapture();
        Notify(h, TB_THUMBPOSITION);
        Notify(h, TB_ENDTRACK);
    }
    return 0;
}

// Arrows move a line, Page Up and Down a page, Home and End to the ends.
LRESULT OnKeyDown(HWND h, WPARAM wp, LPARAM lp)
{
    TrackState& st = State(h);
    // Each key notifies its code and TB_ENDTRACK, even when clamping leaves the position
    // unchanged.
    int p = st.range.position;
    UINT code;
    switch (wp) {
    case VK_LEFT:
    case VK_UP:
        p -= st.line;
        code = TB_LINEUP;
        break;
    case VK_RIGHT:
    case VK_DOWN:
        p += st.line;
        code = TB_LINEDOWN;
        break;
    case VK_PRIOR:
        p -= st.page;
        code = TB_PAGEUP;
        break;
    case VK_NEXT:
        p += st.page;
        code = TB_PAGEDOWN;
        break;
    case VK_HOME:
        p = st.range.min;
        code = TB_TOP;
        break;
    case VK_END:
        p = st.range.max;
        code = TB_BOTTOM;
        break;
    default:
        // Any other key is passed on without moving the position.
        return DefWindowProc(h, WM_KEYDOWN, wp, lp);
    }
    SetPos(h, p, true);
    Notify(h, code);
    Notify(h, TB_ENDTRACK);
    return 0;
}

} // namespace

LRESULT TrackbarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    TrackState& st = State(h);
    switch (msg) {
    case TBM_GETPOS:
        return st.range.position;
    case TBM_GETRANGEMIN:
        return st.range.min;
    case TBM_GETRANGEMAX:
        return st.range.max;
    case TBM_SETPOS:
        SetPos(h, static_cast<int>(lp), wp != 0);
        return 0;
    case TBM_SETRANGE:
        // Both limits are packed into lp as signed 16-bit words, minimum low and maximum high; the
        // single-limit messages take the full lp.
        return SetRange(h, static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lp))),
                        static_cast<short>(HIWORD(static_cast<std::uintptr_t>(lp))), wp != 0);
    case TBM_SETRANGEMIN:
        return SetRange(h, static_cast<int>(lp), st.range.max, wp != 0);
    case TBM_SETRANGEMAX:
        return SetRange(h, st.range.min, static_cast<int>(lp), wp != 0);
    case TBM_SETPAGESIZE:
        // Returns the previous size.
        return std::exchange(st.page, static_cast<int>(lp));
    case TBM_GETPAGESIZE:
        return st.page;
    case TBM_SETLINESIZE:
        return std::exchange(st.line, static_cast<int>(lp));
    case TBM_GETLINESIZE:
        return st.line;
    case WM_PAINT:
        Paint(h);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_LBUTTONDOWN:
        return OnLButtonDown(h, lp);
    case WM_MOUSEMOVE:
        return OnMouseMove(h, lp);
    case WM_LBUTTONUP:
        return OnLButtonUp(h);
    case WM_CAPTURECHANGED:
        // Losing capture ends a drag without the TB_THUMBPOSITION and TB_ENDTRACK that OnLButtonUp
        // sends.
        st.dragging = false;
        return 0;
    case WM_KEYDOWN:
        return OnKeyDown(h, wp, lp);
    case WM_GETDLGCODE:
        // Claims the arrow keys, so a dialog hands them to OnKeyDown instead of using them to move
        // the focus.
        return DLGC_WANTARROWS;
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

} // namespace platform
