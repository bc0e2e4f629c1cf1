/*
 * Rectangle functions over plain RECT in the manner of the window system's. Each returns FALSE and
 * changes nothing when a required pointer is null; otherwise it edits or tests the fields in
 * place. Intersection and union come from the rects helpers.
 */
#include "platform/base/RectApi.h"

#include <algorithm>

using rects::IsEmpty;

BOOL SetRect(RECT* rc, int left, int top, int right, int bottom)
{
    if (rc == nullptr)
        return FALSE;
    *rc = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL SetRectIsEmpty(RECT* rc)
{
    return SetRect(rc, 0, 0, 0, 0);
}

BOOL CopyRect(RECT* dst, const RECT* src)
{
    if (dst == nullptr || src == nullptr)
        return FALSE;
    *dst = *src;
    return TRUE;
}

BOOL IsRectIsEmpty(const RECT* rc)
{
    // A null rectangle counts as empty.
    return rc == nullptr || IsEmpty(*rc);
}

BOOL PtInRect(const RECT* rc, POINT pt)
{
    return rc != nullptr && pt.x >= rc->left && pt.x < rc->right && pt.y >= rc->top &&
           pt.y < rc->bottom;
}

BOOL OffsetRect(RECT* rc, int dx, int dy)
{
    if (rc == nullptr)
        return FALSE;
    rc->left += dx;
    rc->right += dx;
    rc->top += dy;
    rc->bottom += dy;
    return TRUE;
}

BOOL InflateRect(RECT* rc, int dx, int dy)
{
    if (rc == nullptr)
        return FALSE;
    rc->left -= dx;
    rc->right += dx;
    rc->top -= dy;
    rc->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b)
{
    if (dst == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    *dst = rects::Intersect(*a, *b);
    return !IsEmpty(*dst);
}

BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b)
{
    if (dst == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    *dst = rects::Union(*a, *b);
    return !IsEmpty(*dst);
}

BOOL SubtractRect(RECT* dst, const RECT* a, const RECT* b)
{
    if (dst == nullptr || a == nullptr || b == nullptr)
        return FALSE;
    RECT r = *a;
    RECT in;
    // Only a cut that spans a whole side leaves a rectangle.
    if (IntersectRect(&in, a, b)) {
        // a=(0,0,10,10) minus b=(0,0,4,10) overlaps in a full-height strip on the left, so left
        // moves to 4, giving (4,0,10,10). A middle strip such as (3,0,6,10) touches neither side
        // and leaves a whole.
        if (in.top == r.top && in.bottom == r.bottom) {
            if (in.left == r.left)
                r.left = in.right;
            else if (in.right == r.right)
                r.right = in.left;
        } else if (in.left == r.left && in.right == r.right) {
            if (in.top == r.top)
                r.top = in.bottom;
            else if (in.bottom == r.bottom)
                r.bottom = in.top;
        }
    }
    *dst = IsEmpty(r) ? RECT{} : r;
    // When b covers a fully, left moves to 10, so dst was stored as all zeros and this returns
    // FALSE.
    return !IsEmpty(*dst);
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a != nullptr && b != nullptr && a->left == b->left && a->top == b->top &&
           a->right == b->right && a->bottom == b->bottom;
}
