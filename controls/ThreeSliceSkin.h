#pragma once

#include "platform/afx/Bitmap.h"
#include "platform/afx/DC.h"

// A skin cut in three along one axis: a cap at each end, kept at its
// length, and a middle that fills what lies between them, stretched or
// tiled. Across the axis each piece is stretched to the target, so a source
// as thick as the target is copied as it is.
struct ThreeSliceSkin
{
    enum class Axis { Horizontal, Vertical };
    enum class Fill { Stretch, Tile };

    // A rectangle of a bitmap its owner keeps. A tiled middle uses the whole
    // bitmap as its pattern.
    struct Piece
    {
        CBitmap* bitmap = nullptr;
        CRect source;
    };

    Axis axis = Axis::Horizontal;
    Piece start;
    Piece middle;
    Piece end;
    Fill fill = Fill::Stretch;
    int stretchMode = COLORONCOLOR;

    // Leaves the target in the stretch mode.
    void Draw(CDC& target, const CRect& where) const;
};
