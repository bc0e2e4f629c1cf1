#pragma once

// The real display for main(): GTK 3 on X11, WebKitGTK for the preview.

#include "platform/winsys/Backend.h"

#include <memory>

namespace platform {

// Throws std::runtime_error, saying why, when no display can be opened.
std::unique_ptr<Backend> CreateGtkBackend();

} // namespace platform
