#pragma once

// A memory device context over a 32-bit bitmap, for drawing tests.

#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class TestCanvas
{
public:
    TestCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255))
        : width_(width), height_(height)
    {
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateCompatibleBitmap(dc_, width, height);
        old_ = SelectObject(dc_, bitmap_);
        Fill(fill);
    }
    ~TestCanvas()
    {
        SelectObject(dc_, old_);
        DeleteDC(dc_);
        DeleteObject(bitmap_);
    }
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void Fill(COLORREF c)
    {
        HBRUSH b = CreateSolidBrush(c);
        RECT all{0, 0, width_, height_};
        HRGN none = nullptr;
        const int saved = SaveDC(dc_);
        SelectClipRgn(dc_, none);
        FillRect(dc_, &all, b);
        RestoreDC(dc_, saved);
        DeleteObject(b);
    }

    // All pixels, top row first, as COLORREFs (read past any clip).
    std::vector<COLORREF> Snapshot() const
    {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = width_;
        info.bmiHeader.biHeight = -height_; // top-down rows
        info.bmiHeader.biBitCount = 32;
        std::vector<std::uint32_t> rows(static_cast<size_t>(width_) * height_);
        GetDIBits(dc_, bitmap_, 0, static_cast<UINT>(height_), rows.data(), &info, DIB_RGB_COLORS);
        std::vector<COLORREF> out(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            out[i] = RGB(static_cast<BYTE>(rows[i] >> 16), static_cast<BYTE>(rows[i] >> 8),
                         static_cast<BYTE>(rows[i]));
        return out;
    }

    COLORREF At(int x, int y) const { return Snapshot()[static_cast<size_t>(y) * width_ + x]; }

    // Counts pixels that differ from `background` inside rc.
    int CountNot(COLORREF background, RECT rc) const
    {
        const std::vector<COLORREF> px = Snapshot();
        int n = 0;
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                if (px[static_cast<size_t>(y) * width_ + x] != background)
                    ++n;
        return n;
    }

    // Bounding box of pixels that differ from `background`; empty when none.
    RECT InkBox(COLORREF background) const
    {
        const std::vector<COLORREF> px = Snapshot();
        RECT box{width_, height_, 0, 0};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (px[static_cast<size_t>(y) * width_ + x] != background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        if (box.right <= box.left)
            return RECT{};
        return box;
    }

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HBITMAP old_ = nullptr;
};
