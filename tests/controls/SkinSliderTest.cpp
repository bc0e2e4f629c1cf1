// The skin slider driven with the pointer on the headless display: the
// positions a press and a drag give, what its parent is posted, and the
// channel and thumb it draws.

#include "controls/SkinSlider.h"

#include "res/ResourceIds.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/SkinBitmap.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

namespace {

using platform::TestHarness;

constexpr UINT kId = 10205;
constexpr COLORREF kBackground = RGB(200, 200, 210);
constexpr int kWidth = 146;

class SkinSliderTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(parent.CreateTopLevel(CRect(100, 100, 500, 300))); }

    // A 146 x 13 slider as the main window makes them.
    void CreateSlider(int min, int max, int position, int width = kWidth)
    {
        ASSERT_TRUE(slider.Create(CRect(10, 20, 10 + width, 33), &parent, kId));
        slider.SetRange(min, max, FALSE);
        slider.SetPosition(position);
        parent.Clear();
    }
    int Position() const { return static_cast<int>(slider.SendMessage(TBM_GETPOS)); }
    std::vector<RecordedMessage> Notifications() const
    {
        return parent.Messages(WM_SLIDER_CHANGED);
    }
    // The thumb's middle, in client coordinates.
    int ThumbMiddle() const { return slider.ThumbRect().CenterPoint().x; }

    TestHarness h;
    CRecordingWnd parent;
    CSkinSlider slider;
};

TEST_F(SkinSliderTest, PressAwayFromTheThumbJumpsThereAndPostsOnce)
{
    struct Case
    {
        int min, max, start, x, position;
    };
    // min + x * (max - min) / width, truncated: the right end never reaches
    // max.
    const Case cases[] = {{0, 10, 5, 0, 0},     {0, 10, 2, 145, 9}, {0, 120, 44, 145, 119},
                          {0, 120, 0, 73, 60},  {5, 15, 10, 0, 5},  {5, 15, 5, 73, 10},
                          {-20, 20, 0, 145, 19}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "range " << c.min << " to " << c.max << ", press at x " << c.x);
        CreateSlider(c.min, c.max, c.start);
        h.Press(slider, c.x, 6);
        EXPECT_EQ(Position(), c.position);
        EXPECT_EQ(CWnd::GetCapture(), nullptr) << "only a press on the thumb drags";
        h.MoveTo(slider, c.x + 30, 6);
        h.Release(slider, c.x + 30, 6);
        EXPECT_EQ(Position(), c.position);
        const auto posted = Notifications();
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].wParam, kId);
        EXPECT_EQ(posted[0].lParam, c.position);
        slider.DestroyWindow();
    }
}

TEST_F(SkinSliderTest, PressOnTheThumbPostsTwiceAndTheReleaseAfterTheCaptureIsGone)
{
    CreateSlider(0, 120, 44);
    const int x = ThumbMiddle();
    const int expected = x * 120 / kWidth;
    HWND captureAtRelease = reinterpret_cast<HWND>(1);
    parent.onMessage = [&](UINT message, WPARAM, LPARAM, bool&) -> LRESULT {
        if (message == WM_SLIDER_CHANGED && Notifications().size() == 2)
            captureAtRelease = ::GetCapture();
        return 0;
    };
    h.Press(slider, x, 5);
    EXPECT_EQ(CWnd::GetCapture(), &slider);
    h.Release(slider, x, 5);
    const auto posted = Notifications();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].lParam, expected);
    EXPECT_EQ(posted[1].lParam, expected);
    // Posted, not sent: the slider had finished with the release.
    EXPECT_EQ(captureAtRelease, nullptr);
}

TEST_F(SkinSliderTest, DragPastEitherEndIsClampedAndReportedOnlyOnRelease)
{
    CreateSlider(0, 10, 2);
    h.Press(slider, ThumbMiddle(), 5);
    parent.Clear();
    const POINT right = h.ScreenPoint(slider, kWidth + 60, 5);
    h.MoveTo(right.x, right.y);
    EXPECT_EQ(Position(), 10);
    EXPECT_EQ(slider.ThumbRect(), CRect(130, 1, 146, 12)) << "flush with the right end";
    EXPECT_TRUE(Notifications().empty()) << "nothing is posted while dragging";
    const POINT left = h.ScreenPoint(slider, -200, 40);
    h.MoveTo(left.x, left.y);
    EXPECT_EQ(Position(), 0);
    h.Release(left.x, left.y);
    const auto posted = Notifications();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].lParam, 0) << "the release reports the clamped minimum";
    EXPECT_EQ(CWnd::GetCapture(), nullptr);
}

TEST_F(SkinSliderTest, FaceShowsChannelCapsAndTheThumbWhereThePositionPutsIt)
{
    const Skin channel = LoadSkin(IDB_SLIDER_CHANNEL);
    const Skin thumb = LoadSkin(IDB_SLIDER_THUMB);
    ASSERT_FALSE(channel.pixels.empty());
    ASSERT_FALSE(thumb.pixels.empty());
    CreateSlider(0, 120, 0);
    struct Case
    {
        int set;
        int thumbLeft;
    };
    // Out-of-range positions show the clamped thumb.
    const Case cases[] = {{0, 0}, {120, 130}, {60, 65}, {-5, 0}, {500, 130}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "position " << c.set);
        slider.SetPosition(c.set);
        EXPECT_EQ(slider.ThumbRect().left, c.thumbLeft);
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(h.Pixel(slider, c.thumbLeft + x, y + 1), thumb.At(x, y))
                    << "thumb pixel (" << x << ", " << y << ")";
        // Where the thumb is not: the caps, unscaled, and the background row.
        const int capLeft = c.thumbLeft == 0 ? kWidth - 10 : 0;
        const int capSource = c.thumbLeft == 0 ? 120 : 0;
        for (int y = 0; y < 11; ++y)
            for (int x = 0; x < 10; ++x)
                ASSERT_EQ(h.Pixel(slider, capLeft + x, y + 1), channel.At(capSource + x, y))
                    << "cap pixel (" << x << ", " << y << ")";
        EXPECT_EQ(h.Pixel(slider, c.thumbLeft == 0 ? 100 : 5, 0), kBackground);
        EXPECT_EQ(h.Pixel(slider, c.thumbLeft == 0 ? 100 : 5, 12), kBackground);
    }
}

TEST_F(SkinSliderTest, ThumbTurnsHotOverItAndBackOnLeaveOrRelease)
{
    CreateSlider(0, 100, 50);
    // A hot thumb that looks different from the normal one.
    slider.SetSkin(IDB_SLIDER_CHANNEL, IDB_SCROLL_UP, IDB_SLIDER_THUMB);
    slider.Render();
    const CRect thumb = slider.ThumbRect();
    const COLORREF normal = h.Pixel(slider, thumb.left + 3, 4);
    const Skin hot = LoadSkin(IDB_SCROLL_UP);
    ASSERT_NE(hot.At(3, 3), normal);
    auto isHot = [&] { return h.Pixel(slider, thumb.left + 3, 4) == hot.At(3, 3); };

    h.MoveTo(slider, 5, 5); // over the channel only
    EXPECT_FALSE(isHot());
    h.MoveTo(slider, thumb.left + 3, 5);
    EXPECT_TRUE(isHot());
    h.MoveTo(slider, 5, 5); // still inside the control: stays hot
    EXPECT_TRUE(isHot());
    h.MoveTo(parent, 300, 150);
    EXPECT_FALSE(isHot());

    h.MoveTo(slider, thumb.left + 3, 5);
    ASSERT_TRUE(isHot());
    h.Press(slider, thumb.CenterPoint().x, 5);
    h.Release(slider, thumb.CenterPoint().x, 5);
    EXPECT_FALSE(isHot()) << "a release ends the hot look";
    h.MoveTo(slider, thumb.left + 4, 6);
    EXPECT_FALSE(isHot()) << "hot again only after leaving and coming back";
}

TEST_F(SkinSliderTest, EmptyRangeAndZeroWidthNeitherDivideByZeroNorCrash)
{
    CreateSlider(5, 5, 5);
    EXPECT_EQ(slider.ThumbRect().left, 0);
    h.Click(slider, 100, 5);
    EXPECT_EQ(Position(), 5);
    slider.DestroyWindow();

    CreateSlider(0, 10, 3, 0);
    slider.SetPosition(7);
    EXPECT_EQ(Position(), 7);
}

} // namespace

namespace {

// The tip window of the slider that is showing, or null: a pop-up owned by
// the slider's top-level window (a child owns nothing itself).
CWnd* ShownTip(CWnd& slider)
{
    const HWND top = ::GetParent(slider.m_hWnd);
    for (HWND w = ::GetWindow(top, GW_HWNDFIRST); w != nullptr; w = ::GetWindow(w, GW_HWNDNEXT)) {
        const HWND owner = ::GetWindow(w, GW_OWNER);
        if ((owner == top || owner == slider.m_hWnd) && ::IsWindowVisible(w))
            return CWnd::FromHandle(w);
    }
    return nullptr;
}

std::string TipText(CWnd& tip, CWnd& slider)
{
    TOOLINFO info;
    info.hwnd = slider.m_hWnd;
    info.uFlags = TTF_IDISHWND;
    info.uId = reinterpret_cast<UINT_PTR>(slider.m_hWnd);
    if (!tip.SendMessage(TTM_GETTEXT, 0, reinterpret_cast<LPARAM>(&info)))
        return "(no tool)";
    return info.lpszText;
}

// Hovering shows the value (position plus the setting's offset); a drag
// keeps it showing and up to date, past the slider's end too; leaving hides it.
TEST_F(SkinSliderTest, HoverAndDragShowTheValueInATip)
{
    CreateSlider(0, 120, 44);
    slider.ShowValueTip("Characters Per Line", 60);
    h.MoveTo(slider, 20, 6); // on the channel, off the thumb
    EXPECT_EQ(ShownTip(slider), nullptr) << "no tip before the pause";
    h.AdvanceTime(600);
    CWnd* tip = ShownTip(slider);
    ASSERT_NE(tip, nullptr) << "no tip while hovering";
    EXPECT_EQ(TipText(*tip, slider), "Characters Per Line: 104");

    // A drag from the thumb to past the right end, and back.
    struct Step
    {
        int x;
        std::string text;
    };
    const int thumb = ThumbMiddle();
    h.MoveTo(slider, thumb, 6);
    h.Press(slider, thumb, 6);
    const Step steps[] = {
        {thumb, "Characters Per Line: " + std::to_string(thumb * 120 / kWidth + 60)},
        {100, "Characters Per Line: 142"},
        {kWidth + 40, "Characters Per Line: 180"},
        {73, "Characters Per Line: 120"}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.x);
        h.MoveTo(slider, s.x, 6);
        h.AdvanceTime(600);
        tip = ShownTip(slider);
        ASSERT_NE(tip, nullptr) << "the tip went during the drag";
        EXPECT_EQ(TipText(*tip, slider), s.text);
    }
    h.MoveTo(slider, kWidth + 40, 6);
    h.Release(slider, kWidth + 40, 6);
    h.AdvanceTime(600);
    EXPECT_EQ(ShownTip(slider), nullptr) << "the tip stayed after a drag ended off the slider";

    // Without a tip asked for, none shows.
    CSkinSlider plain;
    ASSERT_TRUE(plain.Create(CRect(10, 60, 156, 73), &parent, kId + 1));
    h.MoveTo(plain, 20, 6);
    h.AdvanceTime(600);
    EXPECT_EQ(ShownTip(plain), nullptr);
}

} // namespace
