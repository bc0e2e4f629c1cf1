// The skinned combo box and its drop-down list, driven with the pointer,
// the wheel and the keyboard: what the parent hears, in which order, and
// what the list and the face show.

#include "controls/VelComboBox.h"
#include "controls/ComboDropDown.h"

#include "res/ResourceIds.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/SkinBitmap.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

using platform::TestHarness;

// Codes() checks each command the parent records against this id, so a notification from any other
// control fails the test.
constexpr UINT kId = 10201;
// The box is 146 wide and 20 high in the parent's client coordinates. The face test takes its
// width, 146, from here.
constexpr RECT kComboRect{50, 50, 196, 70};
// The colour expected inside the drop-down where the scroll bar would sit when the bar is hidden.
constexpr COLORREF kDropDownGround = RGB(200, 200, 210);

// Every message that reaches the combo box itself, so a test can tell
// consumed keys from passed ones.
class CTestComboBox : public CVelComboBox
{
public:
    // Holds every message in arrival order, recorded before the base class sees it. Tests clear it
    // just before the step they check.
    std::vector<RecordedMessage> received;
    // Counts the recorded messages with this id by a linear scan, and gives 0 when none arrived.
    int Received(UINT message) const
    {
        int n = 0;
        for (const RecordedMessage& m : received)
            n += m.message == message ? 1 : 0;
        return n;
    }

protected:
    // Records the message first and then forwards it unchanged. A key that is absent from
    // `received` never reached the combo box's window procedure.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        received.push_back({message, wParam, lParam});
        return CVelComboBox::WindowProc(message, wParam, lParam);
    }
};

// Each test gets a fresh 400 x 300 top-level parent and a drop-down-list combo box made in SetUp.
// The fixture's helpers read the list only while it is open.
class VelComboBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTopLevel(CRect(100, 100, 500, 400)));
        ASSERT_TRUE(
            combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, kComboRect, &parent, kId));
        // Codes() compares every command's control handle with this one. The handle is cached here
        // so it stays comparable even after the box is destroyed.
        comboHwnd = combo.GetSafeHwnd();
    }

    // Items "Face 00" ... with a few distinct first letters.
    void Fill(int count)
    {
        // Items 0 to 3 start with A, B, C and D, and every later item is "Face N". That makes
        // index 4 the first item starting with F, which the type-ahead test relies on.
        const char* const firsts[] = {"Arial", "Bitstream", "Courier New", "DejaVu Sans"};
        for (int i = 0; i < count; ++i) {
            std::string name = i < 4 ? firsts[i] : "Face " + std::to_string(i);
            combo.AddItem(name);
        }
    }

    // The notification codes the parent heard from the combo box, in order.
    std::vector<UINT> Codes() const
    {
        // Besides collecting codes, each command is checked for kId and the combo's handle, so a
        // stray sender shows up as a failure.
        std::vector<UINT> codes;
        for (const auto& c : parent.Commands()) {
            EXPECT_EQ(c.id, kId);
            EXPECT_EQ(c.control, comboHwnd);
            codes.push_back(c.code);
        }
        return codes;
    }
    std::string CurrentText() const
    {
        std::string text;
        combo.GetItemText(combo.GetCurrentItem(), text);
        return text;
    }
    void Open()
    {
        // (40, 10) lies on the face inside the 146 x 20 box. Clearing the parent afterwards drops
        // the CBN_SETFOCUS and CBN_DROPDOWN of opening, so a test's Codes() starts empty.
        h.Click(combo, 40, 10);
        ASSERT_TRUE(combo.IsOpen());
        parent.Clear();
    }
    // DropDown() is null once the list has closed, so this helper is only usable while the box is
    // open.
    CComboListBox& List() { return combo.DropDown()->List(); }
    // A point in the drop-down's list, in its client coordinates, on row `row`.
    void MoveToRow(int row) { h.MoveTo(List(), 20, row * List().GetItemHeight(0) + 2); }

    // Declared first, so it is destroyed last, after the combo box and the parent windows.
    TestHarness h;
    CRecordingWnd parent;
    CTestComboBox combo;
    HWND comboHwnd = nullptr;
};

// ---- messages ------------------------------------------------------------------------------

TEST_F(VelComboBoxTest, AnswersTheComboBoxMessagesFromItsOwnList)
{
    // Passes a string literal as the LPARAM of the string messages.
    auto text = [](const char* s) { return reinterpret_cast<LPARAM>(s); };
    EXPECT_EQ(combo.SendMessage(CB_SETCURSEL, 1), -1) << "no items yet";
    EXPECT_EQ(combo.SendMessage(CB_ADDSTRING, 0, text("Arial")), 0);
    EXPECT_EQ(combo.SendMessage(CB_ADDSTRING, 0, text("Courier")), 1);
    EXPECT_EQ(combo.SendMessage(CB_ADDSTRING, 0, text("Arial")), 2) << "no duplicate check";
    EXPECT_EQ(combo.SendMessage(CB_GETCOUNT), 3);

    // The buffer is filled with 'x' so the test can tell whether the box wrote anything and
    // whether it ended the text.
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(combo.SendMessage(CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(buffer)), 6)
        << "the length plus one";
    EXPECT_STREQ(buffer, "Arial");
    std::memset(buffer, 'x', sizeof buffer);
    // Index 3 is one past the last of the three items.
    EXPECT_EQ(combo.SendMessage(CB_GETLBTEXT, 3, reinterpret_cast<LPARAM>(buffer)), CB_ERR);
    EXPECT_EQ(buffer[0], 'x') << "the buffer is left alone";
    // Gives 8 for the seven-letter "Courier", so the length here also counts one past the text.
    EXPECT_EQ(combo.SendMessage(CB_GETLBTEXTLEN, 1), 8);
    EXPECT_EQ(combo.SendMessage(CB_GETLBTEXTLEN, static_cast<WPARAM>(-1)), CB_ERR);

    // Whole texts only; with duplicates, the first from the start index.
    EXPECT_EQ(combo.SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(-1), text("Arial")), 0);
    // The search from index 1 finds the second "Arial" at 2 and returns 2, but the next line shows
    // the current item became index 0, the first item with that text.
    EXPECT_EQ(combo.SendMessage(CB_SELECTSTRING, 1, text("Arial")), 2);
    EXPECT_EQ(combo.SendMessage(CB_GETCURSEL), 0) << "the current item is the first with its text";
    EXPECT_EQ(combo.SendMessage(CB_SELECTSTRING, 4, text("Arial")), -1) << "start past the end";
    EXPECT_EQ(combo.SendMessage(CB_SETCURSEL, 1), 1);
    // "Cour" is only the start of "Courier" and is not matched, because matching compares whole
    // texts.
    EXPECT_EQ(combo.SendMessage(CB_SELECTSTRING, static_cast<WPARAM>(-1), text("Cour")), -1);
    EXPECT_EQ(combo.SendMessage(CB_GETCURSEL), -1) << "a text not found clears the current item";

    EXPECT_EQ(combo.SendMessage(CB_SETCURSEL, 1), 1);
    EXPECT_EQ(combo.SendMessage(CB_SETCURSEL, 7), -1);
    EXPECT_EQ(combo.SendMessage(CB_GETCURSEL), 1) << "an index out of range changes nothing";
    EXPECT_EQ(combo.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-1)), -1);
    EXPECT_EQ(combo.SendMessage(CB_GETCURSEL), -1);
    EXPECT_EQ(CurrentText(), "");

    // The top index exists only while the list is open, so both top-index messages fail on the
    // closed box.
    EXPECT_EQ(combo.SendMessage(CB_GETTOPINDEX), CB_ERR) << "closed";
    EXPECT_EQ(combo.SendMessage(CB_SETTOPINDEX, 1), CB_ERR) << "closed";
    EXPECT_EQ(combo.SendMessage(CB_RESETCONTENT), 0);
    EXPECT_EQ(combo.SendMessage(CB_GETCOUNT), 0);
    EXPECT_TRUE(parent.Commands().empty()) << "no message answer notifies";
}

TEST_F(VelComboBoxTest, FaceShowsTheSkinAndTheCurrentText)
{
    const Skin skin = LoadSkin(IDB_COMBO_FACE);
    ASSERT_FALSE(skin.pixels.empty());
    // w is 146. The face's rightmost 20 x 20 pixels must equal the skin's block starting at column
    // 94, unscaled.
    const int w = kComboRect.right - kComboRect.left;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            ASSERT_EQ(h.Pixel(combo, w - 20 + x, y), skin.At(94 + x, y)) << x << "," << y;

    // Text pixels: anything darker than the skin's white field.
    auto darkPixels = [&] {
        // Counts pixels whose red is below 128 in rows 3 to 16 and columns 12 to w - 41, leaving
        // out the right-hand 40 columns. The count taken before any items exist is the baseline,
        // so the skin's own dark pixels cancel out.
        int n = 0;
        for (int y = 3; y < 17; ++y)
            for (int x = 12; x < w - 40; ++x)
                n += GetRValue(h.Pixel(combo, x, y)) < 128 ? 1 : 0;
        return n;
    };
    const int blank = darkPixels();
    Fill(3);
    combo.SetCurrentItem(2);
    // "Courier New" must add more than 20 dark pixels. Setting -1 afterwards has to restore
    // exactly the baseline.
    EXPECT_GT(darkPixels(), blank + 20);
    combo.SetCurrentItem(-1);
    EXPECT_EQ(darkPixels(), blank);
}

// ---- the pointer ---------------------------------------------------------------------------

TEST_F(VelComboBoxTest, ClickOpensTheListBelowWithTheCurrentItemHighlighted)
{
    // 30 items are more than the list shows at once, so item 20 must be scrolled into view.
    Fill(30);
    combo.SetCurrentItem(20);
    h.Click(combo, 40, 10);
    ASSERT_TRUE(combo.IsOpen());
    EXPECT_EQ(Codes(), (std::vector<UINT>{CBN_SETFOCUS, CBN_DROPDOWN}));

    CComboDropDown* dropDown = combo.DropDown();
    CRect comboScreen, dropScreen;
    combo.GetWindowRect(&comboScreen);
    dropDown->GetWindowRect(&dropScreen);
    // The drop-down sits directly under the face, is just as wide, and is 100 high.
    EXPECT_EQ(dropScreen, CRect(comboScreen.left, comboScreen.bottom, comboScreen.right,
                                comboScreen.bottom + 100));
    EXPECT_TRUE(dropDown->IsWindowVisible());
    EXPECT_EQ(CWnd::GetCapture(), dropDown);
    EXPECT_EQ(CWnd::GetFocus(), &combo) << "the list never takes the focus";
    EXPECT_EQ(List().GetCurSel(), 20);
    EXPECT_LE(List().GetTopIndex(), 20);
    EXPECT_GT(List().VisibleBottom(), 20) << "the current item is scrolled into view";
    // The bar's position and CB_GETTOPINDEX both follow the list's top row.
    EXPECT_EQ(dropDown->Bar().GetPos(), List().GetTopIndex());
    EXPECT_EQ(combo.SendMessage(CB_GETTOPINDEX), List().GetTopIndex());

    // The highlighted row is drawn in the highlight colours.
    CRect row;
    List().GetItemRect(20, &row);
    EXPECT_EQ(h.Pixel(List(), row.right - 3, row.top + 1), GetSysColor(COLOR_HIGHLIGHT));
    // Compares the row above 20, or the row below when 20 is the top row, so the compared row is
    // always on screen.
    List().GetItemRect(List().GetTopIndex() == 20 ? 21 : 20 - 1, &row);
    EXPECT_EQ(h.Pixel(List(), row.right - 3, row.top + 1), GetSysColor(COLOR_WINDOW));
}

TEST_F(VelComboBoxTest, HoverMovesTheHighlightAndAClickChoosesIt)
{
    Fill(30);
    combo.SetCurrentItem(0);
    Open();
    // Hovering moves only the list's highlight, not the box's current item.
    MoveToRow(3);
    EXPECT_EQ(List().GetCurSel(), 3);
    MoveToRow(2);
    EXPECT_EQ(List().GetCurSel(), 2);
    h.Click(List(), 20, 2 * List().GetItemHeight(0) + 2);

    EXPECT_FALSE(combo.IsOpen());
    // After closing, the drop-down window is gone, not merely hidden.
    EXPECT_EQ(combo.DropDown(), nullptr);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // The choice is confirmed before the close-up, and the change is reported last, after the list
    // is down.
    EXPECT_EQ(Codes(), (std::vector<UINT>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(CurrentText(), "Courier New");
    EXPECT_EQ(combo.GetWindowText(), "Courier New");
}

TEST_F(VelComboBoxTest, ChoosingTheCurrentItemStillReportsAChoice)
{
    Fill(5);
    combo.SetCurrentItem(1);
    Open();
    // Clicking row 1, which is already current, still produces the full choice sequence.
    h.Click(List(), 20, 1 * List().GetItemHeight(0) + 2);
    EXPECT_EQ(Codes(), (std::vector<UINT>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(combo.GetCurrentItem(), 1);
}

TEST_F(VelComboBoxTest, ClickOutsideClosesWithoutChoosingAndReachesNothingElse)
{
    Fill(30);
    combo.SetCurrentItem(4);
    struct Where
    {
        const char* what;
        POINT screen;
    };
    // The three cases are a point in the parent's client area, one on the box's own face, and the
    // screen point (900, 900), which lies outside the parent at (100, 100)-(500, 400).
    const Where places[] = {
        {"the parent", h.ScreenPoint(parent, 300, 250)},
        {"the combo box's own face", h.ScreenPoint(combo, 40, 10)},
        {"the desktop", POINT{900, 900}},
    };
    for (const Where& w : places) {
        Open();
        MoveToRow(7);
        // Cleared so the count below covers only the outside click. A press reaching the box would
        // open the list again.
        combo.received.clear();
        h.Click(w.screen.x, w.screen.y);
        EXPECT_FALSE(combo.IsOpen()) << w.what;
        EXPECT_EQ(Codes(), (std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP})) << w.what;
        EXPECT_EQ(parent.Count(WM_LBUTTONDOWN), 0) << w.what;
        EXPECT_EQ(combo.Received(WM_LBUTTONDOWN), 0) << w.what << ": the list did not reopen";
        EXPECT_EQ(combo.GetCurrentItem(), 4) << w.what;
        EXPECT_EQ(CWnd::GetCapture(), nullptr) << w.what;
    }
}

// The press that closes the list, the moves after it and its release reach
// no window: a button under the pointer must not take it for a click. That
// holds for a press outside the list and for one that chooses an item.
TEST_F(VelComboBoxTest, TheClickThatClosesTheListGoesNoFurther)
{
    Fill(30);
    combo.SetCurrentItem(0);
    // Outside the list, and under it.
    CRecordingWnd beside, below;
    // beside lies below the drop-down, which spans parent y 70 to 170. below lies under the
    // drop-down itself, so its point (20, 15) is inside the list, on the row the case expects to
    // be chosen.
    ASSERT_TRUE(beside.CreateChild(&parent, CRect(10, 200, 110, 230), 7));
    ASSERT_TRUE(below.CreateChild(&parent, CRect(60, 90, 180, 140), 8));
    // Sums presses, releases and moves, the three kinds a window must not see from the closing
    // click.
    auto pointerMessages = [](const CRecordingWnd& w) {
        return w.Count(WM_LBUTTONDOWN) + w.Count(WM_LBUTTONUP) + w.Count(WM_MOUSEMOVE);
    };
    struct Case
    {
        const char* what;
        CRecordingWnd& under;
        std::vector<UINT> codes;
        int current;
    };
    const Case cases[] = {
        {"a press outside", beside, {CBN_SELENDCANCEL, CBN_CLOSEUP}, 0},
        {"a press on an item", below, {CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}, 2},
    };
    for (const Case& c : cases) {
        Open();
        MoveToRow(2);
        beside.Clear();
        below.Clear();
        const POINT at = h.ScreenPoint(c.under, 20, 15);
        h.Press(at.x, at.y);
        EXPECT_FALSE(combo.IsOpen()) << c.what << ": the press closes the list";
        // Moves made with the button still held wander away and back; none of them may be
        // delivered to any window.
        h.MoveTo(at.x + 10, at.y + 2);
        h.MoveTo(h.ScreenPoint(parent, 300, 250).x, h.ScreenPoint(parent, 300, 250).y);
        h.MoveTo(at.x, at.y);
        h.Release(at.x, at.y);
        EXPECT_EQ(pointerMessages(beside), 0) << c.what;
        EXPECT_EQ(pointerMessages(below), 0) << c.what;
        EXPECT_EQ(pointerMessages(parent), 0) << c.what;
        EXPECT_EQ(Codes(), c.codes) << c.what;
        EXPECT_EQ(combo.GetCurrentItem(), c.current) << c.what;
        EXPECT_EQ(CWnd::GetCapture(), nullptr) << c.what;

        // The next click is the user's again.
        h.Click(at.x, at.y);
        EXPECT_EQ(c.under.Count(WM_LBUTTONDOWN), 1) << c.what;
        EXPECT_EQ(c.under.Count(WM_LBUTTONUP), 1) << c.what;
    }
}

// The display may lose the closing click's release along with the list's
// window; the next press is then a click of its own, wherever it lands.
TEST_F(VelComboBoxTest, AfterALostReleaseTheNextClickStillCounts)
{
    Fill(30);
    CRecordingWnd other;
    ASSERT_TRUE(other.CreateChild(&parent, CRect(10, 200, 110, 230), 7));
    Open();
    // A press with no release. The lost release must not make the box swallow the following click
    // on `other`.
    h.Press(other, 20, 10);
    ASSERT_FALSE(combo.IsOpen());
    other.Clear();
    h.Click(other, 20, 10);
    EXPECT_EQ(other.Count(WM_LBUTTONDOWN), 1);
    EXPECT_EQ(other.Count(WM_LBUTTONUP), 1);
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    Open();
    h.Press(other, 20, 10);
    // The press on `other` closes the list. A click on the face then opens it again.
    h.Click(combo, 40, 10);
    EXPECT_TRUE(combo.IsOpen()) << "a press on the box itself opens the list again";
}

TEST_F(VelComboBoxTest, SwitchingToAnotherProgramClosesWithoutChoosing)
{
    Fill(10);
    Open();
    h.DeactivateApp();
    EXPECT_FALSE(combo.IsOpen());
    const std::vector<UINT> codes = Codes();
    // More codes may follow the first two; the test only requires exactly one close-up and no
    // confirmed choice.
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(std::vector<UINT>(codes.begin(), codes.begin() + 2),
              (std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_CLOSEUP), 1);
    EXPECT_EQ(std::count(codes.begin(), codes.end(), CBN_SELENDOK), 0);
}

TEST_F(VelComboBoxTest, AfterDraggingTheThumbAClickOutsideStillCloses)
{
    Fill(40);
    Open();
    CSkinListScrollBar& bar = combo.DropDown()->Bar();
    ASSERT_TRUE(bar.IsWindowVisible());
    // Aims 3 pixels below the thumb's top in the bar, then drags 40 pixels down.
    const POINT thumb = h.ScreenPoint(bar, 8, bar.ThumbTop() + 3);
    h.Drag(thumb.x, thumb.y, thumb.x, thumb.y + 40);
    EXPECT_GT(List().GetTopIndex(), 0) << "the drag scrolled the list";
    EXPECT_EQ(List().GetTopIndex(), bar.GetPos());
    EXPECT_TRUE(combo.IsOpen());
    EXPECT_EQ(CWnd::GetCapture(), combo.DropDown()) << "the drop-down took the capture back";

    h.Click(h.ScreenPoint(parent, 300, 250).x, h.ScreenPoint(parent, 300, 250).y);
    EXPECT_FALSE(combo.IsOpen());
    EXPECT_EQ(Codes(), (std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP}));
}

TEST_F(VelComboBoxTest, ListWithoutHiddenRowsHasNoBar)
{
    // With no items there is nothing to scroll, so the bar stays hidden and the drop-down's ground
    // shows where the bar would be.
    Open(); // no items at all
    CComboDropDown* dropDown = combo.DropDown();
    EXPECT_EQ(List().GetCount(), 0);
    EXPECT_FALSE(dropDown->Bar().IsWindowVisible());
    CRect client;
    dropDown->GetClientRect(&client);
    EXPECT_EQ(h.Pixel(*dropDown, client.right - 8, client.bottom / 2), kDropDownGround);
}

// ---- the wheel -----------------------------------------------------------------------------

TEST_F(VelComboBoxTest, WheelScrollsThreeRowsPerWholeNotch)
{
    Fill(60);
    struct Case
    {
        std::vector<int> deltas;
        int top;
    };
    // Negative deltas scroll down, three rows per whole notch of 120. Half notches add up, so two
    // -60 make one step, while a lone -60 scrolls nothing. In the last case two notches down (6
    // rows) and one up (-3) leave the top at 3.
    const Case cases[] = {
        {{-120, -120}, 6},
        {{-60, -60}, 3},
        {{-60}, 0},
        {{-360}, 3}, // one message scrolls one step; the excess is dropped
        {{-120, -120, 120}, 3},
    };
    for (const Case& c : cases) {
        combo.SetFocus();
        Open();
        for (int delta : c.deltas)
            h.Wheel(combo, delta, 10, 10);
        EXPECT_EQ(List().GetTopIndex(), c.top) << c.deltas.size() << " deltas";
        EXPECT_EQ(combo.DropDown()->Bar().GetPos(), c.top);
        h.Key(VK_ESCAPE);
        h.Wheel(combo, -60, 10, 10); // closed: ignored, and nothing carried over
        h.Wheel(combo, 60, 10, 10);
    }
}

TEST_F(VelComboBoxTest, WheelAtTheEndKeepsTheBarWithTheList)
{
    Fill(30);
    Open();
    for (int i = 0; i < 20; ++i)
        h.Wheel(combo, -120, 10, 10);
    // hi is the bar's last position, and the list's top row stops there.
    int lo = 0, hi = 0;
    combo.DropDown()->Bar().GetRange(lo, hi);
    EXPECT_EQ(List().GetTopIndex(), hi) << "the list stops at its last page";
    EXPECT_EQ(combo.DropDown()->Bar().GetPos(), hi);
}

// ---- the keyboard --------------------------------------------------------------------------

TEST_F(VelComboBoxTest, ArrowsOnTheClosedBoxStepTheCurrentItemWithoutClosing)
{
    Fill(5);
    combo.SetFocus();
    parent.Clear();
    // With no current item, Down picks item 0.
    h.Key(VK_DOWN); // no current item: the first
    EXPECT_EQ(combo.GetCurrentItem(), 0);
    h.Key(VK_DOWN);
    EXPECT_EQ(combo.GetCurrentItem(), 1);
    h.Key(VK_UP);
    h.Key(VK_UP); // at the first: nothing
    EXPECT_EQ(combo.GetCurrentItem(), 0);
    // Three real steps (down, down, up) each give a confirmed choice followed by a change. The
    // second Up at item 0 adds nothing, so there are six codes.
    EXPECT_EQ(Codes(), (std::vector<UINT>{CBN_SELENDOK, CBN_SELCHANGE, CBN_SELENDOK, CBN_SELCHANGE,
                                          CBN_SELENDOK, CBN_SELCHANGE}));
    combo.SetCurrentItem(4);
    parent.Clear();
    h.Key(VK_DOWN); // at the last: nothing
    EXPECT_EQ(combo.GetCurrentItem(), 4);
    EXPECT_TRUE(Codes().empty());
    EXPECT_FALSE(combo.IsOpen());
    EXPECT_EQ(combo.Received(WM_KEYDOWN), 0) << "arrow keys are consumed";
}

TEST_F(VelComboBoxTest, KeysOnTheOpenList)
{
    Fill(30);
    combo.SetCurrentItem(0);
    combo.SetFocus();
    parent.Clear();

    // Opening from the keyboard sends only CBN_DROPDOWN, because the focus was already set before
    // the parent was cleared.
    h.Key(VK_F4);
    ASSERT_TRUE(combo.IsOpen());
    EXPECT_EQ(Codes(), (std::vector<UINT>{CBN_DROPDOWN}));
    h.Key(VK_DOWN);
    h.Key(VK_DOWN);
    EXPECT_EQ(List().GetCurSel(), 2);
    h.Key(VK_UP);
    EXPECT_EQ(List().GetCurSel(), 1);
    EXPECT_EQ(combo.GetCurrentItem(), 0) << "moving in the open list chooses nothing";

    // A letter highlights the first item starting with it, in either case.
    h.Type("d");
    EXPECT_EQ(List().GetCurSel(), 3);
    h.Type("F");
    EXPECT_EQ(List().GetCurSel(), 4);
    h.Type("f");
    EXPECT_EQ(List().GetCurSel(), 4) << "typing again does not move on";
    EXPECT_EQ(combo.Received(WM_CHAR), 3) << "characters are not consumed";

    parent.Clear();
    // Return chooses the highlighted item 4 and closes the list.
    h.Key(VK_RETURN);
    EXPECT_FALSE(combo.IsOpen());
    EXPECT_EQ(Codes(), (std::vector<UINT>{CBN_SELENDOK, CBN_CLOSEUP, CBN_SELCHANGE}));
    EXPECT_EQ(CurrentText(), "Face 4");

    // Alt+Down opens and Alt+Up closes; Escape closes without a choice.
    parent.Clear();
    h.Key(VK_DOWN, platform::kModAlt);
    EXPECT_TRUE(combo.IsOpen());
    h.Key(VK_UP, platform::kModAlt);
    EXPECT_FALSE(combo.IsOpen());
    h.Key(VK_F4);
    h.Key(VK_ESCAPE);
    EXPECT_FALSE(combo.IsOpen());
    // Alt+Up and Escape both close with a cancel, so the open-close pair appears twice with no
    // choice in it.
    EXPECT_EQ(Codes(), (std::vector<UINT>{CBN_DROPDOWN, CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_DROPDOWN,
                                          CBN_SELENDCANCEL, CBN_CLOSEUP}));
    EXPECT_EQ(CurrentText(), "Face 4");
}

TEST_F(VelComboBoxTest, ClosedBoxSwallowsEscapeAndPassesEnterAndLetters)
{
    Fill(5);
    combo.SetCurrentItem(0);
    combo.SetFocus();
    parent.Clear();
    combo.received.clear();
    // Escape on the closed box never reaches the window procedure. Return reaches it once.
    h.Key(VK_ESCAPE);
    EXPECT_EQ(combo.Received(WM_KEYDOWN), 0);
    h.Key(VK_RETURN);
    EXPECT_EQ(combo.Received(WM_KEYDOWN), 1);
    h.Type("c");
    EXPECT_EQ(combo.GetCurrentItem(), 0) << "a letter on the closed box changes nothing";
    EXPECT_TRUE(Codes().empty());
}

// Characters past ASCII (and past any character table) pick nothing, on a
// list whose items start with those very characters.
TEST_F(VelComboBoxTest, TypeAheadIgnoresCharactersBeyondAscii)
{
    // The items start with a two-byte character and a four-byte UTF-8 character.
    combo.AddItem("Arial");
    combo.AddItem("\xC3\xA9tude");          // é
    combo.AddItem("\xF0\x9F\x98\x80 Face"); // U+1F600
    combo.SetCurrentItem(0);
    combo.SetFocus();
    h.Key(VK_F4);
    ASSERT_TRUE(combo.IsOpen());
    h.Type("\xC3\xA9\xF0\x9F\x98\x80");
    // Posts a character code far beyond any character range.
    combo.PostMessage(WM_CHAR, 0x7FFFFFF0, 0);
    h.Pump();
    EXPECT_EQ(List().GetCurSel(), 0);
    // Counts the typed characters and the posted one, three in all, none of which moves the
    // highlight.
    EXPECT_EQ(combo.Received(WM_CHAR), 3) << "the characters still reach the box";
    // "a" matches "Arial", which is already highlighted at 0.
    h.Type("a");
    EXPECT_EQ(List().GetCurSel(), 0);
}

// An index set while the list is empty and out of every range later is no
// current item: the arrows leave it alone instead of reading before the list.
TEST_F(VelComboBoxTest, ArrowsIgnoreAnOutOfRangeIndexSetWhileEmpty)
{
    // An index of -5 on the empty list is refused, and no current item is set.
    EXPECT_EQ(combo.SendMessage(CB_SETCURSEL, static_cast<WPARAM>(-5)), CB_ERR);
    Fill(5);
    combo.SetFocus();
    parent.Clear();
    // Neither arrow picks an item when there is no current item, and no notifications follow.
    for (UINT key : {VK_DOWN, VK_UP}) {
        h.Key(key);
        EXPECT_EQ(combo.GetCurrentItem(), -1) << key;
    }
    EXPECT_TRUE(Codes().empty());
}

// ---- focus and destruction -----------------------------------------------------------------

TEST_F(VelComboBoxTest, LosingTheFocusClosesTheListAndSaysSo)
{
    Fill(10);
    CRecordingWnd other;
    ASSERT_TRUE(other.CreateChild(&parent, CRect(10, 200, 60, 220), 7));
    Open();
    other.SetFocus();
    EXPECT_FALSE(combo.IsOpen());
    // The cancel is reported twice, once with the close-up and once more before CBN_KILLFOCUS.
    EXPECT_EQ(Codes(),
              (std::vector<UINT>{CBN_SELENDCANCEL, CBN_CLOSEUP, CBN_SELENDCANCEL, CBN_KILLFOCUS}));
}

TEST_F(VelComboBoxTest, DestroyedWhileOpenTakesTheListDownQuietly)
{
    Fill(10);
    Open();
    // The handle is taken while the box is open, because DropDown() cannot be used once the box is
    // gone.
    const HWND dropDown = combo.DropDown()->GetSafeHwnd();
    combo.DestroyWindow();
    EXPECT_FALSE(::IsWindow(dropDown));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
    // Destroying the box takes the list down without any close-up notification.
    for (UINT code : Codes())
        EXPECT_NE(code, CBN_CLOSEUP);
    h.Pump(); // the posted messages of the list find nothing
}

} // namespace
