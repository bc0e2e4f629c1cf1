#pragma once

#include "platform/gdi/internal/FontFace.h"

#include <string_view>
#include <vector>

namespace platform {

// The families font enumeration reports: each fontconfig family once, and
// the well-known names fontconfig binds to an installed family with the same
// metrics, under their own names; sorted case-insensitively.
const std::vector<FontFamilyInfo>& EnumeratedFontFamilies();
// The enumerated family of that name (case-insensitive), or null.
const FontFamilyInfo* FindEnumeratedFontFamily(std::string_view name);

} // namespace platform
