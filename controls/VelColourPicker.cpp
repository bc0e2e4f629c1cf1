/*
 * An owner-drawn button that shows its colour as a swatch over a three-slice skin and opens the
 * colour grid below itself when clicked. The grid reports back through WM_COLOUR_HOVER,
 * WM_COLOUR_ACCEPT and WM_COLOUR_CANCEL. Each of these is relayed to the parent with the colour in
 * wParam and the control id in lParam. Sizing runs when the button is created and when an existing
 * button is subclassed, so both routes reach the same minimum size.
 */
#include "controls/VelColourPicker.h"

#include "controls/ColourGridWnd.h"
#include "controls/ThreeSliceSkin.h"
#include "platform/afx/Bitmap.h"
#include "platform/afx/SelectedBitmap.h"
#include "res/ResourceIds.h"

#include <algorithm>

namespace {

// The face bitmap: a left part kept whole, a middle sample stretched, and
// the divider with the arrow kept whole at the right.
constexpr int kLeftWidth = 10;
constexpr int kMiddleSource = 10;
constexpr int kMiddleSourceWidth = 50;
constexpr int kFaceHeight = 20;
constexpr int kRightSource = 94;
constexpr int kRightWidth = 20;

} // namespace

IMPLEMENT_DYNCREATE(CVelColourPicker, CButton)

BEGIN_MESSAGE_MAP(CVelColourPicker, CButton)
ON_WM_CREATE()
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
ON_MESSAGE(WM_COLOUR_HOVER, OnColourHover)
ON_MESSAGE(WM_COLOUR_ACCEPT, OnColourAccept)
ON_MESSAGE(WM_COLOUR_CANCEL, OnColourCancel)
END_MESSAGE_MAP()

CVelColourPicker::CVelColourPicker() : m_colour(::GetSysColor(COLOR_BTNTEXT)) {}

void CVelColourPicker::SetCurrentColour(COLORREF colour)
{
    // Before the window exists the colour is only stored; the first paint shows it.
    m_colour = colour;
    if (GetSafeHwnd() != nullptr) {
        // Invalidating and then calling UpdateWindow repaints at once, so the swatch is already
        // current when the parent is notified after an accept or cancel.
        Invalidate(TRUE);
        UpdateWindow();
    }
}

void CVelColourPicker::PreSubclassWindow()
{
    // Replaces only the button-type bits, so a dialog's push button becomes owner-drawn and
    // DrawItem is called for it.
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
    CButton::PreSubclassWindow();
    SizeToContent();
}

int CVelColourPicker::OnCreate(LPCREATESTRUCT cs)
{
    if (CButton::OnCreate(cs) == -1)
        return -1;
    // Covers buttons made with Create; PreSubclassWindow covers buttons that are subclassed from a
    // dialog.
    SizeToContent();
    return 0;
}

void CVelColourPicker::SizeToContent()
{
    const int cx = ::GetSystemMetrics(SM_CXEDGE);
    const int cy = ::GetSystemMetrics(SM_CYEDGE);
    // s is the larger of the thumb metrics, with five edges as a floor. With 2-pixel edges and
    // 17-pixel thumbs, s is 17, so the minimum is 38 by 21.
    const int a = std::max(::GetSystemMetrics(SM_CXHTHUMB), 5 * cx);
    const int b = std::max(::GetSystemMetrics(SM_CYVTHUMB), 5 * cy);
    const int s = std::max(a, b);
    CRect rect;
    GetWindowRect(&rect);
    // MoveWindow for a child takes parent-client coordinates, so the screen rectangle is converted
    // first.
    if (CWnd* parent = GetParent())
        parent->ScreenToClient(&rect);
    // The window only grows; a rectangle larger than the minimum is kept.
    const int width = std::max(rect.Width(), 2 * (s + cx));
    const int height = std::max(rect.Height(), s + 2 * cy);
    MoveWindow(rect.left, rect.top, width, height, TRUE);
}

void CVelColourPicker::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = CDC::FromHandle(dis->hDC);
    const CRect item(dis->rcItem);
    const int width = item.Width();
    const int height = item.Height();
    CBitmap face;
    face.LoadBitmap(IDB_COMBO_FACE);
    // The ends are copied at the face's height; only the middle is scaled.
    const ThreeSliceSkin skin{
        .start = {&face, CRect(0, 0, kLeftWidth, height)},
        .middle = {&face, CRect(kMiddleSource, 0, kMiddleSource + kMiddleSourceWidth, kFaceHeight)},
        .end = {&face, CRect(kRightSource, 0, kRightSource + kRightWidth, height)},
        .stretchMode = HALFTONE};
    // The middle's 20-row sample is stretched to the full height with HALFTONE. The ends take
    // their source at the item's height, so they are copied one to one.
    skin.Draw(*dc, CRect(0, 0, width, height));
    // The face is a row shorter than the picker: the ends repeat its last
    // row below it, where they would otherwise leave a notch.
    if (height > kFaceHeight) {
        CSelectedBitmap source(dc, face);
        const int rows = height - kFaceHeight;
        // Each end's last face row is stretched down over the extra rows.
        dc->SetStretchBltMode(COLORONCOLOR);
        dc->StretchBlt(0, kFaceHeight, kLeftWidth, rows, source.DC(), 0, kFaceHeight - 1,
                       kLeftWidth, 1, SRCCOPY);
        dc->StretchBlt(width - kRightWidth, kFaceHeight, kRightWidth, rows, source.DC(),
                       kRightSource, kFaceHeight - 1, kRightWidth, 1, SRCCOPY);
    }
    // The top entry's value is no plain colour; the fill uses its low 24 bits.
    const CRect swatch(item.left + 20, item.top + 5, item.right - 40, item.bottom - 5);
    // Leaves a 20-pixel margin on the left, 40 on the right and 5 above and below.
    dc->FillSolidRect(&swatch, m_colour);
}

void CVelColourPicker::OnClicked()
{
    CRect window;
    GetWindowRect(&window);
    // The grid opens at the picker's bottom-left corner in screen coordinates, with this button as
    // the window that receives its messages.
    CColourGridWnd::Open(CPoint(window.left, window.bottom), CurrentColour(), this, m_topText,
                         m_customText);
}

void CVelColourPicker::SendToParent(UINT message, COLORREF colour)
{
    // SendMessage is synchronous, so the parent's handler finishes before the next notice is sent.
    if (CWnd* parent = GetParent())
        parent->SendMessage(message, colour, static_cast<LPARAM>(GetDlgCtrlID()));
}

LRESULT CVelColourPicker::OnColourHover(WPARAM colour, LPARAM)
{
    // Hovering changes nothing here; only the parent hears the colour.
    SendToParent(WM_COLOUR_HOVER, static_cast<COLORREF>(colour));
    return 1;
}

LRESULT CVelColourPicker::OnColourAccept(WPARAM colour, LPARAM)
{
    // The colour is stored first, so CurrentColour() already returns it inside the parent's
    // handlers. They then receive, in order, CLOSED, ACCEPT and CHANGED.
    SetCurrentColour(static_cast<COLORREF>(colour));
    SendToParent(WM_COLOUR_CLOSED, static_cast<COLORREF>(colour));
    SendToParent(WM_COLOUR_ACCEPT, static_cast<COLORREF>(colour));
    SendToParent(WM_COLOUR_CHANGED, static_cast<COLORREF>(colour));
    return 1;
}

LRESULT CVelColourPicker::OnColourCancel(WPARAM colour, LPARAM)
{
    // Whatever colour the cancel message carries becomes current. The parent then hears CLOSED and
    // CANCEL, but not CHANGED.
    SetCurrentColour(static_cast<COLORREF>(colour));
    SendToParent(WM_COLOUR_CLOSED, static_cast<COLORREF>(colour));
    SendToParent(WM_COLOUR_CANCEL, static_cast<COLORREF>(colour));
    return 1;
}
