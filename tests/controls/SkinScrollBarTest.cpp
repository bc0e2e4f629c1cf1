// The skin scroll bar driven with the pointer: the thumb's size and place,
// the steps it announces, and the list it scrolls.

#include "controls/SkinListScrollBar.h"

#include "platform/afx/ListBox.h"
#include "res/ResourceIds.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/SkinBitmap.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using platform::TestHarness;

// Two 16-pixel arrows leave a 66-pixel track, which is the largest thumb.
constexpr int kHeight = 98; // the drop-down's client height
constexpr COLORREF kWhite = RGB(255, 255, 255);

class SkinScrollBarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTopLevel(CRect(100, 100, 300, 300)));
        // 17 pixels wide, the width of the arrow and thumb artwork.
        ASSERT_TRUE(bar.Create(CRect(0, 0, 17, kHeight), &parent));
        parent.Clear();
    }

    // The (code, lParam) of every WM_SKINSCROLL the parent heard.
    std::vector<std::pair<WPARAM, LPARAM>> Steps() const
    {
        // Kept in the order the parent received them, so tests can check the order of steps as
        // well as their number.
        std::vector<std::pair<WPARAM, LPARAM>> out;
        for (const RecordedMessage& m : parent.Messages(WM_SKINSCROLL))
            out.emplace_back(m.wParam, m.lParam);
        return out;
    }
    using Steps_t = std::vector<std::pair<WPARAM, LPARAM>>;

    // The smallest thumb (20 pixels) with 46 free pixels over 23 positions.
    void UseTwoPixelsPerPosition()
    {
        // 500 × 23 = 11500 is past 10000, so the thumb is at its minimum, and 66 − 20 = 46 free
        // pixels over 23 positions give exactly 2 per position.
        bar.SetLineUnit(500);
        bar.SetRange(23);
        ASSERT_EQ(bar.ThumbLength(), 20);
    }

    TestHarness h;
    CRecordingWnd parent;
    CSkinScrollBar bar;
};

TEST_F(SkinScrollBarTest, ThumbLengthShrinksWithTheRangeDownToTwentyPixels)
{
    struct Case
    {
        int lineUnit, range, thumb;
    };
    // In every row the thumb is 66 − 46·s / 100 in integer arithmetic, where s is the truncated
    // square root of lineUnit × range, and it never goes below 20.
    const Case cases[] = {
        {20, 5, 62},     // s = 10: 66 - 46 * 10 / 100
        {1, 1, 66},      // s = 1: the quotient truncates to 0
        {1, 9999, 21},   // s = 99
        {20, 500, 20},   // 10000: the minimum
        {10000, 40, 20}, // past it, still the minimum
        {13, 7, 62},     // s = trunc(sqrt(91)) = 9: 66 - 4
    };
    // One bar serves all the cases, so each SetRange must recompute the thumb from the current
    // line unit alone, not from an earlier state.
    for (const Case& c : cases) {
        bar.SetLineUnit(c.lineUnit);
        bar.SetRange(c.range);
        EXPECT_EQ(bar.ThumbLength(), c.thumb) << c.lineUnit << " x " << c.range;
    }
}

TEST_F(SkinScrollBarTest, NoRangeLeavesTheBarWhiteAndIgnoresPositions)
{
    // Zero and negative ranges are both treated as no range: the top is 0, SetPos is clamped to 0,
    // and the whole column, arrows included, stays white.
    for (int range : {0, -3}) {
        bar.SetRange(range);
        int lo = -1, hi = -1;
        bar.GetRange(lo, hi);
        EXPECT_EQ(hi, 0);
        bar.SetPos(2);
        EXPECT_EQ(bar.GetPos(), 0);
        for (int y : {0, 8, 40, kHeight - 1})
            EXPECT_EQ(h.Pixel(bar, 8, y), kWhite) << "row " << y;
    }
}

TEST_F(SkinScrollBarTest, DrawsArrowsAndThumbFromTheSkin)
{
    bar.SetLineUnit(20);
    bar.SetRange(5);
    bar.SetPos(2);
    const Skin up = LoadSkin(IDB_SCROLL_UP);
    const Skin down = LoadSkin(IDB_SCROLL_DOWN);
    const Skin cap = LoadSkin(IDB_SCROLL_THUMB_TOP);
    const Skin bottom = LoadSkin(IDB_SCROLL_THUMB_BOTTOM);
    ASSERT_FALSE(up.pixels.empty());
    const int top = bar.ThumbTop();
    // Thumb 62, so 66 − 62 = 4 free pixels; position 2 gives 16 + trunc(1.6) = 17.
    EXPECT_EQ(top, 16 + static_cast<int>(2 * (4.0 / 5))); // 4 free pixels over 5 positions
    // The arrows are 17 × 16 at both ends; the thumb is checked only at its 10-pixel top and
    // bottom caps, not in its middle.
    for (int x = 0; x < 17; ++x) {
        for (int y = 0; y < 16; ++y) {
            ASSERT_EQ(h.Pixel(bar, x, y), up.At(x, y)) << x << "," << y;
            ASSERT_EQ(h.Pixel(bar, x, kHeight - 16 + y), down.At(x, y)) << x << "," << y;
        }
        for (int y = 0; y < 10; ++y) {
            ASSERT_EQ(h.Pixel(bar, x, top + y), cap.At(x, y)) << x << "," << y;
            ASSERT_EQ(h.Pixel(bar, x, top + bar.ThumbLength() - 10 + y), bottom.At(x, y));
        }
    }
}

TEST_F(SkinScrollBarTest, ArrowsStepOnceAtThePressWithoutRepeat)
{
    bar.SetLineUnit(20);
    bar.SetRange(5);
    h.Press(bar, 8, kHeight - 4);
    EXPECT_EQ(Steps(), (Steps_t{{SB_LINEDOWN, 0}}));
    // Two seconds pass with the button held, and no further step arrives.
    h.AdvanceTime(2000);
    h.Release(bar, 8, kHeight - 4);
    EXPECT_EQ(Steps(), (Steps_t{{SB_LINEDOWN, 0}}));

    parent.Clear();
    h.Click(bar, 8, 4);
    EXPECT_EQ(Steps(), (Steps_t{{SB_LINEUP, 0}}));
}

TEST_F(SkinScrollBarTest, TrackPagesOnReleaseOnly)
{
    UseTwoPixelsPerPosition(); // thumb 16 ... 36 at position 0
    // Press on an arrow, release in the track: a line step, then a page step.
    h.Press(bar, 8, 4);
    // The line step is sent at the press; the page step is decided by the part under the release,
    // here the track below the thumb.
    h.Release(bar, 8, 60);
    EXPECT_EQ(Steps(), (Steps_t{{SB_LINEUP, 0}, {SB_PAGEDOWN, 0}}));

    parent.Clear();
    h.Press(bar, 8, 60);
    EXPECT_TRUE(Steps().empty()) << "a press in the track does nothing yet";
    h.Release(bar, 8, 60);
    EXPECT_EQ(Steps(), (Steps_t{{SB_PAGEDOWN, 0}}));

    // 16 + 23 × 2 = 62, and the 20-pixel thumb ends at 82.
    bar.SetPos(23); // thumb at the bottom, 62 ... 82
    parent.Clear();
    h.Click(bar, 8, 40);
    EXPECT_EQ(Steps(), (Steps_t{{SB_PAGEUP, 0}}));

    // A press in the track that ends on the thumb sends nothing.
    parent.Clear();
    h.Press(bar, 8, 40);
    // Released on the thumb, not in the track, so no page step is sent.
    h.Release(bar, 8, 70);
    EXPECT_TRUE(Steps().empty());
}

TEST_F(SkinScrollBarTest, DraggingSnapsToWholePositionsAndStopsAtTheEnds)
{
    UseTwoPixelsPerPosition();
    // Row 20 is on the thumb (16…36), and pressing it takes the capture.
    h.Press(bar, 8, 20);
    EXPECT_EQ(CWnd::GetCapture(), &bar);
    // 9 pixels at 2 per position is 4.5, which truncates to 4, so the thumb sits at 24, not at 25.
    h.MoveTo(bar, 8, 29); // 9 pixels: position 4, the thumb snapped to its place
    EXPECT_EQ(bar.GetPos(), 4);
    EXPECT_EQ(bar.ThumbTop(), 16 + 8);
    h.MoveTo(bar, 8, 300); // far past the bottom
    EXPECT_EQ(bar.GetPos(), 23);
    // 98 − 16 − 20 = 62, the lowest place the thumb can reach.
    EXPECT_EQ(bar.ThumbTop(), kHeight - 16 - 20);
    h.MoveTo(bar, 8, -300);
    EXPECT_EQ(bar.GetPos(), 0);
    EXPECT_EQ(bar.ThumbTop(), 16);
    h.Release(bar, 8, -300); // outside every part: a drag never pages
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    // One SB_THUMBTRACK per move, carrying the new position, and nothing at the release.
    EXPECT_EQ(Steps(), (Steps_t{{SB_THUMBTRACK, 4}, {SB_THUMBTRACK, 23}, {SB_THUMBTRACK, 0}}));
}

// ---- bound to a list ---------------------------------------------------------------------

class SkinListScrollBarTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTopLevel(CRect(100, 100, 300, 300)));
        // LBS_NOINTEGRALHEIGHT keeps the list exactly 98 pixels tall, so Rows() counts the rows
        // that fit whole in 98 pixels.
        ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOINTEGRALHEIGHT,
                                CRect(0, 0, 100, kHeight), &parent, 1));
        ASSERT_TRUE(bar.Create(CRect(100, 0, 117, kHeight), &parent));
    }
    void Fill(int count)
    {
        for (int i = 0; i < count; ++i)
            list.AddString(("row " + std::to_string(i)).c_str());
    }
    int Rows() const { return kHeight / list.GetItemHeight(0); }

    TestHarness h;
    CRecordingWnd parent;
    CListBox list;
    CSkinListScrollBar bar;
};

TEST_F(SkinListScrollBarTest, HidesWhenEveryRowFits)
{
    // Exactly as many rows as fit, so there is nothing to scroll and the bar hides itself when it
    // is attached.
    Fill(Rows());
    bar.AttachList(&list);
    EXPECT_FALSE(bar.IsWindowVisible());
}

TEST_F(SkinListScrollBarTest, RangeIsTheRowsThatDoNotFitAndStepsScrollTheList)
{
    Fill(40);
    bar.SetLineUnit(20);
    bar.AttachList(&list);
    ASSERT_TRUE(bar.IsWindowVisible());
    // The range is the number of rows that do not fit, so position n puts row n at the top.
    const int range = 40 - Rows();
    int lo = 0, hi = 0;
    bar.GetRange(lo, hi);
    EXPECT_EQ(hi, range);

    h.Click(bar, 8, kHeight - 4); // down arrow
    EXPECT_EQ(list.GetTopIndex(), 1);
    EXPECT_EQ(bar.GetPos(), 1);

    struct Case
    {
        int from;
        UINT code;
        LPARAM value;
        int to;
    };
    // Results are clamped to 0…range; 12 → 2 shows a page of ten rows. SB_THUMBPOSITION takes its
    // lParam as the new top, and SB_ENDSCROLL leaves the list where it is.
    const Case cases[] = {
        {4, SB_PAGEUP, 0, 0},    {range - 3, SB_PAGEDOWN, 0, range},
        {0, SB_LINEUP, 0, 0},    {range, SB_LINEDOWN, 0, range},
        {12, SB_PAGEUP, 0, 2},   {3, SB_THUMBPOSITION, 7, 7},
        {5, SB_TOP, 0, 0},       {5, SB_BOTTOM, 0, range},
        {5, SB_ENDSCROLL, 0, 5},
    };
    for (const Case& c : cases) {
        // The top index is moved directly on the list, so the bar must take its starting position
        // from the list, not from its own earlier state.
        list.SetTopIndex(c.from);
        bar.SendMessage(WM_SKINSCROLL, c.code, c.value);
        EXPECT_EQ(list.GetTopIndex(), c.to) << "code " << c.code << " from " << c.from;
        EXPECT_EQ(bar.GetPos(), c.to) << "code " << c.code << " from " << c.from;
    }
}

TEST_F(SkinListScrollBarTest, ReleaseAsksTheParentToTakeTheCaptureBack)
{
    Fill(40);
    bar.AttachList(&list);
    parent.Clear();
    // Two pixels into the thumb, so the move that follows is a drag.
    h.Press(bar, 8, bar.ThumbTop() + 2);
    h.MoveTo(bar, 8, 60);
    EXPECT_EQ(parent.Count(WM_DROPDOWN_RECAPTURE), 0);
    h.Release(bar, 8, 60);
    // The request is sent once, at the release, not during the drag.
    EXPECT_EQ(parent.Count(WM_DROPDOWN_RECAPTURE), 1);
    EXPECT_EQ(list.GetTopIndex(), bar.GetPos());
    EXPECT_GT(bar.GetPos(), 0);
}

} // namespace
