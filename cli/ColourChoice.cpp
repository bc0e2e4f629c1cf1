/*
 * Maps a style's name to a Style, and lays the options given over that style's look.
 */
#include "ColourChoice.h"

std::optional<Style> ColourChoice::StyleNamed(std::string_view name)
{
    if (name == "classic")
        return Style::Classic;
    if (name == "vivid")
        return Style::Vivid;
    if (name == "mosaic")
        return Style::Mosaic;
    return std::nullopt;
}

// An unset option keeps the style's value; skipSpaces and tone are not optional and always come
// from the choice.
ColourSettings ColourChoice::Resolve(Style fallback, SampleMode& sampleMode) const
{
    const StyleLook look = LookOfStyle(style.value_or(fallback));
    ColourSettings c = look.colour;
    sampleMode = look.sample;
    c.ink = ink.value_or(c.ink);
    c.tint = tint.value_or(c.tint);
    c.bold = bold.value_or(c.bold);
    c.grid = grid.value_or(c.grid);
    sampleMode = sample.value_or(sampleMode);
    c.skipSpaces = skipSpaces;
    c.tone = tone;
    return c;
}
