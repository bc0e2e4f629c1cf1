#pragma once

#include "controls/BufferedWnd.h"
#include "platform/afx/Wnd.h"

#include <string>

// Name: a check button drawn from a skin (the program's bitmaps).
// A box bitmap (clear or checked, each with its look under the pointer) and
// a caption to its right. A click on it, or Space while it has the focus,
// flips the check and tells the parent as a standard check box does:
// WM_COMMAND / BN_CLICKED with its control id, sent. BM_GETCHECK and
// BM_SETCHECK read and set the check.
class CSkinCheckButton : public CBufferedWnd<CWnd>
{
public:
    CSkinCheckButton() = default;

    // A visible tab stop of `parent` at `rect` (parent client coordinates).
    BOOL Create(const std::string& caption, const RECT& rect, CWnd* parent, UINT id);
    bool IsChecked() const { return m_checked; }
    // Sets the check without telling the parent, as BM_SETCHECK does.
    void SetCheck(bool checked);

    static constexpr COLORREF kFaceColour = RGB(214, 214, 214);
    static constexpr COLORREF kTextColour = RGB(60, 60, 60);
    // The box's side, and the gap between it and the caption.
    static constexpr int kBoxSize = 14;
    static constexpr int kCaptionGap = 6;

protected:
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyUp(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg UINT OnGetDlgCode();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnGetCheck(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnSetCheck(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void Render() override;
    // Flips the check, tells the parent and draws (unless the parent's
    // answer destroyed the button).
    void Toggle();

    std::string m_caption;
    UINT m_id = 0;
    bool m_checked = false;
    bool m_hover = false;
    bool m_tracking = false;
    bool m_pressed = false; // the left button went down on it and is still down
    bool m_spaceDown = false;
};
