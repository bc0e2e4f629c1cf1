#pragma once

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace res {

// Bytes of a resource built into the executable, looked up by numeric id and
// type name ("BITMAP", "ICON", "CURSOR", "VAZAZA_HTM", ...).
std::optional<std::span<const unsigned char>> FindEmbedded(int id, std::string_view type);
// The ids of every resource of a type, in the order of the list.
std::vector<int> EmbeddedIds(std::string_view type);

} // namespace res
