// The skin button driven with the pointer on the headless display: what its
// parent hears, and what it draws.

#include "controls/SkinButton.h"

#include "platform/gdi/Gdi.h"
#include "res/ResourceIds.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/SkinBitmap.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using platform::TestHarness;

constexpr UINT kId = 10011;
// Bitmaps with a distinct look for every state: minimise glyphs and the close glyph.
constexpr WORD kGlyphNormal = IDB_MINIMISE_NORMAL, kGlyphHover = IDB_MINIMISE_HOVER,
               kGlyphPressed = IDB_MINIMISE_PRESSED, kGlyphDisabled = IDB_CLOSE_NORMAL;
constexpr COLORREF kFace = RGB(214, 214, 214);

// Whether the button's client area shows `skin`, column x taken from skin
// column sourceColumn(x).
template <class Map>
testing::AssertionResult Shows(const TestHarness& h, const CSkinButton& button, const Skin& skin,
                               Map sourceColumn)
{
    // Compares every client pixel, row by row, with the skin pixel in the same row and in column
    // sourceColumn(x). It returns at the first difference, so the skin must be at least as tall as
    // the button and every mapped column must lie inside it.
    CRect client;
    button.GetClientRect(&client);
    // Checked before the loop so that a resource that did not load is reported as that, not as a
    // pixel mismatch at (0, 0).
    if (skin.pixels.empty())
        return testing::AssertionFailure() << "skin bitmap did not load";
    for (int y = 0; y < client.Height(); ++y) {
        for (int x = 0; x < client.Width(); ++x) {
            const COLORREF want = skin.At(sourceColumn(x), y);
            const COLORREF got = h.Pixel(button, x, y);
            // The failure message gives the coordinates and both colours in hex, which is usually
            // enough to tell which bitmap is on screen instead.
            if (got != want)
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                   << std::hex << got << ", bitmap has " << want;
        }
    }
    return testing::AssertionSuccess();
}

testing::AssertionResult ShowsWhole(const TestHarness& h, const CSkinButton& button, WORD id)
{
    // Identity column map: the button must show the bitmap exactly from its top-left corner, as a
    // 16 × 16 glyph on a 16 × 16 button does.
    return Shows(h, button, LoadSkin(id), [](int x) { return x; });
}

int Luma(COLORREF c)
{
    // An unweighted channel sum from 0 to 765, used only to rank ink pixels by darkness; RGB(60,
    // 60, 60) gives 180.
    return GetRValue(c) + GetGValue(c) + GetBValue(c);
}

class SkinButtonTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(parent.CreateTopLevel(CRect(100, 100, 400, 300))); }

    // A 16 × 16 glyph button at (20, 20) of the parent, as the main window makes them.
    void CreateGlyphButton()
    {
        // 16 × 16 matches the glyph size, so ShowsWhole checks every pixel of the button against
        // one whole glyph.
        ASSERT_TRUE(button.Create(CRect(20, 20, 36, 36), &parent, kId));
        // Cleared before SetBitmaps so the glyph is copied from its corner rather than split into
        // ends and middle, as ThreeSliceKeepsBothEnds… shows for whole mode.
        button.threeSlice = false;
        button.SetBitmaps(kGlyphNormal, kGlyphHover, kGlyphPressed, kGlyphDisabled);
        // Drops what the parent recorded while the button was created, so Count and Commands see
        // only the test's own clicks.
        parent.Clear();
    }

    // Declared first so the harness is built before the windows and, with members destroyed in
    // reverse order, outlives them.
    TestHarness h;
    CRecordingWnd parent;
    CSkinButton button;
};

TEST_F(SkinButtonTest, StatesFollowThePointer)
{
    CreateGlyphButton();
    EXPECT_EQ(button.GetState(), CSkinButton::StateNormal);
    EXPECT_TRUE(ShowsWhole(h, button, kGlyphNormal));

    h.MoveTo(button, 5, 5);
    EXPECT_EQ(button.GetState(), CSkinButton::StateHover);
    EXPECT_TRUE(ShowsWhole(h, button, kGlyphHover));

    h.Press(button, 5, 5);
    EXPECT_EQ(button.GetState(), CSkinButton::StatePressed);
    EXPECT_TRUE(ShowsWhole(h, button, kGlyphPressed));

    h.Release(button, 5, 5);
    // Back to Normal, not Hover, although the pointer is still inside the button after the
    // release.
    EXPECT_EQ(button.GetState(), CSkinButton::StateNormal);
    EXPECT_TRUE(ShowsWhole(h, button, kGlyphNormal));

    // Leave tracking stays armed after a click: moving inside changes nothing
    // until the pointer has left and come back.
    h.MoveTo(button, 9, 9);
    EXPECT_EQ(button.GetState(), CSkinButton::StateNormal);
    h.MoveTo(parent, 150, 150);
    EXPECT_EQ(button.GetState(), CSkinButton::StateNormal);
    h.MoveTo(button, 8, 8);
    EXPECT_EQ(button.GetState(), CSkinButton::StateHover);
    EXPECT_TRUE(ShowsWhole(h, button, kGlyphHover));

    h.MoveTo(parent, 150, 150);
    EXPECT_EQ(button.GetState(), CSkinButton::StateNormal);
    EXPECT_TRUE(ShowsWhole(h, button, kGlyphNormal));
    // One command for the single press and release; the hovers and leaves that followed sent none.
    EXPECT_EQ(parent.Count(WM_COMMAND), 1);
}

TEST_F(SkinButtonTest, ClickIsSentToTheParentBeforeTheButtonRedraws)
{
    CreateGlyphButton();
    int stateInHandler = -1;
    bool pressedLookInHandler = false;
    // Records the state and the pixels at the moment WM_COMMAND arrives, which is the only way to
    // see what the button looked like while the click was being delivered.
    parent.onMessage = [&](UINT message, WPARAM, LPARAM, bool&) -> LRESULT {
        if (message == WM_COMMAND) {
            stateInHandler = button.GetState();
            pressedLookInHandler = ShowsWhole(h, button, kGlyphPressed);
        }
        return 0;
    };

    // Hovered first, as a real pointer would be, so the press starts from StateHover.
    h.MoveTo(button, 4, 4);
    h.Press(button, 4, 4);
    h.Release(button, 4, 4);

    const auto commands = parent.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, kId);
    EXPECT_EQ(commands[0].code, static_cast<UINT>(BN_CLICKED));
    EXPECT_EQ(commands[0].control, button.m_hWnd);
    // Sent from inside the release: the parent saw the pressed face still on
    // screen, with the state already back to normal.
    EXPECT_TRUE(pressedLookInHandler);
    EXPECT_EQ(stateInHandler, CSkinButton::StateNormal);
    EXPECT_TRUE(ShowsWhole(h, button, kGlyphNormal));
}

TEST_F(SkinButtonTest, ReleaseOverTheButtonAfterAPressElsewhereClicks)
{
    CreateGlyphButton();
    // The press lands on the parent, then the pointer moves over the button and is released there;
    // the button counts this as a click even though it never saw the press.
    h.Press(parent, 150, 150);
    h.MoveTo(button, 6, 6);
    h.Release(button, 6, 6);

    const auto commands = parent.Commands();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, kId);
    EXPECT_EQ(commands[0].control, button.m_hWnd);
}

TEST_F(SkinButtonTest, PressLeaveAndReleaseElsewhereSendsNothing)
{
    CreateGlyphButton();
    h.MoveTo(button, 6, 6);
    h.Press(button, 6, 6);
    EXPECT_EQ(button.GetState(), CSkinButton::StatePressed);

    h.MoveTo(parent, 150, 150);
    // Leaving while pressed drops the look to normal at once, before any release.
    EXPECT_EQ(button.GetState(), CSkinButton::StateNormal);
    EXPECT_TRUE(ShowsWhole(h, button, kGlyphNormal));

    h.Release(parent, 150, 150);
    EXPECT_EQ(parent.Count(WM_COMMAND), 0);
    EXPECT_EQ(button.GetState(), CSkinButton::StateNormal);
}

TEST_F(SkinButtonTest, TwoClicksWithoutLeavingSendTwoCommands)
{
    CreateGlyphButton();
    h.MoveTo(button, 6, 6);
    h.Press(button, 6, 6);
    h.Release(button, 6, 6);
    // The second press comes straight after the first release with no leave in between, and it
    // still reaches the pressed state.
    h.Press(button, 7, 7);
    EXPECT_EQ(button.GetState(), CSkinButton::StatePressed);
    EXPECT_TRUE(ShowsWhole(h, button, kGlyphPressed));
    h.Release(button, 7, 7);

    const auto commands = parent.Commands();
    ASSERT_EQ(commands.size(), 2u);
    for (const auto& c : commands) {
        EXPECT_EQ(c.id, kId);
        EXPECT_EQ(c.code, static_cast<UINT>(BN_CLICKED));
        EXPECT_EQ(c.control, button.m_hWnd);
    }
}

TEST_F(SkinButtonTest, ParentMayDestroyTheButtonInItsClickHandler)
{
    // Owned through a unique_ptr so that the handler can destroy the button while it is still
    // inside its own release handling.
    auto owned = std::make_unique<CSkinButton>();
    ASSERT_TRUE(owned->Create(CRect(20, 20, 36, 36), &parent, kId));
    // Saved now because `owned` is null once the handler has run.
    const HWND hwnd = owned->m_hWnd;
    parent.onMessage = [&](UINT message, WPARAM, LPARAM, bool&) -> LRESULT {
        if (message == WM_COMMAND)
            owned.reset();
        return 0;
    };
    // (25, 25) of the parent falls inside the button's 20…36 rectangle, so these events reach the
    // button through the parent's coordinates.
    h.MoveTo(parent, 25, 25);
    h.Press(parent, 25, 25);
    h.Release(parent, 25, 25);

    EXPECT_EQ(parent.Count(WM_COMMAND), 1);
    EXPECT_EQ(owned, nullptr);
    // The native window went away together with the C++ object.
    EXPECT_FALSE(::IsWindow(hwnd));
}

TEST_F(SkinButtonTest, DisabledButtonKeepsItsLookAndSendsNothing)
{
    CreateGlyphButton();
    // Disabling alone switches the state and redraws with the disabled glyph, with no pointer
    // activity needed.
    button.EnableWindow(FALSE);
    EXPECT_EQ(button.GetState(), CSkinButton::StateDisabled);
    EXPECT_TRUE(ShowsWhole(h, button, kGlyphDisabled));

    h.MoveTo(button, 5, 5);
    h.Press(button, 5, 5);
    h.Release(button, 5, 5);
    EXPECT_EQ(parent.Count(WM_COMMAND), 0);
    EXPECT_EQ(button.GetState(), CSkinButton::StateDisabled);
    EXPECT_TRUE(ShowsWhole(h, button, kGlyphDisabled));

    // Enabling returns to Normal, whatever state the button was in before it was disabled.
    button.EnableWindow(TRUE);
    EXPECT_EQ(button.GetState(), CSkinButton::StateNormal);
    EXPECT_TRUE(ShowsWhole(h, button, kGlyphNormal));
}

// How each column of the button maps to a column of the 118 × 20 pill.
TEST_F(SkinButtonTest, ThreeSliceKeepsBothEndsAndWholeModeCopiesFromTheCorner)
{
    const Skin pill = LoadSkin(IDB_PILL_NORMAL);
    ASSERT_EQ(pill.width, 118);
    ASSERT_EQ(pill.height, 20);
    struct Case
    {
        bool threeSlice;
        int width;
    };
    // Three-slice buttons keep the default bitmaps, so these cases also check that the default
    // normal look is this pill.
    for (const Case c : {Case{true, 118}, Case{true, 80}, Case{true, 30}, Case{false, 80}}) {
        SCOPED_TRACE(testing::Message() << "three-slice " << c.threeSlice << ", width " << c.width);
        CSkinButton b;
        ASSERT_TRUE(b.Create(CRect(10, 50, 10 + c.width, 70), &parent, kId));
        if (!c.threeSlice) {
            b.threeSlice = false;
            b.SetBitmaps(IDB_PILL_NORMAL, IDB_PILL_NORMAL, IDB_PILL_NORMAL, IDB_PILL_NORMAL);
        }
        const int w = c.width;
        EXPECT_TRUE(Shows(h, b, pill, [&](int x) {
            if (!c.threeSlice || x < 12)
                return x;
            // The first 12 columns and the middle columns copy the same skin column; the last 12
            // columns come from skin columns 106…117. At width 80, x = 70 is 2 past 68 and maps to
            // 108; at width 118 the map is the identity.
            return x < w - 12 ? x : x - (w - 12) + 106;
        }));
    }
}

// The caption buttons are created empty and moved into place afterwards.
TEST_F(SkinButtonTest, ResizedButtonRedrawsAtItsNewSize)
{
    // Created at zero size, so the only drawing that can be checked is the one that follows the
    // move.
    ASSERT_TRUE(button.Create(CRect(0, 0, 0, 0), &parent, 10010));
    button.threeSlice = false;
    button.SetBitmaps(IDB_CLOSE_NORMAL, IDB_CLOSE_LIGHTER, IDB_CLOSE_DARKER, IDB_CLOSE_NORMAL);
    button.MoveWindow(250, 5, 16, 16);
    EXPECT_TRUE(ShowsWhole(h, button, IDB_CLOSE_NORMAL));
}

TEST_F(SkinButtonTest, CaptionIsCentredInTheGuiFont)
{
    ASSERT_TRUE(button.Create(CRect(20, 44, 124, 68), &parent, 10020));
    button.threeSlice = false;
    button.SetBitmaps(IDB_BAR_BUTTON_NORMAL, IDB_BAR_BUTTON_HOVER, IDB_BAR_BUTTON_NORMAL,
                      IDB_BAR_BUTTON_NORMAL);
    // 104 × 24 button with no text yet, so every pixel is still the bitmap's.
    EXPECT_TRUE(ShowsWhole(h, button, IDB_BAR_BUTTON_NORMAL)); // no caption: only the bitmap
    button.SetText("Load Image");

    const Skin bar = LoadSkin(IDB_BAR_BUTTON_NORMAL);
    CSize extent;
    {
        // Measured with DEFAULT_GUI_FONT in a memory DC, the font the caption is expected to be
        // drawn in, so that the ink can be checked against its extent.
        CDC measure;
        measure.CreateCompatibleDC(nullptr);
        measure.SelectObject(::GetStockObject(DEFAULT_GUI_FONT));
        extent = measure.GetTextExtent("Load Image");
    }
    ASSERT_GT(extent.cx, 0);

    auto inkBox = [&](COLORREF* darkest) {
        // Starts inverted so that the first differing pixel sets the box. If no pixel differs,
        // right stays below left and IsRectEmpty reports it.
        CRect box(1000, 1000, -1, -1);
        *darkest = RGB(255, 255, 255);
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 104; ++x) {
                const COLORREF got = h.Pixel(button, x, y);
                if (got == bar.At(x, y))
                    continue;
                box.SetRect(std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                            std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1));
                if (Luma(got) < Luma(*darkest))
                    *darkest = got;
            }
        }
        return box;
    };

    COLORREF darkest;
    const CRect ink = inkBox(&darkest);
    ASSERT_FALSE(ink.IsRectEmpty()) << "no caption drawn";
    // Horizontally centred: the ink's middle is the button's middle, give or
    // take the glyphs' side bearings.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 52.0, 1.5);
    EXPECT_LE(ink.Width(), extent.cx);
    // Vertically: inside the line that starts (h - text height) / 2 down.
    const int top = (24 - extent.cy) / 2;
    EXPECT_GE(ink.top, top);
    EXPECT_LE(ink.bottom, top + extent.cy);
    EXPECT_NEAR(GetRValue(darkest), 60, 10);
    // Equal channels: the caption is a neutral grey, smoothed from about 60.
    EXPECT_EQ(GetRValue(darkest), GetGValue(darkest));
    EXPECT_EQ(GetGValue(darkest), GetBValue(darkest));

    // The same caption in the disabled grey.
    button.EnableWindow(FALSE);
    COLORREF disabledDarkest;
    const CRect disabledInk = inkBox(&disabledDarkest);
    // Disabling changes only the colour; the caption covers exactly the same pixels.
    EXPECT_EQ(disabledInk, ink);
    EXPECT_NEAR(GetRValue(disabledDarkest), 120, 10);
}

TEST_F(SkinButtonTest, CaptionTallerThanTheButtonIsClippedToIt)
{
    // Rows 59 and 66 lie just above and just below the 60…65 button, and are read before it
    // exists.
    const COLORREF above = h.Pixel(parent, 40, 59);
    const COLORREF below = h.Pixel(parent, 40, 66);
    // Six pixels tall, shorter than a line of the GUI font, so the caption cannot fit.
    ASSERT_TRUE(button.Create(CRect(20, 60, 124, 66), &parent, kId));
    button.threeSlice = false;
    button.SetBitmaps(IDB_BAR_BUTTON_NORMAL, IDB_BAR_BUTTON_HOVER, IDB_BAR_BUTTON_NORMAL,
                      IDB_BAR_BUTTON_NORMAL);
    button.SetText("Hg");

    const Skin bar = LoadSkin(IDB_BAR_BUTTON_NORMAL);
    int inked = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 104; ++x)
            inked += h.Pixel(button, x, y) != bar.At(x, y);
    EXPECT_GT(inked, 0) << "the middle of the caption shows";
    // Rows 59 and 66 are unchanged, so nothing of the caption was drawn outside the button.
    for (int x = 20; x < 124; ++x) {
        EXPECT_EQ(h.Pixel(parent, x, 59), above) << x;
        EXPECT_EQ(h.Pixel(parent, x, 66), below) << x;
    }
}

} // namespace
