#pragma once

#include "controls/SkinScrollBar.h"

class CListBox;

// A skin scroll bar bound to a list box: its own notifications scroll the
// list, and its range is the number of rows that do not fit.
class CSkinListScrollBar : public CSkinScrollBar
{
public:
    // Takes the list's rows and top index; hides the bar when all rows fit.
    void AttachList(CListBox* list);

    // Rows of the list that do not fit: count + top index - visible bottom.
    static int HiddenRows(const CListBox& list);

protected:
    afx_msg LRESULT OnSkinScroll(WPARAM code, LPARAM position);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    CListBox* m_list = nullptr;
};
