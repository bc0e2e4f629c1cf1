#pragma once

#include "platform/afx/Wnd.h"

// The platform push button. A click sends BN_CLICKED to the parent (which a
// subclass can take for itself with ON_CONTROL_REFLECT); with BS_OWNERDRAW
// the button's face is drawn by DrawItem.
class CButton : public CWnd
{
    DECLARE_DYNAMIC(CButton)

public:
    BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Owner drawing, reflected from the parent's WM_DRAWITEM.
    virtual void DrawItem(LPDRAWITEMSTRUCT) {}

    UINT GetState() const { return static_cast<UINT>(SendMessage(BM_GETSTATE)); }
    void SetState(BOOL pushed) { SendMessage(BM_SETSTATE, pushed); }
    UINT GetButtonStyle() const { return GetStyle() & BS_TYPEMASK; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE) { SendMessage(BM_SETSTYLE, style, redraw); }

    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};
