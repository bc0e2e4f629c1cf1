#pragma once

#include "platform/gdi/internal/FontFace.h"

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The families font enumeration reports: each fontconfig family once, and
// the well-known names fontconfig binds to an installed family with the same
// metrics, under their own names; sorted case-insensitively.
const std::vector<FontFamilyInfo>& EnumeratedFontFamilies();
// The enumerated family of that name (case-insensitive), or null. A family
// whose name is too long for a face name is found under the name enumeration
// gives it.
const FontFamilyInfo* FindEnumeratedFontFamily(std::string_view name);
// The name enumeration gives a family: as much of it as a face name holds,
// cut between whole UTF-8 characters.
std::string EnumeratedFaceName(std::string_view family);

} // namespace platform
