/*
 * Installs handlers for SIGINT, SIGTERM and SIGHUP that note the first signal in g_caught and
 * write a byte into a non-blocking self-pipe, so WaitUntil, polling the pipe's read end, wakes at
 * once. SIGPIPE is ignored in the meantime. All state lives in file-scope globals, so one instance
 * at a time. After playing stops, the player calls RestoreAndRaise so the earlier disposition ends
 * the process; otherwise the destructor puts the handlers back.
 */
#include "PlaybackSignals.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace cli {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

volatile std::sig_atomic_t g_caught = 0;
int g_wake[2] = {-1, -1};
int g_terminal = -1;
struct sigaction g_before[std::size(kSignals)];
struct sigaction g_pipeBefore;

void RestoreHandlers()
{
    for (size_t i = 0; i < std::size(kSignals); ++i)
        ::sigaction(kSignals[i], &g_before[i], nullptr);
    ::sigaction(SIGPIPE, &g_pipeBefore, nullptr);
}

// Only async-signal-safe calls here.
void OnSignal(int signal)
{
    const int saved = errno;
    // A second signal writes the reset straight to the terminal, puts the earlier handlers back
    // and raises the signal again so it takes that course.
    if (g_caught != 0) {
        // Asked twice: the player has not stopped; the terminal is put
        // right from here and the signal takes its course.
        [[maybe_unused]] ssize_t n = ::write(g_terminal, kTerminalReset, sizeof kTerminalReset - 1);
        RestoreHandlers();
        ::raise(signal);
        errno = saved;
        return;
    }
    g_caught = signal;
    [[maybe_unused]] ssize_t n = ::write(g_wake[1], "!", 1);
    errno = saved;
}

} // namespace

CPlaybackSignals::CPlaybackSignals(int terminalFd)
{
    g_caught = 0;
    g_terminal = terminalFd;
    // Without a pipe, WaitUntil polls no descriptor and only sleeps, checking g_caught at least
    // once a second.
    if (::pipe2(g_wake, O_CLOEXEC | O_NONBLOCK) != 0)
        g_wake[0] = g_wake[1] = -1;
    struct sigaction now = {};
    now.sa_handler = OnSignal;
    ::sigemptyset(&now.sa_mask);
    for (size_t i = 0; i < std::size(kSignals); ++i) {
        ::sigaction(kSignals[i], nullptr, &g_before[i]);
        // A signal the caller ignores (nohup) stays ignored.
        if (g_before[i].sa_handler != SIG_IGN)
            ::sigaction(kSignals[i], &now, nullptr);
    }
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    ::sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &g_pipeBefore);
}

CPlaybackSignals::~CPlaybackSignals()
{
    if (!m_restored)
        RestoreHandlers();
    for (int& fd : g_wake) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

bool CPlaybackSignals::WaitUntil(std::chrono::steady_clock::time_point deadline) const
{
    using namespace std::chrono;
    while (g_caught == 0) {
        // The cast truncates, so less than a millisecond left counts as reached and returns true.
        const auto left = duration_cast<milliseconds>(deadline - steady_clock::now()).count();
        if (left <= 0)
            return true;
        pollfd wake{g_wake[0], POLLIN, 0};
        ::poll(&wake, g_wake[0] >= 0 ? 1 : 0, static_cast<int>(std::min<long long>(left, 1000)));
    }
    return false;
}

int CPlaybackSignals::Caught() const
{
    return g_caught;
}

void CPlaybackSignals::RestoreAndRaise()
{
    RestoreHandlers();
    m_restored = true;
    if (g_caught != 0)
        ::raise(g_caught);
}

} // namespace cli
