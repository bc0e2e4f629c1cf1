#pragma once

#include "controls/ComboListBox.h"
#include "controls/SkinListScrollBar.h"
#include "platform/afx/Wnd.h"

#include <string>
#include <vector>

// Name: the drop-down of the combo box.
// The open list of the font combo box: a bordered top-most window below it
// with the item list and a skin scroll bar on the right. It holds the mouse
// capture for its whole life, so a press anywhere outside closes it (and
// that click goes no further); it never takes the keyboard focus. It reports to its owner with
// posted WM_COMBO_CHOOSE and WM_COMBO_CLOSEUP.
class CComboDropDown : public CWnd
{
public:
    static constexpr int kHeight = 100;

    CComboDropDown(HWND owner, std::vector<std::string> items);

    // screenRect in screen coordinates; parent is the desktop window.
    BOOL Create(const RECT& screenRect, CWnd* parent);
    // Releases the capture, then takes the list and the window down.
    BOOL DestroyWindow() override;

    CComboListBox& List() { return m_list; }
    // The copy of the owner's items taken when the list opened.
    const std::vector<std::string>& Items() const { return m_items; }
    CSkinListScrollBar& Bar() { return m_bar; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg LRESULT OnDropDownRecapture(WPARAM, LPARAM);
    afx_msg void OnActivateApp(BOOL active, DWORD threadId);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void Forward(CWnd& child, const CRect& area, UINT message, CPoint point);

    HWND m_owner;
    std::vector<std::string> m_items;
    CRect m_createRect;
    CSkinListScrollBar m_bar;
    CComboListBox m_list;
    CRect m_listRect;
    CRect m_barRect;
};
