/*
 * Checks the window tree: mapping points through nested children and borders, hit testing, the
 * order of creation and destruction messages, pop-ups deleted from PostNcDestroy, how posted and
 * sent messages interleave, posting from another thread, and the one-time first-frame notice.
 * MessagesOnly narrows a window's recorded messages to chosen ids so an order check ignores the
 * rest. Each test builds its own harness and windows, and onMessage lambdas log what handlers see
 * for the checks.
 */
#include "tests/support/RecordingWnd.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using platform::TestHarness;

// Keeps each recorded id found in keep, in arrival order, duplicates included.
std::vector<UINT> MessagesOnly(const CRecordingWnd& w, std::initializer_list<UINT> keep)
{
    std::vector<UINT> out;
    for (const RecordedMessage& m : w.messages) {
        if (std::find(keep.begin(), keep.end(), m.message) != keep.end())
            out.push_back(m.message);
    }
    return out;
}

TEST(WindowTree, CoordinatesMapThroughNestedChildrenAndBorders)
{
    TestHarness h;
    CRecordingWnd top;
    // Offsets add up: top at (100, 50), child at (10, 20) of it, bordered at (5, 6) of the child,
    // so bordered spans (115, 76)-(155, 106) and its client starts one border pixel in, at (116,
    // 77).
    ASSERT_TRUE(top.CreateTopLevel(CRect(100, 50, 500, 350)));
    CRecordingWnd child;
    ASSERT_TRUE(child.CreateChild(&top, CRect(10, 20, 110, 120), 7));
    CWnd bordered;
    ASSERT_TRUE(bordered.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_BORDER, CRect(5, 6, 45, 36),
                                &child, 8));

    CRect wr;
    bordered.GetWindowRect(&wr);
    EXPECT_EQ(wr, CRect(115, 76, 155, 106));
    CRect cr;
    bordered.GetClientRect(&cr);
    EXPECT_EQ(cr, CRect(0, 0, 38, 28)); // one pixel of border on each side

    CPoint p(0, 0);
    bordered.ClientToScreen(&p);
    EXPECT_EQ(p, CPoint(116, 77));
    bordered.ScreenToClient(&p);
    EXPECT_EQ(p, CPoint(0, 0));

    CPoint q(3, 4);
    bordered.MapWindowPoints(&top, &q, 1);
    // Into top's client: x 10 + 5 + 1 = 16, y 20 + 6 + 1 = 27.
    EXPECT_EQ(q, CPoint(3 + 16, 4 + 27));
    CRect r(0, 0, 10, 10);
    // A null target means the screen; the child has no border, so its client rect shifts by (110,
    // 70).
    child.MapWindowPoints(nullptr, &r);
    EXPECT_EQ(r, CRect(110, 70, 120, 80));

    // Hit testing picks the deepest window: (120, 80) is in bordered, (112, 72) in the child left
    // of bordered, (300, 300) only in top, and (20, 20) outside top.
    EXPECT_EQ(CWnd::WindowFromPoint(CPoint(120, 80)), &bordered);
    EXPECT_EQ(CWnd::WindowFromPoint(CPoint(112, 72)), &child);
    EXPECT_EQ(CWnd::WindowFromPoint(CPoint(300, 300)), &top);
    EXPECT_EQ(CWnd::WindowFromPoint(CPoint(20, 20)), nullptr);
    EXPECT_EQ(top.GetDlgItem(7), &child);
    EXPECT_EQ(bordered.GetParent(), &child);
    EXPECT_EQ(bordered.GetTopLevelParent(), &top);
}

TEST(WindowTree, CreationAndDestructionMessagesComeInTheirOrder)
{
    TestHarness h;
    CRecordingWnd top;
    ASSERT_TRUE(top.CreateTopLevel(CRect(0, 0, 200, 200)));
    auto* child = new CRecordingWnd;
    ASSERT_TRUE(child->CreateChild(&top, CRect(0, 0, 50, 50), 1));
    EXPECT_EQ(MessagesOnly(*child, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}));

    std::vector<std::string> order;
    child->onMessage = [&](UINT m, WPARAM, LPARAM, bool&) -> LRESULT {
        if (m == WM_DESTROY)
            order.push_back("child destroy");
        if (m == WM_NCDESTROY)
            order.push_back("child ncdestroy");
        return 0;
    };
    top.onMessage = [&](UINT m, WPARAM, LPARAM, bool&) -> LRESULT {
        if (m == WM_DESTROY)
            order.push_back("top destroy");
        if (m == WM_NCDESTROY)
            order.push_back("top ncdestroy");
        return 0;
    };
    // WM_DESTROY reaches parent then child, WM_NCDESTROY child then parent; both objects outlive
    // their windows with null handles, and the test frees the child.
    top.DestroyWindow();
    EXPECT_EQ(order, (std::vector<std::string>{"top destroy", "child destroy", "child ncdestroy",
                                               "top ncdestroy"}));
    EXPECT_EQ(child->m_hWnd, nullptr);
    EXPECT_EQ(top.m_hWnd, nullptr);
    delete child;
}

// A pop-up that deletes itself once its window is gone.
class CSelfDeleting : public CWnd
{
public:
    explicit CSelfDeleting(bool* deleted) : m_deleted(deleted) {}
    ~CSelfDeleting() override { *m_deleted = true; }

protected:
    // PostNcDestroy runs after the last message, so the object is freed only once its window is
    // gone.
    void PostNcDestroy() override { delete this; }

private:
    bool* m_deleted;
};

TEST(WindowTree, SelfDeletingPopupGoesAfterItsFinalMessageEvenWhenItsOwnerCloses)
{
    TestHarness h;
    CRecordingWnd owner;
    ASSERT_TRUE(owner.CreateTopLevel(CRect(0, 0, 300, 300)));
    bool deleted = false;
    auto* popup = new CSelfDeleting(&deleted);
    ASSERT_TRUE(
        popup->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, owner.m_hWnd, 0));
    HWND hp = popup->m_hWnd;
    EXPECT_EQ(::GetParent(hp), owner.m_hWnd); // the owner of a pop-up
    EXPECT_FALSE(deleted);
    // The posted close is handled in the pump, where default handling destroys the pop-up and
    // PostNcDestroy deletes it.
    popup->PostMessage(WM_CLOSE);
    h.Pump();
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(::IsWindow(hp));

    deleted = false;
    popup = new CSelfDeleting(&deleted);
    ASSERT_TRUE(
        popup->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, 10, 10, 50, 50, owner.m_hWnd, 0));
    // Deletion follows within DestroyWindow, with no pump.
    owner.DestroyWindow(); // owned windows are destroyed with their owner
    EXPECT_TRUE(deleted);
}

TEST(WindowTree, PostedMessagesArriveAfterTheHandlerAndSentOnesInsideIt)
{
    TestHarness h;
    CRecordingWnd top;
    ASSERT_TRUE(top.CreateTopLevel(CRect(0, 0, 100, 100)));
    std::vector<std::string> log;
    top.onMessage = [&](UINT m, WPARAM, LPARAM, bool& handled) -> LRESULT {
        if (m == WM_USER + 1) {
            log.push_back("handler begins");
            top.PostMessage(WM_USER + 2);
            // The sent message runs nested inside this handler; the posted one waits until the
            // handler returns and the pump reads the queue.
            top.SendMessage(WM_USER + 3);
            log.push_back("handler ends");
            handled = true;
        } else if (m == WM_USER + 2) {
            log.push_back("posted");
        } else if (m == WM_USER + 3) {
            log.push_back("sent");
        }
        return 0;
    };
    top.PostMessage(WM_USER + 1);
    EXPECT_TRUE(log.empty());
    h.Pump();
    EXPECT_EQ(log, (std::vector<std::string>{"handler begins", "sent", "handler ends", "posted"}));
}

TEST(WindowTree, PostedMessagesToADestroyedWindowAreDropped)
{
    TestHarness h;
    CRecordingWnd top;
    ASSERT_TRUE(top.CreateTopLevel(CRect(0, 0, 100, 100)));
    auto* child = new CRecordingWnd;
    ASSERT_TRUE(child->CreateChild(&top, CRect(0, 0, 10, 10), 3));
    child->PostMessage(WM_USER + 9);
    int seen = 0;
    // Top counts the message too, checking the child's queued post is not delivered to the parent
    // after the child is gone.
    top.onMessage = [&](UINT m, WPARAM, LPARAM, bool&) -> LRESULT {
        seen += m == WM_USER + 9;
        return 0;
    };
    delete child; // destroys the window with the object
    h.Pump();
    EXPECT_EQ(seen, 0);
}

// Workers post to windows; the window thread alone handles the messages,
// in the order each thread posted them, and a window gone meanwhile gets none.
TEST(WindowTree, MessagesPostedFromOtherThreadsArriveOnTheWindowThread)
{
    TestHarness h;
    CRecordingWnd top;
    ASSERT_TRUE(top.CreateTopLevel(CRect(0, 0, 100, 100)));
    auto* gone = new CRecordingWnd;
    ASSERT_TRUE(gone->CreateChild(&top, CRect(0, 0, 10, 10), 3));
    const HWND topWindow = top.GetSafeHwnd();
    const HWND goneWindow = gone->GetSafeHwnd();
    const std::thread::id windowThread = std::this_thread::get_id();
    std::vector<WPARAM> order;
    bool otherThread = false;
    top.onMessage = [&](UINT m, WPARAM wp, LPARAM, bool&) -> LRESULT {
        if (m == WM_USER + 7) {
            order.push_back(wp);
            otherThread |= std::this_thread::get_id() != windowThread;
        }
        return 0;
    };
    const int wakesBefore = h.Backend().Wakes();
    {
        // std::jthread joins at the end of the block, so all 101 posts are queued before any
        // check.
        std::jthread worker([&] {
            for (WPARAM i = 0; i < 100; ++i)
                ::PostMessage(topWindow, WM_USER + 7, i, 0);
            ::PostMessage(goneWindow, WM_USER + 7, 1000, 0);
        });
    }
    EXPECT_GT(h.Backend().Wakes(), wakesBefore) << "a waiting loop is woken";
    EXPECT_TRUE(order.empty()) << "nothing is handled on the worker";
    // gone is deleted after its message was posted, so only the 100 posts to top arrive, in
    // posting order, on this thread.
    delete gone;
    h.Pump();
    ASSERT_EQ(order.size(), 100u);
    for (WPARAM i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_FALSE(otherThread);
}

TEST(WindowTree, FirstFrameShownIsPostedOnceAfterTheFirstPresent)
{
    TestHarness h;
    CRecordingWnd top;
    ASSERT_TRUE(top.CreateTopLevel(CRect(0, 0, 100, 100)));
    int framesWhenPosted = -1;
    top.onMessage = [&](UINT m, WPARAM, LPARAM, bool&) -> LRESULT {
        if (m == WM_FIRSTFRAMESHOWN)
            framesWhenPosted = h.Backend().TopLevel(h.NativeOf(top))->presents;
        return 0;
    };
    h.Pump();
    EXPECT_EQ(top.Count(WM_FIRSTFRAMESHOWN), 1);
    EXPECT_GE(framesWhenPosted, 1) << "only once the frame was presented";
    // A later repaint presents again but posts no second notice.
    top.Invalidate();
    h.Pump();
    EXPECT_EQ(top.Count(WM_FIRSTFRAMESHOWN), 1);
}

} // namespace
