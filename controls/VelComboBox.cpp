/*
 * A combo box drawn from a skin bitmap, with its own item list, that answers the platform's CB_
 * messages and sends CBN_ notifications to its parent as WM_COMMAND. A press, F4 or Alt+Up/Down
 * toggles a separate drop-down window created under the desktop below the face. That window
 * reports back with WM_COMBO_CHOOSE, WM_COMBO_CLOSEUP and WM_COMBO_TOGGLE. The selection is held
 * as an index and a text. The face draws the text, and GetCurrentItem searches for it again. The
 * drop-down exists only while open and is discarded on close, focus loss and destruction.
 */
#include "controls/VelComboBox.h"

#include "controls/ComboDropDown.h"
#include "controls/ThreeSliceSkin.h"
#include "res/ResourceIds.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Columns of the skin: the field's left edge, the part stretched across the
// middle, and the arrow button.
constexpr int kLeftEdgeWidth = 10;
constexpr int kMiddleColumn = 10;
constexpr int kMiddleWidth = 19;
constexpr int kSkinHeight = 20;
constexpr int kArrowColumn = 94;
constexpr int kArrowSize = 20;
// One wheel notch of delta scrolls the open list by kWheelRows rows.
constexpr int kWheelNotch = 120;
constexpr int kWheelRows = 3;

// WPARAM is unsigned; casting it through INT_PTR turns a (WPARAM)-1 back into -1.
int AsIndex(WPARAM wp)
{
    return static_cast<int>(static_cast<INT_PTR>(wp));
}

} // namespace

IMPLEMENT_DYNAMIC(CVelComboBox, CWnd)

BEGIN_MESSAGE_MAP(CVelComboBox, CBufferedWnd<CWnd>)
ON_WM_ENABLE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_CAPTURECHANGED()
ON_WM_MOUSEWHEEL()
ON_WM_SETFOCUS()
ON_WM_KILLFOCUS()
ON_WM_DESTROY()
ON_MESSAGE(CB_ADDSTRING, OnAddString)
ON_MESSAGE(CB_SETCURSEL, OnSetCurSel)
ON_MESSAGE(CB_GETCURSEL, OnGetCurSel)
ON_MESSAGE(CB_SELECTSTRING, OnSelectString)
ON_MESSAGE(CB_GETCOUNT, OnGetCount)
ON_MESSAGE(CB_RESETCONTENT, OnResetContent)
ON_MESSAGE(CB_GETLBTEXT, OnGetLbText)
ON_MESSAGE(CB_GETLBTEXTLEN, OnGetLbTextLen)
ON_MESSAGE(CB_GETTOPINDEX, OnGetTopIndex)
ON_MESSAGE(CB_SETTOPINDEX, OnSetTopIndex)
ON_MESSAGE(WM_COMBO_CHOOSE, OnComboChoose)
ON_MESSAGE(WM_COMBO_CLOSEUP, OnComboCloseUp)
ON_MESSAGE(WM_COMBO_TOGGLE, OnComboToggle)
END_MESSAGE_MAP()

CVelComboBox::CVelComboBox() = default;

CVelComboBox::~CVelComboBox()
{
    // Safe to call again after DestroyWindow or OnDestroy, since discarding does nothing once the
    // drop-down is gone.
    DiscardDropDown();
}

BOOL CVelComboBox::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    m_style = style;
    m_rect = rect;
    // Loaded before the window exists. If loading fails, DrawFace simply skips the skin, because
    // it checks the handle.
    m_skin.LoadBitmap(IDB_COMBO_FACE);
    if (!CWnd::Create(nullptr, "", style, rect, parent, id))
        return FALSE;
    ResetBuffer();
    return TRUE;
}

// ---- items ------------------------------------------------------------------------------

int CVelComboBox::AddItem(const std::string& text)
{
    // Items are always appended, so the returned index is the new last one, whatever the style.
    m_items.push_back(text);
    return GetItemCount() - 1;
}

int CVelComboBox::SetCurrentItem(int index)
{
    // -1 clears the selection and the face's text.
    if (index == -1) {
        m_currentIndex = -1;
        m_currentText.clear();
        DrawFace();
        return -1;
    }
    // With no items yet, the index is stored without text and -1 is returned. DrawFace fills in
    // its text once that index is in range.
    if (m_items.empty()) {
        m_currentIndex = index;
        return -1;
    }
    if (index < -1 || index >= GetItemCount())
        return -1;
    m_currentIndex = index;
    m_currentText = m_items[static_cast<size_t>(index)];
    DrawFace();
    return index;
}

int CVelComboBox::GetCurrentItem() const
{
    // Found by text, so with duplicate texts the first match's index is reported. If the text is
    // no longer in the list, the result is -1.
    return FindItemExact(-1, m_currentText);
}

void CVelComboBox::GetItemText(int index, std::string& text) const
{
    if (index < 0 || index >= GetItemCount())
        text.clear();
    else
        text = m_items[static_cast<size_t>(index)];
}

int CVelComboBox::FindItemExact(int start, const std::string& text) const
{
    // Starts of -1 and below are searched from 0. A start at or past the count finds nothing and
    // returns -1.
    if (start != -1 && start > GetItemCount())
        return -1;
    for (int i = std::max(start, 0); i < GetItemCount(); ++i)
        if (m_items[static_cast<size_t>(i)] == text)
            return i;
    return -1;
}

void CVelComboBox::ResetItems()
{
    m_items.clear();
    m_currentText.clear();
    m_currentIndex = -1;
    // The window text is cleared too, because Choose keeps it equal to the chosen text.
    SetWindowText("");
    DrawFace();
}

// ---- the face ---------------------------------------------------------------------------

void CVelComboBox::DrawFace()
{
    if (!m_buffer.IsValid() || GetSafeHwnd() == nullptr)
        return;
    // Refreshes the text from the index, so an index set before its item existed shows once the
    // item is added.
    if (m_currentIndex >= 0 && m_currentIndex < GetItemCount())
        m_currentText = m_items[static_cast<size_t>(m_currentIndex)];

    CRect client;
    GetClientRect(&client);
    CRect text = client;
    // Text stops short of the arrow area: two edges, a scroll bar's width and one pixel in from
    // the right.
    text.right =
        client.right - 2 * ::GetSystemMetrics(SM_CXEDGE) - ::GetSystemMetrics(SM_CXHSCROLL) - 1;
    text.DeflateRect(1, 1);
    text.left += 2;

    const bool enabled = IsWindowEnabled() != FALSE;
    CDC& dc = m_buffer.DC();
    dc.FillSolidRect(&client, ::GetSysColor(enabled ? COLOR_WINDOW : COLOR_BTNFACE));
    if (m_skin.GetSafeHandle() != nullptr) {
        const ThreeSliceSkin skin{
            .start = {&m_skin, CRect(0, 0, kLeftEdgeWidth, kSkinHeight)},
            .middle = {&m_skin, CRect(kMiddleColumn, 0, kMiddleColumn + kMiddleWidth, kSkinHeight)},
            .end = {&m_skin, CRect(kArrowColumn, 0, kArrowColumn + kArrowSize, kSkinHeight)}};
        // The 20-row skin is stretched across the whole client height.
        skin.Draw(dc, client);
    }
    HGDIOBJ oldFont = dc.SelectObject(::GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(::GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    dc.DrawText(m_currentText, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT);
    // Restores the previous font so the buffer's context is left as it was found.
    dc.SelectObject(oldFont);

    m_buffer.Show(this);
}

void CVelComboBox::OnEnable(BOOL enable)
{
    CWnd::OnEnable(enable);
    DrawFace();
}

// ---- opening, choosing, closing ----------------------------------------------------------

void CVelComboBox::Notify(UINT code)
{
    ::SendMessage(::GetParent(m_hWnd), WM_COMMAND,
                  MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID()), static_cast<WORD>(code)),
                  reinterpret_cast<LPARAM>(m_hWnd));
}

void CVelComboBox::Open()
{
    // The drop-down gets this window's handle and the items; Choose later reads its copy of the
    // items back from it.
    auto dropDown = std::make_unique<CComboDropDown>(m_hWnd, m_items);
    CRect window;
    GetWindowRect(&window);
    const CRect below(window.left, window.bottom, window.right,
                      window.bottom + CComboDropDown::kHeight);
    if (!dropDown->Create(below, CWnd::GetDesktopWindow()))
        return;
    // The member is set only after creation succeeds, so a failed create leaves the box closed.
    m_dropDown = std::move(dropDown);
    m_dropDown->List().SelectListItem(m_currentIndex);
    m_dropDown->SetFont(CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT))),
                        FALSE);
    // The parent handles CBN_DROPDOWN synchronously and may close the list from there, which
    // discards the drop-down; this check then stops the show.
    Notify(CBN_DROPDOWN);
    if (m_dropDown == nullptr)
        return;
    m_dropDown->ShowWindow(SW_SHOW);
    m_open = true;
}

void CVelComboBox::DiscardDropDown()
{
    if (m_dropDown == nullptr)
        return;
    // Out of the member first: destroying it may bring messages back here.
    std::unique_ptr<CComboDropDown> dropDown = std::move(m_dropDown);
    // Cleared before hiding and destroying, so calls made while the window is torn down see the
    // box as closed.
    m_open = false;
    dropDown->ShowWindow(SW_HIDE);
    dropDown->DestroyWindow();
}

void CVelComboBox::Close()
{
    if (m_dropDown == nullptr)
        return;
    DiscardDropDown();
    DrawFace();
    // A close that follows a choice sends no CBN_SELENDCANCEL and resets the flag for the next
    // opening. Every close sends CBN_CLOSEUP.
    if (m_choiceMade)
        m_choiceMade = false;
    else
        Notify(CBN_SELENDCANCEL);
    Notify(CBN_CLOSEUP);
}

void CVelComboBox::Choose(int index)
{
    if (m_dropDown == nullptr)
        return;
    // Reads the drop-down's item list, which is checked against its own size and not against
    // m_items.
    const std::vector<std::string>& copy = m_dropDown->Items();
    if (index < 0 || index >= static_cast<int>(copy.size()))
        return;
    m_currentText = copy[static_cast<size_t>(index)];
    // The index is looked up again in m_items by text, so duplicate texts map to the first match.
    m_currentIndex = FindItemExact(0, m_currentText);
    SetWindowText(m_currentText);
    // Set before Close so that Close sends CBN_SELENDOK's counterpart, CBN_CLOSEUP, without
    // CBN_SELENDCANCEL. The parent sees SELENDOK, CLOSEUP and SELCHANGE in that order.
    m_choiceMade = true;
    Notify(CBN_SELENDOK);
    DrawFace();
    Close();
    DrawFace();
    Notify(CBN_SELCHANGE);
}

LRESULT CVelComboBox::OnComboChoose(WPARAM index, LPARAM)
{
    Choose(AsIndex(index));
    return 1;
}

LRESULT CVelComboBox::OnComboCloseUp(WPARAM byPress, LPARAM)
{
    Close();
    // The rest of that click belongs to no window under the pointer: hold
    // the pointer until its release.
    if (byPress != 0 && (::GetKeyState(VK_LBUTTON) & kKeyStateDown) != 0) {
        // Capture holds the pointer until the next press or release, or until capture moves
        // elsewhere, which clears the flag.
        m_swallowingClick = true;
        SetCapture();
    }
    return 1;
}

LRESULT CVelComboBox::OnComboToggle(WPARAM, LPARAM)
{
    if (m_dropDown != nullptr)
        Close();
    else
        Open();
    return 1;
}

// ---- pointer and focus ------------------------------------------------------------------

void CVelComboBox::OnLButtonDown(UINT flags, CPoint point)
{
    if (m_swallowingClick) {
        // The closing click's release was lost with the list's window: this
        // press starts a click of its own, for the window under the pointer.
        m_swallowingClick = false;
        ::ReleaseCapture();
        CPoint screen = point;
        ClientToScreen(&screen);
        const HWND under = ::WindowFromPoint(screen);
        // The press is replayed to the window under the pointer in that window's client
        // coordinates, and this box does not toggle. A press on the box itself falls through and
        // toggles as usual.
        if (under != m_hWnd) {
            if (under != nullptr) {
                CPoint local = screen;
                ::ScreenToClient(under, &local);
                ::SendMessage(under, WM_LBUTTONDOWN, flags, MAKELPARAM(local.x, local.y));
            }
            return;
        }
    }
    // Focus is taken before toggling, so CBN_SETFOCUS reaches the parent before CBN_DROPDOWN.
    if (GetFocus() != this)
        SetFocus();
    SendMessage(WM_COMBO_TOGGLE);
    DrawFace();
    CWnd::OnLButtonDown(flags, point);
}

void CVelComboBox::OnLButtonUp(UINT flags, CPoint point)
{
    if (m_swallowingClick) {
        m_swallowingClick = false;
        ::ReleaseCapture();
        return;
    }
    CWnd::OnLButtonUp(flags, point);
}

void CVelComboBox::OnCaptureChanged(CWnd* wnd)
{
    m_swallowingClick = false;
    CWnd::OnCaptureChanged(wnd);
}

BOOL CVelComboBox::OnMouseWheel(UINT, short delta, CPoint)
{
    if (!m_open || m_dropDown == nullptr)
        return TRUE;
    // Partial deltas add up. Two deltas of 60 reach 120 and scroll the list up three rows, and any
    // remainder is dropped with the reset. The wheel is always reported handled, including while
    // closed.
    m_wheel += delta;
    CComboListBox& list = m_dropDown->List();
    int top = 0;
    if (m_wheel >= kWheelNotch) {
        m_wheel = 0;
        top = std::max(0, list.GetTopIndex() - kWheelRows);
    } else if (m_wheel <= -kWheelNotch) {
        m_wheel = 0;
        // A positive delta moves the top index toward the start, and a negative one moves it
        // toward the end.
        top = std::min(list.GetCount(), list.GetTopIndex() + kWheelRows);
    } else {
        return TRUE;
    }
    list.SetListTop(top, true);
    return TRUE;
}

void CVelComboBox::OnSetFocus(CWnd* oldWnd)
{
    CWnd::OnSetFocus(oldWnd);
    DrawFace();
    Notify(CBN_SETFOCUS);
}

void CVelComboBox::OnKillFocus(CWnd* newWnd)
{
    CWnd::OnKillFocus(newWnd);
    if (m_open)
        Close();
    DrawFace();
    // Sent on every focus loss, whether or not a list was open.
    Notify(CBN_SELENDCANCEL);
    Notify(CBN_KILLFOCUS);
}

BOOL CVelComboBox::DestroyWindow()
{
    DiscardDropDown();
    return CWnd::DestroyWindow();
}

void CVelComboBox::OnDestroy()
{
    DiscardDropDown();
    CWnd::OnDestroy();
}

// ---- keyboard ---------------------------------------------------------------------------

void CVelComboBox::HandleLetter(UINT ch)
{
    // Finds the first item whose first character matches, ignoring case. It only selects it in an
    // open list; while closed, a letter changes nothing.
    const int wanted = std::tolower(static_cast<int>(ch));
    for (int i = 0; i < GetItemCount(); ++i) {
        const std::string& text = m_items[static_cast<size_t>(i)];
        if (text.empty() || std::tolower(static_cast<unsigned char>(text[0])) != wanted)
            continue;
        if (m_open && m_dropDown != nullptr)
            m_dropDown->List().SelectListItem(i);
        return;
    }
}

// The caller must pass an index inside m_items; this method does no range check of its own.
void CVelComboBox::StepCurrent(int index)
{
    m_currentIndex = index;
    m_currentText = m_items[static_cast<size_t>(index)];
    DrawFace();
    Notify(CBN_SELENDOK);
    Notify(CBN_SELCHANGE);
}

BOOL CVelComboBox::HandleKeyDown(UINT key)
{
    CComboListBox* list = m_open && m_dropDown != nullptr ? &m_dropDown->List() : nullptr;
    switch (key) {
    case VK_RETURN:
        // With the list closed, Return is not consumed and goes on to normal dispatch.
        if (list == nullptr)
            return FALSE;
        if (const int selected = list->GetCurSel(); selected != LB_ERR)
            SendMessage(WM_COMBO_CHOOSE, static_cast<WPARAM>(selected));
        else
            Close();
        return TRUE;
    case VK_ESCAPE:
        if (list != nullptr) {
            Close();
            DrawFace();
        }
        // Escape is consumed even when no list is open.
        return TRUE;
    case VK_F4:
        SendMessage(WM_COMBO_TOGGLE);
        DrawFace();
        return TRUE;
    case VK_UP:
        if (list != nullptr) {
            if (const int selected = list->GetCurSel(); selected > 0)
                list->SelectListItem(selected - 1);
        } else if (m_currentIndex > 0 && m_currentIndex < GetItemCount()) {
            StepCurrent(m_currentIndex - 1);
        }
        return TRUE;
    case VK_DOWN:
        if (list != nullptr) {
            if (const int selected = list->GetCurSel(); selected < list->GetCount())
                list->SelectListItem(selected + 1);
        } else if (m_currentIndex >= -1 && m_currentIndex + 1 < GetItemCount()) {
            StepCurrent(m_currentIndex + 1);
        }
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CVelComboBox::PreTranslateMessage(MSG* msg)
{
    if (msg->hwnd != m_hWnd)
        return CWnd::PreTranslateMessage(msg);
    switch (msg->message) {
    case WM_CHAR:
        // The character table covers one byte only.
        if (msg->wParam < 0x80 && std::isalpha(static_cast<int>(msg->wParam)))
            HandleLetter(static_cast<UINT>(msg->wParam));
        // Returning FALSE lets the character be dispatched as usual after the letter search.
        return FALSE;
    case WM_KEYDOWN:
        // TRUE consumes the key; FALSE lets it be translated and dispatched.
        return HandleKeyDown(static_cast<UINT>(msg->wParam));
    case WM_SYSKEYDOWN:
        if (msg->wParam == VK_UP || msg->wParam == VK_DOWN) {
            SendMessage(WM_COMBO_TOGGLE);
            DrawFace();
        }
        return FALSE;
    default:
        return CWnd::PreTranslateMessage(msg);
    }
}

// ---- the platform's combo box messages ----------------------------------------------------

LRESULT CVelComboBox::OnAddString(WPARAM, LPARAM text)
{
    // A null pointer adds an empty item.
    return AddItem(text != 0 ? reinterpret_cast<const char*>(text) : "");
}

LRESULT CVelComboBox::OnSetCurSel(WPARAM index, LPARAM)
{
    return SetCurrentItem(AsIndex(index));
}

LRESULT CVelComboBox::OnGetCurSel(WPARAM, LPARAM)
{
    return GetCurrentItem();
}

LRESULT CVelComboBox::OnSelectString(WPARAM start, LPARAM text)
{
    const std::string wanted = text != 0 ? reinterpret_cast<const char*>(text) : "";
    // Matches the whole text only. If nothing matches, the result is -1, which clears the
    // selection.
    return SetCurrentItem(FindItemExact(AsIndex(start), wanted));
}

LRESULT CVelComboBox::OnGetCount(WPARAM, LPARAM)
{
    return GetItemCount();
}

LRESULT CVelComboBox::OnResetContent(WPARAM, LPARAM)
{
    ResetItems();
    return 0;
}

LRESULT CVelComboBox::OnGetLbText(WPARAM index, LPARAM buffer)
{
    const int i = AsIndex(index);
    if (i < 0 || i >= GetItemCount())
        return CB_ERR;
    const std::string& text = m_items[static_cast<size_t>(i)];
    // The copy includes the terminator, so the buffer must hold the returned count. That count is
    // the text's length plus one.
    if (buffer != 0)
        std::memcpy(reinterpret_cast<char*>(buffer), text.c_str(), text.size() + 1);
    return static_cast<LRESULT>(text.size()) + 1;
}

LRESULT CVelComboBox::OnGetLbTextLen(WPARAM index, LPARAM)
{
    const int i = AsIndex(index);
    if (i < 0 || i >= GetItemCount())
        return CB_ERR;
    return static_cast<LRESULT>(m_items[static_cast<size_t>(i)].size()) + 1;
}

LRESULT CVelComboBox::OnGetTopIndex(WPARAM, LPARAM)
{
    // The top index exists only while the list is open; otherwise CB_ERR is returned.
    return m_open && m_dropDown != nullptr ? m_dropDown->List().GetTopIndex() : CB_ERR;
}

LRESULT CVelComboBox::OnSetTopIndex(WPARAM index, LPARAM)
{
    return m_open && m_dropDown != nullptr ? m_dropDown->List().SetTopIndex(AsIndex(index))
                                           : CB_ERR;
}
