/*
 * Draws a skin into a rectangle in three pieces along one axis: the start cap at its source
 * length, the end cap flush with the far edge, and the middle filling the gap with a stretched
 * copy or a tiled pattern brush.
 */
#include "controls/ThreeSliceSkin.h"

#include "platform/afx/Brush.h"
#include "platform/afx/SelectedBitmap.h"

namespace {

// Selects the piece's bitmap into a context tied to the target and stretches its source rectangle
// onto `to` in the target's current stretch mode.
void Blit(CDC& target, const ThreeSliceSkin::Piece& piece, const CRect& to)
{
    CSelectedBitmap source(&target, *piece.bitmap);
    target.StretchBlt(to.left, to.top, to.Width(), to.Height(), source.DC(), piece.source.left,
                      piece.source.top, piece.source.Width(), piece.source.Height(), SRCCOPY);
}

} // namespace

void ThreeSliceSkin::Draw(CDC& target, const CRect& where) const
{
    const bool horizontal = axis == Axis::Horizontal;
    const auto along = [&](const CRect& r) { return horizontal ? r.Width() : r.Height(); };
    // The part of `where` from `offset` along the axis, `length` long.
    const auto band = [&](int offset, int length) {
        return horizontal ? CRect(where.left + offset, where.top, where.left + offset + length,
                                  where.bottom)
                          : CRect(where.left, where.top + offset, where.right,
                                  where.top + offset + length);
    };
    const int startLength = along(start.source);
    const int endLength = along(end.source);
    const int length = along(where);

    target.SetStretchBltMode(stretchMode);
    Blit(target, start, band(0, startLength));
    // With a 100-pixel target and 10-pixel caps, the middle starts at 10 and runs 80 pixels, and
    // the end is drawn at 90.
    const CRect between = band(startLength, length - startLength - endLength);
    if (fill == Fill::Tile) {
        CBrush pattern(middle.bitmap);
        // Putting the brush origin at the gap's corner starts the tiles there rather than at the
        // target's origin.
        target.SetBrushOrg(between.left, between.top);
        target.FillRect(&between, &pattern);
    } else {
        Blit(target, middle, between);
    }
    Blit(target, end, band(length - endLength, endLength));
}
