#pragma once

// The GDI+ subset the program uses: start-up and shutdown, an alpha-blended
// solid fill (Graphics::FillRectangle with a SolidBrush) and creating a font
// from a LOGFONT, which is how usable faces are told apart.

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiPlusColor.h"
#include "platform/gdi/GdiPlusGraphics.h"
#include "platform/gdi/GdiPlusSolidBrush.h"

namespace Gdiplus {

struct GdiplusStartupInput
{
    UINT32 GdiplusVersion = 1;
    void* DebugEventCallback = nullptr;
    BOOL SuppressBackgroundThread = FALSE;
    BOOL SuppressExternalCodecs = FALSE;
};

struct GdiplusStartupOutput
{
    void* NotificationHook = nullptr;
    void* NotificationUnhook = nullptr;
};

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                      GdiplusStartupOutput* output);
void GdiplusShutdown(ULONG_PTR token);

// A font made by the flat API; freed with GdipDeleteFont.
struct GpFont;

// Ok when the face is a scalable outline (TrueType or OpenType) font known
// to the system; FontFamilyNotFound or NotTrueTypeFont otherwise.
Status GdipCreateFontFromLogfontA(HDC dc, const LOGFONT* lf, GpFont** font);
// The same for the device context's selected font.
Status GdipCreateFontFromDC(HDC dc, GpFont** font);
Status GdipDeleteFont(GpFont* font);
Status GdipGetFamilyName(const GpFont* font, std::string* family);

} // namespace Gdiplus
