/*
 * Drives the windowing code headlessly for tests. The constructor installs a HeadlessBackend and
 * switches to virtual time. Input methods inject events into the backend and then pump pending
 * messages, and the pixel methods read back the surfaces the backend holds. A message loop that
 * waits calls OnWait, which runs the next step queued by WhenIdle, otherwise advances virtual
 * time, and ends the modal loops after ten idle minutes. Dialog answers are queued on the backend.
 */
#include "tests/support/TestHarness.h"

#include "platform/winsys/internal/WindowSystem.h"

#include <cstdio>

namespace platform {

namespace {
// How long a loop may idle on timers alone before the harness gives up.
constexpr std::uint64_t kIdleLimitMs = 10 * 60 * 1000;
} // namespace

TestHarness::TestHarness(int screenWidth, int screenHeight)
{
    // The raw pointer is kept before ownership of the backend moves to WindowSystem.
    auto backend = std::make_unique<HeadlessBackend>(screenWidth, screenHeight);
    m_backend = backend.get();
    WindowSystem::Reset(std::move(backend));
    WindowSystem::Get().UseVirtualTime(true);
    m_backend->onWait = [this](int timeoutMs) { OnWait(timeoutMs); };
}

TestHarness::~TestHarness()
{
    // The hook is cleared first so that windows destroyed below cannot call back into a harness
    // being torn down.
    m_backend->onWait = nullptr;
    WindowSystem::Get().DestroyAll();
}

void TestHarness::OnWait(int timeoutMs)
{
    WindowSystem& ws = WindowSystem::Get();
    // One queued step runs per wait, and the idle clock restarts after it, so each step gets a
    // fresh ten-minute allowance.
    if (!m_steps.empty()) {
        auto step = std::move(m_steps.front());
        m_steps.pop_front();
        m_inStep = true;
        step();
        m_inStep = false;
        m_idleSince = ws.Now();
        return;
    }
    // With a finite timeout, time jumps ahead by that timeout, and by at least 1 ms so that a zero
    // timeout still moves time. A negative timeout, or ten idle minutes, falls through to
    // abandoning the modal loops.
    if (timeoutMs >= 0 && ws.Now() - m_idleSince < kIdleLimitMs) {
        ws.AdvanceVirtualTime(static_cast<std::uint64_t>(timeoutMs > 0 ? timeoutMs : 1));
        return;
    }
    std::fprintf(stderr, "TestHarness: a message loop is waiting with no scripted step left; "
                         "ending the modal loops\n");
    ws.AbandonModalLoops();
}

void TestHarness::Settle()
{
    // Inside a step, injected input is left for the loop that called OnWait to dispatch rather
    // than pumped from within it.
    if (!m_inStep)
        Pump();
}

void TestHarness::Pump()
{
    WindowSystem::Get().PumpPending();
}

void TestHarness::AdvanceTime(std::uint64_t ms)
{
    WindowSystem& ws = WindowSystem::Get();
    std::uint64_t target = ws.Now() + ms;
    Pump();
    // Each timer due by the target fires at its own due time. With Now at 0, ms = 100 and a timer
    // repeating every 30, time stops at 30, 60 and 90; the next due time, 120, ends the loop and
    // time moves on to 100.
    for (;;) {
        std::uint64_t due = ws.NextTimerDue();
        if (due > target)
            break;
        if (due > ws.Now())
            ws.AdvanceVirtualTime(due - ws.Now());
        Pump();
    }
    if (target > ws.Now())
        ws.AdvanceVirtualTime(target - ws.Now());
    Pump();
}

std::uint64_t TestHarness::Now() const
{
    return WindowSystem::Get().Now();
}

void TestHarness::WhenIdle(std::function<void()> step)
{
    // The idle clock restarts when the first step is queued, so time spent before then does not
    // count toward the limit.
    if (m_steps.empty())
        m_idleSince = WindowSystem::Get().Now();
    m_steps.push_back(std::move(step));
}

// ---- pointer --------------------------------------------------------------------

void TestHarness::MoveTo(int x, int y)
{
    m_backend->InjectMove(x, y);
    Settle();
}

void TestHarness::Press(int x, int y, PointerButton button)
{
    m_backend->InjectButton(button, true, x, y);
    Settle();
}

void TestHarness::Release(int x, int y, PointerButton button)
{
    m_backend->InjectButton(button, false, x, y);
    Settle();
}

void TestHarness::Click(int x, int y, PointerButton button)
{
    Press(x, y, button);
    Release(x, y, button);
}

void TestHarness::DoubleClick(int x, int y)
{
    Click(x, y);
    // The second press carries the double-click flag, and the button is then released.
    m_backend->InjectButton(PointerButton::Left, true, x, y, 0, true);
    Settle();
    Release(x, y);
}

void TestHarness::Wheel(int delta, int x, int y)
{
    m_backend->InjectWheel(delta, x, y);
    Settle();
}

void TestHarness::Drag(int x0, int y0, int x1, int y1, int steps)
{
    MoveTo(x0, y0);
    Press(x0, y0);
    for (int i = 1; i <= steps; ++i)
        MoveTo(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    Release(x1, y1);
}

POINT TestHarness::ScreenPoint(const CWnd& wnd, int x, int y) const
{
    POINT p{x, y};
    ::ClientToScreen(wnd.m_hWnd, &p);
    return p;
}

void TestHarness::MoveTo(const CWnd& wnd, int x, int y)
{
    POINT p = ScreenPoint(wnd, x, y);
    MoveTo(p.x, p.y);
}

void TestHarness::Press(const CWnd& wnd, int x, int y, PointerButton button)
{
    POINT p = ScreenPoint(wnd, x, y);
    Press(p.x, p.y, button);
}

void TestHarness::Release(const CWnd& wnd, int x, int y, PointerButton button)
{
    POINT p = ScreenPoint(wnd, x, y);
    Release(p.x, p.y, button);
}

void TestHarness::Click(const CWnd& wnd, int x, int y, PointerButton button)
{
    POINT p = ScreenPoint(wnd, x, y);
    // The pointer moves first so the window sees it arrive before the press.
    MoveTo(p.x, p.y);
    Click(p.x, p.y, button);
}

void TestHarness::Wheel(const CWnd& wnd, int delta, int x, int y)
{
    POINT p = ScreenPoint(wnd, x, y);
    Wheel(delta, p.x, p.y);
}

void TestHarness::LeaveAll()
{
    m_backend->InjectPointerLeave();
    Settle();
}

// ---- keyboard -----------------------------------------------------------------

void TestHarness::KeyDown(unsigned vk, unsigned mods)
{
    m_backend->InjectKey(vk, true, mods);
    Settle();
}

void TestHarness::KeyUp(unsigned vk, unsigned mods)
{
    m_backend->InjectKey(vk, false, mods);
    Settle();
}

void TestHarness::Key(unsigned vk, unsigned mods)
{
    KeyDown(vk, mods);
    KeyUp(vk, mods);
}

void TestHarness::Type(const std::string& utf8)
{
    m_backend->InjectText(utf8);
    Settle();
}

void TestHarness::DeactivateApp()
{
    m_backend->InjectAppActivate(false);
    Settle();
}

void TestHarness::ActivateApp()
{
    m_backend->InjectAppActivate(true);
    Settle();
}

bool TestHarness::DropUris(const CWnd& wnd, int x, int y, const std::vector<std::string>& uris)
{
    HWND top = ::GetAncestor(wnd.m_hWnd, GA_ROOT);
    const POINT screen = ScreenPoint(wnd, x, y);
    // The drop goes to the native window of the root ancestor; the result is false when there is
    // none or the backend declines the drop.
    const bool taken =
        top && top->top && m_backend->InjectFileDrop(top->top->native, screen.x, screen.y, uris);
    Settle();
    return taken;
}

void TestHarness::RequestClose(const CWnd& topLevel)
{
    HWND h = topLevel.m_hWnd;
    if (h && h->top)
        m_backend->InjectCloseRequest(h->top->native);
    Settle();
}

// ---- dialogs ------------------------------------------------------------------

void TestHarness::AnswerFileDialog(std::vector<std::string> paths)
{
    m_backend->fileAnswers.push_back(std::move(paths));
}

void TestHarness::CancelFileDialog()
{
    // nullopt in the answer queue stands for a cancelled dialog.
    m_backend->fileAnswers.push_back(std::nullopt);
}

void TestHarness::AnswerColourDialog(COLORREF colour)
{
    m_backend->colourAnswers.push_back(colour);
}

void TestHarness::CancelColourDialog()
{
    m_backend->colourAnswers.push_back(std::nullopt);
}

void TestHarness::AnswerMessageBox(int answer)
{
    m_backend->messageBoxAnswers.push_back(answer);
}

NativeId TestHarness::NativeOf(const CWnd& topLevel) const
{
    HWND h = topLevel.m_hWnd;
    WindowSystem& ws = WindowSystem::Get();
    if (!ws.IsLive(h))
        return 0;
    HWND top = ws.TopLevelOf(h);
    // Returns 0 when the window is gone or its top-level has no native record.
    return top->top ? top->top->native : 0;
}

HeadlessBackend::EditModel* TestHarness::EditOf(const CWnd& edit)
{
    HWND h = edit.m_hWnd;
    return h && WindowSystem::Get().IsLive(h) ? m_backend->Edit(h->nativeChild) : nullptr;
}

// ---- pixels -------------------------------------------------------------------

const Surface& TestHarness::SurfaceOf(HWND topLevel) const
{
    // A static empty surface keeps the returned reference valid for dead windows.
    static const Surface empty;
    WindowSystem& ws = WindowSystem::Get();
    if (!ws.IsLive(topLevel))
        return empty;
    HWND top = ws.TopLevelOf(topLevel);
    return top->top ? top->top->surface : empty;
}

COLORREF TestHarness::ScreenPixel(HWND topLevel, int x, int y) const
{
    const Surface& s = SurfaceOf(topLevel);
    if (x < 0 || y < 0 || x >= s.width || y >= s.height)
        return CLR_INVALID;
    // The top-left device pixel of the logical one.
    std::uint32_t p =
        s.pixels[static_cast<size_t>(y * s.scale) * static_cast<size_t>(s.PixelWidth()) +
                 static_cast<size_t>(x * s.scale)];
    // Pixels are packed with red in bits 16–23, green in 8–15 and blue in 0–7. For x = 3, y = 2 at
    // scale 2, the value comes from device row 4, column 6.
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

COLORREF TestHarness::Pixel(const CWnd& wnd, int clientX, int clientY) const
{
    WindowSystem& ws = WindowSystem::Get();
    HWND h = wnd.m_hWnd;
    if (!ws.IsLive(h))
        return CLR_INVALID;
    HWND top = ws.TopLevelOf(h);
    POINT o = ws.ClientOriginOnScreen(h);
    // Client coordinates become offsets inside the top-level surface by subtracting the
    // top-level's screen origin from the client origin.
    return ScreenPixel(top, o.x - top->rect.left + clientX, o.y - top->rect.top + clientY);
}

HCURSOR TestHarness::CursorHandle() const
{
    return WindowSystem::Get().CursorNow();
}

} // namespace platform
