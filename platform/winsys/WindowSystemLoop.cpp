// The window system's messages: sending, posting, the queue, the loop and
// the modal loops.

#include "platform/winsys/internal/WindowSystem.h"
#include "platform/winsys/internal/WindowSystemShared.h"

#include <algorithm>
#include <climits>

namespace platform {

// Calls the window at once and returns its result; the desktop and windows that are not live get
// 0. m_sent holds the messages being sent, nested sends included, and an attached object takes a
// message before the window procedure.
LRESULT WindowSystem::Send(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!IsLive(h) || h == &m_desktop)
        return 0;
    MSG m;
    m.hwnd = h;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    m_sent.push_back(m);
    LRESULT r = h->attached ? h->attached->OnWindowMessage(msg, wp, lp) : h->proc(h, msg, wp, lp);
    m_sent.pop_back();
    return r;
}

bool WindowSystem::Post(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    MSG m;
    m.hwnd = h;
    m.message = msg;
    m.wParam = wp;
    m.lParam = lp;
    // Posts from other threads are queued without a liveness check. TakeForeignPosts later stamps
    // them and drops those whose window has gone; true is returned either way.
    if (std::this_thread::get_id() != m_windowThread) {
        // The window may be gone by the time the window thread looks.
        {
            const std::lock_guard<std::mutex> lock(m_foreignMutex);
            m_foreignPosted.push_back(m);
            m_hasForeign = true;
        }
        m_backend->Wake();
        return true;
    }
    // A null window is allowed here, but Dispatch drops such a message.
    if (h != nullptr && !IsLive(h))
        return false;
    m.time = static_cast<DWORD>(Now());
    m.pt = m_pointer;
    m_posted.push_back(m);
    m_backend->Wake();
    return true;
}

// Quitting is a flag rather than a queued message. Peek reports WM_QUIT only once the posted queue
// is empty, and a second call before that replaces the code.
void WindowSystem::PostQuit(int code)
{
    m_quit = true;
    m_quitCode = code;
    m_backend->Wake();
}

void WindowSystem::TakeForeignPosts()
{
    if (!m_hasForeign)
        return;
    std::vector<MSG> taken;
    {
        const std::lock_guard<std::mutex> lock(m_foreignMutex);
        // The queue is swapped out under the lock and processed after it is released, so posting
        // threads wait only for the swap.
        taken.swap(m_foreignPosted);
        m_hasForeign = false;
    }
    for (MSG& m : taken) {
        if (m.hwnd != nullptr && !IsLive(m.hwnd))
            continue;
        m.time = static_cast<DWORD>(Now());
        m.pt = m_pointer;
        m_posted.push_back(m);
    }
}

void WindowSystem::DropForeignPosts(HWND h)
{
    const std::lock_guard<std::mutex> lock(m_foreignMutex);
    std::erase_if(m_foreignPosted, [h](const MSG& m) { return m.hwnd == h; });
}

// A due timer counts as work; with no timer the due time is UINT64_MAX, which is never reached.
bool WindowSystem::HasPendingWork() const
{
    if (!m_posted.empty() || !m_input.empty() || m_quit || m_hasForeign)
        return true;
    for (HWND h : m_live) {
        if (h->needsPaint && IsVisible(h))
            return true;
    }
    return NextTimerDue() <= Now();
}

// Order of service: cross-thread posts are moved in, then posted messages, quit, input, paint and
// timers. With remove false it only reports whether there is work and leaves out untouched.
bool WindowSystem::Peek(MSG& out, bool remove)
{
    TakeForeignPosts();
    if (!remove)
        return HasPendingWork();
    if (!m_posted.empty()) {
        out = m_posted.front();
        m_posted.pop_front();
    } else if (m_quit) {
        m_quit = false;
        out = MSG{};
        out.message = WM_QUIT;
        out.wParam = static_cast<WPARAM>(m_quitCode);
    } else if (!FetchInput(out) && !FetchPaint(out) && !FetchTimer(out)) {
        return false;
    }
    m_current = out;
    return true;
}

// Blocks until a message arrives. It returns false on WM_QUIT, and also when the loop is
// abandoned.
bool WindowSystem::GetMsg(MSG& out)
{
    for (;;) {
        if (Peek(out, true))
            return out.message != WM_QUIT;
        Present();
        if (m_abandon) {
            out = MSG{};
            out.message = WM_QUIT;
            return false;
        }
        // Showing a frame may have posted something (WM_FIRSTFRAMESHOWN).
        if (!HasPendingWork())
            WaitForEvents();
    }
}

void WindowSystem::WaitForEvents()
{
    std::uint64_t due = NextTimerDue();
    int timeout = -1;
    if (due != UINT64_MAX) {
        std::uint64_t now = Now();
        // The wait lasts until the next timer. For example, a timer due at 1500 with now at 1200
        // gives 300; an overdue timer gives 0, and no timer gives -1, no limit.
        timeout = due <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(due - now, INT_MAX));
    }
    m_backend->WaitForEvents(timeout);
}

LRESULT WindowSystem::Dispatch(const MSG& msg)
{
    if (msg.hwnd == nullptr || !IsLive(msg.hwnd))
        return 0;
    // A timer with a callback calls it directly instead of the window procedure, with the message
    // time as the last argument.
    if (msg.message == WM_TIMER && msg.lParam != 0) {
        auto proc = reinterpret_cast<TIMERPROC>(msg.lParam);
        proc(msg.hwnd, WM_TIMER, msg.wParam, msg.time);
        return 0;
    }
    LRESULT r = Send(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    // A paint handler that never began painting must not be asked again.
    if (msg.message == WM_PAINT && IsLive(msg.hwnd) && msg.hwnd->needsPaint)
        Validate(msg.hwnd);
    return r;
}

bool WindowSystem::PreTranslate(MSG& msg)
{
    // A true answer from the hook means the message is consumed and not dispatched.
    return s_preTranslate != nullptr && s_preTranslate(msg);
}

// Handles one message. It returns false when there is nothing to do and no wait was asked for,
// when the loop is abandoned, or on WM_QUIT, which also sets *quit and records the code.
bool WindowSystem::PumpOne(bool wait, bool* quit)
{
    MSG m;
    if (!Peek(m, true)) {
        Present();
        if (!wait || m_abandon)
            return false;
        // Wait once, unless showing a frame posted something; the caller
        // looks at its own exit condition again.
        if (!HasPendingWork())
            WaitForEvents();
        return true;
    }
    if (m.message == WM_QUIT) {
        if (quit)
            *quit = true;
        m_quitCode = static_cast<int>(m.wParam);
        return false;
    }
    if (!PreTranslate(m))
        Dispatch(m);
    return true;
}

// Handles everything already queued without waiting.
void WindowSystem::PumpPending()
{
    // A window that keeps asking to be repainted (or posting to itself)
    // would keep this busy for ever; give up after a generous amount.
    for (int handled = 0; handled < 1000000; ++handled) {
        bool quit = false;
        if (!PumpOne(false, &quit)) {
            if (quit) {
                PostQuit(m_quitCode); // leave it for the loop that owns it
                break;
            }
            // What showing the frames posted is handled too.
            Present();
            // The loop stops only when showing the frames posted nothing new.
            if (m_posted.empty() && !m_hasForeign)
                break;
        }
    }
    Present();
}

// Pumps until h is destroyed or ended, or the loop is abandoned. It returns dialogResult, or -1
// when h was destroyed or never ended. m_abandon is cleared only when the outermost modal loop
// ends, so every nested loop sees it.
INT_PTR WindowSystem::RunModal(HWND h)
{
    ++m_modalDepth;
    while (IsLive(h) && !h->endDialog && !m_abandon) {
        bool quit = false;
        if (!PumpOne(true, &quit) && quit) {
            PostQuit(m_quitCode); // the outer loop ends too
            break;
        }
    }
    if (--m_modalDepth == 0)
        m_abandon = false;
    if (!IsLive(h) || !h->endDialog)
        return -1;
    return h->dialogResult;
}

void WindowSystem::RunNativeModal(HWND owner, const std::function<void(Backend&, NativeId)>& run)
{
    // The owner's top-level, or the active window when the owner is missing or is the desktop.
    // Without a native window the run gets 0.
    HWND top = IsLive(owner) && owner != &m_desktop ? TopLevelOf(owner) : m_active;
    if (!IsLive(top) || !top->top) {
        run(*m_backend, 0);
        return;
    }
    HWND disabled = nullptr;
    if (IsEnabled(top)) {
        Enable(top, false);
        disabled = top;
    }
    run(*m_backend, top->top->native);
    // The top-level is re-enabled and reactivated only when this call disabled it and it is still
    // live.
    if (!IsLive(disabled))
        return;
    Enable(disabled, true);
    if (IsVisible(disabled))
        Activate(disabled);
}

void WindowSystem::OnCloseRequest(NativeId topLevel)
{
    // A close request from the display goes through the window's normal WM_SYSCOMMAND handling.
    if (HWND h = FindByNative(topLevel))
        Post(h, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void NotifyParent(HWND h, UINT code)
{
    // The low word holds the control's id and the high word the code; a window without a parent
    // notifies no one.
    if (h->parent)
        WindowSystem::Get().Send(h->parent, WM_COMMAND,
                                 MAKEWPARAM(static_cast<WORD>(h->id), static_cast<WORD>(code)),
                                 reinterpret_cast<LPARAM>(h));
}

} // namespace platform
