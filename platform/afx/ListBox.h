/*
 * Declares a list box window class whose members mostly send one LB_ message to the control and
 * cast the LRESULT to int, so LB_ERR and similar codes reach the caller unchanged. Owner drawing
 * is done through four virtual hooks that do nothing by default. OnChildNotify calls them when the
 * parent passes back the matching WM_DRAWITEM, WM_MEASUREITEM, WM_COMPAREITEM or WM_DELETEITEM.
 */
#pragma once

#include "platform/afx/Wnd.h"

#include <string>

// The platform list box. With LBS_OWNERDRAWFIXED its rows are drawn by
// DrawItem (reflected from the parent's WM_DRAWITEM); without LBS_HASSTRINGS
// an owner-drawn list keeps only each item's data.
class CListBox : public CWnd
{
    DECLARE_DYNAMIC(CListBox)

public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);

    int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
    int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
    int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, index)); }
    int GetSel(int index) const { return static_cast<int>(SendMessage(LB_GETSEL, index)); }
    int GetTopIndex() const { return static_cast<int>(SendMessage(LB_GETTOPINDEX)); }
    int SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, index)); }
    int GetItemHeight(int index) const
    {
        return static_cast<int>(SendMessage(LB_GETITEMHEIGHT, index));
    }
    int SetItemHeight(int index, UINT height)
    {
        // The height goes into the low word of lParam, so only 16 bits of it reach the control.
        return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, index, MAKELPARAM(height, 0)));
    }
    DWORD_PTR GetItemData(int index) const
    {
        return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, index));
    }
    int SetItemData(int index, DWORD_PTR data)
    {
        return static_cast<int>(SendMessage(LB_SETITEMDATA, index, static_cast<LPARAM>(data)));
    }
    // Casts the stored pointer-sized value back to a pointer; this only makes sense for data set
    // with SetItemDataPtr.
    void* GetItemDataPtr(int index) const { return reinterpret_cast<void*>(GetItemData(index)); }
    int SetItemDataPtr(int index, void* data)
    {
        return SetItemData(index, reinterpret_cast<DWORD_PTR>(data));
    }
    // For lists without LBS_HASSTRINGS the argument is the item's data.
    int AddString(const char* text)
    {
        // Returns the new item's index, or LB_ERR or LB_ERRSPACE on failure. In sorted lists, the
        // index is the sorted position and not the last index.
        return static_cast<int>(SendMessage(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    }
    int InsertString(int index, const char* text)
    {
        return static_cast<int>(
            SendMessage(LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text)));
    }
    int DeleteString(UINT index) { return static_cast<int>(SendMessage(LB_DELETESTRING, index)); }
    void ResetContent() { SendMessage(LB_RESETCONTENT); }
    // Length in characters, not counting the terminator, or LB_ERR for a bad index; GetText sizes
    // its buffer from this value.
    int GetTextLen(int index) const { return static_cast<int>(SendMessage(LB_GETTEXTLEN, index)); }
    int GetText(int index, std::string& text) const;
    int GetItemRect(int index, LPRECT rc) const
    {
        return static_cast<int>(SendMessage(LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(rc)));
    }
    // The search begins after the item at start and wraps around; a start of -1 searches the whole
    // list.
    int FindStringExact(int start, const char* text) const
    {
        return static_cast<int>(
            SendMessage(LB_FINDSTRINGEXACT, start, reinterpret_cast<LPARAM>(text)));
    }
    // Returns the index from the low word of the hit test; outside is set from the high word.
    UINT ItemFromPoint(CPoint point, BOOL& outside) const;

    // Owner drawing, reflected from the parent.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}
    virtual void MeasureItem(LPMEASUREITEMSTRUCT) {}
    // Returning 0 reports the two items as equal.
    virtual int CompareItem(LPCOMPAREITEMSTRUCT) { return 0; }
    virtual void DeleteItem(LPDELETEITEMSTRUCT) {}

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
