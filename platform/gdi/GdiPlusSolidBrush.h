#pragma once

#include "platform/gdi/GdiPlusColor.h"

namespace Gdiplus {

class SolidBrush
{
public:
    explicit SolidBrush(const Color& color) : color_(color) {}
    Status GetColor(Color* color) const
    {
        *color = color_;
        return Ok;
    }
    Status SetColor(const Color& color)
    {
        color_ = color;
        return Ok;
    }
    Status GetLastStatus() const { return Ok; }

private:
    Color color_;
};

} // namespace Gdiplus
