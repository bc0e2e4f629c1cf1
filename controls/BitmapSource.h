#pragma once

#include "platform/afx/Bitmap.h"
#include "platform/afx/DC.h"

// A skin bitmap selected into a memory device context of its own for the
// length of a copy; the context's earlier bitmap goes back before it is freed.
class CBitmapSource
{
public:
    CBitmapSource(CDC& compatible, CBitmap& bitmap)
    {
        m_dc.CreateCompatibleDC(&compatible);
        m_previous = m_dc.SelectObject(&bitmap);
    }
    ~CBitmapSource() { m_dc.SelectObject(m_previous); }
    CBitmapSource(const CBitmapSource&) = delete;
    CBitmapSource& operator=(const CBitmapSource&) = delete;
    CDC* get() { return &m_dc; }

private:
    CDC m_dc;
    CBitmap* m_previous = nullptr;
};
