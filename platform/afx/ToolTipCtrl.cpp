/*
 * Drives the platform tooltip window by messages: each tool call builds a TOOLINFO with Info and
 * sends a pointer to it, so a tool's key must come out the same when it is added, deleted or
 * changed.
 */
#include "platform/afx/ToolTipCtrl.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

namespace {

TOOLINFO Info(CWnd* wnd, UINT_PTR id, LPCRECT rect, const char* text)
{
    TOOLINFO ti;
    ti.hwnd = wnd ? wnd->m_hWnd : nullptr;
    // With no rect and id 0 the tool is keyed by the window's own handle and covers the whole
    // window; otherwise the key is the caller's id.
    if (rect == nullptr && id == 0) {
        ti.uFlags = TTF_IDISHWND;
        ti.uId = reinterpret_cast<UINT_PTR>(ti.hwnd);
    } else {
        ti.uId = id;
    }
    if (rect)
        ti.rect = *rect;
    ti.lpszText = text;
    return ti;
}

} // namespace

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style)
{
    // A zero-sized topmost popup that never takes activation, owned by the parent.
    return CreateEx(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, TOOLTIPS_CLASS, nullptr,
                    WS_POPUP | style, 0, 0, 0, 0, parent ? parent->m_hWnd : nullptr, 0);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, const char* text, LPCRECT rect, UINT_PTR id)
{
    TOOLINFO ti = Info(wnd, id, rect, text);
    return static_cast<BOOL>(SendMessage(TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti)));
}

void CToolTipCtrl::DelTool(CWnd* wnd, UINT_PTR id)
{
    TOOLINFO ti = Info(wnd, id, nullptr, nullptr);
    SendMessage(TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::UpdateTipText(const char* text, CWnd* wnd, UINT_PTR id)
{
    TOOLINFO ti = Info(wnd, id, nullptr, text);
    SendMessage(TTM_UPDATETIPTEXT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::SetToolRect(CWnd* wnd, UINT_PTR id, LPCRECT rect)
{
    TOOLINFO ti = Info(wnd, id, rect, nullptr);
    SendMessage(TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
}

void CToolTipCtrl::RelayEvent(MSG* msg)
{
    SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg));
}

void CToolTipCtrl::Activate(BOOL activate)
{
    SendMessage(TTM_ACTIVATE, activate);
}

void CToolTipCtrl::SetDelayTime(UINT delayMs)
{
    // TTDT_AUTOMATIC derives all the delays from this one value.
    SendMessage(TTM_SETDELAYTIME, TTDT_AUTOMATIC, MAKELPARAM(delayMs, 0));
}

void CToolTipCtrl::SetDelayTime(DWORD which, int ms)
{
    // The delay goes in the low word, so values above 65535 ms wrap.
    SendMessage(TTM_SETDELAYTIME, which, MAKELPARAM(static_cast<WORD>(ms), 0));
}

int CToolTipCtrl::GetToolCount() const
{
    return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT));
}

void CToolTipCtrl::Pop()
{
    SendMessage(TTM_POP);
}
