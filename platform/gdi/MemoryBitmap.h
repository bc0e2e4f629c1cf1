#pragma once

#include "platform/gdi/Gdi.h"

namespace platform {

// A bitmap in a memory device context of its own, selected for one drawing.
// It takes the bitmap over: when it goes, the context's first bitmap is
// selected back and the context and the bitmap are deleted together.
// (Framework code, whose CBitmap objects own themselves, uses CSelectedBitmap.)
class MemoryBitmap
{
public:
    // The context is compatible with `compatible` (null: the screen); none is
    // made for a null bitmap.
    MemoryBitmap(HDC compatible, HBITMAP bitmap) : m_bitmap(bitmap)
    {
        if (m_bitmap != nullptr)
            m_dc = CreateCompatibleDC(compatible);
        if (m_dc != nullptr)
            m_previous = SelectObject(m_dc, m_bitmap);
    }
    ~MemoryBitmap()
    {
        if (m_dc != nullptr) {
            SelectObject(m_dc, m_previous);
            DeleteDC(m_dc);
        }
        if (m_bitmap != nullptr)
            DeleteObject(m_bitmap);
    }
    MemoryBitmap(const MemoryBitmap&) = delete;
    MemoryBitmap& operator=(const MemoryBitmap&) = delete;

    HDC Dc() const { return m_dc; }
    HBITMAP Bitmap() const { return m_bitmap; }

private:
    HBITMAP m_bitmap = nullptr;
    HDC m_dc = nullptr;
    HBITMAP m_previous = nullptr;
};

} // namespace platform
