// Pop-up menus and the clipboard: which window is asked for its menu, what
// the display is shown, where the choice goes, and what the clipboard gets.

#include "platform/afx/Afx.h"
#include "platform/afx/Menu.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::PointerButton;
using platform::TestHarness;

// Same windows as the drop test, pumped once so creation and first paints are over before both
// records are cleared.
struct MenuTarget : ::testing::Test
{
    TestHarness h;
    CRecordingWnd top;   // (100, 100)-(400, 300)
    CRecordingWnd child; // its client (50, 50)-(150, 120)
    void SetUp() override
    {
        ASSERT_TRUE(top.CreateTopLevel(CRect(100, 100, 400, 300)));
        ASSERT_TRUE(child.CreateChild(&top, CRect(50, 50, 150, 120), 7));
        h.Pump();
        top.Clear();
        child.Clear();
    }
};

TEST_F(MenuTarget, RightClickShiftF10AndTheMenuKeyAskForTheMenu)
{
    // Keyboard requests carry kContextMenuFromKeyboard as lParam instead of a screen point.
    const LPARAM fromKeyboard = kContextMenuFromKeyboard;
    // Each case names the input, performs it on the child, and says whether WM_CONTEXTMENU must
    // follow and with which lParam.
    struct Case
    {
        const char* what;
        std::function<void(TestHarness&, CWnd&)> act;
        bool asks;
        LPARAM where; // screen point, or from the keyboard
    };
    // The right click at child client (20, 30) lies at screen (100 + 50 + 20, 100 + 50 + 30) =
    // (170, 180); F10 asks only with Shift held.
    const Case cases[] = {
        {"right click", [](TestHarness& h, CWnd& w) { h.Click(w, 20, 30, PointerButton::Right); },
         true, MAKELPARAM(170, 180)},
        {"Shift+F10",
         [](TestHarness& h, CWnd& w) {
             w.SetFocus();
             h.KeyDown(VK_SHIFT, platform::kModShift);
             h.Key(VK_F10, platform::kModShift);
             h.KeyUp(VK_SHIFT);
         },
         true, fromKeyboard},
        {"menu key",
         [](TestHarness& h, CWnd& w) {
             w.SetFocus();
             h.Key(VK_APPS);
         },
         true, fromKeyboard},
        {"F10 alone",
         [](TestHarness& h, CWnd& w) {
             w.SetFocus();
             h.Key(VK_F10);
         },
         false, 0},
        {"left click", [](TestHarness& h, CWnd& w) { h.Click(w, 20, 30); }, false, 0},
    };
    // Each case starts from cleared records and pumps, since the request may be posted.
    for (const Case& c : cases) {
        top.Clear();
        child.Clear();
        c.act(h, child);
        h.Pump();
        const auto atChild = child.Messages(WM_CONTEXTMENU);
        const auto atTop = top.Messages(WM_CONTEXTMENU);
        if (!c.asks) {
            EXPECT_TRUE(atChild.empty() && atTop.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(atChild.size(), 1u) << c.what;
        // wParam names the window the input hit, the child, both there and at top.
        EXPECT_EQ(atChild[0].wParam, reinterpret_cast<WPARAM>(child.GetSafeHwnd())) << c.what;
        EXPECT_EQ(atChild[0].lParam, c.where) << c.what;
        // A child with no menu of its own passes the request to its parent.
        ASSERT_EQ(atTop.size(), 1u) << c.what;
        EXPECT_EQ(atTop[0].wParam, atChild[0].wParam) << c.what;
        EXPECT_EQ(atTop[0].lParam, c.where) << c.what;
    }
}

TEST_F(MenuTarget, TheDisplayShowsTheItemsAndTheChoiceIsPostedToTheOwner)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 1, "One");
    menu.AppendMenu(MF_STRING | MF_GRAYED, 2, "Two");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING, 10, "Red");
    menu.AppendMenu(MF_STRING, 11, "Green");
    menu.AppendMenu(MF_STRING, 12, "Blue");
    ASSERT_TRUE(menu.CheckMenuRadioItem(10, 12, 11, MF_BYCOMMAND));
    ASSERT_EQ(menu.GetMenuItemCount(), 6u);

    struct Case
    {
        unsigned answer; // what the user picks; 0 dismisses
        UINT flags;
        BOOL result;
        int commands; // WM_COMMANDs the owner gets
    };
    // Answers are queued in menuAnswers, one taken by each menu shown: 1 returns TRUE and posts
    // WM_COMMAND 1; with TPM_RETURNCMD 12 is returned and nothing posted; greyed 2, dismissal 0
    // and unknown 99 give FALSE or 0 and no command.
    const Case cases[] = {
        {1, TPM_LEFTALIGN, TRUE, 1},  {12, TPM_RETURNCMD, 12, 0}, // returned, not posted
        {2, TPM_LEFTALIGN, FALSE, 0},                             // greyed: cannot be chosen
        {0, TPM_LEFTALIGN, FALSE, 0}, {99, TPM_RETURNCMD, 0, 0},  // no such item
    };
    for (const Case& c : cases) {
        top.Clear();
        h.Backend().menuAnswers.push_back(c.answer);
        EXPECT_EQ(menu.TrackPopupMenu(c.flags, 150, 160, &top), c.result) << c.answer;
        h.Pump();
        // A menu choice arrives as WM_COMMAND with notification code 0 and no control window.
        const auto commands = top.Commands();
        ASSERT_EQ(static_cast<int>(commands.size()), c.commands) << c.answer;
        if (c.commands == 1) {
            EXPECT_EQ(commands[0].id, c.answer);
            EXPECT_EQ(commands[0].code, 0u);
            EXPECT_EQ(commands[0].control, nullptr);
        }
    }

    const auto& shown = h.Backend().menus;
    // Each of the five cases showed the menu, refused answers included; the first was placed at
    // (150, 160) with an owner.
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown[0].x, 150);
    EXPECT_EQ(shown[0].y, 160);
    EXPECT_NE(shown[0].owner, 0u);
    const std::vector<platform::MenuEntry>& e = shown[0].entries;
    ASSERT_EQ(e.size(), 6u);
    EXPECT_EQ(e[0].text, "One");
    EXPECT_TRUE(e[0].enabled);
    EXPECT_FALSE(e[1].enabled);
    EXPECT_TRUE(e[2].separator);
    // Red, Green and Blue are radio items, and only Green, id 11, is checked by the earlier
    // CheckMenuRadioItem.
    for (int i : {3, 4, 5}) {
        EXPECT_TRUE(e[i].radio) << i;
        EXPECT_EQ(e[i].checked, i == 4) << i;
    }

    // Another radio item checked unchecks the rest.
    menu.CheckMenuRadioItem(10, 12, 12, MF_BYCOMMAND);
    EXPECT_FALSE(menu.GetMenuState(11, MF_BYCOMMAND) & MF_CHECKED);
    EXPECT_TRUE(menu.GetMenuState(12, MF_BYCOMMAND) & MF_CHECKED);

    // A destroyed menu shows nothing.
    const HMENU gone = menu.GetSafeHmenu();
    // After DestroyMenu the handle is no menu; tracking it fails and adds nothing to the shown
    // list.
    menu.DestroyMenu();
    EXPECT_FALSE(::IsMenu(gone));
    EXPECT_FALSE(::TrackPopupMenu(gone, 0, 0, 0, 0, top.GetSafeHwnd(), nullptr));
    EXPECT_EQ(h.Backend().menus.size(), 5u);
}

TEST(Clipboard, FormsSetTogetherReachTheDisplayWhenItCloses)
{
    TestHarness h;
    CRecordingWnd top;
    ASSERT_TRUE(top.CreateTopLevel(CRect(0, 0, 100, 100)));
    // Registering a name twice gives the same id; another name gives another.
    const UINT png = ::RegisterClipboardFormat("image/png");
    EXPECT_EQ(::RegisterClipboardFormat("image/png"), png) << "one format per name";
    EXPECT_NE(::RegisterClipboardFormat("text/html"), png);

    // Setting data needs an open clipboard, and opening it while open fails.
    EXPECT_FALSE(::SetClipboardData(png, "early")) << "not open";
    ASSERT_TRUE(::OpenClipboard(top));
    EXPECT_FALSE(::OpenClipboard(top)) << "open already";
    ASSERT_TRUE(::EmptyClipboard());
    // The image bytes hold a NUL, so the length 6 is given explicitly.
    EXPECT_TRUE(::SetClipboardData(png, std::string("\x89PNG\0x", 6)));
    EXPECT_TRUE(::SetClipboardData(CF_UNICODETEXT, "first"));
    // CF_UNICODETEXT and CF_TEXT share one UTF-8 text slot, so "text" replaces "first" and a
    // single text item remains.
    EXPECT_TRUE(::SetClipboardData(CF_TEXT, "text")); // the same UTF-8 text
    EXPECT_FALSE(::SetClipboardData(0xC0FF, "x")) << "never registered";
    // clipboardSets counts publications to the backend; CloseClipboard publishes every form set
    // since opening in one go.
    EXPECT_EQ(h.Backend().clipboardSets, 0) << "nothing leaves before CloseClipboard";
    ASSERT_TRUE(::CloseClipboard());

    ASSERT_EQ(h.Backend().clipboardSets, 1);
    const auto& items = h.Backend().clipboard;
    // Items keep the order their forms were set, each under its MIME type.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].mimeType, "image/png");
    EXPECT_EQ(items[0].bytes, std::string("\x89PNG\0x", 6));
    EXPECT_EQ(items[1].mimeType, "text/plain;charset=utf-8");
    EXPECT_EQ(items[1].bytes, "text");

    // Opened and closed with nothing set: the clipboard keeps its data.
    ASSERT_TRUE(::OpenClipboard(top));
    // Closing with nothing set publishes nothing; a second close fails.
    ASSERT_TRUE(::CloseClipboard());
    EXPECT_EQ(h.Backend().clipboardSets, 1);
    EXPECT_FALSE(::CloseClipboard()) << "not open";
}

} // namespace
