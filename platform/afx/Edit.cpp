/*
 * Creates edit boxes of the platform edit class and selects text by sending messages.
 */
#include "platform/afx/Edit.h"

IMPLEMENT_DYNAMIC(CEdit, CWnd)

BOOL CEdit::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_EDIT, nullptr, style, rect, parent, id);
}

void CEdit::SetSel(int start, int end, BOOL noScroll)
{
    // Start goes through INT_PTR so that -1 sign-extends into WPARAM.
    SendMessage(EM_SETSEL, static_cast<WPARAM>(static_cast<INT_PTR>(start)), end);
    if (!noScroll)
        SendMessage(EM_SCROLLCARET);
}
