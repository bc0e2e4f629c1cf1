/*
 * Exercises the window framework's controls and message routing on the headless backend that
 * TestHarness drives. Each fixture test creates its controls as children of a visible popup
 * CParent, feeds input through the harness (Click, Press, MoveTo, Release, Type, Key,
 * AdvanceTime), lets pending paints run with Pump, and reads the outcome from handler counters,
 * control state, drawn pixels or the backend's models of native views. The last test uses its own
 * harness to check which shell requests are passed on as opened URLs.
 */
#include "platform/afx/Afx.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using platform::TestHarness;

// A parent with message-mapped handlers, to see what reaches the map.
class CParent : public CWnd
{
public:
    int clicks = 0;
    int rangeHits = 0;
    UINT lastRangeId = 0;
    LRESULT lastCustom = 0;
    WPARAM customWp = 0;

protected:
    afx_msg void OnOwnButton() { ++clicks; }
    afx_msg void OnRange(UINT id)
    {
        ++rangeHits;
        lastRangeId = id;
    }
    afx_msg LRESULT OnCustom(WPARAM wp, LPARAM lp)
    {
        customWp = wp;
        // Returns twice the LPARAM so the handler's result can be seen coming back from
        // SendMessage: 21 gives 42.
        return lp * 2;
    }
    DECLARE_MESSAGE_MAP()
};

// Ids 100 and 101 both count as clicks here; 101 is also the owner-drawn button's id, so a click
// that got past its reflection would show up in clicks.
BEGIN_MESSAGE_MAP(CParent, CWnd)
ON_BN_CLICKED(100, OnOwnButton)
ON_BN_CLICKED(101, OnOwnButton)
ON_COMMAND_RANGE(200, 210, OnRange)
ON_MESSAGE(WM_USER + 201, OnCustom)
END_MESSAGE_MAP()

// An owner-drawn button that takes its own click, like the colour picker.
class CSelfClicking : public CButton
{
public:
    int clicks = 0;
    int draws = 0;
    UINT lastState = 0;
    // Paints blue while pressed and green otherwise, so tests can read the button's state from its
    // pixels.
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        ++draws;
        lastState = dis->itemState;
        CDC* dc = CDC::FromHandle(dis->hDC);
        dc->FillSolidRect(&dis->rcItem,
                          (dis->itemState & ODS_SELECTED) ? RGB(0, 0, 200) : RGB(0, 200, 0));
    }

protected:
    // Replaces the type bits with owner-draw before the window is attached, which is why a button
    // created without BS_OWNERDRAW reports that style.
    void PreSubclassWindow() override { ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW); }
    afx_msg void OnClicked() { ++clicks; }
    DECLARE_MESSAGE_MAP()
};

// Reflecting BN_CLICKED lets the button handle its own click, so the parent's map is not reached
// for it.
BEGIN_MESSAGE_MAP(CSelfClicking, CButton)
ON_CONTROL_REFLECT(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

struct Controls : ::testing::Test
{
    TestHarness h;
    CParent parent;
    void SetUp() override
    {
        // An ASSERT in SetUp stops the test before its body when the parent cannot be created.
        ASSERT_TRUE(
            parent.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, 0));
    }
};

TEST_F(Controls, MessageMapsBindCommandsRangesAndMessages)
{
    CButton plain;
    ASSERT_TRUE(plain.Create("Go", WS_CHILD | WS_VISIBLE, CRect(0, 0, 60, 20), &parent, 100));
    h.Click(plain, 5, 5);
    EXPECT_EQ(parent.clicks, 1);
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(205, 0), 0);
    EXPECT_EQ(parent.rangeHits, 1);
    EXPECT_EQ(parent.lastRangeId, 205u);
    // 211 lies just past the inclusive range 200–210, so the count stays at 1.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(211, 0), 0);
    EXPECT_EQ(parent.rangeHits, 1);
    EXPECT_EQ(parent.SendMessage(WM_USER + 201, 10225, 21), 42);
    EXPECT_EQ(parent.customWp, 10225u);
}

TEST_F(Controls, PlainButtonClicksOnlyWhenReleasedOverIt)
{
    CButton b;
    ASSERT_TRUE(b.Create("Go", WS_CHILD | WS_VISIBLE, CRect(10, 10, 70, 30), &parent, 100));
    h.Press(b, 5, 5);
    EXPECT_EQ(b.GetState() & BST_PUSHED, BST_PUSHED);
    h.MoveTo(b, 200, 5); // off the button: it pops up
    EXPECT_EQ(b.GetState() & BST_PUSHED, 0u);
    // Released off the button, the press sends no click, while a full click afterwards still
    // counts once.
    h.Release(b, 200, 5);
    EXPECT_EQ(parent.clicks, 0);
    h.Click(b, 5, 5);
    EXPECT_EQ(parent.clicks, 1);
}

TEST_F(Controls, OwnerDrawnButtonDrawsThroughItsParentAndReflectsItsClick)
{
    CSelfClicking b;
    ASSERT_TRUE(b.Create("x", WS_CHILD | WS_VISIBLE, CRect(10, 10, 50, 30), &parent, 101));
    EXPECT_EQ(b.GetButtonStyle(), BS_OWNERDRAW);
    // Pump lets the pending paint run, which is when DrawItem is first called.
    h.Pump();
    EXPECT_GE(b.draws, 1);
    EXPECT_EQ(h.Pixel(b, 5, 5), RGB(0, 200, 0));
    h.Press(b, 5, 5);
    EXPECT_EQ(b.lastState & ODS_SELECTED, ODS_SELECTED);
    EXPECT_EQ(h.Pixel(b, 5, 5), RGB(0, 0, 200));
    h.Release(b, 5, 5);
    EXPECT_EQ(b.clicks, 1);
    EXPECT_EQ(parent.clicks, 0); // the control kept its notification
    EXPECT_EQ(h.Pixel(b, 5, 5), RGB(0, 200, 0));
}

// An owner-drawn list that records its draw requests.
class CDrawList : public CListBox
{
public:
    std::vector<std::pair<UINT, UINT>> drawn; // item, state
    // Item data of each item as its deletion is reported.
    std::vector<ULONG_PTR> deleted;
    void DrawItem(LPDRAWITEMSTRUCT dis) override
    {
        drawn.emplace_back(dis->itemID, dis->itemState);
    }
    void DeleteItem(LPDELETEITEMSTRUCT dis) override { deleted.push_back(dis->itemData); }
};

TEST_F(Controls, OwnerDrawnListKeepsDataSelectionAndTopIndex)
{
    CDrawList list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT,
                            CRect(0, 0, 120, 98), &parent, 0));
    int ih = list.GetItemHeight(0);
    ASSERT_GT(ih, 8);
    // Full rows that fit in 98 pixels; at an item height of 16 that is 6, with 2 pixels left for a
    // partly shown seventh row that is also drawn.
    int rows = 98 / ih;
    // Without LBS_HASSTRINGS the list keeps what AddString is given as item data, so the value
    // 1000 + i comes back from GetItemData.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(
            list.AddString(reinterpret_cast<const char*>(static_cast<std::uintptr_t>(1000 + i))),
            i);
    EXPECT_EQ(list.GetCount(), 20);
    EXPECT_EQ(list.GetItemData(3), 1003u);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);

    h.Pump();
    ASSERT_EQ(static_cast<int>(list.drawn.size()), rows + (98 % ih ? 1 : 0));
    EXPECT_EQ(list.drawn.front().first, 0u);

    EXPECT_EQ(list.SetCurSel(15), 15); // scrolled into view
    // Selecting a row below the view scrolls it to the bottom: with 6 full rows, item 15 is shown
    // with top index 10.
    EXPECT_EQ(list.GetTopIndex(), 15 - rows + 1);
    list.drawn.clear();
    h.Pump();
    bool selectedDrawn = false;
    for (auto [item, state] : list.drawn)
        selectedDrawn |= item == 15u && (state & ODS_SELECTED);
    EXPECT_TRUE(selectedDrawn);

    EXPECT_EQ(list.SetTopIndex(19), LB_OKAY); // clamped so the last page is full
    // With 6 full rows, asking for 19 leaves the top index at 14.
    EXPECT_EQ(list.GetTopIndex(), 20 - rows);
    // An index past the last item is refused and leaves the selection unchanged, while -1 clears
    // the selection yet still returns LB_ERR.
    EXPECT_EQ(list.SetTopIndex(25), LB_ERR);
    EXPECT_EQ(list.SetCurSel(20), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), 15);
    EXPECT_EQ(list.SetCurSel(-1), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), -1);

    // ResetContent reports a deletion for each item with its data; the fifth report carries item
    // 4's value.
    list.ResetContent();
    EXPECT_EQ(list.deleted.size(), 20u);
    EXPECT_EQ(list.deleted[4], 1004u);
}

TEST_F(Controls, ListWithStringsFindsAndSelectsWithThePointer)
{
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY, CRect(0, 0, 120, 100), &parent, 7));
    list.AddString("Arial");
    list.AddString("Courier");
    list.AddString("arial");
    // The search ignores case; a start of -1 searches from the top, and a start of 0 begins after
    // item 0, so the later lower-case entry is found.
    EXPECT_EQ(list.FindStringExact(-1, "ARIAL"), 0);
    EXPECT_EQ(list.FindStringExact(0, "arial"), 2);
    std::string text;
    // GetText returns the length of the copied text, 7.
    EXPECT_EQ(list.GetText(1, text), 7);
    EXPECT_EQ(text, "Courier");
    int ih = list.GetItemHeight(0);
    // Clicking the middle of the second row selects index 1.
    h.Click(list, 10, ih + ih / 2);
    EXPECT_EQ(list.GetCurSel(), 1);
}

TEST_F(Controls, SliderModelClampsItsPosition)
{
    CSliderCtrl s;
    ASSERT_TRUE(s.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 146, 13), &parent, 10204));
    s.SetRange(0, 10);
    s.SetPos(2);
    EXPECT_EQ(s.SendMessage(TBM_GETPOS), 2);
    // A value outside the range is pulled to the nearer end, 14 to 10 and -3 to 0.
    s.SendMessage(TBM_SETPOS, TRUE, 14);
    EXPECT_EQ(s.GetPos(), 10);
    s.SendMessage(TBM_SETPOS, TRUE, -3);
    EXPECT_EQ(s.GetPos(), 0);
    int lo = -1, hi = -1;
    s.GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 10);
    s.SetPos(8);
    s.SetRange(0, 5, TRUE); // a narrower range pulls the position in
    EXPECT_EQ(s.GetPos(), 5);
}

// A slider that passes presses on or not, to see Default() reach the class.
class CPassingSlider : public CSliderCtrl
{
public:
    bool passOn = false;

protected:
    // Skipping the base call leaves the press unhandled; calling it runs the default handling,
    // which here reaches the slider's class behaviour.
    afx_msg void OnLButtonDown(UINT flags, CPoint point)
    {
        if (passOn)
            CSliderCtrl::OnLButtonDown(flags, point);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CPassingSlider, CSliderCtrl)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

TEST_F(Controls, DefaultHandlingReachesTheControlClass)
{
    CPassingSlider s;
    ASSERT_TRUE(s.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 146, 13), &parent, 5));
    s.SetRange(0, 100);
    // x 140 lies near the right end of the 146-pixel slider, far from the thumb at position 0.
    h.Click(s, 140, 5);
    EXPECT_EQ(s.GetPos(), 0); // the press stopped at the handler
    EXPECT_NE(CWnd::GetFocus(), &s);
    s.passOn = true;
    h.Click(s, 140, 5);
    EXPECT_GT(s.GetPos(), 0); // the slider paged towards the press
    EXPECT_EQ(CWnd::GetFocus(), &s);
}

TEST_F(Controls, EditKeepsItsTextInTheNativeViewAndReportsTyping)
{
    CRecordingWnd host;
    ASSERT_TRUE(host.CreateChild(&parent, CRect(0, 0, 300, 200), 1));
    CEdit edit;
    ASSERT_TRUE(edit.Create(0x500011C4, CRect(10, 10, 156, 40), &host, 0));
    edit.SetWindowText("TYPE YOUR TEXT HERE ");
    edit.SetFont(CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    edit.SetFocus();
    edit.SetSel(0, -1);
    // EditOf gives the backend's model of the native view behind the edit, which the checks read
    // directly.
    platform::HeadlessBackend::EditModel* model = h.EditOf(edit);
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->visible);
    EXPECT_EQ(model->rect.left, 10);
    EXPECT_EQ(model->rect.top, 10);
    EXPECT_EQ(model->selStart, 0);
    // SetSel(0, -1) selects the whole text, which is 20 characters long.
    EXPECT_EQ(model->selEnd, 20);
    EXPECT_EQ(model->caretScrolls, 1);
    EXPECT_FALSE(model->fontFamily.empty());
    EXPECT_EQ(h.Backend().Edit(h.Backend().FocusedChild()), model); // the native view has the focus

    // Typing replaces the selection, so the text becomes just the typed characters, and the host
    // records EN_CHANGE as its last command.
    h.Type("Hi");
    EXPECT_EQ(edit.GetWindowText(), "Hi");
    auto changes = host.Commands();
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().code, EN_CHANGE);

    // Moving the parent moves the native view with it.
    host.MoveWindow(20, 30, 300, 200);
    // The native rect adds the host's offset to the edit's: 10 + 20 and 10 + 30.
    EXPECT_EQ(model->rect.left, 30);
    EXPECT_EQ(model->rect.top, 40);
    // Hiding an ancestor hides the native view too.
    host.ShowWindow(SW_HIDE);
    EXPECT_FALSE(model->visible);
}

TEST_F(Controls, EditWindowTextBreaksLinesWithCrLfTheNativeViewWithLf)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(0x500011C4, CRect(10, 10, 156, 40), &parent, 0));
    platform::HeadlessBackend::EditModel* model = h.EditOf(edit);
    ASSERT_NE(model, nullptr);
    struct Case
    {
        const char* set;    // window text set by the program
        const char* native; // what the native view holds
        const char* read;   // window text read back
    };
    const Case cases[] = {
        {"A\r\nB", "A\nB", "A\r\nB"},
        {"\r\n\r\n", "\n\n", "\r\n\r\n"},
        {"A\nB", "A\nB", "A\r\nB"},   // a bare LF reads back as a line break
        {"A\rB", "A\rB", "A\rB"},      // a bare CR is no line break
        {"no break", "no break", "no break"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.set);
        edit.SetWindowText(c.set);
        EXPECT_EQ(model->text, c.native);
        EXPECT_EQ(edit.GetWindowText(), c.read);
        // The length matches the window-text form, counting each CR LF as two.
        EXPECT_EQ(edit.GetWindowTextLength(), static_cast<int>(std::string(c.read).size()));
    }

    // A typed line break is one LF in the view and CR LF in the window text.
    edit.SetFocus();
    edit.SetSel(0, -1);
    h.Type("x");
    h.Key(VK_RETURN);
    h.Type("y");
    EXPECT_EQ(model->text, "x\ny");
    EXPECT_EQ(edit.GetWindowText(), "x\r\ny");
    // A 4-byte buffer holds three characters and the terminator, so the copy ends after the CR LF
    // and the count leaves out the terminator.
    char buffer[4];
    EXPECT_EQ(edit.GetWindowText(buffer, sizeof(buffer)), 3) << "cut to the buffer";
    EXPECT_STREQ(buffer, "x\r\n");
}

TEST_F(Controls, TooltipShowsTheToolTextAfterThePauseAndHidesOnLeaving)
{
    CRecordingWnd area;
    ASSERT_TRUE(area.CreateChild(&parent, CRect(0, 0, 100, 50), 1));
    CToolTipCtrl tip;
    ASSERT_TRUE(tip.Create(&area));
    CRect cell(0, 0, 18, 18);
    tip.AddTool(&area, "Dark Olive Green", &cell, 1);
    EXPECT_EQ(tip.GetToolCount(), 1);
    // The tooltip sees the pointer only through RelayEvent, so the area forwards its mouse moves
    // and presses to it.
    area.onMessage = [&](UINT m, WPARAM wp, LPARAM lp, bool&) -> LRESULT {
        if (m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN) {
            MSG msg{area.m_hWnd, m, wp, lp, 0, {}};
            tip.RelayEvent(&msg);
        }
        return 0;
    };
    h.MoveTo(area, 5, 5);
    EXPECT_FALSE(tip.IsWindowVisible());
    // The tip stays hidden until the pause has passed; 600 ms of harness time is enough to show
    // it.
    h.AdvanceTime(600);
    ASSERT_TRUE(tip.IsWindowVisible());
    CRect tr;
    tip.GetWindowRect(&tr);
    POINT at = h.ScreenPoint(area, 5, 5);
    EXPECT_EQ(tr.left, at.x);
    // The tip is placed at the pointer's screen position, 20 pixels lower.
    EXPECT_EQ(tr.top, at.y + 20);
    EXPECT_EQ(h.Pixel(tip, 1, 1), GetSysColor(COLOR_INFOBK));
    bool anyText = false;
    CRect cr;
    tip.GetClientRect(&cr);
    // Any pixel along the middle row that differs from the background shows that text was drawn.
    for (int x = 0; x < cr.right; ++x)
        anyText |= h.Pixel(tip, x, cr.bottom / 2) != GetSysColor(COLOR_INFOBK);
    EXPECT_TRUE(anyText);
    EXPECT_NE(CWnd::GetActiveWindow(), &tip); // tips never take the activation

    h.MoveTo(area, 60, 30); // off the tool
    // Leaving the 18 by 18 tool cell hides the tip at once, with no time advanced.
    EXPECT_FALSE(tip.IsWindowVisible());
}

TEST(Shell, OpensWebAddressesAndFilesButNeverRunsCommands)
{
    TestHarness h;
    // ShellExecute reports success with a value above 32 and failure with 32 or less.
    EXPECT_GT(ShellExecute(nullptr, "open", "https://varnolite.example/", nullptr, nullptr,
                           SW_SHOWNORMAL),
              32);
    // Only the open verb with a well-formed address or an existing file is passed on; the runas
    // verb, an address with a raw space and a command line are refused.
    EXPECT_LE(ShellExecute(nullptr, "runas", "https://varnolite.example/", nullptr, nullptr,
                           SW_SHOWNORMAL),
              32);
    EXPECT_LE(
        ShellExecute(nullptr, "open", "https://x.example/a b", nullptr, nullptr, SW_SHOWNORMAL),
        32);
    EXPECT_LE(ShellExecute(nullptr, "open", "rm -rf /tmp/x", nullptr, nullptr, SW_SHOWNORMAL), 32);
    auto dir = std::filesystem::temp_directory_path() / "varnolite shell test";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "page.html") << "<p>";
    EXPECT_TRUE(PathFileExists((dir / "page.html").string()));
    EXPECT_FALSE(PathFileExists((dir / "missing.html").string()));
    // A file is opened through its file URL, with the spaces in the folder name percent-encoded.
    EXPECT_GT(ShellExecute(nullptr, nullptr, (dir / "page.html").c_str(), nullptr, nullptr,
                           SW_SHOWNORMAL),
              32);
    // Refused requests record nothing, so only two URLs appear.
    ASSERT_EQ(h.OpenedUrls().size(), 2u);
    EXPECT_EQ(h.OpenedUrls()[0], "https://varnolite.example/");
    EXPECT_EQ(h.OpenedUrls()[1], FileUrlFromPath((dir / "page.html").string()));
    EXPECT_NE(h.OpenedUrls()[1].find("varnolite%20shell%20test/page.html"), std::string::npos);
    // Removes the temporary folder so a rerun starts without it.
    std::filesystem::remove_all(dir);
    EXPECT_FALSE(GetModuleFileName().empty());
}

} // namespace
