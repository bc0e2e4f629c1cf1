// Files dropped from another program: which window gets WM_DROPFILES, what
// the drop carries, and when the display refuses it.

#include "platform/afx/Afx.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::TestHarness;

// Fixture: a top-level window at screen (100, 100)-(400, 300) holding child id 7 at (50, 50)-(150,
// 120) of its client; both records are cleared after creation so each test counts only its own
// messages.
struct DropTarget : ::testing::Test
{
    TestHarness h;
    CRecordingWnd top;   // (100, 100)-(400, 300)
    CRecordingWnd child; // its client (50, 50)-(150, 120)
    void SetUp() override
    {
        ASSERT_TRUE(top.CreateTopLevel(CRect(100, 100, 400, 300)));
        ASSERT_TRUE(child.CreateChild(&top, CRect(50, 50, 150, 120), 7));
        top.Clear();
        child.Clear();
    }
    // Reads the wParam of the newest WM_DROPFILES that w recorded as the drop handle, or gives
    // null when w recorded none.
    HDROP LastDrop(const CRecordingWnd& w) const
    {
        auto drops = w.Messages(WM_DROPFILES);
        return drops.empty() ? nullptr : reinterpret_cast<HDROP>(drops.back().wParam);
    }
    static std::vector<std::string> Paths(HDROP drop)
    {
        std::vector<std::string> paths;
        // Index 0xFFFFFFFF asks for the number of files rather than a path; each index below that
        // count is then read as one string, in order.
        const UINT n = ::DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < n; ++i)
            paths.push_back(::DragQueryFileString(drop, i));
        return paths;
    }
};

TEST_F(DropTarget, OnlyAWindowThatAcceptsFilesIsOfferedAsATarget)
{
    // No DragAcceptFiles call yet, so the harness finds no target and DropUris reports false.
    EXPECT_FALSE(h.DropUris(top, 10, 10, {"file:///tmp/a.png"}));
    top.DragAcceptFiles(TRUE);
    EXPECT_TRUE(h.DropUris(top, 10, 10, {"file:///tmp/a.png"}));
    EXPECT_EQ(top.Count(WM_DROPFILES), 1);
    top.DragAcceptFiles(FALSE);
    EXPECT_FALSE(h.DropUris(top, 10, 10, {"file:///tmp/a.png"}));
    EXPECT_EQ(top.Count(WM_DROPFILES), 1);
}

TEST_F(DropTarget, DropOnAChildGoesUpToTheWindowThatAcceptsFilesWithItsClientPoint)
{
    top.DragAcceptFiles(TRUE);
    // The child does not accept files, so the drop climbs to top, with the point in top's client:
    // child origin (50, 50) plus (20, 30) gives (70, 80).
    ASSERT_TRUE(h.DropUris(child, 20, 30, {"file:///tmp/a.png"}));
    EXPECT_EQ(child.Count(WM_DROPFILES), 0);
    HDROP drop = LastDrop(top);
    ASSERT_NE(drop, nullptr);
    POINT pt{};
    EXPECT_TRUE(::DragQueryPoint(drop, &pt));
    EXPECT_EQ(pt.x, 70);
    EXPECT_EQ(pt.y, 80);

    child.DragAcceptFiles(TRUE);
    ASSERT_TRUE(h.DropUris(child, 20, 30, {"file:///tmp/b.png"}));
    ASSERT_NE(LastDrop(child), nullptr);
    EXPECT_EQ(Paths(LastDrop(child)), std::vector<std::string>{"/tmp/b.png"});
    EXPECT_EQ(top.Count(WM_DROPFILES), 1);
}

TEST_F(DropTarget, FileUrisBecomePathsAndOtherUrisAreLeftOut)
{
    top.DragAcceptFiles(TRUE);
    // Only file URIs with no host or localhost become paths, percent-decoded (%20 to a space,
    // %C3%A9 to é) with the scheme's case ignored; https, another host and one decoding to a NUL
    // are left out, so three paths remain.
    ASSERT_TRUE(h.DropUris(top, 10, 10,
                           {"file:///tmp/red%20sky.png", "https://example.org/x.png",
                            "file://localhost/tmp/caf%C3%A9.jpg", "file://otherhost/tmp/x.png",
                            "FILE:///tmp/upper.gif", "file:///tmp/nul%00.png"}));
    HDROP drop = LastDrop(top);
    ASSERT_NE(drop, nullptr);
    EXPECT_EQ(Paths(drop),
              (std::vector<std::string>{"/tmp/red sky.png", "/tmp/café.jpg", "/tmp/upper.gif"}));
    // The platform's buffer protocol: length, then a copy cut to the buffer.
    EXPECT_EQ(::DragQueryFile(drop, 0, nullptr, 0), 16u);
    // The first path has 16 characters; an 8-byte buffer takes 7 of them plus the terminator, and
    // 7 is returned.
    char small[8];
    EXPECT_EQ(::DragQueryFile(drop, 0, small, sizeof small), 7u);
    EXPECT_STREQ(small, "/tmp/re");
    // Index 3 is past the three paths, so nothing is copied and 0 comes back.
    EXPECT_EQ(::DragQueryFile(drop, 3, small, sizeof small), 0u);

    // Released by the receiver: nothing is left to read.
    ::DragFinish(drop);
    EXPECT_EQ(::DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0), 0u);

    // Nothing but other URIs: no message at all.
    ASSERT_TRUE(h.DropUris(top, 10, 10, {"https://example.org/x.png"}));
    // DropUris still reports the target as taken, but with no path left no WM_DROPFILES is sent
    // and the count stays at one.
    EXPECT_EQ(top.Count(WM_DROPFILES), 1);
}

TEST_F(DropTarget, DisabledWindowTakesNoDrop)
{
    // Its modal dialog is running: what it would load must wait.
    top.DragAcceptFiles(TRUE);
    // The window accepts files but is disabled; only the missing WM_DROPFILES is checked, not what
    // DropUris returns.
    top.EnableWindow(FALSE);
    h.DropUris(top, 10, 10, {"file:///tmp/a.png"});
    EXPECT_EQ(top.Count(WM_DROPFILES), 0);
}

} // namespace
