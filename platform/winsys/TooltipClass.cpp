// The tooltip class: tools are rectangles of windows with a text; messages
// relayed to the control show the tip of the tool under the pointer after a
// pause, below the pointer, until it moves off, clicks or the tip times out.

#include "platform/winsys/internal/WindowSystem.h"

#include <algorithm>

namespace platform {

namespace {

// With TTF_IDISHWND, the hit area is the window's whole client rectangle and rect is ignored.
struct Tool
{
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT flags = 0;
    RECT rect{};
    std::string text;
};

// current and shown are indexes into tools, or -1; the delays are in milliseconds.
struct TipState : ControlState
{
    std::vector<Tool> tools;
    int current = -1; // tool under the pointer
    int shown = -1;   // tool whose tip is showing
    bool active = true;
    UINT initial = 500;
    UINT autopop = 5000;
    UINT reshow = 100;
    // When the last tip was hidden, measured on WindowSystem's Now() clock, so PointerMoved can
    // use the shorter reshow delay.
    std::uint64_t lastHidden = 0;
};

constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kPopTimer = 2;
constexpr int kPadX = 4;
constexpr int kPadY = 2;

TipState& State(HWND h)
{
    return ControlStateOf<TipState>(h);
}

// A tool is identified by its window and id together; the result is an index into tools, or -1.
int FindTool(TipState& st, HWND hwnd, UINT_PTR id)
{
    for (size_t i = 0; i < st.tools.size(); ++i) {
        if (st.tools[i].hwnd == hwnd && st.tools[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

void Hide(HWND h)
{
    TipState& st = State(h);
    KillTimer(h, kPopTimer);
    // lastHidden is only updated when a tip was actually showing, so repeated Hide calls do not
    // push it forward.
    if (st.shown >= 0) {
        st.shown = -1;
        st.lastHidden = WindowSystem::Get().Now();
        ShowWindow(h, SW_HIDE);
    }
}

void ShowTip(HWND h)
{
    WindowSystem& ws = WindowSystem::Get();
    TipState& st = State(h);
    // Does nothing while the control is inactive or when current no longer indexes a tool.
    if (st.current < 0 || st.current >= static_cast<int>(st.tools.size()) || !st.active)
        return;
    const Tool& tool = st.tools[static_cast<size_t>(st.current)];
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(ControlFont(h)));
    SIZE ext{};
    GetTextExtentPoint32(dc, tool.text, &ext);
    SelectObject(dc, old);
    DeleteDC(dc);
    // Text size plus padding and a one-pixel border on each side; for example, 60×13 text gives a
    // 70×19 window.
    int w = ext.cx + 2 * kPadX + 2;
    int ht = ext.cy + 2 * kPadY + 2;
    POINT p = ws.PointerPos();
    int x = p.x;
    int y = p.y + 20;
    int sw = GetSystemMetrics(SM_CXSCREEN);
    int sh = GetSystemMetrics(SM_CYSCREEN);
    // Clamped to the screen's width; a tip wider than the screen is placed at x = 0.
    x = std::max(0, std::min(x, sw - w));
    if (y + ht > sh)
        y = p.y - ht - 2;
    st.shown = st.current;
    SetWindowPos(h, HWND_TOPMOST, x, y, w, ht, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(h, nullptr, TRUE);
    // When the pop timer fires, OnTimer hides the tip.
    SetTimer(h, kPopTimer, st.autopop, nullptr);
}

// Cancels a pending tip and hides the one showing.
void Pop(HWND h)
{
    KillTimer(h, kShowTimer);
    Hide(h);
}

// The pointer moved over a window with tools: when it enters another tool,
// that tool's tip shows after the initial delay (or the shorter reshow
// delay while a tip was showing, or just hidden).
void PointerMoved(HWND h, const MSG& m)
{
    TipState& st = State(h);
    POINT pt{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
    int found = -1;
    for (size_t i = 0; i < st.tools.size(); ++i) {
        const Tool& t = st.tools[i];
        if (t.hwnd != m.hwnd)
            continue;
        RECT r = t.rect;
        if (t.flags & TTF_IDISHWND)
            GetClientRect(t.hwnd, &r);
        if (PtInRect(&r, pt)) {
            found = static_cast<int>(i);
            break;
        }
    }
    // Moving within the same tool, or between points outside any tool, keeps the pending timer and
    // any tip that is showing.
    if (found == st.current)
        return;
    bool wasShowing = st.shown >= 0;
    Hide(h);
    st.current = found;
    KillTimer(h, kShowTimer);
    if (found >= 0 && st.active) {
        // The short delay applies when moving straight from one showing tip to another, or within
        // reshow milliseconds of the last hide.
        bool recent = wasShowing || WindowSystem::Get().Now() - st.lastHidden < st.reshow;
        SetTimer(h, kShowTimer, recent ? st.reshow : st.initial, nullptr);
    }
}

void Relay(HWND h, const MSG& m)
{
    switch (m.message) {
    case WM_MOUSEMOVE:
        PointerMoved(h, m);
        return;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        Pop(h);
        return;
    case WM_MOUSELEAVE:
        Pop(h);
        // Cleared so that re-entering the same tool counts as a change and starts the timer again.
        State(h).current = -1;
        return;
    default:
        return;
    }
}

// ---- the messages, one function each ----------------------------------------

LRESULT OnNcCreate(HWND h)
{
    // The tip is a topmost, non-activating tool window, so showing it never takes the focus from
    // the window under the pointer.
    h->exStyle |= WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE;
    h->style |= WS_BORDER;
    return TRUE;
}

// A tool that is there already (same window and id) is replaced.
LRESULT AddTool(HWND h, LPARAM lp)
{
    const auto* ti = reinterpret_cast<const TOOLINFO*>(lp);
    if (ti == nullptr)
        return FALSE;
    TipState& st = State(h);
    Tool t;
    t.hwnd = ti->hwnd;
    t.id = ti->uId;
    t.flags = ti->uFlags;
    t.rect = ti->rect;
    t.text = ti->lpszText ? ti->lpszText : "";
    int existing = FindTool(st, t.hwnd, t.id);
    if (existing >= 0)
        st.tools[static_cast<size_t>(existing)] = t;
    else
        st.tools.push_back(t);
    return TRUE;
}

LRESULT DelTool(HWND h, LPARAM lp)
{
    TipState& st = State(h);
    const auto* ti = reinterpret_cast<const TOOLINFO*>(lp);
    int i = ti ? FindTool(st, ti->hwnd, ti->uId) : -1;
    if (i >= 0) {
        // Hiding clears shown; clearing current stops a pending show timer from showing the
        // removed tool.
        if (st.current == i || st.shown == i) {
            Hide(h);
            st.current = -1;
        }
        st.tools.erase(st.tools.begin() + i);
    }
    return 0;
}

// TTM_NEWTOOLRECT and TTM_UPDATETIPTEXT: a tool's rectangle or text.
LRESULT UpdateTool(HWND h, UINT msg, LPARAM lp)
{
    TipState& st = State(h);
    const auto* ti = reinterpret_cast<const TOOLINFO*>(lp);
    int i = ti ? FindTool(st, ti->hwnd, ti->uId) : -1;
    if (i >= 0) {
        if (msg == TTM_NEWTOOLRECT)
            st.tools[static_cast<size_t>(i)].rect = ti->rect;
        else
            st.tools[static_cast<size_t>(i)].text = ti->lpszText ? ti->lpszText : "";
        // Repaints at once only if the changed tool's tip is showing; its size is not recomputed
        // until the next ShowTip.
        if (st.shown == i)
            InvalidateRect(h, nullptr, TRUE);
    }
    return 0;
}

LRESULT Activate(HWND h, WPARAM wp)
{
    TipState& st = State(h);
    st.active = wp != 0;
    if (!st.active)
        Pop(h);
    return 0;
}

LRESULT SetDelayTime(HWND h, WPARAM wp, LPARAM lp)
{
    TipState& st = State(h);
    // The low word is read as a signed 16-bit value and then widened to UINT.
    UINT ms = static_cast<UINT>(static_cast<short>(LOWORD(static_cast<std::uintptr_t>(lp))));
    switch (wp) {
    case TTDT_AUTOMATIC:
        st.initial = ms;
        // Derived from the initial delay; 500 gives autopop 5000 and reshow 100, the same as the
        // defaults.
        st.autopop = ms * 10;
        st.reshow = ms / 5;
        break;
    case TTDT_INITIAL:
        st.initial = ms;
        break;
    case TTDT_AUTOPOP:
        st.autopop = ms;
        break;
    case TTDT_RESHOW:
        st.reshow = ms;
        break;
    default:
        break;
    }
    return 0;
}

// The text stays owned by the control, as long as the tool exists.
LRESULT GetText(HWND h, LPARAM lp)
{
    TipState& st = State(h);
    auto* ti = reinterpret_cast<TOOLINFO*>(lp);
    int i = ti ? FindTool(st, ti->hwnd, ti->uId) : -1;
    if (i < 0)
        return 0;
    // The pointer refers to the string stored in the tool itself.
    ti->lpszText = st.tools[static_cast<size_t>(i)].text.c_str();
    return 1;
}

LRESULT OnTimer(HWND h, WPARAM wp)
{
    if (wp == kShowTimer) {
        // The show timer is one-shot: it is killed before the tip is shown.
        KillTimer(h, kShowTimer);
        ShowTip(h);
    } else if (wp == kPopTimer) {
        Hide(h);
    }
    return 0;
}

LRESULT OnPaint(HWND h)
{
    TipState& st = State(h);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT rc;
    GetClientRect(h, &rc);
    FillRect(dc, &rc, GetSysColorBrush(COLOR_INFOBK));
    // With no tip showing, only the background is filled.
    if (st.shown >= 0 && st.shown < static_cast<int>(st.tools.size())) {
        HGDIOBJ old = SelectObject(dc, static_cast<HGDIOBJ>(ControlFont(h)));
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
        RECT text = rc;
        InflateRect(&text, -kPadX, -kPadY);
        DrawText(dc, st.tools[static_cast<size_t>(st.shown)].text, &text,
                 DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_VCENTER);
        SelectObject(dc, old);
    }
    EndPaint(h, &ps);
    return 0;
}

} // namespace

LRESULT TooltipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    TipState& st = State(h);
    switch (msg) {
    case WM_NCCREATE:
        return OnNcCreate(h);
    case TTM_ADDTOOL:
        return AddTool(h, lp);
    case TTM_DELTOOL:
        return DelTool(h, lp);
    case TTM_NEWTOOLRECT:
    case TTM_UPDATETIPTEXT:
        return UpdateTool(h, msg, lp);
    case TTM_GETTOOLCOUNT:
        return static_cast<LRESULT>(st.tools.size());
    case TTM_ACTIVATE:
        return Activate(h, wp);
    case TTM_SETDELAYTIME:
        return SetDelayTime(h, wp, lp);
    case TTM_POP:
        Pop(h);
        return 0;
    case TTM_RELAYEVENT:
        if (lp)
            Relay(h, *reinterpret_cast<const MSG*>(lp));
        return 0;
    case TTM_GETTEXT:
        return GetText(h, lp);
    case WM_TIMER:
        return OnTimer(h, wp);
    case WM_PAINT:
        return OnPaint(h);
    case WM_ERASEBKGND:
        // OnPaint fills the whole client area, so there is nothing to erase.
        return 1;
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

} // namespace platform
