#pragma once

// What the window system asks of the drawing layer beyond the Win32-shaped
// calls: device contexts over its surfaces, the screen, resource artwork,
// and cursor and icon images for the backend.

#include "platform/gdi/CursorImages.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Replaces the clip of a device context made by CreateSurfaceDC with the
// union of `rects` (surface coordinates), e.g. the window's visible part
// less its clip-children and intersected with the update region. The
// program's own SelectClipRgn/ExcludeClipRect work inside this clip, and
// SelectClipRgn(dc, nullptr) returns to it.
void SetSurfaceDCClip(HDC dc, std::span<const RECT> rects);
// Moves the logical origin of a surface device context (surface coordinates).
void SetSurfaceDCOrigin(HDC dc, POINT origin);
// The surface a device context draws into, or null (memory and screen DCs).
Surface* SurfaceOfDC(HDC dc);
// Called before a surface goes away: device contexts still open on it stop
// drawing (and reading) instead of touching freed pixels.
void DetachSurfaceDCs(const Surface* surface);

// Device pixels per logical pixel of what a device context draws into: the
// scale of its window's screen, or of the bitmap it holds (1 otherwise).
int DeviceScaleOfDC(HDC dc);

// The device context of the whole screen (GetDC(nullptr)): it measures text
// and answers GetDeviceCaps, and drawing into it changes nothing. Free it
// with DeleteDC.
HDC CreateScreenDC();
// Screen size reported by GetDeviceCaps(HORZRES/VERTRES); the window system
// sets it from the backend at start-up (1280 × 1024 until then).
void SetScreenSize(int width, int height);

// The two system fonts as LOGFONTs: the default GUI font (DEFAULT_GUI_FONT)
// and the message font of the non-client metrics.
LOGFONT DefaultGuiLogFont();
LOGFONT MessageLogFont();

// Artwork from the embedded resources (res/resources.list). Null when the id
// is missing or its data is not a readable BMP/ICO/CUR.
HBITMAP LoadBitmapResource(int id);
// The image of the icon closest to cx × cy (0, 0: the system icon size, 32).
HICON LoadIconResource(int id, int cx = 0, int cy = 0);
HCURSOR LoadCursorResource(int id);
// The same from file bytes; `error` (if given) receives why it failed.
HBITMAP LoadBitmapFromMemory(std::span<const unsigned char> data, std::string* error = nullptr);
HICON LoadIconFromMemory(std::span<const unsigned char> data, int cx, int cy,
                         std::string* error = nullptr);
HCURSOR LoadCursorFromMemory(std::span<const unsigned char> data, std::string* error = nullptr);

// A handle for one of the system's own cursors (never freed).
HCURSOR SystemCursorHandle(SystemCursor which);
// What the backend needs to show a cursor handle: a system cursor, or an
// image with its hot spot.
struct CursorShape
{
    std::optional<SystemCursor> system;
    CursorImage image;
};
// On a screen of scale 2 or 3, a cursor from a resource that carries an
// image drawn for that scale gives that image.
std::optional<CursorShape> CursorShapeOf(HCURSOR cursor, int scale = 1);
// Every image of the icon's resource, for the taskbar and window list (the
// icon's own image alone when it was not loaded from a resource); on a
// screen of scale 2 or 3, the images the resource carries for it first.
std::vector<IconImage> IconImagesOf(HICON icon, int scale = 1);
// Size of the icon's image.
SIZE IconSize(HICON icon);

} // namespace platform
