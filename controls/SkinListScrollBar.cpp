/*
 * A scroll bar bound to a list box. AttachList sets its range to the rows that do not fit. Its own
 * WM_SKINSCROLL, which the base bar sends to itself before the parent, moves the list's top index
 * to match.
 */
#include "controls/SkinListScrollBar.h"

#include "platform/afx/ListBox.h"

#include <algorithm>

namespace {
constexpr int kPageRows = 10;
} // namespace

BEGIN_MESSAGE_MAP(CSkinListScrollBar, CSkinScrollBar)
ON_MESSAGE(WM_SKINSCROLL, OnSkinScroll)
ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

int CSkinListScrollBar::HiddenRows(const CListBox& list)
{
    CRect client;
    list.GetClientRect(&client);
    // At least 1, so an empty list or a failed height query cannot cause a division by zero.
    const int itemHeight = std::max(list.GetItemHeight(0), 1);
    const int top = list.GetTopIndex();
    const int visibleBottom = top + client.Height() / itemHeight;
    // The top index cancels out: 30 rows of 16 pixels in a 160-pixel list show 10, which leaves 20
    // hidden whatever the top.
    return list.GetCount() + top - visibleBottom;
}

void CSkinListScrollBar::AttachList(CListBox* list)
{
    m_list = list;
    const int extra = HiddenRows(*list);
    if (extra > 0) {
        SetRange(extra);
        SetPos(list->GetTopIndex());
        ShowWindow(SW_SHOW);
    } else {
        ShowWindow(SW_HIDE);
    }
}

LRESULT CSkinListScrollBar::OnSkinScroll(WPARAM code, LPARAM position)
{
    if (m_list == nullptr)
        return 0;
    const int t = m_list->GetTopIndex();
    // The range is the largest top index the list can have.
    const int max = m_scroll.max;
    int top = t;
    switch (code) {
    case SB_LINEUP:
        top = t > 0 ? t - 1 : t;
        break;
    case SB_LINEDOWN:
        top = t < max ? t + 1 : t;
        break;
    case SB_PAGEUP:
        top = t > 0 ? std::max(0, t - kPageRows) : t;
        break;
    case SB_PAGEDOWN:
        // Line and page steps stay within 0..max: with top 15 and max 20, page down gives 20.
        top = t < max ? std::min(max, t + kPageRows) : t;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        top = static_cast<int>(position);
        break;
    case SB_TOP:
        top = 0;
        break;
    case SB_BOTTOM:
        top = max;
        break;
    default:
        break;
    }
    SetPos(top);
    m_list->SetTopIndex(top);
    return 0;
}

void CSkinListScrollBar::OnLButtonUp(UINT flags, CPoint point)
{
    HWND self = m_hWnd;
    CSkinScrollBar::OnLButtonUp(flags, point);
    // The base handler may page, and the parent's answer may destroy the bar; only a live bar asks
    // its parent to take the capture back.
    if (::IsWindow(self))
        ::SendMessage(::GetParent(self), WM_DROPDOWN_RECAPTURE, 0, 0);
}
