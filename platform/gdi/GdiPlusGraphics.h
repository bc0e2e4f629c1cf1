#pragma once

#include "platform/gdi/GdiPlusColor.h"
#include "platform/gdi/GdiPlusSolidBrush.h"

namespace Gdiplus {

// Draws on a device context, blending by the colours' alpha and keeping to
// the device context's clip.
class Graphics
{
public:
    explicit Graphics(HDC dc);
    Graphics(const Graphics&) = delete;
    Graphics& operator=(const Graphics&) = delete;

    Status FillRectangle(const SolidBrush* brush, int x, int y, int width, int height);
    Status Clear(const Color& color);
    Status GetLastStatus() const { return m_lastStatus; }

private:
    HDC m_dc;
    Status m_lastStatus = Ok;
};

} // namespace Gdiplus
