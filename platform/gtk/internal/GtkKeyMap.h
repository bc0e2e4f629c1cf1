#pragma once

// GDK key symbols to the Windows virtual-key codes the window system speaks.

namespace platform {

// 0 when the key has no virtual-key code. Pass the key's unshifted symbol so
// that Shift+1 is still the "1" key.
unsigned VirtualKeyFromKeyval(unsigned keyval);

} // namespace platform
