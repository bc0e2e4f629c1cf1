#pragma once

// While an animation plays on a terminal, Ctrl+C, SIGTERM and a closed
// terminal (SIGHUP) stop the playing instead of ending the program at
// once, so that the cursor is shown again and the colours reset before it
// ends; a closed pipe (SIGPIPE) becomes a failed write. The handler only
// notes the signal and wakes the waiting player through a pipe.

#include <chrono>

namespace cli {

class CPlaybackSignals
{
public:
    // `terminalFd` gets the reset if a second signal comes before the
    // player has stopped for the first.
    explicit CPlaybackSignals(int terminalFd);
    ~CPlaybackSignals();
    CPlaybackSignals(const CPlaybackSignals&) = delete;
    CPlaybackSignals& operator=(const CPlaybackSignals&) = delete;

    // Waits until `deadline`; false once a signal has come.
    bool WaitUntil(std::chrono::steady_clock::time_point deadline) const;
    // The signal that came, or 0.
    int Caught() const;

    // Puts the handlers back as they were and, when a signal came, raises it
    // again, so the program ends as it would have (its temporary files
    // removed, the status a shell expects).
    void RestoreAndRaise();

private:
    bool m_restored = false;
};

// Shows the cursor and resets the colours.
inline constexpr char kTerminalReset[] = "\x1b[0m\x1b[?25h";

} // namespace cli
