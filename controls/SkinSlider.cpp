#include "controls/SkinSlider.h"

#include "platform/base/Trace.h"

#include "controls/ThreeSliceSkin.h"
#include "platform/afx/Brush.h"
#include "res/ResourceIds.h"

#include <algorithm>
#include <string>

namespace {

// The channel bitmap: two caps kept whole, a sample from the middle
// stretched between them, drawn one pixel below the top.
constexpr int kCapWidth = 10;
constexpr int kMiddleSource = 10;
constexpr int kMiddleSourceWidth = 20;
constexpr int kRightCapSource = 120;
constexpr int kBandTop = 1;
constexpr int kBandHeight = 11;

} // namespace

BEGIN_MESSAGE_MAP(CSkinSlider, CBufferedWnd<CSliderCtrl>)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
END_MESSAGE_MAP()

BOOL CSkinSlider::Create(const RECT& rect, CWnd* parent, UINT id)
{
    // No tab stop: the slider never takes the keyboard.
    if (!CSliderCtrl::Create(WS_CHILD | WS_VISIBLE, rect, parent, id))
        return FALSE;
    SetSkin(IDB_SLIDER_CHANNEL, IDB_SLIDER_THUMB, IDB_SLIDER_THUMB);
    m_id = static_cast<UINT>(GetDlgCtrlID());
    ResetBuffer();
    return TRUE;
}

void CSkinSlider::SetSkin(UINT channel, UINT hotThumb, UINT normalThumb)
{
    m_channelId = channel;
    m_hotThumbId = hotThumb;
    m_normalThumbId = normalThumb;
}

void CSkinSlider::SetPosition(int position)
{
    SendMessage(TBM_SETPOS, TRUE, position);
    UpdateValueTip();
    Render();
}

void CSkinSlider::ShowValueTip(const std::string& label, int offset)
{
    m_tipLabel = label;
    m_tipOffset = offset;
    if (m_tip.GetSafeHwnd() == nullptr) {
        if (!m_tip.Create(this))
            return;
        m_tip.AddTool(this, "");
    }
    UpdateValueTip();
}

void CSkinSlider::UpdateValueTip()
{
    if (m_tip.GetSafeHwnd() == nullptr)
        return;
    const int value = static_cast<int>(SendMessage(TBM_GETPOS)) + m_tipOffset;
    m_tip.UpdateTipText((m_tipLabel + ": " + std::to_string(value)).c_str(), this);
}

BOOL CSkinSlider::PreTranslateMessage(MSG* msg)
{
    // Only the pointer's moves and its leaving: a press must not hide the
    // value it changes. While dragging, the pointer may be anywhere; the tip
    // stays as if it were over the slider.
    if (m_tip.GetSafeHwnd() != nullptr && msg->hwnd == m_hWnd &&
        (msg->message == WM_MOUSEMOVE || (msg->message == WM_MOUSELEAVE && !m_dragging))) {
        MSG relayed = *msg;
        if (msg->message == WM_MOUSEMOVE) {
            // The tip goes when the pointer leaves, over the thumb or not.
            TRACKMOUSEEVENT tme;
            tme.dwFlags = TME_LEAVE;
            tme.hwndTrack = m_hWnd;
            ::_TrackMouseEvent(&tme);
        }
        if (m_dragging && msg->message == WM_MOUSEMOVE) {
            CRect client;
            GetClientRect(&client);
            const int x = std::clamp<int>(GET_X_LPARAM(msg->lParam), 0, client.right - 1);
            const int y = std::clamp<int>(GET_Y_LPARAM(msg->lParam), 0, client.bottom - 1);
            relayed.lParam = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
        }
        m_tip.RelayEvent(&relayed);
    }
    return CBufferedWnd<CSliderCtrl>::PreTranslateMessage(msg);
}

TrackRange CSkinSlider::Range() const
{
    TrackRange range;
    GetRange(range.min, range.max);
    range.position = static_cast<int>(SendMessage(TBM_GETPOS));
    return range;
}

CRect CSkinSlider::ThumbRect() const
{
    CRect client;
    GetClientRect(&client);
    const int x = Range().PixelOf(client.Width() - kThumbWidth) + client.left;
    return CRect(x, client.top + 1, x + kThumbWidth, client.top + 12);
}

int CSkinSlider::PositionAt(int x) const
{
    CRect client;
    GetClientRect(&client);
    // The whole width maps onto the range, so only a drag reaches the maximum.
    return Range().PositionAt(x, client.Width());
}

void CSkinSlider::Render()
{
    if (!m_buffer.IsValid() || GetSafeHwnd() == nullptr)
        return;
    CDC& buffer = m_buffer.DC();
    CRect client;
    GetClientRect(&client);
    const int width = client.Width();
    buffer.FillSolidRect(&client, kBackground);

    CBitmap channel;
    channel.LoadBitmap(m_channelId);
    const ThreeSliceSkin band{
        .start = {&channel, CRect(0, 0, kCapWidth, kBandHeight)},
        .middle = {&channel,
                   CRect(kMiddleSource, 0, kMiddleSource + kMiddleSourceWidth, kBandHeight)},
        .end = {&channel, CRect(kRightCapSource, 0, kRightCapSource + kCapWidth, kBandHeight)}};
    band.Draw(buffer, CRect(0, kBandTop, width, kBandTop + kBandHeight));

    // A pattern brush whose origin is the thumb's corner draws the thumb
    // bitmap once, unscaled, wherever the thumb stands.
    CBitmap thumb;
    thumb.LoadBitmap(m_hot ? m_hotThumbId : m_normalThumbId);
    CBrush brush(&thumb);
    const CRect thumbRect = ThumbRect();
    buffer.SetBrushOrg(thumbRect.left, thumbRect.top);
    buffer.FillRect(&thumbRect, &brush);

    m_buffer.Show(this);
}

void CSkinSlider::OnLButtonDown(UINT, CPoint point)
{
    trace::Mark("slider-press");
    if (ThumbRect().PtInRect(point)) {
        SetCapture();
        m_dragging = true;
    }
    const int position = PositionAt(point.x);
    SetPosition(position);
    NotifyParent(position);
    // Not passed on: the trackbar would take the focus and page.
}

void CSkinSlider::OnMouseMove(UINT flags, CPoint point)
{
    if (!m_hovering && ThumbRect().PtInRect(point)) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        ::_TrackMouseEvent(&tme);
        m_hovering = true;
        m_hot = true;
        Render();
    }
    // Captured while dragging, so x may lie outside the window; nothing is
    // posted until the release.
    if (m_dragging)
        SetPosition(PositionAt(point.x));
    CSliderCtrl::OnMouseMove(flags, point);
}

void CSkinSlider::NotifyParent(int position)
{
    if (CWnd* parent = GetParent())
        parent->PostMessage(WM_SLIDER_CHANGED, m_id, position);
}

void CSkinSlider::OnMouseLeave()
{
    m_hot = false;
    m_hovering = false;
    Render();
}

void CSkinSlider::OnLButtonUp(UINT flags, CPoint point)
{
    m_hot = false;
    if (m_dragging) {
        NotifyParent(static_cast<int>(SendMessage(TBM_GETPOS)));
        ReleaseCapture();
        m_dragging = false;
        // The tip stayed through the drag; a drag ended off the slider ends it.
        CRect client;
        GetClientRect(&client);
        if (m_tip.GetSafeHwnd() != nullptr && !client.PtInRect(point)) {
            MSG left{};
            left.hwnd = m_hWnd;
            left.message = WM_MOUSELEAVE;
            m_tip.RelayEvent(&left);
        }
    }
    Render();
    CSliderCtrl::OnLButtonUp(flags, point);
}
