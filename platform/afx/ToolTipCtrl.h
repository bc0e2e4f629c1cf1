#pragma once

#include "platform/afx/Wnd.h"

// Tooltips: tools are rectangles of windows with a text. Messages relayed
// with RelayEvent (from PreTranslateMessage) show the tip of the tool under
// the pointer after a short pause, just below the pointer.
class CToolTipCtrl : public CWnd
{
    DECLARE_DYNAMIC(CToolTipCtrl)

public:
    BOOL Create(CWnd* parent, DWORD style = 0);
    // rect null: the whole client area of `wnd`.
    BOOL AddTool(CWnd* wnd, const char* text, LPCRECT rect = nullptr, UINT_PTR id = 0);
    void DelTool(CWnd* wnd, UINT_PTR id = 0);
    void UpdateTipText(const char* text, CWnd* wnd, UINT_PTR id = 0);
    void SetToolRect(CWnd* wnd, UINT_PTR id, LPCRECT rect);
    void RelayEvent(MSG* msg);
    void Activate(BOOL activate);
    void SetDelayTime(UINT delayMs);
    void SetDelayTime(DWORD which, int ms);
    int GetToolCount() const;
    void Pop();
};
