/*
 * Implements the list box members that need more than a single message: creating the control
 * through the base window class, copying an item's text into a std::string, unpacking a hit test,
 * and routing the parent's reflected owner-draw messages to the virtual hooks.
 */
#include "platform/afx/ListBox.h"

IMPLEMENT_DYNAMIC(CListBox, CWnd)

BOOL CListBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CWnd::Create(WC_LISTBOX, nullptr, style, rect, parent, id);
}

int CListBox::GetText(int index, std::string& text) const
{
    int len = GetTextLen(index);
    if (len < 0) {
        text.clear();
        return LB_ERR;
    }
    // Room for the text, its terminator and one pointer-sized value: for lists without
    // LBS_HASSTRINGS, LB_GETTEXT copies the item's data instead of text. For example, a length of
    // 5 with 8-byte pointers gives a 14-byte buffer.
    std::string buffer(static_cast<size_t>(len) + sizeof(ULONG_PTR) + 1, '\0');
    int got =
        static_cast<int>(SendMessage(LB_GETTEXT, index, reinterpret_cast<LPARAM>(buffer.data())));
    // When got is LB_ERR (-1) or 0, the string is left empty, and got is still returned to the
    // caller.
    text.assign(buffer.data(), got > 0 ? static_cast<size_t>(got) : 0);
    return got;
}

UINT CListBox::ItemFromPoint(CPoint point, BOOL& outside) const
{
    LRESULT r = SendMessage(LB_ITEMFROMPOINT, 0, MAKELPARAM(point.x, point.y));
    // The result holds the nearest item index in its low word and a nonzero high word when the
    // point lies outside the client area.
    outside = HIWORD(static_cast<std::uintptr_t>(r)) != 0;
    return LOWORD(static_cast<std::uintptr_t>(r));
}

BOOL CListBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    if (ReflectChildNotify(message, wParam, lParam, result))
        return TRUE;
    // Draw, measure and delete report TRUE as the message result; only CompareItem returns its own
    // value.
    LRESULT r = TRUE;
    switch (message) {
    case WM_DRAWITEM:
        DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam));
        break;
    case WM_MEASUREITEM:
        MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam));
        break;
    case WM_COMPAREITEM:
        r = CompareItem(reinterpret_cast<LPCOMPAREITEMSTRUCT>(lParam));
        break;
    case WM_DELETEITEM:
        DeleteItem(reinterpret_cast<LPDELETEITEMSTRUCT>(lParam));
        break;
    default:
        // Other messages are not owner-draw messages, so FALSE tells the caller they were not
        // handled here.
        return FALSE;
    }
    if (result)
        *result = r;
    return TRUE;
}
