/*
 * Creates platform push buttons and routes notifications reflected from the parent, sending
 * WM_DRAWITEM to the virtual DrawItem.
 */
#include "platform/afx/Button.h"

IMPLEMENT_DYNAMIC(CButton, CWnd)

BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_BUTTON, caption, style, rect, parent, id);
}

BOOL CButton::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // A reflected handler is tried first, so a subclass's own entry takes precedence over
    // DrawItem.
    if (ReflectChildNotify(message, wParam, lParam, result))
        return TRUE;
    if (message != WM_DRAWITEM)
        return FALSE;
    DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
    if (result)
        *result = TRUE;
    return TRUE;
}
