#pragma once

// A bitmap selected into a memory device context of its own, for use as a
// drawing source; owns both and releases them together.

#include "platform/gdi/Gdi.h"

struct SelectedBitmap
{
    explicit SelectedBitmap(HBITMAP b) : bmp(b), dc(CreateCompatibleDC(nullptr))
    {
        old = SelectObject(dc, bmp);
    }
    ~SelectedBitmap()
    {
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bmp);
    }
    SelectedBitmap(const SelectedBitmap&) = delete;
    SelectedBitmap& operator=(const SelectedBitmap&) = delete;

    HBITMAP bmp;
    HDC dc;
    HBITMAP old = nullptr;
};
