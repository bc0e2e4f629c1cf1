/*
 * Plays an animation into a sink. Each frame is drawn into a string and written whole, so the
 * frame on show stays until its replacement is ready. On a terminal the cursor is hidden and
 * CPlaybackSignals does the waiting. Afterwards the terminal gets kTerminalReset and the signal
 * state is restored.
 */
#include "FramePlayer.h"

#include "PlaybackSignals.h"
#include "core/output/StringSink.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include <unistd.h>

namespace cli {

bool PlayFrames(CPictureFrames& frames, const PlayPlan& plan, CByteSink& out,
                const FrameDrawer& draw, std::string& why)
{
    using Clock = std::chrono::steady_clock;
    // Set up only on a terminal; elsewhere frames are written back to back with no waiting.
    std::optional<CPlaybackSignals> signals;
    if (plan.onTerminal)
        signals.emplace(plan.terminalFd);
    bool ok = true;
    try {
        if (plan.onTerminal)
            out.Write("\x1b[?25l");
        Clock::time_point due = Clock::now();
        size_t rowsBefore = 0;
        for (size_t shown = 0; plan.frames == 0 || shown < plan.frames; ++shown) {
            // The next frame is made while the one before is on show.
            CStringSink text;
            // A frame of three lines leaves rowsBefore at 3, so the next text starts with ESC[3A
            // and overwrites that frame in place.
            if (rowsBefore > 0)
                text.Bytes() = "\x1b[" + std::to_string(rowsBefore) + "A";
            if (!frames.Next(why) || !draw(text, why)) {
                ok = false;
                break;
            }
            // Waiting after drawing counts the drawing time against the delay; a false wait ends
            // playback but is not a failure.
            if (signals && !signals->WaitUntil(due))
                break;
            out.Write(text.Bytes());
            // The delay is counted from the write, with Delay() taken as milliseconds.
            due = Clock::now() + std::chrono::milliseconds(frames.Delay());
            rowsBefore =
                static_cast<size_t>(std::count(text.Bytes().begin(), text.Bytes().end(), '\n'));
        }
    } catch (const OutputError& e) {
        why = e.what();
        ok = false;
    }
    if (signals) {
        // Straight to the terminal: the sink may be what failed.
        [[maybe_unused]] ssize_t n =
            ::write(plan.terminalFd, kTerminalReset, sizeof kTerminalReset - 1);
        signals->RestoreAndRaise();
    }
    return ok;
}

} // namespace cli
