/*
 * Adds to RECT construction, measuring, hit testing, resizing, moving, intersection and union,
 * with operators for the common cases. Every operation works in place on the four inherited
 * fields. The implicit conversions to RECT pointers let a CRect be passed straight to functions
 * that take one.
 */
#pragma once

#include "platform/base/Point.h"
#include "platform/base/Size.h"
#include "platform/base/WinTypes.h"

#include <algorithm>

// A rectangle, RECT with the framework's conveniences. Right and bottom are
// exclusive.
class CRect : public RECT
{
public:
    CRect() = default;
    CRect(int l, int t, int r, int b) { SetRect(l, t, r, b); }
    CRect(const RECT& rc) : RECT(rc) {}
    // rc is dereferenced without a check, so it must not be null.
    CRect(const RECT* rc) : RECT(*rc) {}
    CRect(POINT topLeft, SIZE size)
    {
        SetRect(topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy);
    }
    CRect(POINT topLeft, POINT bottomRight)
    {
        SetRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
    }

    operator RECT*() { return this; }
    operator const RECT*() const { return this; }

    // No normalization: a rectangle with left 10 and right 4 reports width -6.
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    CSize Size() const { return CSize(Width(), Height()); }
    CPoint TopLeft() const { return CPoint(left, top); }
    CPoint BottomRight() const { return CPoint(right, bottom); }
    // Integer division truncates, so left 0 and right 5 give a center x of 2.
    CPoint CenterPoint() const { return CPoint((left + right) / 2, (top + bottom) / 2); }
    bool IsRectEmpty() const { return right <= left || bottom <= top; }
    bool IsRectNull() const { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    bool PtInRect(POINT p) const
    {
        // Right and bottom are outside: for (0,0,10,10), (9,9) is inside but (10,0) is not.
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    bool EqualRect(const RECT* rc) const
    {
        return left == rc->left && top == rc->top && right == rc->right && bottom == rc->bottom;
    }

    void SetRect(int l, int t, int r, int b)
    {
        left = l;
        top = t;
        right = r;
        bottom = b;
    }
    void SetRectEmpty() { SetRect(0, 0, 0, 0); }
    void CopyRect(const RECT* rc) { *static_cast<RECT*>(this) = *rc; }

    void InflateRect(int dx, int dy) { InflateRect(dx, dy, dx, dy); }
    void InflateRect(SIZE s) { InflateRect(s.cx, s.cy); }
    // The four fields of rc are amounts per side, not a rectangle: (1,2,3,4) moves left out by 1,
    // top by 2, right by 3 and bottom by 4.
    void InflateRect(const RECT* rc) { InflateRect(rc->left, rc->top, rc->right, rc->bottom); }
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    void DeflateRect(SIZE s) { InflateRect(-s.cx, -s.cy); }
    void DeflateRect(const RECT* rc) { InflateRect(-rc->left, -rc->top, -rc->right, -rc->bottom); }
    void DeflateRect(int l, int t, int r, int b) { InflateRect(-l, -t, -r, -b); }

    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(POINT p) { OffsetRect(p.x, p.y); }
    void OffsetRect(SIZE s) { OffsetRect(s.cx, s.cy); }
    void MoveToX(int x)
    {
        // Right is set first, from the old width; setting left first would shrink the rectangle.
        // For left 10 and right 30, MoveToX(50) gives right 70, left 50.
        right = x + Width();
        left = x;
    }
    void MoveToY(int y)
    {
        bottom = y + Height();
        top = y;
    }
    void MoveToXY(int x, int y)
    {
        MoveToX(x);
        MoveToY(y);
    }
    void MoveToXY(POINT p) { MoveToXY(p.x, p.y); }
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }

    // False, and an empty rectangle, when a and b do not overlap.
    bool IntersectRect(const RECT* a, const RECT* b)
    {
        // For (0,0,10,10) and (5,5,20,20) the result is (5,5,10,10). For (0,0,10,10) and
        // (20,0,30,10), left 20 passes right 10, so the rectangle is empty and is reset to all
        // zeros.
        SetRect(std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
                std::min(a->bottom, b->bottom));
        if (IsRectEmpty()) {
            SetRectEmpty();
            return false;
        }
        return true;
    }
    // The smallest rectangle holding both; empty inputs are ignored.
    bool UnionRect(const RECT* a, const RECT* b)
    {
        const CRect ra(a), rb(b);
        // An empty input is skipped instead of stretching the result: the union of (0,0,0,0) and
        // (5,5,10,10) is (5,5,10,10), not (0,0,10,10). Two empty inputs give all zeros and false.
        if (ra.IsRectEmpty())
            *this = rb.IsRectEmpty() ? CRect() : rb;
        else if (rb.IsRectEmpty())
            *this = ra;
        else
            SetRect(std::min(a->left, b->left), std::min(a->top, b->top),
                    std::max(a->right, b->right), std::max(a->bottom, b->bottom));
        return !IsRectEmpty();
    }

    bool operator==(const RECT& o) const { return EqualRect(&o); }
    bool operator!=(const RECT& o) const { return !EqualRect(&o); }
    CRect& operator+=(POINT p)
    {
        OffsetRect(p);
        return *this;
    }
    CRect& operator-=(POINT p)
    {
        OffsetRect(-p.x, -p.y);
        return *this;
    }
    CRect& operator&=(const RECT& o)
    {
        // Intersects a copy of the current value with o and writes the result back; if they do not
        // overlap, this becomes all zeros.
        CRect a(*this);
        IntersectRect(&a, &o);
        return *this;
    }
    CRect& operator|=(const RECT& o)
    {
        CRect a(*this);
        UnionRect(&a, &o);
        return *this;
    }
    CRect operator+(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(p);
        return r;
    }
    CRect operator-(POINT p) const
    {
        CRect r(*this);
        r.OffsetRect(-p.x, -p.y);
        return r;
    }
    CRect operator&(const RECT& o) const
    {
        CRect r(*this);
        r &= o;
        return r;
    }
    CRect operator|(const RECT& o) const
    {
        CRect r(*this);
        r |= o;
        return r;
    }
};
