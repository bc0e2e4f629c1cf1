/*
 * Checks the framework layer over the platform: runtime class information and creation by name, a
 * window deleting itself from its WM_NCDESTROY handler, cursors reaching the harness backend,
 * topmost ordering, a bordered drop-down parented to the desktop, the system message font, and a
 * web view telling its parent a page has loaded. Every test but the runtime-class one builds a
 * TestHarness first, then works through the CWnd, CWinApp and CWebView calls and reads back what
 * the harness or its backend recorded.
 */
#include "platform/afx/Afx.h"
#include "platform/afx/WebView.h"
#include "res/ResourceIds.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

namespace {

using platform::TestHarness;

// DECLARE_DYNCREATE with IMPLEMENT_DYNCREATE gives the class a CRuntimeClass holding its name, its
// CWnd base and a factory, which FromName and CreateObject rely on below.
class CMadeByName : public CWnd
{
    DECLARE_DYNCREATE(CMadeByName)
};
IMPLEMENT_DYNCREATE(CMadeByName, CWnd)

class CDerivedNoOwnInfo : public CMadeByName
{
};

TEST(RuntimeClasses, NameBaseChainAndDynamicCreation)
{
    CMadeByName a;
    EXPECT_STREQ(a.GetRuntimeClass()->m_lpszClassName, "CMadeByName");
    EXPECT_TRUE(a.IsKindOf(RUNTIME_CLASS(CWnd)));
    EXPECT_FALSE(a.IsKindOf(RUNTIME_CLASS(CDialog)));
    // CDerivedNoOwnInfo declares no runtime class, so its virtual GetRuntimeClass is the one
    // inherited from CMadeByName.
    CDerivedNoOwnInfo b; // answers with its base's information
    EXPECT_STREQ(b.GetRuntimeClass()->m_lpszClassName, "CMadeByName");
    CRuntimeClass* byName = CRuntimeClass::FromName("CMadeByName");
    ASSERT_EQ(byName, RUNTIME_CLASS(CMadeByName));
    std::unique_ptr<CCmdTarget> made(byName->CreateObject());
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CMadeByName)));
    // The test expects CWnd's own class information to create no object.
    EXPECT_EQ(RUNTIME_CLASS(CWnd)->CreateObject(), nullptr);
}

// The framework's own way: delete itself in its final message handler.
class CDeletesInHandler : public CWnd
{
public:
    explicit CDeletesInHandler(int* count) : m_count(count) {}
    ~CDeletesInHandler() override { ++*m_count; }

protected:
    // The base handler runs while the object is still whole; after delete this nothing may touch
    // members, and the test checks the destructor ran exactly once.
    afx_msg void OnNcDestroy()
    {
        CWnd::OnNcDestroy();
        delete this;
    }
    DECLARE_MESSAGE_MAP()

private:
    int* m_count;
};

BEGIN_MESSAGE_MAP(CDeletesInHandler, CWnd)
ON_WM_NCDESTROY()
END_MESSAGE_MAP()

TEST(Framework, WindowDeletingItselfInItsFinalHandlerIsDeletedOnce)
{
    TestHarness h;
    int deletions = 0;
    auto* w = new CDeletesInHandler(&deletions);
    ASSERT_TRUE(w->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, 0));
    // The handle is saved first because w is freed during DestroyWindow.
    HWND hw = w->m_hWnd;
    ::DestroyWindow(hw);
    EXPECT_EQ(deletions, 1);
    EXPECT_FALSE(::IsWindow(hw));
}

TEST(Framework, ResourceAndSystemCursorsReachTheDisplay)
{
    TestHarness h;
    CWinApp app;
    HCURSOR hand = app.LoadCursor(IDC_LINK_HAND);
    // A null cursor means the link cursor resource is absent; the test skips instead of failing.
    if (hand == nullptr)
        GTEST_SKIP() << "the link cursor resource is not built in";
    SetCursor(hand);
    ASSERT_TRUE(h.Backend().CurrentCursorImage().has_value());
    EXPECT_EQ(h.Backend().CurrentCursorImage()->width, 32);
    EXPECT_EQ(h.Backend().CurrentCursorImage()->hotX, 5);
    EXPECT_EQ(h.Backend().CurrentCursorImage()->hotY, 0);
    // A standard cursor id maps to a system cursor kind, not an image, and GetCursor returns the
    // very handle LoadCursor gives for it.
    SetCursor(app.LoadStandardCursor(IDC_SIZENWSE));
    EXPECT_EQ(h.Cursor(), platform::SystemCursor::SizeNWSE);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZENWSE));
}

TEST(Framework, SetWindowPosTopMostKeepsAPopupAboveOthers)
{
    TestHarness h;
    CRecordingWnd a, b;
    ASSERT_TRUE(a.CreateTopLevel(CRect(0, 0, 100, 100)));
    // a is made topmost before b is created over it; (75, 75) lies in both windows and a is still
    // the one found there.
    a.SetWindowPos(&CWnd::wndTopMost, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(b.CreateTopLevel(CRect(50, 50, 150, 150)));
    EXPECT_EQ(CWnd::WindowFromPoint(CPoint(75, 75)), &a);
    EXPECT_EQ(a.GetExStyle() & WS_EX_TOPMOST, WS_EX_TOPMOST);
}

TEST(Framework, DropDownParentedToTheDesktopTakesNoFocusButHoldsTheCapture)
{
    TestHarness h;
    CRecordingWnd main;
    ASSERT_TRUE(main.CreateTopLevel(CRect(0, 0, 400, 300)));
    CRecordingWnd combo;
    ASSERT_TRUE(combo.CreateChild(&main, CRect(10, 10, 156, 30), 10201));
    combo.SetFocus();
    CRecordingWnd drop;
    // A WS_CHILD of the desktop window at screen (10, 30), 146 by 100, whose one-pixel border
    // trims each side of the client.
    ASSERT_TRUE(drop.CreateEx(WS_EX_TOOLWINDOW, nullptr, "", WS_CHILD | WS_BORDER | WS_VISIBLE, 10,
                              30, 146, 100, CWnd::GetDesktopWindow()->m_hWnd, 0));
    CRect cr;
    drop.GetClientRect(&cr);
    EXPECT_EQ(cr, CRect(0, 0, 144, 98)); // inside the border
    drop.SetCapture();
    // SetFocus on the drop-down leaves the focus on the combo and main active, yet the capture it
    // took still routes the click.
    drop.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &combo);
    EXPECT_EQ(CWnd::GetActiveWindow(), &main);
    // A click on the main window reaches the drop-down, in its coordinates.
    h.Click(300, 200);
    auto downs = drop.Messages(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    // The border puts the drop-down's client origin at screen (11, 31), so the click at (300, 200)
    // arrives as (289, 169).
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 300 - 11);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 200 - 31);
    EXPECT_EQ(main.Count(WM_LBUTTONDOWN), 0);
    // Its border is drawn in the window frame colour.
    h.Pump();
    // Client point (-1, -1) is the top-left pixel of the border.
    EXPECT_EQ(h.Pixel(drop, -1, -1), GetSysColor(COLOR_WINDOWFRAME));
}

TEST(Framework, MessageFontComesFromTheSystemMetrics)
{
    TestHarness h;
    NONCLIENTMETRICS ncm;
    ASSERT_TRUE(SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
    EXPECT_NE(ncm.lfMessageFont.lfFaceName[0], '\0');
    EXPECT_NE(ncm.lfMessageFont.lfHeight, 0);
}

} // namespace

namespace {

// A finished page is told to the view's parent, as a posted message naming
// the view.
TEST(WebView, ParentHearsWhenThePageHasLoaded)
{
    platform::TestHarness h;
    CRecordingWnd top;
    ASSERT_TRUE(top.CreateTopLevel(CRect(0, 0, 300, 200)));
    CWebView view;
    ASSERT_TRUE(view.CreateView("", WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 150), &top, 42));
    h.Pump();
    top.Clear();
    view.NavigateTo("/tmp/page.html");
    // Nothing shows before the next pump because the notice is posted rather than sent during
    // NavigateTo.
    EXPECT_EQ(top.Count(WM_PAGELOADED), 0) << "posted, not sent from inside the navigation";
    h.Pump();
    const std::vector<RecordedMessage> loaded = top.Messages(WM_PAGELOADED);
    ASSERT_EQ(loaded.size(), 1u);
    // wParam carries the view's control id 42 and lParam its window handle.
    EXPECT_EQ(loaded[0].wParam, 42u);
    EXPECT_EQ(reinterpret_cast<HWND>(loaded[0].lParam), view.GetSafeHwnd());
}

} // namespace
