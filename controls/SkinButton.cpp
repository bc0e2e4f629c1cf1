/*
 * Draws a push button into its back buffer from one of four bitmaps, chosen by state. The bitmap
 * is either cut into rounded ends and a middle or copied whole, and the caption is centred over
 * it. Mouse handlers move the state between normal, hover and pressed and redraw after each
 * change; a release sends BN_CLICKED to the parent. The disabled state is entered and left only
 * through OnEnable, because SetState ignores changes while disabled.
 */
#include "controls/SkinButton.h"

#include "controls/ThreeSliceSkin.h"
#include "platform/afx/SelectedBitmap.h"
#include "platform/winsys/WindowApi.h"
#include "res/ResourceIds.h"

namespace {

constexpr COLORREF kFaceColour = RGB(214, 214, 214);
constexpr COLORREF kDisabledTextColour = RGB(120, 120, 120);
// The default skin's rounded ends, and where the right end starts in it.
constexpr int kEndWidth = 12;
constexpr int kRightEndColumn = 106;

} // namespace

BEGIN_MESSAGE_MAP(CSkinButton, CBufferedWnd<CWnd>)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_MOUSELEAVE()
ON_WM_ERASEBKGND()
ON_WM_ENABLE()
END_MESSAGE_MAP()

BOOL CSkinButton::Create(const RECT& rect, CWnd* parent, UINT id)
{
    m_id = id;
    if (!CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id))
        return FALSE;
    ResetBuffer();
    // Runs after ResetBuffer, so the first Render has a buffer to draw into.
    SetBitmaps(IDB_PILL_NORMAL, IDB_PILL_HOVER, IDB_PILL_PRESSED, IDB_PILL_NORMAL);
    return TRUE;
}

BOOL CSkinButton::SetBitmaps(WORD normal, WORD hover, WORD pressed, WORD disabled)
{
    // The old handles are freed first, so each bitmap can be loaded again on a later call.
    m_normal.DeleteObject();
    m_hover.DeleteObject();
    m_pressed.DeleteObject();
    m_disabled.DeleteObject();
    m_normal.LoadBitmap(normal);
    m_hover.LoadBitmap(hover);
    m_pressed.LoadBitmap(pressed);
    m_disabled.LoadBitmap(disabled);
    Render();
    return TRUE;
}

void CSkinButton::SetText(const std::string& text)
{
    m_text = text;
    Render();
}

void CSkinButton::SetState(int state)
{
    // Disabled stays until OnEnable clears it; hover and press cannot override it.
    if (m_state != StateDisabled)
        m_state = state;
}

CBitmap& CSkinButton::BitmapForState()
{
    switch (m_state) {
    case StateHover:
        return m_hover;
    case StatePressed:
        return m_pressed;
    case StateDisabled:
        return m_disabled;
    default:
        return m_normal;
    }
}

void CSkinButton::Render()
{
    if (!m_buffer.IsValid() || GetSafeHwnd() == nullptr)
        return;
    CDC& buffer = m_buffer.DC();
    CRect client;
    GetClientRect(&client);
    const int w = client.Width();
    const int h = client.Height();

    buffer.FillSolidRect(0, 0, w, h, kFaceColour);

    CBitmap& skin = BitmapForState();
    if (skin.GetSafeHandle() != nullptr && threeSlice) {
        // The middle is copied, not stretched: its source is as wide as it.
        const ThreeSliceSkin pill{
            .start = {&skin, CRect(0, 0, kEndWidth, h)},
            .middle = {&skin, CRect(kEndWidth, 0, w - kEndWidth, h)},
            .end = {&skin, CRect(kRightEndColumn, 0, kRightEndColumn + kEndWidth, h)}};
        // Each end is 12 wide. With w = 80 the middle source spans columns 12 to 68, which is 56
        // pixels, the same as the 80 − 2×12 left between the ends.
        pill.Draw(buffer, client);
    } else if (skin.GetSafeHandle() != nullptr) {
        CSelectedBitmap source(&buffer, skin);
        buffer.BitBlt(0, 0, w, h, source.DC(), 0, 0, SRCCOPY);
    }

    if (!m_text.empty()) {
        HGDIOBJ oldFont = buffer.SelectObject(::GetStockObject(DEFAULT_GUI_FONT));
        buffer.SetBkMode(TRANSPARENT);
        buffer.SetTextColor(m_state == StateDisabled ? kDisabledTextColour : m_textColour);
        const CSize extent = buffer.GetTextExtent(m_text);
        CRect textRect = client;
        // Centres one line of text vertically: h = 24 and a 13-pixel extent put the top at 5.
        // DT_CENTER handles the horizontal centring.
        textRect.top += (h - extent.cy) / 2;
        buffer.DrawText(m_text, &textRect, DT_CENTER);
        buffer.SelectObject(oldFont);
    }

    m_buffer.Show(this);
}

void CSkinButton::OnMouseMove(UINT, CPoint)
{
    if (m_tracking)
        return;
    // Each request brings only one leave notice, so m_tracking stops this from re-arming on every
    // move until OnMouseLeave clears it.
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = m_hWnd;
    ::_TrackMouseEvent(&tme);
    m_tracking = true;
    SetState(StateHover);
    Render();
}

void CSkinButton::OnMouseLeave()
{
    SetState(StateNormal);
    m_tracking = false;
    Render();
}

void CSkinButton::OnLButtonDown(UINT, CPoint)
{
    SetState(StatePressed);
    Render();
}

void CSkinButton::OnLButtonUp(UINT, CPoint)
{
    if (m_state == StateDisabled) {
        Render();
        return;
    }
    // Set directly rather than through SetState, so the button is back to normal before the parent
    // hears of the click.
    m_state = StateNormal;
    // The parent's command handler runs before this button redraws; it may
    // destroy the button, in which case there is nothing left to draw.
    HWND self = m_hWnd;
    ::SendMessage(::GetParent(self), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_id), BN_CLICKED),
                  reinterpret_cast<LPARAM>(self));
    if (!::IsWindow(self))
        return;
    Render();
}

BOOL CSkinButton::OnEraseBkgnd(CDC*)
{
    Render();
    // TRUE reports the background as erased, so the window is not first filled with the class
    // background; the buffer covers the whole client.
    return TRUE;
}

void CSkinButton::OnEnable(BOOL enable)
{
    // The only place that leaves the disabled state.
    m_state = enable ? StateNormal : StateDisabled;
    Render();
}
