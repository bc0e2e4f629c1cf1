/*
 * Adds to POINT construction from coordinates or a packed message parameter, offsetting,
 * comparison and arithmetic; being derived from it, a CPoint goes wherever a POINT is expected.
 */
#pragma once

#include "platform/base/Size.h"
#include "platform/base/WinTypes.h"

// A point, POINT with the framework's conveniences.
class CPoint : public POINT
{
public:
    CPoint() = default;
    CPoint(int px, int py)
    {
        x = px;
        y = py;
    }
    // Copies both coordinates from any POINT, so POINT values convert implicitly.
    CPoint(const POINT& p) : POINT(p) {}
    // Signed x in the low and y in the high 16 bits, as mouse messages pack it.
    explicit CPoint(LPARAM packed) : CPoint(GET_X_LPARAM(packed), GET_Y_LPARAM(packed)) {}

    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    void Offset(const POINT& p) { Offset(p.x, p.y); }
    void Offset(const SIZE& s) { Offset(s.cx, s.cy); }
    void SetPoint(int px, int py)
    {
        x = px;
        y = py;
    }

    bool operator==(const POINT& o) const { return x == o.x && y == o.y; }
    bool operator!=(const POINT& o) const { return !(*this == o); }
    CPoint& operator+=(const SIZE& s)
    {
        Offset(s);
        return *this;
    }
    // Subtracting a size moves the point back by it, e.g. (5,7) -= size (2,3) gives (3,4).
    CPoint& operator-=(const SIZE& s)
    {
        Offset(-s.cx, -s.cy);
        return *this;
    }
    CPoint& operator+=(const POINT& p)
    {
        Offset(p);
        return *this;
    }
    CPoint& operator-=(const POINT& p)
    {
        Offset(-p.x, -p.y);
        return *this;
    }
    CPoint operator+(const SIZE& s) const { return CPoint(x + s.cx, y + s.cy); }
    CPoint operator-(const SIZE& s) const { return CPoint(x - s.cx, y - s.cy); }
    CPoint operator+(const POINT& p) const { return CPoint(x + p.x, y + p.y); }
    // The difference of two points is a size, the displacement between them: (5,7) minus (2,3)
    // gives size (3,4).
    CSize operator-(const POINT& p) const { return CSize(x - p.x, y - p.y); }
    CPoint operator-() const { return CPoint(-x, -y); }
};
