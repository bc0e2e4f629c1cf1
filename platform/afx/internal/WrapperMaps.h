#pragma once

// Which framework object stands for a drawing handle. A wrapper the program
// made (permanent) is found first; FromHandle makes a temporary one that
// lives until the handle's object is gone.

#include "platform/afx/DC.h"
#include "platform/afx/GdiObject.h"

#include <memory>

namespace afx {

CGdiObject* FindWrapper(HGDIOBJ h);
void SetPermanentWrapper(HGDIOBJ h, CGdiObject* wrapper);
void AdoptTemporaryWrapper(HGDIOBJ h, std::unique_ptr<CGdiObject> wrapper);

CDC* FindDcWrapper(HDC h);
void SetPermanentDcWrapper(HDC h, CDC* wrapper);
void AdoptTemporaryDcWrapper(HDC h, std::unique_ptr<CDC> wrapper);

} // namespace afx
