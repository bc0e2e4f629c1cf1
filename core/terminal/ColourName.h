#pragma once

#include "platform/base/WinTypes.h"

#include <optional>
#include <string_view>

// A colour as people write it on command lines and in style sheets:
// "#rgb", "#rrggbb" or one of the CSS colour names ("white", "rebeccapurple"),
// letters in either case. std::nullopt for anything else.
std::optional<COLORREF> ParseColourName(std::string_view text);
