#pragma once

#include "platform/base/WinTypes.h"

#include <vector>

namespace platform {

// An area made of disjoint rectangles: clip regions and HRGN contents.
class ClipRegion
{
public:
    ClipRegion() = default;
    explicit ClipRegion(const RECT& rc);

    const std::vector<RECT>& Rects() const { return m_rects; }
    bool IsEmpty() const { return m_rects.empty(); }
    RECT Bounds() const;
    bool Contains(int x, int y) const;
    bool Overlaps(const RECT& rc) const;
    // NULLREGION, SIMPLEREGION or COMPLEXREGION.
    int Kind() const;

    void SetRect(const RECT& rc);
    void Clear() { m_rects.clear(); }
    void Offset(int dx, int dy);
    // Every coordinate times `factor` (logical area to device pixels).
    void Scale(int factor);
    void Intersect(const RECT& rc);
    void Intersect(const ClipRegion& other);
    void Subtract(const RECT& rc);
    void Subtract(const ClipRegion& other);
    void Unite(const RECT& rc);
    void Unite(const ClipRegion& other);
    void Xor(const ClipRegion& other);
    // Same area, however it is cut into rectangles.
    bool SameArea(const ClipRegion& other) const;
    // Rectangles ordered top to bottom, then left to right.
    std::vector<RECT> Sorted() const;

private:
    std::vector<RECT> m_rects;
};

} // namespace platform
