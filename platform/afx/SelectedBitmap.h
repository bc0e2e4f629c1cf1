#pragma once

#include "platform/afx/DC.h"

// A bitmap selected into a memory device context of its own for one
// drawing. The bitmap the context held before goes back in before the
// context is deleted; the bitmap itself stays its owner's.
class CSelectedBitmap
{
public:
    // The context is compatible with `compatible` (null: the screen).
    CSelectedBitmap(CDC* compatible, CBitmap& bitmap);
    ~CSelectedBitmap();
    CSelectedBitmap(const CSelectedBitmap&) = delete;
    CSelectedBitmap& operator=(const CSelectedBitmap&) = delete;

    CDC* DC() { return &m_dc; }

private:
    CDC m_dc;
    HGDIOBJ m_previous = nullptr;
};
