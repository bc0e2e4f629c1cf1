// The skinned check button on the headless display: clicks and Space flip
// it and tell the parent as a check box does, a press let go elsewhere does
// nothing, BM_SETCHECK sets it quietly; and the box it draws in each state,
// at every scale.

#include "controls/SkinCheckButton.h"

#include "res/ResourceIds.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/SkinBitmap.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

namespace {

using platform::TestHarness;

constexpr UINT kId = 10320;
// 24 high: the box sits 5 pixels down.
const CRect kRect(10, 20, 150, 44);
constexpr int kBoxTop = (24 - CSkinCheckButton::kBoxSize) / 2;

class SkinCheckButtonTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTopLevel(CRect(100, 100, 400, 200)));
        ASSERT_TRUE(button.Create("Bold", kRect, &parent, kId));
        h.Pump();
        parent.Clear();
    }
    std::vector<CRecordingWnd::Command> Clicks() const { return parent.Commands(); }

    TestHarness h;
    CRecordingWnd parent;
    CSkinCheckButton button;
};

TEST_F(SkinCheckButtonTest, ClickFlipsItAndTellsTheParentEachTime)
{
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), BST_UNCHECKED);
    h.Click(button, 5, 10);
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), BST_CHECKED);
    // The caption is part of the button.
    h.Click(button, 100, 10);
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), BST_UNCHECKED);
    const auto clicks = Clicks();
    ASSERT_EQ(clicks.size(), 2u);
    for (const auto& c : clicks) {
        EXPECT_EQ(c.id, kId);
        EXPECT_EQ(c.code, BN_CLICKED);
        EXPECT_EQ(c.control, button.m_hWnd);
    }
    // A click takes the focus, so the keyboard reaches it afterwards.
    EXPECT_EQ(CWnd::GetFocus(), &button);
}

TEST_F(SkinCheckButtonTest, PressLetGoOffTheButtonChangesNothing)
{
    h.Press(button, 5, 10);
    h.MoveTo(parent, 5, 5);
    h.Release(parent, 5, 5);
    EXPECT_FALSE(button.IsChecked());
    EXPECT_TRUE(Clicks().empty());
}

TEST_F(SkinCheckButtonTest, SpaceFlipsTheFocusedButtonOtherKeysDoNot)
{
    button.SetFocus();
    h.Key(VK_RETURN);
    h.Key('A');
    EXPECT_FALSE(button.IsChecked());
    h.Key(VK_SPACE);
    EXPECT_TRUE(button.IsChecked());
    ASSERT_EQ(Clicks().size(), 1u);
    EXPECT_EQ(Clicks()[0].id, kId);
}

TEST_F(SkinCheckButtonTest, SetCheckIsQuiet)
{
    button.SendMessage(BM_SETCHECK, BST_CHECKED);
    EXPECT_TRUE(button.IsChecked());
    EXPECT_EQ(button.SendMessage(BM_GETCHECK), BST_CHECKED);
    button.SendMessage(BM_SETCHECK, BST_UNCHECKED);
    EXPECT_FALSE(button.IsChecked());
    EXPECT_TRUE(Clicks().empty());
}

// Device pixel (x, y) of the window's top-level surface.
COLORREF DevicePixel(const TestHarness& h, const CWnd& wnd, int x, int y)
{
    const platform::Surface& s = h.SurfaceOf(wnd.m_hWnd);
    const std::uint32_t p = s.pixels[static_cast<size_t>(y) * s.PixelWidth() + x];
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

// Pixels of the box on the screen that differ from the artwork for the scale.
int BoxMismatches(const TestHarness& h, const CRecordingWnd& parent, UINT id, int scale)
{
    const Skin box = scale == 1 ? LoadSkin(id) : LoadScaledSkin(id, scale);
    EXPECT_EQ(box.width, CSkinCheckButton::kBoxSize * scale);
    int differing = 0;
    for (int y = 0; y < box.height; ++y)
        for (int x = 0; x < box.width; ++x)
            differing += DevicePixel(h, parent, kRect.left * scale + x,
                                     (kRect.top + kBoxTop) * scale + y) != box.At(x, y);
    return differing;
}

TEST(SkinCheckButtonLooks, EachStateDrawsItsBoxAtEveryScale)
{
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        TestHarness h;
        h.Backend().SetScale(scale);
        CRecordingWnd parent;
        ASSERT_TRUE(parent.CreateTopLevel(CRect(100, 100, 400, 200)));
        CSkinCheckButton button;
        ASSERT_TRUE(button.Create("Invert", kRect, &parent, kId));
        h.Pump();
        EXPECT_EQ(BoxMismatches(h, parent, IDB_CHECK_OFF, scale), 0) << "clear";
        h.MoveTo(button, 60, 10);
        EXPECT_EQ(BoxMismatches(h, parent, IDB_CHECK_OFF_HOVER, scale), 0) << "clear, hover";
        h.Click(button, 60, 10);
        EXPECT_EQ(BoxMismatches(h, parent, IDB_CHECK_ON_HOVER, scale), 0) << "checked, hover";
        h.MoveTo(parent, 200, 80);
        h.LeaveAll();
        EXPECT_EQ(BoxMismatches(h, parent, IDB_CHECK_ON, scale), 0) << "checked";
        // The four looks differ from each other where the box is drawn.
        EXPECT_GT(BoxMismatches(h, parent, IDB_CHECK_OFF, scale), 0);
        EXPECT_GT(BoxMismatches(h, parent, IDB_CHECK_ON_HOVER, scale), 0);
    }
}

TEST(SkinCheckButtonLooks, CaptionRightOfTheBoxAndFocusShown)
{
    TestHarness h;
    CRecordingWnd parent;
    ASSERT_TRUE(parent.CreateTopLevel(CRect(100, 100, 400, 200)));
    CSkinCheckButton button;
    ASSERT_TRUE(button.Create("Skip spaces", kRect, &parent, kId));
    h.Pump();
    int ink = 0, stray = 0;
    for (int y = 0; y < kRect.Height(); ++y)
        for (int x = 0; x < kRect.Width(); ++x) {
            const COLORREF p = h.Pixel(button, x, y);
            if (x >= CSkinCheckButton::kBoxSize + CSkinCheckButton::kCaptionGap)
                ink += GetRValue(p) < 150; // the caption's dark grey, smoothed
            else if (x >= CSkinCheckButton::kBoxSize)
                stray += p != CSkinCheckButton::kFaceColour;
        }
    EXPECT_GT(ink, 20) << "the caption is drawn";
    EXPECT_EQ(stray, 0) << "nothing between the box and the caption";
    // Focused, a dotted frame surrounds the caption; it goes with the focus.
    auto snapshot = [&] {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < kRect.Height(); ++y)
            for (int x = 0; x < kRect.Width(); ++x)
                pixels.push_back(h.Pixel(button, x, y));
        return pixels;
    };
    const std::vector<COLORREF> unfocused = snapshot();
    button.SetFocus();
    h.Pump();
    const std::vector<COLORREF> focused = snapshot();
    int changed = 0;
    for (size_t i = 0; i < focused.size(); ++i)
        changed += focused[i] != unfocused[i];
    EXPECT_GT(changed, 20);
    parent.SetFocus();
    h.Pump();
    EXPECT_EQ(snapshot(), unfocused);
}

} // namespace
