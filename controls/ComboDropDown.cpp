/*
 * The open list of a combo box. Its Create divides the client area into a list and a scroll bar,
 * fills the list and takes the mouse capture. Because it holds the capture, every mouse message
 * arrives here in its own client coordinates, and Forward passes each one on to the child under
 * the point. A press outside both children, or a switch to another program, posts WM_COMBO_CLOSEUP
 * to the owner. WM_DROPDOWN_RECAPTURE lets another window hand the capture back.
 */
#include "controls/ComboDropDown.h"

#include "controls/ControlMessages.h"
#include "platform/afx/Brush.h"
#include "platform/afx/PaintDC.h"

namespace {

// The bar's line unit while the list is still empty; Create replaces it with the item height.
constexpr int kBarLineUnitUnbound = 20;

const char* DropDownClass()
{
    // Created once; the class keeps it for the life of the process.
    static CBrush background(RGB(200, 200, 210));
    return AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW | CS_CLASSDC | CS_SAVEBITS, nullptr,
                               background);
}

} // namespace

BEGIN_MESSAGE_MAP(CComboDropDown, CWnd)
ON_WM_CREATE()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_MESSAGE(WM_DROPDOWN_RECAPTURE, OnDropDownRecapture)
ON_WM_ACTIVATEAPP()
ON_WM_SIZE()
ON_WM_PAINT()
END_MESSAGE_MAP()

CComboDropDown::CComboDropDown(HWND owner, std::vector<std::string> items)
    : m_owner(owner), m_items(std::move(items)), m_list(owner, &m_bar)
{
}

BOOL CComboDropDown::Create(const RECT& screenRect, CWnd* parent)
{
    // OnCreate runs inside CWnd::Create and reads m_createRect, so it must be set before that
    // call.
    m_createRect = screenRect;
    if (!CWnd::Create(DropDownClass(), "", WS_CHILD | WS_BORDER, screenRect, parent, 0))
        return FALSE;
    CRect client;
    GetClientRect(&client);
    m_barRect = CRect(client.right - CSkinScrollBar::kWidth, 0, client.right, client.bottom);
    m_listRect = CRect(0, 0, client.right - CSkinScrollBar::kWidth, client.bottom);
    if (!m_bar.Create(m_barRect, this))
        return FALSE;
    m_bar.SetLineUnit(kBarLineUnitUnbound);
    m_bar.ShowWindow(SW_SHOW);
    // The list was constructed with a pointer to the bar, so the bar window is made first.
    if (!m_list.Create(m_listRect, this))
        return FALSE;
    m_list.ShowWindow(SW_SHOW);
    for (const std::string& item : m_items)
        m_list.AddItem(item);
    m_bar.AttachList(&m_list);
    // Each scroll line of the bar then moves the list by one row.
    m_bar.SetLineUnit(m_list.GetItemHeight(0));
    SetCapture();
    return TRUE;
}

int CComboDropDown::OnCreate(LPCREATESTRUCT cs)
{
    if (CWnd::OnCreate(cs) == -1)
        return -1;
    // The window is shown top-most without being activated, so the owner keeps the keyboard focus.
    ModifyStyleEx(0, WS_EX_TOOLWINDOW);
    SetWindowPos(&wndTopMost, m_createRect.left, m_createRect.top, m_createRect.Width(),
                 m_createRect.Height(), SWP_SHOWWINDOW | SWP_NOACTIVATE);
    return 0;
}

BOOL CComboDropDown::DestroyWindow()
{
    // The capture is released only when this window holds it.
    if (GetCapture() == this)
        ::ReleaseCapture();
    m_list.DestroyWindow();
    return CWnd::DestroyWindow();
}

// Example: a press at (130,40) with the area starting at x 120 reaches the child as (10,40).
// Button messages carry MK_LBUTTON in wParam; moves carry no flags.
void CComboDropDown::Forward(CWnd& child, const CRect& area, UINT message, CPoint point)
{
    const CPoint local(point.x - area.left, point.y - area.top);
    child.SendMessage(message, message == WM_MOUSEMOVE ? 0 : MK_LBUTTON,
                      MAKELPARAM(local.x, local.y));
}

void CComboDropDown::OnMouseMove(UINT flags, CPoint point)
{
    if (m_listRect.PtInRect(point))
        Forward(m_list, m_listRect, WM_MOUSEMOVE, point);
    else if (m_barRect.PtInRect(point))
        Forward(m_bar, m_barRect, WM_MOUSEMOVE, point);
    CWnd::OnMouseMove(flags, point);
}

// wParam 1 on the close-up marks a press outside; OnActivateApp posts 0 instead.
void CComboDropDown::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_barRect.PtInRect(point))
        Forward(m_bar, m_barRect, WM_LBUTTONDOWN, point);
    else if (m_listRect.PtInRect(point))
        Forward(m_list, m_listRect, WM_LBUTTONDOWN, point);
    else
        ::PostMessage(m_owner, WM_COMBO_CLOSEUP, 1, 0);
    CWnd::OnLButtonDown(flags, point);
}

void CComboDropDown::OnLButtonUp(UINT flags, CPoint point)
{
    // Only the bar gets releases; the list acts on the press.
    if (m_barRect.PtInRect(point))
        Forward(m_bar, m_barRect, WM_LBUTTONUP, point);
    CWnd::OnLButtonUp(flags, point);
}

LRESULT CComboDropDown::OnDropDownRecapture(WPARAM, LPARAM)
{
    SetCapture();
    return 0;
}

void CComboDropDown::OnActivateApp(BOOL active, DWORD threadId)
{
    if (!active)
        ::PostMessage(m_owner, WM_COMBO_CLOSEUP, 0, 0);
    CWnd::OnActivateApp(active, threadId);
}

// OnSize also arrives during Create before the children exist, so the rectangles are stored and
// the moves wait for both windows.
void CComboDropDown::OnSize(UINT type, int cx, int cy)
{
    CWnd::OnSize(type, cx, cy);
    m_listRect = CRect(0, 0, cx - CSkinScrollBar::kWidth, cy);
    m_barRect = CRect(cx - CSkinScrollBar::kWidth, 0, cx, cy);
    if (m_list.GetSafeHwnd() == nullptr || m_bar.GetSafeHwnd() == nullptr)
        return;
    m_list.MoveWindow(&m_listRect);
    m_bar.MoveWindow(&m_barRect);
    m_bar.SetRange(CSkinListScrollBar::HiddenRows(m_list));
}

// Constructing the paint DC validates the update region, so WM_PAINT is not sent again.
void CComboDropDown::OnPaint()
{
    // The list and the bar cover the client area.
    CPaintDC dc(this);
}
