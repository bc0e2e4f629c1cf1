/*
 * Every style but Classic samples whole areas, solves ink exactly and is bold; Mosaic then adds
 * its tint and a fixed grid.
 */
#include "core/colour/ColourStyle.h"

StyleLook LookOfStyle(Style style)
{
    StyleLook look;
    if (style != Style::Classic) {
        look.sample = SampleMode::Area;
        look.colour.ink = InkMode::Exact;
        look.colour.bold = true;
    }
    if (style == Style::Mosaic) {
        look.colour.tint = 45;
        look.colour.grid = GridMode::Fixed;
    }
    return look;
}
