/*
 * Drives input through the test harness in screen coordinates and checks which window gets which
 * message: pointer moves and presses, capture across top-levels, mouse-leave tracking, focus and
 * activation, keys, application deactivation, the wheel, timers on virtual time, WM_SETCURSOR, a
 * caption drag handed to the window manager, system commands, and painting. The Twin fixture lays
 * two top-levels side by side with a gap from x 200 to 400 that belongs to neither, and clears
 * their records so each test starts empty. The painting tests build their own windows.
 */
#include "platform/afx/Afx.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

namespace {

using platform::TestHarness;

struct Twin : ::testing::Test
{
    TestHarness h;
    CRecordingWnd left;
    CRecordingWnd right;
    void SetUp() override
    {
        ASSERT_TRUE(left.CreateTopLevel(CRect(0, 0, 200, 200)));
        ASSERT_TRUE(right.CreateTopLevel(CRect(400, 0, 600, 200)));
        left.Clear();
        right.Clear();
    }
};

TEST_F(Twin, PointerGoesToTheWindowUnderItInClientCoordinates)
{
    // (450, 30) is inside right, whose client starts at screen (400, 0), so the move arrives as
    // (50, 30) and left sees nothing.
    h.MoveTo(450, 30);
    auto moves = right.Messages(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 50);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 30);
    EXPECT_EQ(left.Count(WM_MOUSEMOVE), 0);
    h.Press(450, 30);
    auto downs = right.Messages(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    // The press carries MK_LBUTTON in wParam.
    EXPECT_EQ(downs[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(CWnd::GetActiveWindow(), &right); // a click activates
}

TEST_F(Twin, CaptureSpansTopLevelsUntilReleased)
{
    // While left holds the capture every move goes to it in its own client coordinates, over right
    // or over nothing, and the backend grab is left's native window.
    left.SetCapture();
    h.MoveTo(450, 30);
    auto moves = left.Messages(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 450); // outside its client, still its coordinates
    EXPECT_EQ(right.Count(WM_MOUSEMOVE), 0);
    EXPECT_EQ(h.Backend().Grab(), h.NativeOf(left));

    h.MoveTo(-5, -7);
    moves = left.Messages(WM_MOUSEMOVE);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(GET_X_LPARAM(moves[1].lParam), -5);
    EXPECT_EQ(GET_Y_LPARAM(moves[1].lParam), -7);

    // Taking the capture elsewhere tells the loser who has it now.
    right.SetCapture();
    auto changed = left.Messages(WM_CAPTURECHANGED);
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(changed[0].lParam), right.m_hWnd);
    ReleaseCapture();
    EXPECT_EQ(right.Count(WM_CAPTURECHANGED), 1);
    EXPECT_EQ(h.Backend().Grab(), 0u);
    h.MoveTo(50, 50);
    // After release, (50, 50) reaches left by plain hit-testing as its third move.
    EXPECT_EQ(left.Count(WM_MOUSEMOVE), 3);
}

TEST_F(Twin, MouseLeaveComesOnceWhenThePointerLeavesATrackedWindow)
{
    CRecordingWnd child;
    ASSERT_TRUE(child.CreateChild(&left, CRect(10, 10, 60, 60), 1));
    // The pointer starts inside the child, which spans (10, 10)-(60, 60) of left's client, before
    // leave tracking is asked for.
    h.MoveTo(20, 20);
    TRACKMOUSEEVENT tme;
    tme.dwFlags = TME_LEAVE;
    tme.hwndTrack = child.m_hWnd;
    ASSERT_TRUE(TrackMouseEvent(&tme));
    h.MoveTo(30, 30);
    EXPECT_EQ(child.Count(WM_MOUSELEAVE), 0);
    // (100, 100) is on left but outside the child, so exactly one WM_MOUSELEAVE arrives.
    h.MoveTo(100, 100); // onto the parent
    EXPECT_EQ(child.Count(WM_MOUSELEAVE), 1);
    h.MoveTo(20, 20);
    h.MoveTo(450, 20);
    EXPECT_EQ(child.Count(WM_MOUSELEAVE), 1); // tracking ended with the first leave

    // Asking while the pointer is already elsewhere reports the leave at once.
    ASSERT_TRUE(TrackMouseEvent(&tme));
    h.Pump();
    EXPECT_EQ(child.Count(WM_MOUSELEAVE), 2);
}

TEST_F(Twin, FocusMessagesNameTheOtherWindow)
{
    CRecordingWnd a, b;
    ASSERT_TRUE(a.CreateChild(&left, CRect(0, 0, 10, 10), 1));
    ASSERT_TRUE(b.CreateChild(&left, CRect(20, 0, 30, 10), 2));
    a.SetFocus();
    EXPECT_EQ(CWnd::GetFocus(), &a);
    // Focusing a child makes its top-level the active window.
    EXPECT_EQ(CWnd::GetActiveWindow(), &left);
    b.SetFocus();
    auto kill = a.Messages(WM_KILLFOCUS);
    ASSERT_EQ(kill.size(), 1u);
    // WM_KILLFOCUS names the window gaining focus in wParam, and WM_SETFOCUS names the one losing
    // it.
    EXPECT_EQ(reinterpret_cast<HWND>(kill[0].wParam), b.m_hWnd);
    auto set = b.Messages(WM_SETFOCUS);
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(reinterpret_cast<HWND>(set[0].wParam), a.m_hWnd);

    // Another top-level takes the focus with the activation; coming back
    // restores the window that had it.
    right.SetFocus();
    // Focusing right takes the focus from b and sends left WM_ACTIVATE with WA_INACTIVE;
    // activating left again hands the focus back to b.
    EXPECT_EQ(b.Count(WM_KILLFOCUS), 1);
    EXPECT_EQ(left.Messages(WM_ACTIVATE).back().wParam, WA_INACTIVE);
    left.SetActiveWindow();
    EXPECT_EQ(CWnd::GetFocus(), &b);
}

TEST_F(Twin, KeysGoToTheFocusAndAltMakesSystemKeys)
{
    CRecordingWnd a;
    ASSERT_TRUE(a.CreateChild(&left, CRect(0, 0, 10, 10), 1));
    a.SetFocus();
    h.Key(VK_DOWN);
    // Typed text comes as WM_CHAR with its code point, 0xE9 for é; Alt turns the arrow into
    // WM_SYSKEYDOWN; none of it reaches the parent.
    h.Type("é");
    h.Key(VK_UP, platform::kModAlt);
    EXPECT_EQ(a.Messages(WM_KEYDOWN).at(0).wParam, VK_DOWN);
    EXPECT_EQ(a.Messages(WM_CHAR).at(0).wParam, 0xE9u);
    EXPECT_EQ(a.Messages(WM_SYSKEYDOWN).at(0).wParam, VK_UP);
    EXPECT_EQ(left.Count(WM_KEYDOWN), 0);
}

TEST_F(Twin, ApplicationDeactivationReachesEveryTopLevelAndTakesTheFocus)
{
    left.SetFocus();
    // Deactivation sends WM_ACTIVATEAPP with FALSE to both top-levels and takes the focus away;
    // reactivation returns it to left.
    h.DeactivateApp();
    ASSERT_EQ(left.Count(WM_ACTIVATEAPP), 1);
    EXPECT_EQ(left.Messages(WM_ACTIVATEAPP)[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(right.Count(WM_ACTIVATEAPP), 1);
    EXPECT_EQ(left.Count(WM_KILLFOCUS), 1);
    EXPECT_EQ(CWnd::GetFocus(), nullptr);
    h.ActivateApp();
    EXPECT_EQ(CWnd::GetFocus(), &left);
}

TEST_F(Twin, WheelGoesToTheFocusAndBubblesToItsParent)
{
    CRecordingWnd a;
    ASSERT_TRUE(a.CreateChild(&left, CRect(0, 0, 10, 10), 1));
    a.SetFocus();
    // The wheel at (450, 50) is over right, yet it goes to the focused a with the signed delta
    // -120 in the high word of wParam.
    h.Wheel(-120, 450, 50);
    auto w = a.Messages(WM_MOUSEWHEEL);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(static_cast<short>(HIWORD(w[0].wParam)), -120);
    EXPECT_EQ(GET_X_LPARAM(w[0].lParam), 450); // screen coordinates
    EXPECT_EQ(left.Count(WM_MOUSEWHEEL), 1);   // default handling passes it up
}

TEST_F(Twin, TimersFireOnVirtualTimeAndStopWhenKilled)
{
    left.SetTimer(1, 300);
    // The 300 ms timer first fires at 300; 900 more reach 1200, firing at 600, 900 and 1200 for
    // four in all; once killed it fires no more.
    h.AdvanceTime(299);
    EXPECT_EQ(left.Count(WM_TIMER), 0);
    h.AdvanceTime(1);
    EXPECT_EQ(left.Count(WM_TIMER), 1);
    h.AdvanceTime(900);
    EXPECT_EQ(left.Count(WM_TIMER), 4);
    EXPECT_EQ(left.Messages(WM_TIMER)[0].wParam, 1u);
    left.KillTimer(1);
    h.AdvanceTime(1000);
    EXPECT_EQ(left.Count(WM_TIMER), 4);
}

TEST_F(Twin, TimersOfADestroyedWindowStop)
{
    auto* child = new CRecordingWnd;
    ASSERT_TRUE(child->CreateChild(&left, CRect(0, 0, 10, 10), 1));
    child->SetTimer(7, 100);
    delete child;
    // The child is deleted before its 100 ms timer is due; getting through the time advance is the
    // whole check.
    h.AdvanceTime(500); // must not reach a window that is gone
    SUCCEED();
}

TEST_F(Twin, SetCursorAsksTheParentFirstThenUsesTheClassCursor)
{
    CRecordingWnd child;
    ASSERT_TRUE(child.CreateChild(&left, CRect(10, 10, 60, 60), 1));
    // Moving onto the child sends it WM_SETCURSOR with HTCLIENT low and WM_MOUSEMOVE high; its
    // parent is asked once too, and with nobody handling it the arrow class cursor is used.
    h.MoveTo(20, 20);
    auto sc = child.Messages(WM_SETCURSOR);
    ASSERT_EQ(sc.size(), 1u);
    EXPECT_EQ(LOWORD(sc[0].lParam), HTCLIENT);
    EXPECT_EQ(HIWORD(sc[0].lParam), WM_MOUSEMOVE);
    EXPECT_EQ(left.Count(WM_SETCURSOR), 1);
    EXPECT_EQ(h.Cursor(), platform::SystemCursor::Arrow);

    // A parent answering TRUE keeps its own cursor.
    left.onMessage = [](UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (m != WM_SETCURSOR)
            return 0;
        SetCursor(LoadCursor(nullptr, IDC_HAND));
        handled = true;
        return TRUE;
    };
    h.MoveTo(21, 21);
    EXPECT_EQ(h.Cursor(), platform::SystemCursor::Hand);
}

TEST_F(Twin, CaptionPressMovesTheWindowThroughTheWindowManager)
{
    // A press in the band posts the non-client press, as the main window does.
    left.onMessage = [&](UINT m, WPARAM, LPARAM lp, bool&) -> LRESULT {
        if (m == WM_LBUTTONDOWN && GET_Y_LPARAM(lp) < 26)
            left.PostMessage(WM_NCLBUTTONDOWN, HTCAPTION, lp);
        return 0;
    };
    h.MoveTo(50, 10);
    h.Press(50, 10);
    h.MoveTo(80, 40);
    h.MoveTo(90, 60);
    h.Release(90, 60);
    CRect wr;
    left.GetWindowRect(&wr);
    // The pointer went from (50, 10) to (90, 60), so the window moves by (40, 50), one WM_MOVE per
    // move step.
    EXPECT_EQ(wr, CRect(40, 50, 240, 250));
    EXPECT_EQ(left.Count(WM_MOVE), 2);
    EXPECT_EQ(left.Count(WM_LBUTTONUP), 0); // the window manager kept the release
}

TEST_F(Twin, SystemCloseCommandClosesThroughWmClose)
{
    // The close request arrives as WM_SYSCOMMAND SC_CLOSE, whose default handling sends WM_CLOSE.
    h.RequestClose(left);
    auto sys = left.Messages(WM_SYSCOMMAND);
    ASSERT_EQ(sys.size(), 1u);
    EXPECT_EQ(sys[0].wParam, SC_CLOSE);
    EXPECT_EQ(left.Count(WM_CLOSE), 1);
    EXPECT_EQ(left.m_hWnd, nullptr); // default handling destroys it
}

TEST_F(Twin, MinimiseAndRestore)
{
    // SC_MINIMIZE marks the window iconic in both the framework and the backend and sends WM_SIZE
    // with SIZE_MINIMIZED; SW_RESTORE sends SIZE_RESTORED.
    left.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE);
    EXPECT_TRUE(left.IsIconic());
    EXPECT_TRUE(h.Backend().TopLevel(h.NativeOf(left))->minimised);
    EXPECT_EQ(left.Messages(WM_SIZE).back().wParam, SIZE_MINIMIZED);
    left.ShowWindow(SW_RESTORE);
    EXPECT_FALSE(left.IsIconic());
    EXPECT_EQ(left.Messages(WM_SIZE).back().wParam, SIZE_RESTORED);
}

TEST(Painting, PaintErasesWithTheClassBrushAndChildrenPaintOverTheParent)
{
    TestHarness h;
    // The class erases with solid green; the child at (10, 10)-(20, 20) paints its whole client
    // red, so top shows green at (50, 50) and red at (15, 15).
    static const char* cls =
        AfxRegisterWndClass(CS_HREDRAW, nullptr, CreateSolidBrush(RGB(10, 200, 30)), nullptr);
    CRecordingWnd top;
    ASSERT_TRUE(top.CreateEx(0, cls, "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, 0));
    CRecordingWnd child;
    ASSERT_TRUE(child.CreateChild(&top, CRect(10, 10, 20, 20), 1));
    child.onMessage = [&](UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (m != WM_PAINT)
            return 0;
        CPaintDC dc(&child);
        dc.FillSolidRect(0, 0, 10, 10, RGB(255, 0, 0));
        handled = true;
        return 0;
    };
    h.Pump();
    EXPECT_EQ(h.Pixel(top, 50, 50), RGB(10, 200, 30));
    EXPECT_EQ(h.Pixel(top, 15, 15), RGB(255, 0, 0));
    EXPECT_GE(top.Count(WM_ERASEBKGND), 1);

    // Invalidating the parent repaints the child above it.
    int childPaints = child.Count(WM_PAINT);
    top.Invalidate();
    h.Pump();
    EXPECT_EQ(child.Count(WM_PAINT), childPaints + 1);
    EXPECT_EQ(h.Pixel(top, 15, 15), RGB(255, 0, 0));

    // A paint handler draws only inside the update area.
    top.onMessage = [&](UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (m != WM_PAINT)
            return 0;
        CPaintDC dc(&top);
        dc.FillSolidRect(0, 0, 100, 100, RGB(0, 0, 255));
        handled = true;
        return 0;
    };
    CRect part(60, 60, 70, 70);
    // Only (60, 60)-(70, 70) is invalid and erasing is off, so top's full-client blue fill lands
    // just there; UpdateWindow paints at once without a pump.
    top.InvalidateRect(&part, FALSE);
    top.UpdateWindow();
    EXPECT_EQ(h.Pixel(top, 65, 65), RGB(0, 0, 255));
    EXPECT_EQ(h.Pixel(top, 50, 50), RGB(10, 200, 30));
}

TEST(Painting, HiddenWindowsDrawNothing)
{
    TestHarness h;
    CRecordingWnd top;
    ASSERT_TRUE(top.CreateTopLevel(CRect(0, 0, 50, 50)));
    // Without WS_VISIBLE this child draws nothing, so top's pixel under it keeps its colour.
    CWnd hidden;
    ASSERT_TRUE(hidden.Create(nullptr, "", WS_CHILD, CRect(0, 0, 20, 20), &top, 1));
    COLORREF before = h.Pixel(top, 5, 5);
    {
        CClientDC dc(&hidden);
        dc.FillSolidRect(0, 0, 20, 20, RGB(1, 2, 3));
    }
    EXPECT_EQ(h.Pixel(top, 5, 5), before);
}

} // namespace
