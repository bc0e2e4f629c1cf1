#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace res {

// Bytes of a resource built into the executable, looked up by numeric id and
// type name ("BITMAP", "ICON", "CURSOR", "VAZAZA_HTM", ...).
std::optional<std::span<const unsigned char>> FindEmbedded(int id, std::string_view type);

} // namespace res
