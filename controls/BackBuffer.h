#pragma once

#include "platform/afx/Bitmap.h"
#include "platform/afx/DC.h"

class CWnd;

// The off-screen image a skinned window draws into: a memory device context
// with a compatible bitmap selected. The bitmap the context held before goes
// back in before either is deleted, as GDI wants.
class CBackBuffer
{
public:
    CBackBuffer() = default;
    ~CBackBuffer() { Release(); }
    CBackBuffer(const CBackBuffer&) = delete;
    CBackBuffer& operator=(const CBackBuffer&) = delete;

    // Replaces any earlier buffer with one of width x height pixels,
    // compatible with `reference`.
    void Create(CDC* reference, int width, int height);
    // The same, the size of `window`'s client area and compatible with it.
    void CreateForClient(CWnd* window);
    void Release();
    // Shows the top-left width x height pixels at (0, 0) of `target`; nothing
    // while there is no buffer.
    void CopyTo(CDC& target, int width, int height);
    // Copies the part the size of `window`'s client area to it now.
    void Show(CWnd* window);
    // Answers a paint request of `window` with the buffer.
    void Paint(CWnd* window);

    bool IsValid() const { return m_dc.GetSafeHdc() != nullptr; }
    CDC& DC() { return m_dc; }

private:
    CDC m_dc;
    CBitmap m_bitmap;
    HBITMAP m_previous = nullptr;
};
