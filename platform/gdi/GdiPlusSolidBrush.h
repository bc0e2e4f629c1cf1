/*
 * Holds one Color for Graphics::FillRectangle to read. Each method reports Ok, and GetColor needs
 * a non-null out pointer.
 */
#pragma once

#include "platform/gdi/GdiPlusColor.h"

namespace Gdiplus {

class SolidBrush
{
public:
    explicit SolidBrush(const Color& color) : m_color(color) {}
    Status GetColor(Color* color) const
    {
        *color = m_color;
        return Ok;
    }
    Status SetColor(const Color& color)
    {
        m_color = color;
        return Ok;
    }
    Status GetLastStatus() const { return Ok; }

private:
    Color m_color;
};

} // namespace Gdiplus
