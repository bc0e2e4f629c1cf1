#pragma once

#include "controls/BufferedWnd.h"
#include "platform/afx/Bitmap.h"
#include "platform/afx/DC.h"
#include "platform/afx/Wnd.h"

#include <string>

// Name: a button drawn from a skin (the program's bitmaps).
// A push button drawn entirely from bitmaps, one per state, with an optional
// centred caption. It tracks the pointer itself and reports a click to its
// parent as WM_COMMAND / BN_CLICKED with its control id.
class CSkinButton : public CBufferedWnd<CWnd>
{
public:
    // Values of GetState().
    enum : int { StatePressed = 1, StateDisabled = 4, StateHover = 16, StateNormal = 32 };

    CSkinButton() = default;

    // A visible child of `parent` at `rect` (parent client coordinates),
    // with the default pill skin.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    // Resource ids in the order normal, hover, pressed, disabled.
    BOOL SetBitmaps(WORD normal, WORD hover, WORD pressed, WORD disabled);
    virtual void SetText(const std::string& text);
    const std::string& GetText() const { return m_text; }
    int GetState() const { return m_state; }

    // Rounded ends kept whole and the middle cut to the width; takes effect
    // at the next drawing. Off: the bitmap is drawn from its top-left corner.
    bool threeSlice = true;

protected:
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg void OnEnable(BOOL enable);
    DECLARE_MESSAGE_MAP()

private:
    void Render() override;
    void SetState(int state);
    CBitmap& BitmapForState();

    COLORREF m_textColour = RGB(60, 60, 60);
    std::string m_text;
    bool m_tracking = false;
    UINT m_id = 0;
    int m_state = StateNormal;
    CBitmap m_normal;
    CBitmap m_pressed;
    CBitmap m_hover;
    CBitmap m_disabled;
};
