#pragma once

#include "platform/afx/Bitmap.h"
#include "platform/afx/DC.h"

// A bitmap selected into a memory device context of its own for the length
// of a copy; the context's first bitmap goes back in before it is deleted.
class CSelectedBitmap
{
public:
    CSelectedBitmap(CDC& compatible, CBitmap& bitmap);
    ~CSelectedBitmap();
    CSelectedBitmap(const CSelectedBitmap&) = delete;
    CSelectedBitmap& operator=(const CSelectedBitmap&) = delete;

    CDC* get() { return &m_dc; }

private:
    CDC m_dc;
    CBitmap* m_previous = nullptr;
};
