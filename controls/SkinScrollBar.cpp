/*
 * A vertical skinned scroll bar: arrow bitmaps at both ends, a stretched track and a tiled thumb,
 * all drawn into a back buffer. The range sets the thumb length and the position sets the thumb
 * top; a drag turns the thumb top back into a position. Arrow presses and page releases go out
 * through Notify as WM_SKINSCROLL codes, first to the bar itself and then to its parent. The base
 * bar does not move on those codes itself, so a handler must call SetPos.
 */
#include "controls/SkinScrollBar.h"

#include "controls/ThreeSliceSkin.h"
#include "platform/afx/Brush.h"
#include "platform/afx/WinApp.h"
#include "res/ResourceIds.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kThumbCapTop = 10;    // rows of the top cap that are drawn
constexpr int kThumbCapBottom = 10; // height of the bottom cap
// The thumb never gets shorter than this minus the two arrow heights.
constexpr int kMinimumThumbRoom = 52;

const char* ScrollBarClass()
{
    // Created once; the class keeps it for the life of the process.
    static CBrush background(RGB(200, 200, 210));
    // The brush stays alive as the class background for as long as the class exists.
    return AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                               ::LoadCursor(nullptr, IDC_ARROW), background);
}

} // namespace

BEGIN_MESSAGE_MAP(CSkinScrollBar, CBufferedWnd<CWnd>)
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSEMOVE()
END_MESSAGE_MAP()

BOOL CSkinScrollBar::Create(const RECT& rect, CWnd* parent)
{
    // The bitmaps load before the window is created, so the first Render can draw them.
    m_up.LoadBitmap(IDB_SCROLL_UP);
    m_track.LoadBitmap(IDB_SCROLL_TRACK);
    m_down.LoadBitmap(IDB_SCROLL_DOWN);
    m_thumbTopCap.LoadBitmap(IDB_SCROLL_THUMB_TOP);
    m_thumbBottomCap.LoadBitmap(IDB_SCROLL_THUMB_BOTTOM);
    m_thumbMiddle.LoadBitmap(IDB_SCROLL_THUMB_MIDDLE);
    if (!CWnd::Create(ScrollBarClass(), "", WS_CHILD | WS_VISIBLE, rect, parent, 0))
        return FALSE;
    ResetBuffer();
    return TRUE;
}

int CSkinScrollBar::ClientHeight() const
{
    CRect client;
    GetClientRect(&client);
    return client.Height();
}

void CSkinScrollBar::SetRange(int range)
{
    // An empty or negative range hides the track and keeps the old thumb length.
    if (range <= 0) {
        m_scroll.max = 0;
        return;
    }
    m_scroll.max = range;
    const int h = ClientHeight();
    // s grows with the square root of lineUnit × range and is capped at 100: a product of 400
    // gives 20.
    const int s =
        std::min(100, static_cast<int>(std::sqrt(static_cast<double>(m_lineUnit) * range)));
    // The thumb shrinks from the whole track at s = 0 to 52 − 2×arrow at s = 100. With h = 200 and
    // s = 20 it is the track minus 148×20/100 = 29 pixels.
    m_thumbLength = (h - 2 * kArrowHeight) - ((h - kMinimumThumbRoom) * s) / 100;
    Render();
}

void CSkinScrollBar::GetRange(int& minimum, int& maximum) const
{
    minimum = m_scroll.min;
    maximum = m_scroll.max;
}

int CSkinScrollBar::Travel() const
{
    // The number of pixels the thumb top can move between the arrows.
    return ClientHeight() - m_thumbLength - 2 * kArrowHeight;
}

void CSkinScrollBar::SetPos(int position)
{
    if (m_scroll.max <= 0) {
        m_scroll.position = 0;
        return;
    }
    // An out-of-range position is dropped, and both position and thumb stay as they were.
    if (!m_scroll.Contains(position))
        return;
    m_scroll.position = position;
    PlaceThumbAtPosition();
    Render();
}

void CSkinScrollBar::PlaceThumbAtPosition()
{
    m_thumbTop = m_scroll.PixelOf(Travel()) + kArrowHeight;
    ClampThumb();
}

void CSkinScrollBar::ClampThumb()
{
    const int h = ClientHeight();
    // The bottom is checked first and then the top, so a thumb longer than the track ends up
    // pinned under the up arrow.
    if (m_thumbTop + m_thumbLength > h - kArrowHeight)
        m_thumbTop = h - kArrowHeight - m_thumbLength;
    if (m_thumbTop < kArrowHeight)
        m_thumbTop = kArrowHeight;
}

void CSkinScrollBar::Render()
{
    if (!m_buffer.IsValid() || GetSafeHwnd() == nullptr)
        return;
    CDC& dc = m_buffer.DC();
    CRect client;
    GetClientRect(&client);
    const int h = client.Height();
    dc.FillSolidRect(0, 0, client.Width(), h, RGB(255, 255, 255));
    // With no range the bar is plain white.
    if (m_scroll.max > 0) {
        // The track is one row, stretched between the arrows.
        const ThreeSliceSkin track{.axis = ThreeSliceSkin::Axis::Vertical,
                                   .start = {&m_up, CRect(0, 0, kWidth, kArrowHeight)},
                                   .middle = {&m_track, CRect(0, 0, kWidth, 1)},
                                   .end = {&m_down, CRect(0, 0, kWidth, kArrowHeight)}};
        track.Draw(dc, CRect(0, 0, kWidth, h));
        const ThreeSliceSkin thumb{.axis = ThreeSliceSkin::Axis::Vertical,
                                   .start = {&m_thumbTopCap, CRect(0, 0, kWidth, kThumbCapTop)},
                                   .middle = {&m_thumbMiddle, {}},
                                   .end = {&m_thumbBottomCap, CRect(0, 0, kWidth, kThumbCapBottom)},
                                   .fill = ThreeSliceSkin::Fill::Tile};
        thumb.Draw(dc, CRect(0, m_thumbTop, kWidth, m_thumbTop + m_thumbLength));
    }
    m_buffer.Show(this);
}

void CSkinScrollBar::Notify(UINT code, LPARAM value)
{
    // The parent may take the bar down in its answer.
    HWND self = m_hWnd;
    ::SendMessage(self, WM_SKINSCROLL, code, value);
    if (::IsWindow(self))
        ::SendMessage(::GetParent(self), WM_SKINSCROLL, code, value);
}

void CSkinScrollBar::OnLButtonDown(UINT flags, CPoint point)
{
    SetFocus();
    const int h = ClientHeight();
    const CRect thumb(0, m_thumbTop, kWidth, m_thumbTop + m_thumbLength);
    const CRect up(0, 0, kWidth, kArrowHeight);
    const CRect down(0, h - kArrowHeight, kWidth, h);
    if (thumb.PtInRect(point)) {
        SetCapture();
        m_dragging = true;
        // The drag is measured from where the press began, not from the last move.
        m_dragStartY = point.y;
        m_dragStartTop = m_thumbTop;
    }
    if (down.PtInRect(point))
        Notify(SB_LINEDOWN, 0);
    if (up.PtInRect(point))
        Notify(SB_LINEUP, 0);
    CWnd::OnLButtonDown(flags, point);
}

void CSkinScrollBar::OnMouseMove(UINT flags, CPoint point)
{
    if (m_dragging && m_scroll.max > 0) {
        m_thumbTop = m_dragStartTop + (point.y - m_dragStartY);
        ClampThumb();
        const int travel = Travel();
        // No free room in the track: the thumb stays where it is.
        if (travel > 0) {
            // Turns the clamped thumb top into a position; SetPos then snaps the thumb to that
            // position's pixel.
            const int p = m_scroll.PositionAt(m_thumbTop - kArrowHeight, travel);
            if (m_scroll.Contains(p)) {
                SetPos(p);
                Notify(SB_THUMBTRACK, p);
                Render();
            }
        }
    }
    CWnd::OnMouseMove(flags, point);
}

void CSkinScrollBar::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_scroll.max > 0) {
        // Snaps the thumb back to its position's pixel after a drag left it between steps.
        PlaceThumbAtPosition();
        Render();
    }
    const int h = ClientHeight();
    const CRect thumb(0, m_thumbTop, kWidth, m_thumbTop + m_thumbLength);
    const CRect up(0, 0, kWidth, kArrowHeight);
    const CRect down(0, h - kArrowHeight, kWidth, h);
    if (!up.PtInRect(point) && !down.PtInRect(point) && !thumb.PtInRect(point)) {
        if (m_dragging) {
            // A drag never pages.
            m_dragging = false;
            ::ReleaseCapture();
        } else {
            // A release in the track pages toward the pointer: below the thumb top pages down,
            // above it pages up. Paging happens on release, not on press.
            Notify(point.y > m_thumbTop ? SB_PAGEDOWN : SB_PAGEUP, 0);
        }
    }
    if (m_dragging) {
        m_dragging = false;
        ::ReleaseCapture();
    }
    // The answer to the page notice may have destroyed the window.
    if (GetSafeHwnd() == nullptr)
        return;
    Render();
    CWnd::OnLButtonUp(flags, point);
}
