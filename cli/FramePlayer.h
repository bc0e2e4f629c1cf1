#pragma once

// An animation as terminal text: played in place on a terminal, or its
// frames one after another into a file or pipe.

#include "core/output/ByteSink.h"
#include "core/picture/PictureFrames.h"

#include <cstddef>
#include <functional>
#include <string>

namespace cli {

struct PlayPlan
{
    size_t frames = 0;       // how many to show, 0 for ever
    bool onTerminal = false; // each frame stays for its delay; signals stop it
    int terminalFd = -1;
};

// Writes the frame the animation is at as terminal text into `out`.
using FrameDrawer = std::function<bool(CByteSink& out, std::string& why)>;

// Each frame after the first begins by moving the cursor back up to where
// the one before began. False, with a sentence in `why`, when a frame
// cannot be read, drawn or written.
bool PlayFrames(CPictureFrames& frames, const PlayPlan& plan, CByteSink& out,
                const FrameDrawer& draw, std::string& why);

} // namespace cli
