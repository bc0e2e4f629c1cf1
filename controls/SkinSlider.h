#pragma once

#include "controls/BufferedWnd.h"
#include "controls/ControlMessages.h"
#include "platform/afx/SliderCtrl.h"
#include "platform/afx/ToolTipCtrl.h"
#include "platform/base/TrackRange.h"

#include <string>

// Name: a slider drawn from a skin (the program's bitmaps).
// A horizontal slider drawn from a channel and a thumb bitmap over a flat
// background. The platform trackbar keeps the range and the position (read
// it with TBM_GETPOS); this class draws and takes the mouse. A press jumps
// the thumb to the pointer, a press on the thumb starts a drag.
class CSkinSlider : public CBufferedWnd<CSliderCtrl>
{
public:
    CSkinSlider() = default;

    // A visible child of `parent` at `rect` (parent client coordinates),
    // with the default skin.
    BOOL Create(const RECT& rect, CWnd* parent, UINT id);
    void SetSkin(UINT channel, UINT hotThumb, UINT normalThumb);
    // Moves the thumb (the trackbar clamps to the range) and draws.
    void SetPosition(int position);
    CRect ThumbRect() const;
    // Hovering over the slider, and dragging it, shows "label: value" in a
    // tip, the value being the position plus `offset`.
    void ShowValueTip(const std::string& label, int offset);
    // Draws the face into the back buffer and shows it at once.
    void Render() override;

    static constexpr int kThumbWidth = 16;
    static constexpr COLORREF kBackground = RGB(200, 200, 210);

protected:
    BOOL PreTranslateMessage(MSG* msg) override;
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnMouseLeave();
    DECLARE_MESSAGE_MAP()

private:
    // The trackbar's range and position.
    TrackRange Range() const;
    // The position under client x, not clamped; the trackbar clamps when it
    // is set.
    int PositionAt(int x) const;
    void NotifyParent(int position);
    // The tip's text for the current position.
    void UpdateValueTip();

    UINT m_channelId = 0;
    UINT m_hotThumbId = 0;
    UINT m_normalThumbId = 0;
    bool m_hovering = false;
    bool m_hot = false;
    bool m_dragging = false;
    UINT m_id = 0;
    CToolTipCtrl m_tip;
    std::string m_tipLabel;
    int m_tipOffset = 0;
};
