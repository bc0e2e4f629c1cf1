/*
 * Tests modal dialogs and the scripted common dialogs on the headless harness. The fixture
 * registers two dialog templates by id, creates a top-level main window and makes it the
 * application's main window, so dialogs and message boxes have an owner. DoModal runs a nested
 * message loop; callbacks queued with WhenIdle run inside it once it is idle, and a WhenIdle made
 * inside a callback waits for a later idle turn, which lets a test act, let messages settle, then
 * check and end the dialog. Message boxes and file and colour dialogs take answers queued on the
 * harness beforehand and record each request for inspection.
 */
#include "platform/afx/Afx.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

namespace {

using platform::TestHarness;

constexpr UINT kTemplate = 9001;
constexpr UINT kNestedTemplate = 9002;

// Both templates share style and font and differ only in size, so the nested test gets a smaller
// inner dialog.
void RegisterTemplates()
{
    DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
    t.cx = 200;
    t.cy = 100;
    t.fontFace = "Microsoft Sans Serif";
    t.pointSize = 8;
    t.title = "Test";
    RegisterDialogTemplate(kTemplate, t);
    t.cx = 80;
    t.cy = 40;
    RegisterDialogTemplate(kNestedTemplate, t);
}

// A dialog with a multi-line edit and a child that may eat Escape first.
class CTestDialog : public CDialog
{
public:
    explicit CTestDialog(UINT id = kTemplate, CWnd* parent = nullptr) : CDialog(id, parent) {}

    BOOL OnInitDialog() override
    {
        // The base OnInitDialog runs first; the edit is then created as the dialog's child with id
        // 50.
        CDialog::OnInitDialog();
        // ES_WANTRETURN makes Enter break the line in this edit, rather than pressing OK, while it
        // has the focus.
        edit.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_WANTRETURN, CRect(5, 5, 100, 40),
                    this, 50);
        edit.SetWindowText("abc");
        // Records whether the owner was already disabled by the time initialisation ran.
        ownerEnabledDuringInit = owner && owner->IsWindowEnabled();
        if (focusEdit)
            edit.SetFocus();
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        preTranslated.push_back(msg->message);
        // Logs every message that reaches the dialog's pre-translation, then keeps the base
        // behaviour.
        return CDialog::PreTranslateMessage(msg);
    }
    void OnOK() override
    {
        ++okCount;
        // With swallow set the call is counted but the dialog stays open.
        if (!swallow)
            CDialog::OnOK();
    }
    void OnCancel() override
    {
        ++cancelCount;
        if (!swallow)
            CDialog::OnCancel();
    }

    CEdit edit;
    CWnd* owner = nullptr;
    bool focusEdit = true;
    bool swallow = false;
    bool ownerEnabledDuringInit = true;
    int okCount = 0;
    int cancelCount = 0;
    std::vector<UINT> preTranslated;
};

struct Dialogs : ::testing::Test
{
    TestHarness h;
    CRecordingWnd main;
    // This name is the caption that message boxes show.
    CWinApp app{"Varnolite Test"};
    void SetUp() override
    {
        RegisterTemplates();
        ASSERT_TRUE(main.CreateTopLevel(CRect(0, 0, 720, 540)));
        app.m_pMainWnd = &main;
    }
};

TEST_F(Dialogs, SizeComesFromDialogUnitsOfTheTemplateFont)
{
    CTestDialog dlg;
    h.WhenIdle([&] {
        CRect r;
        dlg.GetClientRect(&r);
        CFont font;
        // -MulDiv(8, 96, 72) is -11, the character height of an 8-point font at 96 pixels per
        // inch.
        font.CreateFont(-MulDiv(8, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0,
                        0, "Microsoft Sans Serif");
        SIZE base = DialogBaseUnits(font);
        // A dialog unit is a quarter of the base width and an eighth of the base height: base
        // units of 6 by 14 would make the 200 by 100 template 300 by 175 pixels.
        EXPECT_EQ(r.Width(), MulDiv(200, base.cx, 4));
        EXPECT_EQ(r.Height(), MulDiv(100, base.cy, 8));
        EXPECT_GT(base.cx, 3);
        EXPECT_GT(base.cy, 8);
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

TEST_F(Dialogs, OwnerIsDisabledWhileModalAndActiveAgainAfter)
{
    CTestDialog dlg;
    dlg.owner = &main;
    h.WhenIdle([&] {
        EXPECT_FALSE(main.IsWindowEnabled());
        EXPECT_EQ(CWnd::GetActiveWindow(), &dlg);
        // Clicks on the disabled owner go nowhere.
        main.Clear();
        // This click lands on main at screen point 300,300, outside the dialog; a disabled window
        // gets no button messages.
        h.Click(300, 300);
        // The check waits for a later idle turn so the click has been dispatched first.
        h.WhenIdle([&] {
            EXPECT_EQ(main.Count(WM_LBUTTONDOWN), 0);
            dlg.EndDialog(7);
        });
    });
    EXPECT_EQ(dlg.DoModal(), 7);
    // The owner was disabled before OnInitDialog ran, then re-enabled and activated once the loop
    // ended, and the dialog window is destroyed.
    EXPECT_FALSE(dlg.ownerEnabledDuringInit);
    EXPECT_TRUE(main.IsWindowEnabled());
    EXPECT_EQ(CWnd::GetActiveWindow(), &main);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(Dialogs, EnterAndEscapeBecomeOkAndCancelWhichTheDialogMayIgnore)
{
    {
        CTestDialog dlg;
        // Focus stays off the multi-line edit so Enter goes to OK.
        dlg.focusEdit = false;
        h.WhenIdle([&] { h.Key(VK_ESCAPE); });
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(dlg.cancelCount, 1);
    }
    {
        CTestDialog dlg;
        dlg.focusEdit = false;
        h.WhenIdle([&] { h.Key(VK_RETURN); });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.okCount, 1);
    }
    {
        // A dialog whose handlers do nothing stays open for Enter, Escape and
        // a close request, which arrives as a cancel.
        CTestDialog dlg;
        dlg.swallow = true;
        dlg.focusEdit = false;
        h.WhenIdle([&] {
            h.Key(VK_RETURN);
            h.Key(VK_ESCAPE);
            // WM_CLOSE becomes a second cancel, giving two cancels against one OK.
            dlg.SendMessage(WM_CLOSE);
        });
        h.WhenIdle([&] {
            EXPECT_TRUE(::IsWindowVisible(dlg.m_hWnd));
            // The qualified call ends the dialog without going through the counting override, so
            // okCount stays 1.
            dlg.CDialog::OnOK();
        });
        EXPECT_EQ(dlg.DoModal(), IDOK);
        EXPECT_EQ(dlg.okCount, 1);
        EXPECT_EQ(dlg.cancelCount, 2);
    }
}

TEST_F(Dialogs, EnterInAMultiLineEditBreaksTheLineAndEscapeStillCancels)
{
    CTestDialog dlg;
    h.WhenIdle([&] {
        EXPECT_EQ(CWnd::GetFocus(), &dlg.edit);
        dlg.edit.SetSel(3, 3);
        // The caret sits after "abc", so typing, a line break and more typing give "abcd", CR LF,
        // "e".
        h.Type("d");
        h.Key(VK_RETURN);
        h.Type("e");
    });
    h.WhenIdle([&] {
        EXPECT_EQ(dlg.edit.GetWindowText(), "abcd\r\ne");
        // Escape still cancels even though the focused edit takes Enter.
        h.Key(VK_ESCAPE);
    });
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.okCount, 0);
}

// A child that consumes Escape in its own pre-translation.
class CEscapeEater : public CWnd
{
public:
    BOOL PreTranslateMessage(MSG* msg) override
    {
        seen.push_back(msg->message);
        // Returning TRUE marks the message as handled, which stops it before the dialog's own
        // pre-translation.
        return msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE;
    }
    std::vector<UINT> seen;
};

TEST_F(Dialogs, PreTranslationRunsFromTheChildUpToTheDialog)
{
    CTestDialog dlg;
    dlg.focusEdit = false;
    CEscapeEater eater;
    h.WhenIdle([&] {
        ASSERT_TRUE(eater.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &dlg, 3));
        eater.SetFocus();
        // Clearing drops messages logged during setup so only the keys below count.
        dlg.preTranslated.clear();
        h.Key(VK_ESCAPE); // eaten by the child: the dialog never sees it
    });
    h.WhenIdle([&] {
        EXPECT_EQ(dlg.cancelCount, 0);
        EXPECT_EQ(std::count(dlg.preTranslated.begin(), dlg.preTranslated.end(), WM_KEYDOWN), 0);
        EXPECT_EQ(std::count(eater.seen.begin(), eater.seen.end(), WM_KEYDOWN), 1);
        // Keys it lets through go on up to the dialog.
        h.Key(VK_RETURN);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
    // Only Enter reached the dialog's pre-translation; Escape stopped at the child.
    EXPECT_EQ(std::count(dlg.preTranslated.begin(), dlg.preTranslated.end(), WM_KEYDOWN), 1);
}

TEST_F(Dialogs, NestedModalLoopsEndInnermostFirst)
{
    CTestDialog outer;
    outer.focusEdit = false;
    std::vector<std::string> log;
    h.WhenIdle([&] {
        // The inner dialog lives in the callback's frame, so it is gone once the callback returns.
        CTestDialog inner(kNestedTemplate, &outer);
        inner.focusEdit = false;
        h.WhenIdle([&] {
            EXPECT_FALSE(outer.IsWindowEnabled());
            EXPECT_FALSE(main.IsWindowEnabled());
            EXPECT_EQ(CWnd::GetActiveWindow(), &inner);
            log.push_back("inner running");
            h.Key(VK_ESCAPE); // reaches the inner dialog only
        });
        INT_PTR r = inner.DoModal();
        // 2 is IDCANCEL, from the Escape.
        log.push_back("inner returned " + std::to_string(r));
        EXPECT_TRUE(outer.IsWindowEnabled());
        EXPECT_EQ(CWnd::GetActiveWindow(), &outer);
        // The outer dialog is ended on a later idle turn of its own loop, after the inner loop has
        // returned.
        h.WhenIdle([&] { outer.EndDialog(IDOK); });
    });
    EXPECT_EQ(outer.DoModal(), IDOK);
    log.push_back("outer returned");
    EXPECT_EQ(log,
              (std::vector<std::string>{"inner running", "inner returned 2", "outer returned"}));
    // The outer dialog never saw the Escape.
    EXPECT_EQ(outer.cancelCount, 0);
    EXPECT_TRUE(main.IsWindowEnabled());
}

TEST_F(Dialogs, AModalLoopWithNothingScriptedEndsInsteadOfHanging)
{
    CTestDialog dlg;
    // With no callbacks queued, the loop has nothing to do and returns -1, destroying the window.
    EXPECT_EQ(dlg.DoModal(), -1);
    EXPECT_EQ(dlg.m_hWnd, nullptr);
}

TEST_F(Dialogs, MessageBoxIsAnsweredFromTheScriptWithItsOwnerDisabled)
{
    bool enabledDuring = true;
    // Watches main for a WM_ENABLE with FALSE, which shows the owner was disabled while the box
    // was up.
    main.onMessage = [&](UINT m, WPARAM wp, LPARAM, bool&) -> LRESULT {
        if (m == WM_ENABLE && !wp)
            enabledDuring = false;
        return 0;
    };
    main.SetActiveWindow();
    h.AnswerMessageBox(IDCANCEL);
    // The queued IDCANCEL answers this box only; the next box has no answer queued.
    EXPECT_EQ(AfxMessageBox("Please load an image.", MB_OKCANCEL | MB_ICONWARNING), IDCANCEL);
    EXPECT_EQ(AfxMessageBox("again"), IDOK); // unscripted: the first button
    ASSERT_EQ(h.MessageBoxes().size(), 2u);
    EXPECT_EQ(h.MessageBoxes()[0].text, "Please load an image.");
    EXPECT_EQ(h.MessageBoxes()[0].caption, "Varnolite Test");
    EXPECT_EQ(h.MessageBoxes()[0].kind, platform::MessageBoxKind::Warning);
    // The owner recorded is main's native window, since main was made active.
    EXPECT_EQ(h.MessageBoxes()[0].owner, h.NativeOf(main));
    EXPECT_FALSE(enabledDuring);
    EXPECT_TRUE(main.IsWindowEnabled());
}

TEST_F(Dialogs, FileDialogPassesFilterAndDefaultsAndReturnsTheChoice)
{
    // The filter string alternates names and patterns separated by '|' and ends with '||'; each
    // pattern holds ';'-separated globs.
    CFileDialog open(TRUE, nullptr, nullptr, 514,
                     "(*.jpg;*.gif;*.png)|*.jpg;*.jpeg;*.gif;*.png|(*.jpg)|*.jpg||", &main);
    h.AnswerFileDialog({"/home/u/Pictures/cat.photo.jpeg"});
    ASSERT_EQ(open.DoModal(), IDOK);
    EXPECT_EQ(open.GetPathName(), "/home/u/Pictures/cat.photo.jpeg");
    EXPECT_EQ(open.GetFileName(), "cat.photo.jpeg");
    // The title drops only the last extension, so "cat.photo" keeps its inner dot.
    EXPECT_EQ(open.GetFileTitle(), "cat.photo");
    EXPECT_EQ(open.GetFileExt(), "jpeg");
    const platform::FileDialogRequest& req = h.FileDialogs().at(0);
    EXPECT_FALSE(req.save);
    EXPECT_TRUE(req.allowMultiple);
    EXPECT_TRUE(req.overwritePrompt);
    ASSERT_EQ(req.filters.size(), 2u);
    EXPECT_EQ(req.filters[0].first, "(*.jpg;*.gif;*.png)");
    EXPECT_EQ(req.filters[0].second,
              (std::vector<std::string>{"*.jpg", "*.jpeg", "*.gif", "*.png"}));
    EXPECT_EQ(req.filterIndex, 0);

    CFileDialog save(FALSE, "*.html", "sample", 514, "(*.html)|*.html||", &main);
    h.AnswerFileDialog({"/tmp/page"});
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), "/tmp/page.html"); // the default extension is added
    // The default extension is recorded without its "*." prefix.
    EXPECT_EQ(h.FileDialogs().at(1).defaultExtension, "html");
    EXPECT_EQ(h.FileDialogs().at(1).initialName, "sample");

    h.CancelFileDialog();
    // A cancelled dialog clears the path chosen by the previous run.
    EXPECT_EQ(save.DoModal(), IDCANCEL);
    EXPECT_EQ(save.GetPathName(), "");
}

TEST_F(Dialogs, ColourDialogReturnsTheChosenColour)
{
    CColorDialog dlg(RGB(1, 2, 3), CC_FULLOPEN | CC_ANYCOLOR, &main);
    h.AnswerColourDialog(RGB(200, 100, 50));
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetColor(), RGB(200, 100, 50));
    // The request records the colour the dialog was built with.
    EXPECT_EQ(h.ColourDialogs().at(0).initial, RGB(1, 2, 3));
    h.CancelColourDialog();
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
}

TEST(DialogTemplateText, ParsesTheResourceFormAndReportsBadLines)
{
    std::string error;
    // Each line is a keyword followed by its values; the last two numbers of rect become cx and
    // cy, while font takes a point size and then the rest of the line as the face, and caption
    // takes the whole rest of the line, spaces included.
    auto t = ParseDialogTemplate("style 0x90C80040\nexstyle 0x40000\nrect 0 0 316 256\n"
                                 "font 8 Microsoft Sans Serif\ncaption Crop Image\n",
                                 &error);
    ASSERT_TRUE(t) << error;
    EXPECT_EQ(t->style, 0x90C80040u);
    EXPECT_EQ(t->exStyle, 0x40000u);
    EXPECT_EQ(t->cx, 316);
    EXPECT_EQ(t->cy, 256);
    EXPECT_EQ(t->fontFace, "Microsoft Sans Serif");
    EXPECT_EQ(t->pointSize, 8);
    EXPECT_EQ(t->title, "Crop Image");
    // A bad number fails the parse and the error names its line; an unknown keyword fails as well.
    EXPECT_FALSE(ParseDialogTemplate("rect 1 2 x 4\n", &error));
    EXPECT_NE(error.find("line 1"), std::string::npos);
    EXPECT_FALSE(ParseDialogTemplate("colour red\n", &error));
}

} // namespace
