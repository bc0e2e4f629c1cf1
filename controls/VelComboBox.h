#pragma once

#include "controls/BufferedWnd.h"
#include "controls/ControlMessages.h"
#include "platform/afx/Bitmap.h"
#include "platform/afx/Wnd.h"

#include <memory>
#include <string>
#include <vector>

class CComboDropDown;

// Name: the combo box's runtime class name, kept as given ("Vel" is part of
// that name and says nothing more).
// A skinned drop-down-list combo box with its own item list. It answers the
// platform's CB_ messages from that list and tells its parent what happens
// with the CBN_ notifications; the list opens in a CComboDropDown.
class CVelComboBox : public CBufferedWnd<CWnd>
{
    DECLARE_DYNAMIC(CVelComboBox)

public:
    CVelComboBox();
    ~CVelComboBox() override;

    // rect in the parent's client coordinates. Nonzero on success.
    virtual BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int AddItem(const std::string& text);
    // -1 empties the face; an index set while there are no items takes
    // effect once the items exist.
    int SetCurrentItem(int index);
    // The first item with the face's text, or -1.
    int GetCurrentItem() const;
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    // Empty for an index out of range.
    void GetItemText(int index, std::string& text) const;
    // start -1: from the first item; otherwise from start itself.
    int FindItemExact(int start, const std::string& text) const;
    void ResetItems();

    bool IsOpen() const { return m_open; }
    // The open list, or null.
    CComboDropDown* DropDown() const { return m_dropDown.get(); }

    BOOL PreTranslateMessage(MSG* msg) override;
    // An open list goes first, without a word to the parent.
    BOOL DestroyWindow() override;

protected:
    afx_msg void OnEnable(BOOL enable);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnAddString(WPARAM, LPARAM text);
    afx_msg LRESULT OnSetCurSel(WPARAM index, LPARAM);
    afx_msg LRESULT OnGetCurSel(WPARAM, LPARAM);
    afx_msg LRESULT OnSelectString(WPARAM start, LPARAM text);
    afx_msg LRESULT OnGetCount(WPARAM, LPARAM);
    afx_msg LRESULT OnResetContent(WPARAM, LPARAM);
    afx_msg LRESULT OnGetLbText(WPARAM index, LPARAM buffer);
    afx_msg LRESULT OnGetLbTextLen(WPARAM index, LPARAM);
    afx_msg LRESULT OnGetTopIndex(WPARAM, LPARAM);
    afx_msg LRESULT OnSetTopIndex(WPARAM index, LPARAM);
    afx_msg LRESULT OnComboChoose(WPARAM index, LPARAM);
    afx_msg LRESULT OnComboCloseUp(WPARAM byPress, LPARAM);
    afx_msg LRESULT OnComboToggle(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void Open();
    void Close();
    void Choose(int index);
    // Takes the list down without telling anyone.
    void DiscardDropDown();
    void DrawFace();
    void Render() override { DrawFace(); }
    void Notify(UINT code);
    // Makes an item current from the keyboard on the closed box.
    void StepCurrent(int index);
    BOOL HandleKeyDown(UINT key);
    void HandleLetter(UINT ch);

    std::vector<std::string> m_items;
    int m_currentIndex = -1;
    std::string m_currentText;
    std::unique_ptr<CComboDropDown> m_dropDown;
    bool m_open = false;
    bool m_choiceMade = false;
    // The list was closed by a press whose release is still to come.
    bool m_swallowingClick = false;
    int m_wheel = 0;
    CBitmap m_skin;
    DWORD m_style = 0;
    CRect m_rect;
};
