#pragma once

#include "controls/BufferedWnd.h"
#include "controls/ControlMessages.h"
#include "platform/afx/Bitmap.h"
#include "platform/afx/Wnd.h"
#include "platform/base/TrackRange.h"

// Name: a scroll bar drawn from a skin (the program's bitmaps).
// A 17-pixel vertical scroll bar drawn from skin bitmaps. It keeps a range
// and a position and announces each arrow press, page step and thumb move
// with WM_SKINSCROLL, sent to itself and then to its parent.
class CSkinScrollBar : public CBufferedWnd<CWnd>
{
public:
    static constexpr int kWidth = 17;
    static constexpr int kArrowHeight = 16;

    CSkinScrollBar() = default;

    BOOL Create(const RECT& rect, CWnd* parent);
    void SetRange(int range);
    void GetRange(int& minimum, int& maximum) const;
    void SetPos(int position);
    int GetPos() const { return m_scroll.position; }
    // Pixels of one position; sizes the thumb from the next SetRange on.
    void SetLineUnit(int pixels) { m_lineUnit = pixels; }

    int ThumbTop() const { return m_thumbTop; }
    int ThumbLength() const { return m_thumbLength; }

protected:
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    DECLARE_MESSAGE_MAP()

    void Notify(UINT code, LPARAM value);
    int ClientHeight() const;
    // The pixels the thumb's top can move down from the top arrow.
    int Travel() const;
    void PlaceThumbAtPosition();
    void ClampThumb();
    void Render() override;

    // From 0 to the range; a range of 0 scrolls nothing.
    TrackRange m_scroll;

private:
    bool m_dragging = false;
    int m_thumbTop = kArrowHeight;
    int m_thumbLength = 0;
    int m_lineUnit = 1;
    int m_dragStartY = 0;
    int m_dragStartTop = 0;
    CBitmap m_up;
    CBitmap m_track;
    CBitmap m_down;
    CBitmap m_thumbTopCap;
    CBitmap m_thumbBottomCap;
    CBitmap m_thumbMiddle;
};
