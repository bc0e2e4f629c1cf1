/*
 * Builds and runs the modeless look dialog. OnInitDialog lays out one slider per kLookSliders
 * entry and four check buttons from the constants below, then ShowLook copies m_look into them.
 * Each slider move or check click writes back into m_look, and NotifyOwner sends WM_LOOK_CHANGED
 * with the control's id so the owner can read the result through ApplyTo. Place and DestroyWindow
 * share m_offset: closing records the dialog's corner relative to the owner, and the next creation
 * puts it back there.
 */
#include "look/LookDlg.h"

#include "controls/ControlMessages.h"

#include <algorithm>

namespace {

// The dialog's size in dialog units of its font: 300 x 325 pixels.
constexpr int kWidthUnits = 200;
constexpr int kHeightUnits = 200;

constexpr COLORREF kLabelColour = RGB(0, 0, 0);
// The column of labelled sliders, then two rows of two check buttons.
constexpr int kMargin = 20;
constexpr int kFirstLabelTop = 48;
constexpr int kLabelHeight = 14;
constexpr int kSliderHeight = 13;
constexpr int kSliderSpacing = 35;
constexpr int kFirstCheckTop = 196;
constexpr int kCheckHeight = 18;
constexpr int kCheckSpacing = 24;
constexpr int kCheckColumn = 150;

// The label sits in the kLabelHeight band above each slider, with the slider rows kSliderSpacing
// apart; for index 1 and width 300 this gives top 48 + 14 + 35 = 97 and the rect (20, 97, 280,
// 110).
CRect SliderRect(size_t index, int width)
{
    const int top = kFirstLabelTop + kLabelHeight + kSliderSpacing * static_cast<int>(index);
    return CRect(kMargin, top, width - kMargin, top + kSliderHeight);
}

// Column 0 stops 10 short of column 1's left edge, and column 1 runs to the right margin; for row
// 1, column 1 and width 300 this gives (170, 220, 280, 238).
CRect CheckRect(int row, int column, int width)
{
    const int top = kFirstCheckTop + kCheckSpacing * row;
    const int left = kMargin + kCheckColumn * column;
    return CRect(left, top, column == 0 ? left + kCheckColumn - 10 : width - kMargin,
                 top + kCheckHeight);
}

} // namespace

BEGIN_MESSAGE_MAP(CLookDlg, CSkinDialog)
ON_BN_CLICKED(IDC_CLOSE, OnCloseButton)
ON_BN_CLICKED(IDC_RESET, OnReset)
ON_COMMAND_RANGE(IDC_BOLD, IDC_INVERT, OnCheckButton)
ON_MESSAGE(WM_SLIDER_CHANGED, OnSliderChanged)
END_MESSAGE_MAP()

CLookDlg::CLookDlg() : CSkinDialog(IDD, kWidthUnits, kHeightUnits) {}

// When the dialog is already open, m_owner and m_look are left as they are and only the window is
// brought forward.
BOOL CLookDlg::Open(CWnd* owner, const ColourSettings& look)
{
    if (IsOpen()) {
        ShowWindow(SW_SHOWNORMAL);
        SetActiveWindow();
        return TRUE;
    }
    m_owner = owner;
    m_look = look;
    return Create(IDD, owner);
}

void CLookDlg::SetLook(const ColourSettings& look)
{
    m_look = look;
    if (IsOpen())
        ShowLook();
}

// Only the slider members and the four flags are copied, so every other member of `settings` keeps
// its value.
void CLookDlg::ApplyTo(ColourSettings& settings) const
{
    for (const LookSlider& s : kLookSliders)
        s.set(settings, s.get(m_look));
    settings.bold = m_look.bold;
    settings.grid = m_look.grid;
    settings.skipSpaces = m_look.skipSpaces;
    settings.tone.invert = m_look.tone.invert;
}

BOOL CLookDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    // Removes the caption and adds a minimise box, and SWP_FRAMECHANGED makes the frame be
    // recomputed for the new style.
    ModifyStyle(WS_CAPTION, WS_MINIMIZEBOX, SWP_FRAMECHANGED);
    SetWindowText(kTitle);
    // Runs before the controls are laid out and moves the window without changing its size, so the
    // client size read next holds.
    Place();

    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();

    CreateCloseButton();

    for (size_t i = 0; i < m_sliders.size(); ++i) {
        const LookSlider& s = kLookSliders[i];
        m_sliders[i].Create(SliderRect(i, w), this, IDC_FIRST_SLIDER + static_cast<UINT>(i));
        m_sliders[i].SetRange(s.first, s.last, FALSE);
        m_sliders[i].ShowValueTip(s.label, s.offset);
    }
    struct Check
    {
        CSkinCheckButton& button;
        UINT id;
        const char* caption;
        int row, column;
    };
    const Check checks[] = {
        {m_bold, IDC_BOLD, "Bold", 0, 0},
        {m_sameWidth, IDC_SAME_WIDTH, "Same-width cells", 0, 1},
        {m_skipSpaces, IDC_SKIP_SPACES, "Skip spaces", 1, 0},
        {m_invert, IDC_INVERT, "Invert", 1, 1},
    };
    for (const Check& c : checks)
        c.button.Create(c.caption, CheckRect(c.row, c.column, w), this, c.id);

    m_resetButton.Create(CRect(w - 124, h - 54, w - 20, h - 30), this, IDC_RESET);
    m_resetButton.threeSlice = false;
    m_resetButton.SetBitmaps(IDB_BAR_BUTTON_NORMAL, IDB_BAR_BUTTON_HOVER, IDB_BAR_BUTTON_NORMAL,
                             IDB_BAR_BUTTON_NORMAL);
    m_resetButton.SetText("Reset");

    ShowLook();
    ShowSkin();
    // The keyboard in the dialog, so Escape and Tab reach it.
    m_bold.SetFocus();
    // FALSE keeps the dialog manager from moving the focus away from the Bold button set just
    // above.
    return FALSE;
}

void CLookDlg::Place()
{
    CRect self;
    GetWindowRect(&self);
    const int w = self.Width(), h = self.Height();
    CRect owner(0, 0, 0, 0);
    if (m_owner != nullptr && m_owner->GetSafeHwnd() != nullptr)
        m_owner->GetWindowRect(&owner);
    // Both the owner and the dialog are measured against the primary screen's size.
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    POINT at;
    if (m_offset) {
        at = POINT{owner.left + m_offset->x, owner.top + m_offset->y};
    } else {
        // Right of the main window, or left of it when the screen ends first.
        at = POINT{owner.right + kGap, owner.top};
        // Example: a screen 1920 wide, an owner ending at 1800 and a dialog 320 wide give 1808 +
        // 320 > 1920, so the dialog moves to the owner's left, provided that side has room.
        if (at.x + w > screenW && owner.left - kGap - w >= 0)
            at.x = owner.left - kGap - w;
    }
    // Never out of reach.
    at.x = std::clamp<int>(at.x, 0, std::max(0, screenW - w));
    at.y = std::clamp<int>(at.y, 0, std::max(0, screenH - h));
    MoveWindow(at.x, at.y, w, h, FALSE);
}

void CLookDlg::ShowLook()
{
    for (size_t i = 0; i < m_sliders.size(); ++i) {
        const LookSlider& s = kLookSliders[i];
        // The slider shows value minus offset, so a brightness of 20 with offset -100 becomes
        // position 120.
        m_sliders[i].SetPosition(s.get(m_look) - s.offset);
    }
    m_bold.SetCheck(m_look.bold);
    m_sameWidth.SetCheck(m_look.grid == GridMode::Fixed);
    m_skipSpaces.SetCheck(m_look.skipSpaces);
    m_invert.SetCheck(m_look.tone.invert);
}

void CLookDlg::NotifyOwner(UINT id)
{
    if (m_owner != nullptr && m_owner->GetSafeHwnd() != nullptr)
        m_owner->SendMessage(WM_LOOK_CHANGED, id, 0);
}

LRESULT CLookDlg::OnSliderChanged(WPARAM wParam, LPARAM)
{
    // An id below IDC_FIRST_SLIDER wraps to a huge size_t and fails the same bounds test.
    const size_t index = static_cast<size_t>(wParam) - IDC_FIRST_SLIDER;
    if (index >= m_sliders.size())
        return 0;
    // The slider's own position: the message carries the pointer's, unclamped.
    const LookSlider& s = kLookSliders[index];
    // The reverse of ShowLook: position 120 plus offset -100 stores 20.
    s.set(m_look, static_cast<int>(m_sliders[index].SendMessage(TBM_GETPOS)) + s.offset);
    NotifyOwner(static_cast<UINT>(wParam));
    return 0;
}

void CLookDlg::OnCheckButton(UINT id)
{
    switch (id) {
    case IDC_BOLD:
        m_look.bold = m_bold.IsChecked();
        break;
    case IDC_SAME_WIDTH:
        m_look.grid = m_sameWidth.IsChecked() ? GridMode::Fixed : GridMode::Flow;
        break;
    case IDC_SKIP_SPACES:
        m_look.skipSpaces = m_skipSpaces.IsChecked();
        break;
    case IDC_INVERT:
        m_look.tone.invert = m_invert.IsChecked();
        break;
    default:
        // Ids in the command range that match none of the check buttons change nothing and are not
        // passed on.
        return;
    }
    NotifyOwner(id);
}

void CLookDlg::OnReset()
{
    m_look = m_resetLook;
    ShowLook();
    // The owner is told with IDC_RESET, not a single control's id, since every setting may have
    // changed.
    NotifyOwner(IDC_RESET);
}

void CLookDlg::PaintFace(CDC& dc, const CRect& client)
{
    // The previous font is kept so it can be selected back into the caller's DC once the labels
    // are drawn.
    HGDIOBJ oldFont = dc.SelectObject(::GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(kLabelColour);
    for (size_t i = 0; i < kLookSliders.size(); ++i) {
        const CRect slider = SliderRect(i, client.Width());
        CRect label(slider.left, slider.top - kLabelHeight, slider.right, slider.top);
        dc.DrawText(kLookSliders[i].label, &label, DT_LEFT | DT_TOP);
    }
    dc.SelectObject(oldFont);
}

void CLookDlg::OnCancel()
{
    DestroyWindow();
}

void CLookDlg::OnCloseButton()
{
    DestroyWindow();
}

BOOL CLookDlg::DestroyWindow()
{
    // Remembered from the main window's corner, so it opens beside it again
    // wherever the main window has gone.
    if (GetSafeHwnd() != nullptr && m_owner != nullptr && m_owner->GetSafeHwnd() != nullptr) {
        CRect self, owner;
        GetWindowRect(&self);
        m_owner->GetWindowRect(&owner);
        // Saved only while both windows still exist; otherwise the earlier offset stays.
        m_offset = POINT{self.left - owner.left, self.top - owner.top};
    }
    return CSkinDialog::DestroyWindow();
}
