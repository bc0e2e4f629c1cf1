#pragma once

// The converter's look: a style, and the options that override parts of it.

#include "core/colour/ColourStyle.h"
#include "core/sampling/CellAverager.h"

#include <optional>
#include <string>
#include <string_view>

struct ColourChoice
{
    std::optional<Style> style; // unset: the destination decides
    std::optional<InkMode> ink;
    std::optional<int> tint;
    std::optional<bool> bold;
    std::optional<GridMode> grid;
    std::optional<SampleMode> sample;
    bool skipSpaces = false;
    ToneSettings tone;

    // "classic", "vivid", "mosaic"; nullopt for any other.
    static std::optional<Style> StyleNamed(std::string_view name);

    // The settings of the style (or `fallback` when none was asked for),
    // with every option given put over it.
    ColourSettings Resolve(Style fallback, SampleMode& sample) const;
};
