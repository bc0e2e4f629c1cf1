#pragma once

// What the framework needs of the object registry: whether a handle is a
// live object, and word when an object goes, so that the wrappers it made
// for the handle let go of it.

#include "platform/gdi/GdiHandles.h"

namespace platform {

bool IsLiveObject(HGDIOBJ h);
bool IsDeviceContext(HDC h);

// Called with an object's handle just before the registry forgets it.
using ObjectGoneHook = void (*)(HGDIOBJ);
void SetObjectGoneHook(ObjectGoneHook hook);

} // namespace platform
