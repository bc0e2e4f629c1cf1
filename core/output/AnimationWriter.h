#pragma once

#include "core/output/CellWriter.h"

#include <cstddef>

// A writer that takes several grids of cells, one after another, as the
// frames of one animation.
class CAnimationWriter : public CCellWriter
{
public:
    // The frames to come and how often they are to be played, 0 for ever.
    virtual void ExpectFrames(size_t count, int plays) = 0;
    // How long the next frame shows, in milliseconds.
    virtual void SetDelay(int milliseconds) = 0;
};
