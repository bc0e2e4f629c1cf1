// Drawing a picture through the drawing layer: the whole picture stretched
// into a rectangle; pictures with transparency are blended over what is
// there.

#include "core/picture/CxImage.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiSystem.h"
#include "platform/gdi/MemoryBitmap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A 32-bit top-down bitmap selected into a memory device context for the
// length of one drawing.
class ScratchBitmap
{
public:
    ScratchBitmap(HDC compatible, int width, int height)
        : m_bitmap(compatible, CreateTopDown(compatible, width, height, &m_pixels))
    {
    }

    bool Ok() const { return m_bitmap.Dc() != nullptr && m_pixels != nullptr; }
    HDC Dc() const { return m_bitmap.Dc(); }
    std::uint32_t* Pixels() const { return m_pixels; }

private:
    static HBITMAP CreateTopDown(HDC compatible, int width, int height, std::uint32_t** pixels)
    {
        BITMAPINFO info{};
        info.bmiHeader.biWidth = width;
        // A negative height makes the bitmap top-down, so pixel (x, y) sits at Pixels()[y * width
        // + x].
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(compatible, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        *pixels = static_cast<std::uint32_t*>(bits);
        return bitmap;
    }

    // Declared first: making the bitmap fills it in.
    std::uint32_t* m_pixels = nullptr;
    platform::MemoryBitmap m_bitmap;
};

// Restores the device context's clip and stretch mode when drawing ends.
class SavedState
{
public:
    // SaveDC returns 0 on failure, and the destructor then restores nothing.
    explicit SavedState(HDC dc) : m_dc(dc), m_saved(SaveDC(dc)) {}
    ~SavedState()
    {
        if (m_saved != 0)
            RestoreDC(m_dc, m_saved);
    }
    SavedState(const SavedState&) = delete;
    SavedState& operator=(const SavedState&) = delete;

private:
    HDC m_dc;
    int m_saved;
};

// 0xAARRGGBB of picture pixel (x, yFromBottom); premultiplied with alpha.
std::uint32_t PixelAt(const CxImage& img, DWORD x, DWORD yFromBottom)
{
    // AlphaBlend with AC_SRC_ALPHA expects premultiplied pixels. The premultiplication rounds to
    // nearest: value 200 at alpha 128 gives (25600 + 127) / 255 = 100. Without an alpha plane the
    // pixel is fully opaque.
    const BYTE* p = img.GetBits() + static_cast<size_t>(yFromBottom) * img.GetEffWidth() + x * 3;
    std::uint32_t b = p[0], g = p[1], r = p[2];
    if (!img.AlphaIsValid())
        return 0xFF000000u | (r << 16) | (g << 8) | b;
    const std::uint32_t a =
        img.GetAlphaBits()[static_cast<size_t>(yFromBottom) * img.GetWidth() + x];
    auto pre = [a](std::uint32_t v) { return (v * a + 127) / 255; };
    return (a << 24) | (pre(r) << 16) | (pre(g) << 8) | pre(b);
}

} // namespace

bool CxImage::Draw(HDC hdc, const RECT& rect, const RECT* clip, bool smooth) const
{
    if (!IsValid() || hdc == nullptr)
        return false;
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0)
        return false;

    // Only the part of the rectangle that can show is produced.
    RECT visible = rect;
    RECT box;
    if (GetClipBox(hdc, &box) == ERROR)
        return false;
    // A rectangle that cannot show at all counts as drawn: the method returns true and does
    // nothing.
    if (!IntersectRect(&visible, &visible, &box))
        return true;
    if (clip != nullptr && !IntersectRect(&visible, &visible, clip))
        return true;

    // The clip is narrowed only after the state is saved, so the caller's clip region comes back
    // when state goes out of scope.
    SavedState state(hdc);
    if (clip != nullptr)
        IntersectClipRect(hdc, clip->left, clip->top, clip->right, clip->bottom);
    const BLENDFUNCTION over{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    const DWORD iw = GetWidth(), ih = GetHeight();

    if (smooth) {
        // Area averaging over the whole picture.
        SetStretchBltMode(hdc, HALFTONE);
        // The stored rows already form a bottom-up 24-bit device-independent bitmap with four-byte
        // rows, so they are handed over as they are.
        if (!AlphaIsValid()) {
            BITMAPINFO info{};
            info.bmiHeader.biWidth = static_cast<LONG>(iw);
            info.bmiHeader.biHeight = static_cast<LONG>(ih);
            info.bmiHeader.biBitCount = 24;
            info.bmiHeader.biCompression = BI_RGB;
            return StretchDIBits(hdc, rect.left, rect.top, width, height, 0, 0,
                                 static_cast<int>(iw), static_cast<int>(ih), GetBits(), &info,
                                 DIB_RGB_COLORS, SRCCOPY) != 0;
        }
        // With alpha, the whole picture is converted to premultiplied 32-bit pixels, with rows
        // flipped into top-down order. The device context clips the blend to what shows.
        ScratchBitmap whole(hdc, static_cast<int>(iw), static_cast<int>(ih));
        if (!whole.Ok())
            return false;
        for (DWORD y = 0; y < ih; ++y)
            for (DWORD x = 0; x < iw; ++x)
                whole.Pixels()[static_cast<size_t>(y) * iw + x] = PixelAt(*this, x, ih - 1 - y);
        return AlphaBlend(hdc, rect.left, rect.top, width, height, whole.Dc(), 0, 0,
                          static_cast<int>(iw), static_cast<int>(ih), over) != FALSE;
    }

    // One picture pixel per device pixel, taken at the pixel's centre: on a
    // scaled screen the picture is sampled that much finer.
    const int scale = platform::DeviceScaleOfDC(hdc);
    const int vw = visible.right - visible.left;
    const int vh = visible.bottom - visible.top;
    const int pw = vw * scale, ph = vh * scale;
    ScratchBitmap part(hdc, pw, ph);
    if (!part.Ok())
        return false;
    // Source columns are the same for every row, so they are worked out once. Each device pixel
    // takes the column under its centre, floor((dx + 0.5) * iw / (width * scale)). With width 100,
    // scale 2 and iw 50, device pixels 0 to 3 take column 0 and pixel 4 takes column 1.
    std::vector<DWORD> columns(static_cast<size_t>(pw));
    for (int i = 0; i < pw; ++i) {
        // dx counts device pixels from the rectangle's left edge, not the visible part's, so a
        // clipped drawing samples the same columns as an unclipped one.
        const long long dx = static_cast<long long>(visible.left - rect.left) * scale + i;
        columns[static_cast<size_t>(i)] =
            static_cast<DWORD>((2 * dx + 1) * static_cast<long long>(iw) / (2LL * width * scale));
    }
    for (int j = 0; j < ph; ++j) {
        const long long dy = static_cast<long long>(visible.top - rect.top) * scale + j;
        // Rows use the same centre sampling, in 64-bit arithmetic so that large pictures and
        // rectangles cannot overflow. The row is then turned from top-counted to bottom-up for
        // PixelAt.
        const DWORD fromTop =
            static_cast<DWORD>((2 * dy + 1) * static_cast<long long>(ih) / (2LL * height * scale));
        std::uint32_t* row = part.Pixels() + static_cast<size_t>(j) * pw;
        for (int i = 0; i < pw; ++i)
            row[i] = PixelAt(*this, columns[static_cast<size_t>(i)], ih - 1 - fromTop);
    }
    // The scratch bitmap holds pw x ph device pixels for a vw x vh area, so each path below maps
    // it onto the visible rectangle.
    if (AlphaIsValid())
        return AlphaBlend(hdc, visible.left, visible.top, vw, vh, part.Dc(), 0, 0, pw, ph, over) !=
               FALSE;
    // On a scaled screen, the finer bitmap is shrunk back into logical units. At scale 1 it
    // matches the target pixel for pixel and is copied as it is.
    if (scale > 1)
        return StretchBlt(hdc, visible.left, visible.top, vw, vh, part.Dc(), 0, 0, pw, ph,
                          SRCCOPY) != FALSE;
    return BitBlt(hdc, visible.left, visible.top, vw, vh, part.Dc(), 0, 0, SRCCOPY) != FALSE;
}
