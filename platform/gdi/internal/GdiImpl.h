#pragma once

// Inside the drawing layer: what the handles hold, the registry that owns
// them, and the pixel-level helpers the Gdi*.cpp files share.

#include "platform/gdi/ClipRegion.h"
#include "platform/gdi/CursorImages.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Surface.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {
class FontFace;
}

namespace platform::gdi {

// Rows of 0xAARRGGBB pixels; stride in pixels, negative for bottom-up DIBs.
struct PixelView
{
    std::uint32_t* base = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;

    std::uint32_t* Row(int y) const { return base + y * stride; }
    std::uint32_t& At(int x, int y) const { return base[y * stride + x]; }
};

struct DcImpl;

// Pixels of a resource's artwork drawn for one device scale.
struct ScaledArt
{
    int scale = 1;
    int width = 0; // in pixels: the logical size times the scale
    int height = 0;
    std::vector<std::uint32_t> pixels; // 0xFFRRGGBB, top row first
};
// The artwork of a bitmap resource drawn for the scale nearest at or above
// `scale` (2 or 3), or null when it has none.
const ScaledArt* ResourceArt(int id, int scale);

struct BitmapImpl final : BitmapObject
{
    BitmapImpl() : BitmapObject(OBJ_BITMAP) {}
    int width = 0; // logical; the pixels are width·scale × height·scale
    int height = 0;
    int scale = 1;
    int resourceId = 0;      // loaded from this resource: it has artwork for other scales
    int bitsPixel = 32;      // as reported; pixels are always 32-bit
    bool dibSection = false; // its pixels are handed out to the program
    bool bottomUp = false;   // a DIB section whose rows run bottom-up
    std::vector<std::uint32_t> pixels;
    std::vector<RGBQUAD> colorTable; // of a palettised source
    DcImpl* selectedInto = nullptr;

    PixelView View();
};

struct BrushImpl final : BrushObject
{
    BrushImpl() : BrushObject(OBJ_BRUSH) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    int patternWidth = 0;
    int patternHeight = 0;
    std::vector<std::uint32_t> pattern; // top-down 0x00RRGGBB
    bool monoPattern = false;           // 1-bpp pattern: text and background colours
    bool dcBrush = false;               // DC_BRUSH: the DC's brush colour
    int resourceId = 0;                 // pattern of a resource bitmap (see ResourceArt)
};

struct PenImpl final : PenObject
{
    PenImpl() : PenObject(OBJ_PEN) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
    bool dcPen = false;
};

struct FontImpl final : FontObject
{
    FontImpl() : FontObject(OBJ_FONT) {}
    LOGFONT lf;
    std::shared_ptr<FontFace> face; // resolved at first use
    // The same font at 2 and 3 times the size, for scaled devices.
    std::shared_ptr<FontFace> scaledFaces[2];
};

struct RegionImpl final : RegionObject
{
    RegionImpl() : RegionObject(OBJ_REGION) {}
    ClipRegion region;
};

struct PaletteImpl final : PaletteObject
{
    PaletteImpl() : PaletteObject(OBJ_PAL) {}
    std::vector<PALETTEENTRY> entries;
};

struct DcState
{
    PenImpl* pen = nullptr;
    BrushImpl* brush = nullptr;
    FontImpl* font = nullptr;
    PaletteImpl* palette = nullptr;
    BitmapImpl* bitmap = nullptr; // memory DCs
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int stretchMode = BLACKONWHITE;
    POINT brushOrg;
    POINT position;
    UINT textAlign = 0;
    COLORREF dcBrushColor = RGB(255, 255, 255);
    COLORREF dcPenColor = RGB(0, 0, 0);
    std::optional<ClipRegion> userClip; // logical coordinates
};

enum class DcKind { Memory, Surface, Screen };

struct DcImpl final : DcObject
{
    explicit DcImpl(DcKind k) : DcObject(k == DcKind::Memory ? OBJ_MEMDC : OBJ_DC), kind(k) {}
    DcKind kind;
    Surface* surface = nullptr;
    POINT origin;                       // surface position of logical (0, 0), unscaled
    std::optional<ClipRegion> baseClip; // surface coordinates, unscaled
    int compatibleScale = 1;            // a memory DC's scale while it holds no bitmap of its own
    DcState state;
    std::vector<DcState> saved;

    // Device pixels per logical pixel, in each direction.
    int Scale() const;
    PixelView Target();
};

// Handles: every live object is in the registry, which owns it. Lookups
// return null for anything that is not a live object of the wanted kind.
BitmapImpl* AsBitmap(HGDIOBJ h);
BrushImpl* AsBrush(HGDIOBJ h);
PenImpl* AsPen(HGDIOBJ h);
FontImpl* AsFont(HGDIOBJ h);
RegionImpl* AsRegion(HGDIOBJ h);
PaletteImpl* AsPalette(HGDIOBJ h);
DcImpl* AsDc(HDC h);
bool IsLive(const GdiObject* h);
bool IsStock(const GdiObject* h);

template <class T> T* Register(std::unique_ptr<T> obj);
void RegisterObject(std::unique_ptr<GdiObject> obj, bool stock);
// Frees an object now, telling the object-gone hook first.
void DestroyObject(const GdiObject* obj);
// Selection references keep an object alive after DeleteObject.
void AddRef(GdiObject* obj);
void Release(GdiObject* obj);
// Puts `next` into a DC's slot, moving the selection reference from the
// object there; returns that object, which may be gone by then.
template <class T> T* SwapSelected(T*& slot, T* next)
{
    T* old = slot;
    AddRef(next);
    slot = next;
    Release(old);
    return old;
}
// Lets go of what the DC and its saved states hold, then frees it.
void DestroyDc(DcImpl* dc);

template <class T> T* Register(std::unique_ptr<T> obj)
{
    T* raw = obj.get();
    RegisterObject(std::move(obj), false);
    return raw;
}

// Stock objects by index (always live).
GdiObject* Stock(int index);
BitmapImpl* DefaultBitmap();
// Unregistered objects, for the stock and for creation.
std::unique_ptr<BrushImpl> MakeSolidBrush(COLORREF c);
std::unique_ptr<PenImpl> MakePen(int style, int width, COLORREF c);

// The area a DC may draw into, in device pixels.
ClipRegion DeviceClip(DcImpl* dc);
POINT Origin(DcImpl* dc);
// COLORREF (plain, PALETTERGB or PALETTEINDEX) to 0x00RRGGBB.
std::uint32_t ResolveColor(DcImpl* dc, COLORREF c);
constexpr std::uint32_t ToPixel(COLORREF c)
{
    return (static_cast<std::uint32_t>(GetRValue(c)) << 16) |
           (static_cast<std::uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr COLORREF FromPixel(std::uint32_t p)
{
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}
// Blends colour over dst with coverage a (0..255), keeping dst's alpha byte.
inline std::uint32_t Blend(std::uint32_t dst, std::uint32_t colour, unsigned a)
{
    if (a == 0)
        return dst;
    if (a >= 255)
        return (dst & 0xFF000000u) | (colour & 0x00FFFFFFu);
    auto mix = [a](unsigned d, unsigned s) { return (d * (255 - a) + s * a + 127) / 255; };
    const unsigned r = mix((dst >> 16) & 0xFF, (colour >> 16) & 0xFF);
    const unsigned g = mix((dst >> 8) & 0xFF, (colour >> 8) & 0xFF);
    const unsigned b = mix(dst & 0xFF, colour & 0xFF);
    return (dst & 0xFF000000u) | (r << 16) | (g << 8) | b;
}

// Fills a device rectangle with a colour, or with the brush (pattern
// aligned to the brush origin), within the DC's clip.
void FillDeviceRect(DcImpl* dc, const RECT& deviceRect, std::uint32_t colour);
void FillDeviceRectWithBrush(DcImpl* dc, const RECT& deviceRect, BrushImpl* brush);
// Logical rectangle to device pixels (scaled: whole device pixels).
RECT ToDevice(DcImpl* dc, const RECT& rc);
RECT ScaleRect(const RECT& rc, int scale);
// Device pixels back to the logical rectangle that covers them.
RECT FromDevice(DcImpl* dc, const RECT& rc);

// Resampling of a source area to a destination size: HALFTONE averages
// areas, the other modes take one source pixel per destination pixel
// (BLACKONWHITE/WHITEONBLACK combine the dropped ones with AND/OR). The
// result is width × height 0xAARRGGBB pixels, top row first.
std::vector<std::uint32_t> Resample(const PixelView& src, int xSrc, int ySrc, int wSrc, int hSrc,
                                    int width, int height, int mode);

// Writes one row of a DIB (1, 4, 8, 24 or 32 bits per pixel, BI_RGB) as
// 0xAARRGGBB pixels; alpha is taken from 32-bit rows only (else 0xFF).
void DecodeDibRow(const std::uint8_t* row, int bitsPerPixel, const RGBQUAD* table, int tableSize,
                  int width, std::uint32_t* out);
// Bytes in one DIB row: rows are padded to 32 bits.
constexpr std::size_t DibStride(int width, int bitsPerPixel)
{
    return ((static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32) *
           4;
}

// Writes width × height source pixels (rows `srcStride` apart) to the
// device rectangle at (x, y) through the raster operation, within the clip.
void ComposeToDevice(DcImpl* dst, int x, int y, int width, int height, const std::uint32_t* src,
                     std::ptrdiff_t srcStride, DWORD rop);
// Blends premultiplied 0xAARRGGBB pixels over the device rectangle at
// (x, y), scaled by constantAlpha, within the clip.
void BlendToDevice(DcImpl* dst, int x, int y, int width, int height, const std::uint32_t* src,
                   std::ptrdiff_t srcStride, unsigned constantAlpha);

} // namespace platform::gdi
