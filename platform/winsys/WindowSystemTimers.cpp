// The window system's timers and clock (real, or virtual for tests).

#include "platform/winsys/internal/WindowSystem.h"
#include "platform/winsys/internal/WindowSystemShared.h"

#include <algorithm>
#include <chrono>

namespace platform {

// Milliseconds on the steady clock since m_startMs, or the virtual clock when it is on, which
// moves only through AdvanceVirtualTime.
std::uint64_t WindowSystem::Now() const
{
    if (m_virtualTime)
        return m_virtualNow;
    auto ms = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                             std::chrono::steady_clock::now().time_since_epoch())
                                             .count());
    return ms - m_startMs;
}

void WindowSystem::UseVirtualTime(bool on)
{
    // The virtual clock starts at the current real reading, so switching it on does not move time;
    // switching off goes back to the real clock.
    if (on && !m_virtualTime)
        m_virtualNow = Now();
    m_virtualTime = on;
}

UINT_PTR WindowSystem::AddTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC proc)
{
    if (h != nullptr && !IsLive(h))
        return 0;
    // Periods below USER_TIMER_MINIMUM are raised to it. A windowless timer gets a new id from
    // m_nextTimerId on each call. A window timer with an existing id is rescheduled in place: new
    // period, proc and due time. An id of 0 is reported back as 1.
    UINT period = std::max<UINT>(ms, USER_TIMER_MINIMUM);
    if (h == nullptr)
        id = ++m_nextTimerId;
    for (Timer& t : m_timers) {
        if (t.hwnd == h && t.id == id) {
            t.period = period;
            t.proc = proc;
            t.due = Now() + period;
            return id == 0 ? 1 : id;
        }
    }
    m_timers.push_back(Timer{h, id, period, proc, Now() + period});
    m_backend->Wake();
    return id == 0 ? 1 : id;
}

bool WindowSystem::RemoveTimer(HWND h, UINT_PTR id)
{
    auto it = std::find_if(m_timers.begin(), m_timers.end(),
                           [&](const Timer& t) { return t.hwnd == h && t.id == id; });
    if (it == m_timers.end())
        return false;
    m_timers.erase(it);
    return true;
}

// The earliest due time of all timers, used to bound how long the loop may wait.
std::uint64_t WindowSystem::NextTimerDue() const
{
    std::uint64_t due = UINT64_MAX;
    for (const Timer& t : m_timers)
        due = std::min(due, t.due);
    return due;
}

bool WindowSystem::FetchTimer(MSG& out)
{
    std::uint64_t now = Now();
    Timer* best = nullptr;
    for (Timer& t : m_timers) {
        // Picks the most overdue timer; on equal due times the one earlier in the list wins.
        if (t.due <= now && (best == nullptr || t.due < best->due))
            best = &t;
    }
    if (best == nullptr)
        return false;
    best->due = now + best->period; // ticks missed while busy are merged
    out = MSG{};
    out.hwnd = best->hwnd;
    out.message = WM_TIMER;
    out.wParam = best->id;
    // The callback travels in lParam for the dispatcher.
    out.lParam = reinterpret_cast<LPARAM>(best->proc);
    out.time = static_cast<DWORD>(now);
    out.pt = m_pointer;
    return true;
}

} // namespace platform
