/*
 * A memory device context over a width × height bitmap that drawing tests paint through dc() and
 * read back through Snapshot(), which copies the bitmap as top-down 32-bit rows and turns each
 * into a COLORREF. At, CountNot and InkBox each take a fresh Snapshot, so they see everything
 * drawn before the call, and each At call copies the whole bitmap. Fill paints the full bitmap
 * whatever clip the tests have set, and the constructor calls it so tests start from a known
 * colour.
 */
#pragma once

// A memory device context over a 32-bit bitmap, for drawing tests.

#include "platform/gdi/Gdi.h"
#include "platform/gdi/MemoryBitmap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class TestCanvas
{
public:
    TestCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255))
        : m_width(width), m_height(height),
          m_canvas(nullptr, CreateCompatibleBitmap(nullptr, width, height))
    {
        // The new compatible bitmap's contents are not set by CreateCompatibleBitmap, so the
        // canvas is filled before any test reads it.
        Fill(fill);
    }

    HDC dc() const { return m_canvas.Dc(); }
    HBITMAP bitmap() const { return m_canvas.Bitmap(); }
    int width() const { return m_width; }
    int height() const { return m_height; }

    void Fill(COLORREF c)
    {
        HBRUSH b = CreateSolidBrush(c);
        RECT all{0, 0, m_width, m_height};
        HRGN none = nullptr;
        // Saving the DC and selecting a null region drops any clip the test set, so the fill
        // covers every pixel; RestoreDC then puts that clip back for the test's later drawing.
        const int saved = SaveDC(dc());
        SelectClipRgn(dc(), none);
        FillRect(dc(), &all, b);
        RestoreDC(dc(), saved);
        DeleteObject(b);
    }

    // All pixels, top row first, as COLORREFs (read past any clip).
    std::vector<COLORREF> Snapshot() const
    {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = m_width;
        info.bmiHeader.biHeight = -m_height; // top-down rows
        // Value-initialised info leaves compression at zero (BI_RGB), so each row entry reads as
        // 0x00RRGGBB and is split back into red, green and blue below.
        info.bmiHeader.biBitCount = 32;
        std::vector<std::uint32_t> rows(static_cast<size_t>(m_width) * m_height);
        GetDIBits(dc(), bitmap(), 0, static_cast<UINT>(m_height), rows.data(), &info,
                  DIB_RGB_COLORS);
        std::vector<COLORREF> out(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            out[i] = RGB(static_cast<BYTE>(rows[i] >> 16), static_cast<BYTE>(rows[i] >> 8),
                         static_cast<BYTE>(rows[i]));
        return out;
    }

    // No bounds check: x and y must lie inside the canvas.
    COLORREF At(int x, int y) const { return Snapshot()[static_cast<size_t>(y) * m_width + x]; }

    // Counts pixels that differ from `background` inside rc.
    int CountNot(COLORREF background, RECT rc) const
    {
        const std::vector<COLORREF> px = Snapshot();
        int n = 0;
        // rc is not clipped to the canvas, so callers must keep it inside width × height.
        for (int y = rc.top; y < rc.bottom; ++y)
            for (int x = rc.left; x < rc.right; ++x)
                if (px[static_cast<size_t>(y) * m_width + x] != background)
                    ++n;
        return n;
    }

    // Bounding box of pixels that differ from `background`; empty when none.
    RECT InkBox(COLORREF background) const
    {
        const std::vector<COLORREF> px = Snapshot();
        // The box starts inverted (left at width, right at 0), so the first differing pixel sets
        // all four sides; with none, right stays at or below left and the empty RECT{} is
        // returned.
        RECT box{m_width, m_height, 0, 0};
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x)
                if (px[static_cast<size_t>(y) * m_width + x] != background) {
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
    int m_width, m_height;
    platform::MemoryBitmap m_canvas;
};
