#pragma once

// Drives the window system on the headless display the way a user would.
//
//   platform::TestHarness h;                 // fresh window system, virtual time
//   CRecordingWnd parent;
//   parent.CreateTopLevel(CRect(100, 100, 400, 300));
//   CSkinButton button;
//   button.Create(CRect(10, 10, 114, 34), &parent, 10020);
//   h.Click(button, 5, 5);                   // press and release in its client area
//   EXPECT_EQ(parent.Count(WM_COMMAND), 1);
//   EXPECT_EQ(h.Pixel(button, 0, 0), RGB(214, 214, 214));
//
// Every injection is handled at once (Pump) unless it is made from a step
// queued with WhenIdle, which runs inside a waiting loop (a modal dialog's):
//
//   h.WhenIdle([&] { h.Key(VK_ESCAPE); });
//   EXPECT_EQ(dialog.DoModal(), IDCANCEL);
//
// A loop that waits with no step left and no timer pending is ended (every
// modal loop returns -1) with a note on stderr, so a test never hangs.

#include <cstddef>

#include "platform/gdi/Surface.h"
#include "platform/afx/Wnd.h"
#include "platform/headless/HeadlessBackend.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace platform {

class TestHarness
{
public:
    explicit TestHarness(int screenWidth = 1280, int screenHeight = 1024);
    ~TestHarness();
    TestHarness(const TestHarness&) = delete;
    TestHarness& operator=(const TestHarness&) = delete;

    HeadlessBackend& Backend() { return *m_backend; }

    // Pointer, in screen coordinates.
    void MoveTo(int x, int y);
    void Press(int x, int y, PointerButton button = PointerButton::Left);
    void Release(int x, int y, PointerButton button = PointerButton::Left);
    void Click(int x, int y, PointerButton button = PointerButton::Left);
    void DoubleClick(int x, int y);
    void Wheel(int delta, int x, int y);
    // Press at one point, move there in `steps` moves, release.
    void Drag(int x0, int y0, int x1, int y1, int steps = 4);
    // The same in a window's client coordinates.
    POINT ScreenPoint(const CWnd& wnd, int x, int y) const;
    void MoveTo(const CWnd& wnd, int x, int y);
    void Press(const CWnd& wnd, int x, int y, PointerButton button = PointerButton::Left);
    void Release(const CWnd& wnd, int x, int y, PointerButton button = PointerButton::Left);
    void Click(const CWnd& wnd, int x, int y, PointerButton button = PointerButton::Left);
    void Wheel(const CWnd& wnd, int delta, int x, int y);
    // The pointer leaves every window of the program.
    void LeaveAll();

    // Keyboard: Key presses and releases a virtual key; Type enters text.
    void Key(unsigned vk, unsigned mods = 0);
    void KeyDown(unsigned vk, unsigned mods = 0);
    void KeyUp(unsigned vk, unsigned mods = 0);
    void Type(const std::string& utf8);

    // The user switches to another program and back; asks to close a window.
    void DeactivateApp();
    void ActivateApp();
    void RequestClose(const CWnd& topLevel);
    // Another program drops URIs on the window's top-level at a point of the
    // window's client area; false when the display refused the drop.
    bool DropUris(const CWnd& wnd, int x, int y, const std::vector<std::string>& uris);

    // Handle everything pending (posted messages, input, paints, due timers).
    void Pump();
    // Let virtual time pass, firing each timer when it falls due.
    void AdvanceTime(std::uint64_t ms);
    std::uint64_t Now() const;
    // A step to run when a message loop would wait (inside DoModal, say).
    void WhenIdle(std::function<void()> step);

    // Scripted answers for the next dialogs, in order.
    void AnswerFileDialog(std::vector<std::string> paths);
    void CancelFileDialog();
    void AnswerColourDialog(COLORREF colour);
    void CancelColourDialog();
    void AnswerMessageBox(int answer);
    // Records of what the program asked.
    const std::vector<FileDialogRequest>& FileDialogs() const { return m_backend->fileDialogs; }
    const std::vector<HeadlessBackend::ColourDialogRecord>& ColourDialogs() const
    {
        return m_backend->colourDialogs;
    }
    const std::vector<HeadlessBackend::MessageBoxRecord>& MessageBoxes() const
    {
        return m_backend->messageBoxes;
    }
    const std::vector<std::string>& OpenedUrls() const { return m_backend->openedUrls; }
    std::vector<std::string> Navigations() const { return m_backend->AllNavigations(); }
    // The display's id of a top-level window.
    NativeId NativeOf(const CWnd& topLevel) const;
    // The text model of a native edit window (CEdit).
    HeadlessBackend::EditModel* EditOf(const CWnd& edit);

    // Pixels as they stand in the window's top-level surface (COLORREF).
    COLORREF Pixel(const CWnd& wnd, int clientX, int clientY) const;
    COLORREF ScreenPixel(HWND topLevel, int x, int y) const;
    const Surface& SurfaceOf(HWND topLevel) const;
    // The cursor shown now: a system cursor, or nullopt for an image cursor.
    std::optional<SystemCursor> Cursor() const { return m_backend->CurrentSystemCursor(); }
    HCURSOR CursorHandle() const;

private:
    void Settle();
    void OnWait(int timeoutMs);

    HeadlessBackend* m_backend = nullptr;
    std::deque<std::function<void()>> m_steps;
    bool m_inStep = false;
    std::uint64_t m_idleSince = 0;
};

} // namespace platform
