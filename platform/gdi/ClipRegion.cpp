/*
 * Keeps an area as a list of non-overlapping rectangles and edits it with set operations that cut
 * rectangles into smaller pieces and never merge them. Subtraction splits each piece with
 * AppendDifference. Union adds only the part of a new rectangle that no piece already covers. Xor
 * and SameArea are built from those two operations. Because pieces are never joined, the count can
 * grow with each edit, and Kind reports three for a cut-up area even when its outline is one
 * rectangle.
 */
#include "platform/gdi/ClipRegion.h"

#include "platform/base/RectApi.h"

#include <algorithm>

namespace platform {
namespace {

// Appends the parts of r outside cut: at most a band above, one below, and
// the pieces left and right within the cut's rows.
void AppendDifference(const RECT& r, const RECT& cut, std::vector<RECT>& out)
{
    // For r = {0,0,10,10} and cut = {3,3,6,6}, in = {3,3,6,6} and four pieces follow: {0,0,10,3}
    // above, {0,6,10,10} below, {0,3,3,6} left and {6,3,10,6} right; when cut covers r, nothing is
    // appended.
    const RECT in = rects::Intersect(r, cut);
    if (rects::IsEmpty(in)) {
        out.push_back(r);
        return;
    }
    // The bands above and below take r's full width while the side pieces keep to in's rows, so no
    // two pieces overlap.
    if (r.top < in.top)
        out.push_back(RECT{r.left, r.top, r.right, in.top});
    if (in.bottom < r.bottom)
        out.push_back(RECT{r.left, in.bottom, r.right, r.bottom});
    if (r.left < in.left)
        out.push_back(RECT{r.left, in.top, in.left, in.bottom});
    if (in.right < r.right)
        out.push_back(RECT{in.right, in.top, r.right, in.bottom});
}

} // namespace

ClipRegion::ClipRegion(const RECT& rc)
{
    SetRect(rc);
}

void ClipRegion::SetRect(const RECT& rc)
{
    // An empty rectangle leaves the region empty, so a region never holds an empty piece.
    m_rects.clear();
    if (!rects::IsEmpty(rc))
        m_rects.push_back(rc);
}

RECT ClipRegion::Bounds() const
{
    if (m_rects.empty())
        return RECT{};
    RECT b = m_rects.front();
    for (const RECT& r : m_rects) {
        b.left = std::min(b.left, r.left);
        b.top = std::min(b.top, r.top);
        b.right = std::max(b.right, r.right);
        b.bottom = std::max(b.bottom, r.bottom);
    }
    return b;
}

bool ClipRegion::Contains(int x, int y) const
{
    return std::any_of(m_rects.begin(), m_rects.end(), [&](const RECT& r) {
        // Edges are half-open: a point on the right or bottom edge is outside.
        return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
    });
}

bool ClipRegion::Overlaps(const RECT& rc) const
{
    return std::any_of(m_rects.begin(), m_rects.end(),
                       [&](const RECT& r) { return !rects::IsEmpty(rects::Intersect(r, rc)); });
}

int ClipRegion::Kind() const
{
    if (m_rects.empty())
        return 1; // NULLREGION
    return m_rects.size() == 1 ? 2 : 3;
}

void ClipRegion::Scale(int factor)
{
    for (RECT& r : m_rects) {
        r.left *= factor;
        r.right *= factor;
        r.top *= factor;
        r.bottom *= factor;
    }
}

void ClipRegion::Offset(int dx, int dy)
{
    for (RECT& r : m_rects) {
        r.left += dx;
        r.right += dx;
        r.top += dy;
        r.bottom += dy;
    }
}

void ClipRegion::Intersect(const RECT& rc)
{
    std::vector<RECT> out;
    for (const RECT& r : m_rects) {
        const RECT in = rects::Intersect(r, rc);
        if (!rects::IsEmpty(in))
            out.push_back(in);
    }
    // Each result lies inside one old piece, so the pieces stay disjoint.
    m_rects = std::move(out);
}

void ClipRegion::Intersect(const ClipRegion& other)
{
    std::vector<RECT> out;
    for (const RECT& a : m_rects) {
        for (const RECT& b : other.m_rects) {
            // Pieces on each side are disjoint, so their pairwise overlaps are too.
            const RECT in = rects::Intersect(a, b);
            if (!rects::IsEmpty(in))
                out.push_back(in);
        }
    }
    m_rects = std::move(out);
}

void ClipRegion::Subtract(const RECT& rc)
{
    if (rects::IsEmpty(rc))
        return;
    std::vector<RECT> out;
    for (const RECT& r : m_rects)
        AppendDifference(r, rc, out);
    m_rects = std::move(out);
}

void ClipRegion::Subtract(const ClipRegion& other)
{
    for (const RECT& r : other.m_rects)
        Subtract(r);
}

void ClipRegion::Unite(const RECT& rc)
{
    if (rects::IsEmpty(rc))
        return;
    ClipRegion piece(rc);
    // Trimming the new rectangle by every existing piece keeps the list disjoint; uniting
    // {5,0,15,10} into {0,0,10,10} appends only {10,0,15,10}.
    for (const RECT& r : m_rects)
        piece.Subtract(r);
    m_rects.insert(m_rects.end(), piece.m_rects.begin(), piece.m_rects.end());
}

void ClipRegion::Unite(const ClipRegion& other)
{
    for (const RECT& r : other.m_rects)
        Unite(r);
}

void ClipRegion::Xor(const ClipRegion& other)
{
    // The part only in other is taken before this region changes; subtracting the already reduced
    // region instead would leave the shared area in the result.
    ClipRegion onlyOther = other;
    onlyOther.Subtract(*this);
    Subtract(other);
    m_rects.insert(m_rects.end(), onlyOther.m_rects.begin(), onlyOther.m_rects.end());
}

bool ClipRegion::SameArea(const ClipRegion& other) const
{
    ClipRegion a = *this;
    a.Subtract(other);
    ClipRegion b = other;
    b.Subtract(*this);
    // Each side minus the other must come out empty.
    return a.IsEmpty() && b.IsEmpty();
}

std::vector<RECT> ClipRegion::Sorted() const
{
    std::vector<RECT> out = m_rects;
    std::sort(out.begin(), out.end(), [](const RECT& a, const RECT& b) {
        return a.top != b.top ? a.top < b.top : a.left < b.left;
    });
    return out;
}

} // namespace platform
