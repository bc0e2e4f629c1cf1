#pragma once

#include "platform/afx/ListBox.h"

#include <memory>
#include <string>
#include <vector>

class CSkinScrollBar;

// Name: the list box of the combo box.
// The owner-drawn list inside the font drop-down. The pointer moves its
// highlight; a press chooses the highlighted item. Each row draws the private
// copy of its text that it holds as item data.
class CComboListBox : public CListBox
{
public:
    // owner: the combo box that hears WM_COMBO_CHOOSE and WM_COMBO_CLOSEUP.
    CComboListBox(HWND owner, CSkinScrollBar* bar) : m_owner(owner), m_bar(bar) {}

    BOOL Create(const RECT& rect, CWnd* parent);
    // Appends a row showing a copy of text.
    int AddItem(const std::string& text);
    // Selects the row and, when that worked, moves the bar to the top index.
    int SelectListItem(int index);
    void SetListTop(int index, bool moveBar);
    // The index just past the last fully visible row.
    int VisibleBottom() const;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;

protected:
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    HWND m_owner;
    CSkinScrollBar* m_bar;
    int m_lastTop = 0;
    std::vector<std::unique_ptr<std::string>> m_texts;
};
