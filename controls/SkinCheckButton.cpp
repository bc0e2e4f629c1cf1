/*
 * Draws a check box into a back buffer: a box bitmap chosen from the check and a lit flag, the
 * caption beside it, and a focus rectangle around the caption while it has the focus. A mouse
 * press captures the pointer, and a release over the button flips the check; Space does the same
 * when the key comes up. Every flip goes through Toggle, which notifies the parent before
 * redrawing.
 */
#include "controls/SkinCheckButton.h"

#include <algorithm>

#include "platform/afx/Bitmap.h"
#include "platform/afx/SelectedBitmap.h"
#include "platform/winsys/WindowApi.h"
#include "res/ResourceIds.h"

BEGIN_MESSAGE_MAP(CSkinCheckButton, CBufferedWnd<CWnd>)
ON_WM_MOUSEMOVE()
ON_WM_MOUSELEAVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_KEYDOWN()
ON_WM_KEYUP()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_GETDLGCODE()
ON_WM_ERASEBKGND()
ON_MESSAGE(BM_GETCHECK, OnGetCheck)
ON_MESSAGE(BM_SETCHECK, OnSetCheck)
END_MESSAGE_MAP()

BOOL CSkinCheckButton::Create(const std::string& caption, const RECT& rect, CWnd* parent, UINT id)
{
    m_id = id;
    m_caption = caption;
    if (!CWnd::Create(nullptr, caption.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent,
                      id))
        return FALSE;
    // Until this runs the buffer is invalid and Render draws nothing.
    ResetBuffer();
    return TRUE;
}

void CSkinCheckButton::SetCheck(bool checked)
{
    m_checked = checked;
    Render();
}

void CSkinCheckButton::Render()
{
    if (!m_buffer.IsValid() || GetSafeHwnd() == nullptr)
        return;
    CDC& buffer = m_buffer.DC();
    CRect client;
    GetClientRect(&client);
    buffer.FillSolidRect(&client, kFaceColour);

    // Pressed shows the look under the pointer: the box answers the press.
    const bool lit = m_hover || m_pressed || m_spaceDown;
    // Four looks: checked or clear, each either plain or lit.
    const UINT id = m_checked ? (lit ? IDB_CHECK_ON_HOVER : IDB_CHECK_ON)
                              : (lit ? IDB_CHECK_OFF_HOVER : IDB_CHECK_OFF);
    CBitmap box;
    box.LoadBitmap(id);
    // Centres the box vertically: a height of 20 gives (20 − 14) / 2 = 3.
    const int boxTop = (client.Height() - kBoxSize) / 2;
    {
        CSelectedBitmap source(&buffer, box);
        buffer.BitBlt(0, boxTop, kBoxSize, kBoxSize, source.DC(), 0, 0, SRCCOPY);
    }

    HGDIOBJ oldFont = buffer.SelectObject(::GetStockObject(DEFAULT_GUI_FONT));
    buffer.SetBkMode(TRANSPARENT);
    buffer.SetTextColor(kTextColour);
    const CSize extent = buffer.GetTextExtent(m_caption);
    // The caption starts at 14 + 6 = 20 pixels.
    const int textLeft = kBoxSize + kCaptionGap;
    CRect textRect(textLeft, (client.Height() - extent.cy) / 2, client.right, client.bottom);
    buffer.DrawText(m_caption, &textRect, DT_LEFT | DT_TOP | DT_SINGLELINE);
    if (::GetFocus() == m_hWnd) {
        // Leaves two pixels beside the text and one above and below, cut back to the client area.
        CRect focus(textLeft - 2, textRect.top - 1,
                    std::min<int>(client.right, textLeft + extent.cx + 2),
                    std::min<int>(client.bottom, textRect.top + extent.cy + 1));
        buffer.DrawFocusRect(&focus);
    }
    buffer.SelectObject(oldFont);

    m_buffer.Show(this);
}

void CSkinCheckButton::Toggle()
{
    // The check flips before the message is sent, so a parent that asks BM_GETCHECK in its handler
    // reads the new state.
    m_checked = !m_checked;
    HWND self = m_hWnd;
    ::SendMessage(::GetParent(self), WM_COMMAND, MAKEWPARAM(static_cast<WORD>(m_id), BN_CLICKED),
                  reinterpret_cast<LPARAM>(self));
    if (::IsWindow(self))
        Render();
}

void CSkinCheckButton::OnMouseMove(UINT, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    // While pressed the pointer is captured and may be anywhere: lit only
    // over the button, where a release would flip it.
    const bool over = client.PtInRect(point) != FALSE;
    // Leave tracking must be armed again after each WM_MOUSELEAVE.
    if (!m_tracking) {
        TRACKMOUSEEVENT tme;
        tme.dwFlags = TME_LEAVE;
        tme.hwndTrack = m_hWnd;
        ::_TrackMouseEvent(&tme);
        m_tracking = true;
    }
    if (over != m_hover) {
        m_hover = over;
        Render();
    }
}

void CSkinCheckButton::OnMouseLeave()
{
    m_tracking = false;
    // While pressed, the capture keeps moves arriving, so OnMouseMove decides the hover instead of
    // the leave.
    if (m_pressed)
        return;
    m_hover = false;
    Render();
}

void CSkinCheckButton::OnLButtonDown(UINT, CPoint)
{
    SetFocus();
    // The capture makes the release arrive here even when it happens off the button.
    SetCapture();
    m_pressed = true;
    m_hover = true;
    Render();
}

void CSkinCheckButton::OnLButtonUp(UINT, CPoint point)
{
    // A release whose press began elsewhere is ignored.
    if (!m_pressed)
        return;
    m_pressed = false;
    ReleaseCapture();
    CRect client;
    GetClientRect(&client);
    // A press dragged off the button and let go there changes nothing.
    if (client.PtInRect(point))
        Toggle();
    else {
        m_hover = false;
        Render();
    }
}

void CSkinCheckButton::OnKeyDown(UINT ch, UINT, UINT)
{
    // Key repeats while Space is held are ignored; the check flips only on release.
    if (ch == VK_SPACE && !m_spaceDown) {
        m_spaceDown = true;
        Render();
    }
}

void CSkinCheckButton::OnKeyUp(UINT ch, UINT, UINT)
{
    if (ch == VK_SPACE && m_spaceDown) {
        m_spaceDown = false;
        Toggle();
    }
}

void CSkinCheckButton::OnSetFocus(CWnd*)
{
    Render();
}

void CSkinCheckButton::OnKillFocus(CWnd*)
{
    // Stops a Space released after the focus has left from flipping the check.
    m_spaceDown = false;
    Render();
}

UINT CSkinCheckButton::OnGetDlgCode()
{
    // Tells the dialog manager to treat this window as a button.
    return DLGC_BUTTON;
}

BOOL CSkinCheckButton::OnEraseBkgnd(CDC*)
{
    Render();
    return TRUE;
}

LRESULT CSkinCheckButton::OnGetCheck(WPARAM, LPARAM)
{
    return m_checked ? BST_CHECKED : BST_UNCHECKED;
}

LRESULT CSkinCheckButton::OnSetCheck(WPARAM wParam, LPARAM)
{
    // Only BST_CHECKED sets the check; any other value, indeterminate included, clears it.
    SetCheck(wParam == BST_CHECKED);
    return 0;
}
