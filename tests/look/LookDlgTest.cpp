// The look dialog on the headless display, beside a stand-in for the main
// window that keeps the look as the main window does: where it opens and
// reopens, what each slider and check button sets, Reset, the ways it
// closes, the value tips, and its drawing at scale 2.

#include "look/LookDlg.h"

#include "controls/ControlMessages.h"
#include "platform/afx/WinApp.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using platform::TestHarness;

constexpr int kW = 300, kH = 325;

class LookDlgTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(CreateOwner(CRect(100, 80, 820, 620))); }

    bool CreateOwner(const CRect& rect)
    {
        owner.onMessage = [this](UINT message, WPARAM wParam, LPARAM, bool& handled) -> LRESULT {
            if (message != WM_LOOK_CHANGED)
                return 0;
            // As the main window: the dialog's settings over the look, then convert.
            dialog.ApplyTo(look);
            changes.push_back(static_cast<UINT>(wParam));
            handled = true;
            return 0;
        };
        app.m_pMainWnd = &owner;
        return owner.CreateTopLevel(rect);
    }

    void Open()
    {
        ASSERT_TRUE(dialog.Open(&owner, look));
        h.Pump();
    }
    CWnd& Item(UINT id)
    {
        CWnd* item = dialog.GetDlgItem(static_cast<int>(id));
        EXPECT_NE(item, nullptr) << id;
        return *item;
    }
    void ClickCentre(UINT id)
    {
        CRect rc;
        Item(id).GetClientRect(&rc);
        h.Click(Item(id), rc.Width() / 2, rc.Height() / 2);
    }
    CRect WindowRect(const CWnd& wnd) const
    {
        CRect rc;
        wnd.GetWindowRect(&rc);
        return rc;
    }

    TestHarness h;
    CWinApp app{"look test"};
    CRecordingWnd owner;
    CLookDlg dialog;
    ColourSettings look;
    std::vector<UINT> changes;
};

TEST_F(LookDlgTest, OpensBesideTheMainWindowWithItsControls)
{
    Open();
    EXPECT_TRUE(dialog.IsOpen());
    EXPECT_TRUE(dialog.IsWindowVisible());
    EXPECT_EQ(WindowRect(dialog), CRect(828, 80, 828 + kW, 80 + kH)) << "right of the window";
    EXPECT_EQ(dialog.GetWindowText(), "Adjust Look");
    EXPECT_EQ(dialog.GetStyle() & WS_CAPTION, 0u);
    for (UINT id : {CLookDlg::IDC_CLOSE, CLookDlg::IDC_RESET, CLookDlg::IDC_BOLD,
                    CLookDlg::IDC_SAME_WIDTH, CLookDlg::IDC_SKIP_SPACES, CLookDlg::IDC_INVERT})
        EXPECT_TRUE(Item(id).IsWindowVisible()) << id;
    for (size_t i = 0; i < kLookSliders.size(); ++i) {
        CWnd& slider = Item(CLookDlg::IDC_FIRST_SLIDER + static_cast<UINT>(i));
        // The classic look: no tint, tone untouched.
        EXPECT_EQ(slider.SendMessage(TBM_GETPOS) + kLookSliders[i].offset,
                  kLookSliders[i].get(ColourSettings()))
            << kLookSliders[i].label;
    }
    // Opening changes nothing.
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(look.IsClassic());
    // The keyboard is in the dialog, on the first check button.
    EXPECT_EQ(CWnd::GetFocus(), &Item(CLookDlg::IDC_BOLD));
}

TEST(LookDlgPlace, LeftOfTheMainWindowWhenTheScreenEndsOnTheRight)
{
    struct Case
    {
        CRect owner;
        CPoint expected;
    };
    const Case cases[] = {
        {{900, 100, 1620, 640}, {592, 100}}, // left of it
        {{200, 100, 1240, 640}, {980, 100}}, // no room either side: inside the screen
        {{100, -50, 820, 490}, {828, 0}},    // never above the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "owner at " << c.owner.left << ", " << c.owner.top);
        TestHarness h;
        CWinApp app{"look test"};
        CRecordingWnd owner;
        ASSERT_TRUE(owner.CreateTopLevel(c.owner));
        CLookDlg dialog;
        ASSERT_TRUE(dialog.Open(&owner, ColourSettings()));
        h.Pump();
        CRect rc;
        dialog.GetWindowRect(&rc);
        EXPECT_EQ(rc.TopLeft(), c.expected);
    }
}

TEST_F(LookDlgTest, EachSliderSetsItsValueOnPressAndRelease)
{
    Open();
    // 260 pixels wide: the value under x is x * (last - first) / 260 + offset.
    struct Case
    {
        size_t slider;
        int x;
        int value;
        std::function<int(const ColourSettings&)> member;
    };
    const Case cases[] = {
        {0, 130, 50, [](const ColourSettings& s) { return s.tint; }},
        {1, 65, -50, [](const ColourSettings& s) { return s.tone.brightness; }},
        {2, 195, 50, [](const ColourSettings& s) { return s.tone.contrast; }},
        {3, 26, 20, [](const ColourSettings& s) { return s.tone.saturation; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kLookSliders[c.slider].label);
        const UINT id = CLookDlg::IDC_FIRST_SLIDER + static_cast<UINT>(c.slider);
        changes.clear();
        h.Click(Item(id), c.x, 6);
        EXPECT_EQ(c.member(look), c.value);
        ASSERT_FALSE(changes.empty());
        EXPECT_EQ(changes.front(), id);
    }
    // Each slider set only its own member.
    ColourSettings expected;
    expected.tint = 50;
    expected.tone.brightness = -50;
    expected.tone.contrast = 50;
    expected.tone.saturation = 20;
    EXPECT_EQ(look.tint, expected.tint);
    EXPECT_FALSE(look.bold || look.skipSpaces || look.tone.invert);
    EXPECT_EQ(look.grid, GridMode::Flow);

    // A drag past the right end reaches the maximum, told once at the release.
    const UINT saturation = CLookDlg::IDC_FIRST_SLIDER + 3;
    CSkinSlider& slider = static_cast<CSkinSlider&>(Item(saturation));
    const CRect thumb = slider.ThumbRect();
    changes.clear();
    h.Press(slider, thumb.CenterPoint().x, 6);
    const size_t atPress = changes.size();
    h.MoveTo(slider, 400, 6);
    EXPECT_EQ(changes.size(), atPress) << "nothing converts during a drag";
    h.Release(slider, 400, 6);
    EXPECT_EQ(look.tone.saturation, 200);
    EXPECT_EQ(changes.size(), atPress + 1);
}

TEST_F(LookDlgTest, CheckButtonsByPointerAndKeyboard)
{
    Open();
    ClickCentre(CLookDlg::IDC_BOLD);
    EXPECT_TRUE(look.bold);
    ClickCentre(CLookDlg::IDC_SAME_WIDTH);
    EXPECT_EQ(look.grid, GridMode::Fixed);
    // Tab walks the check buttons; Space flips the one it reached.
    for (UINT id : {CLookDlg::IDC_SKIP_SPACES, CLookDlg::IDC_INVERT}) {
        for (int tabs = 0; tabs < 4 && CWnd::GetFocus() != &Item(id); ++tabs)
            h.Key(VK_TAB);
        ASSERT_EQ(CWnd::GetFocus(), &Item(id));
        h.Key(VK_SPACE);
    }
    EXPECT_TRUE(look.skipSpaces);
    EXPECT_TRUE(look.tone.invert);
    // And back off again.
    ClickCentre(CLookDlg::IDC_BOLD);
    EXPECT_FALSE(look.bold);
    const std::vector<UINT> expected{CLookDlg::IDC_BOLD, CLookDlg::IDC_SAME_WIDTH,
                                     CLookDlg::IDC_SKIP_SPACES, CLookDlg::IDC_INVERT,
                                     CLookDlg::IDC_BOLD};
    EXPECT_EQ(changes, expected);
}

TEST_F(LookDlgTest, ResetGoesBackToTheStylesLookAndConverts)
{
    ColourSettings style;
    style.tint = 45;
    style.bold = true;
    style.grid = GridMode::Fixed;
    dialog.SetResetLook(style);
    Open();
    h.Click(Item(CLookDlg::IDC_FIRST_SLIDER + 1), 200, 6);
    ClickCentre(CLookDlg::IDC_INVERT);
    ClickCentre(CLookDlg::IDC_SKIP_SPACES);
    ASSERT_NE(look.tone.brightness, 0);
    changes.clear();
    ClickCentre(CLookDlg::IDC_RESET);
    EXPECT_EQ(changes, std::vector<UINT>{CLookDlg::IDC_RESET});
    EXPECT_EQ(look.tint, 45);
    EXPECT_EQ(look.tone.brightness, 0);
    EXPECT_TRUE(look.bold);
    EXPECT_EQ(look.grid, GridMode::Fixed);
    EXPECT_FALSE(look.tone.invert);
    EXPECT_FALSE(look.skipSpaces);
    // The controls show it.
    EXPECT_EQ(Item(CLookDlg::IDC_FIRST_SLIDER).SendMessage(TBM_GETPOS), 45);
    EXPECT_EQ(Item(CLookDlg::IDC_FIRST_SLIDER + 1).SendMessage(TBM_GETPOS), 100);
    EXPECT_EQ(Item(CLookDlg::IDC_BOLD).SendMessage(BM_GETCHECK), BST_CHECKED);
    EXPECT_EQ(Item(CLookDlg::IDC_INVERT).SendMessage(BM_GETCHECK), BST_UNCHECKED);
}

TEST_F(LookDlgTest, EscapeTheCrossAndACloseRequestCloseItKeepingTheLook)
{
    const std::vector<std::pair<const char*, std::function<void()>>> ways = {
        {"Escape", [&] { h.Key(VK_ESCAPE); }},
        {"cross", [&] { ClickCentre(CLookDlg::IDC_CLOSE); }},
        {"close request", [&] { h.RequestClose(dialog); }},
    };
    for (const auto& [what, close] : ways) {
        SCOPED_TRACE(what);
        Open();
        ClickCentre(CLookDlg::IDC_INVERT);
        const bool inverted = look.tone.invert;
        changes.clear();
        close();
        h.Pump();
        EXPECT_FALSE(dialog.IsOpen());
        EXPECT_TRUE(changes.empty()) << "closing converts nothing";
        EXPECT_EQ(look.tone.invert, inverted);
    }
    // Reopened, it shows the look as it was left.
    Open();
    EXPECT_EQ(Item(CLookDlg::IDC_INVERT).SendMessage(BM_GETCHECK),
              look.tone.invert ? BST_CHECKED : BST_UNCHECKED);
    // Enter leaves it open.
    h.Key(VK_RETURN);
    EXPECT_TRUE(dialog.IsOpen());
}

TEST_F(LookDlgTest, ReopensWhereItWasLeftBesideTheMovedWindow)
{
    Open();
    // Dragged by its title band 40 right and 60 down.
    const CRect before = WindowRect(dialog);
    h.Drag(before.left + 100, before.top + 10, before.left + 140, before.top + 70);
    h.Pump();
    EXPECT_EQ(WindowRect(dialog).TopLeft(), CPoint(before.left + 40, before.top + 60));
    h.Key(VK_ESCAPE);
    h.Pump();
    ASSERT_FALSE(dialog.IsOpen());
    owner.MoveWindow(20, 30, 720, 540);
    Open();
    // Same place from the window's corner: (828 - 100 + 40, 80 - 80 + 60).
    EXPECT_EQ(WindowRect(dialog).TopLeft(), CPoint(20 + 768, 30 + 60));
    // Open again while open: brought forward, not moved.
    ASSERT_TRUE(dialog.Open(&owner, look));
    EXPECT_EQ(WindowRect(dialog).TopLeft(), CPoint(788, 90));
}

// The tip window showing for the dialog, or null.
CWnd* ShownTip(const CWnd& dialog)
{
    for (HWND w = ::GetWindow(dialog.m_hWnd, GW_HWNDFIRST); w != nullptr;
         w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (::GetWindow(w, GW_OWNER) == dialog.m_hWnd && ::IsWindowVisible(w))
            return CWnd::FromHandle(w);
    }
    return nullptr;
}

TEST_F(LookDlgTest, SliderTipsShowTheValue)
{
    Open();
    struct Case
    {
        size_t slider;
        int x;
        const char* text;
    };
    const Case cases[] = {
        {0, 52, "Tint: 20"},
        {1, 65, "Brightness: -50"},
        {2, 200, "Contrast: 53"},
        {3, 130, "Saturation: 100"}, // untouched: the thumb shows where it is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CWnd& slider = Item(CLookDlg::IDC_FIRST_SLIDER + static_cast<UINT>(c.slider));
        if (c.slider != 3)
            h.Click(slider, c.x, 6);
        h.MoveTo(slider, c.x, 6);
        h.AdvanceTime(600);
        CWnd* tip = ShownTip(dialog);
        ASSERT_NE(tip, nullptr);
        TOOLINFO info;
        info.hwnd = slider.m_hWnd;
        info.uFlags = TTF_IDISHWND;
        info.uId = reinterpret_cast<UINT_PTR>(slider.m_hWnd);
        ASSERT_TRUE(tip->SendMessage(TTM_GETTEXT, 0, reinterpret_cast<LPARAM>(&info)));
        EXPECT_STREQ(info.lpszText, c.text);
        h.MoveTo(owner, 10, 10);
        h.LeaveAll();
        h.Pump();
    }
}

TEST(LookDlgScale, DrawnAtTheScreensScale)
{
    // The same dialog at scale 1 and 2: the window keeps its logical size,
    // its surface has twice the pixels, and the face is not the 1x face
    // with each pixel doubled (the title's letters are drawn at 2x).
    std::vector<std::uint32_t> oneX;
    int sharp = 0;
    for (int scale : {1, 2}) {
        TestHarness h;
        h.Backend().SetScale(scale);
        CWinApp app{"look test"};
        CRecordingWnd owner;
        ASSERT_TRUE(owner.CreateTopLevel(CRect(100, 80, 820, 620)));
        CLookDlg dialog;
        ASSERT_TRUE(dialog.Open(&owner, ColourSettings()));
        h.Pump();
        CRect rc;
        dialog.GetClientRect(&rc);
        EXPECT_EQ(rc, CRect(0, 0, kW, kH));
        const platform::Surface& s = h.SurfaceOf(dialog.m_hWnd);
        ASSERT_EQ(s.PixelWidth(), kW * scale);
        ASSERT_EQ(s.PixelHeight(), kH * scale);
        if (scale == 1) {
            oneX = s.pixels;
            continue;
        }
        // The title band: count 2 x 2 blocks that are not one colour.
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 120; ++x) {
                auto p = [&](int dx, int dy) {
                    return s.pixels[static_cast<size_t>(2 * y + dy) * s.PixelWidth() + 2 * x + dx];
                };
                sharp += !(p(0, 0) == p(1, 0) && p(0, 0) == p(0, 1) && p(0, 0) == p(1, 1));
            }
    }
    EXPECT_GT(sharp, 30) << "the title is pixel-doubled";
}

} // namespace
