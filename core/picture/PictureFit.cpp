/*
 * Computes the size at which a picture is shown in a box, shrinking it to fit while keeping its
 * proportions.
 */
#include "core/picture/PictureFit.h"

#include <cstdint>

CSize FitPictureSize(DWORD iw, DWORD ih, int cw, int ch)
{
    if (iw == 0 || ih == 0 || cw <= 0 || ch <= 0)
        return CSize(0, 0);
    // 64-bit products, so that no picture size can overflow them.
    const std::int64_t w = iw, h = ih;
    if (w <= cw && h <= ch)
        return CSize(static_cast<int>(w), static_cast<int>(h));
    // For example, 1000 x 500 into 400 x 300: 2 > 1.33, so the result is 400 x 200.
    if (static_cast<double>(w) / static_cast<double>(h) >
        static_cast<double>(cw) / static_cast<double>(ch))
        return CSize(cw, static_cast<int>(h * cw / w));
    return CSize(static_cast<int>(w * ch / h), ch);
}
