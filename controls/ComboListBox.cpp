/*
 * An owner-drawn list whose item data points to strings held in m_texts, with an optional skin
 * scroll bar kept at the list's top row. Moving the mouse selects the row under it. A press posts
 * the selected index to the owner and then closes the list.
 */
#include "controls/ComboListBox.h"

#include "controls/ControlMessages.h"
#include "controls/SkinScrollBar.h"

#include <algorithm>

BEGIN_MESSAGE_MAP(CComboListBox, CListBox)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BOOL CComboListBox::Create(const RECT& rect, CWnd* parent)
{
    if (!CListBox::Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT, rect,
                          parent, 0))
        return FALSE;
    // The stock GUI font sets the text for the owner-drawn items.
    SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))), FALSE);
    return TRUE;
}

int CComboListBox::AddItem(const std::string& text)
{
    // Each string lives in its own heap block, so its address stays valid as m_texts grows.
    m_texts.push_back(std::make_unique<std::string>(text));
    const int index = AddString(nullptr);
    if (index >= 0)
        SetItemDataPtr(index, m_texts.back().get());
    return index;
}

int CComboListBox::SelectListItem(int index)
{
    // Selecting can scroll the list, so the bar is moved to the new top row.
    const int result = SetCurSel(index);
    if (result != LB_ERR && m_bar != nullptr)
        m_bar->SetPos(GetTopIndex());
    return result;
}

void CComboListBox::SetListTop(int index, bool moveBar)
{
    SetTopIndex(index);
    // The list stops at its last full page; the bar follows where it stopped.
    m_lastTop = GetTopIndex();
    if (moveBar && m_bar != nullptr)
        m_bar->SetPos(m_lastTop);
}

int CComboListBox::VisibleBottom() const
{
    CRect client;
    GetClientRect(&client);
    // Example: a client 100 high with rows 16 high holds 6 full rows, so top 3 gives 9. max(...,1)
    // keeps a zero height from dividing by zero.
    return GetTopIndex() + client.Height() / std::max(GetItemHeight(0), 1);
}

void CComboListBox::DrawItem(LPDRAWITEMSTRUCT dis)
{
    const auto* text = reinterpret_cast<const std::string*>(dis->itemData);
    CDC* dc = CDC::FromHandle(dis->hDC);
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    dc->SetBkMode(TRANSPARENT);
    dc->FillSolidRect(&dis->rcItem, ::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    dc->SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    // An item with no text gets only its background.
    if (text == nullptr)
        return;
    CRect textRect(dis->rcItem);
    textRect.left += 2;
    dc->DrawText(*text, &textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
}

void CComboListBox::OnMouseMove(UINT flags, CPoint point)
{
    // Example: y 35 with 16-pixel rows and top 2 is row 4.
    const int index = GetTopIndex() + point.y / std::max(GetItemHeight(0), 1);
    if (index >= 0 && index < GetCount() && index != GetCurSel())
        SelectListItem(index);
    const int top = GetTopIndex();
    // The list can scroll itself while the mouse moves; m_lastTop detects this so the bar follows.
    if (top != m_lastTop) {
        m_lastTop = top;
        if (m_bar != nullptr)
            m_bar->SetPos(top);
    }
    CListBox::OnMouseMove(flags, point);
}

void CComboListBox::OnLButtonDown(UINT, CPoint)
{
    // The choice is posted before the close-up, so the owner receives it first. The base handler
    // is not called.
    const int selected = GetCurSel();
    if (selected != LB_ERR)
        ::PostMessage(m_owner, WM_COMBO_CHOOSE, static_cast<WPARAM>(selected), 0);
    ::ReleaseCapture();
    ::PostMessage(m_owner, WM_COMBO_CLOSEUP, 1, 0);
}

void CComboListBox::OnDestroy()
{
    CListBox::OnDestroy();
    // The strings are freed only after the base destroy.
    m_texts.clear();
}
