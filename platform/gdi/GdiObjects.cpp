// The registry of drawing objects, stock objects, object creation, deletion,
// description and selection.

#include "platform/gdi/GdiSystem.h"
#include "platform/gdi/ObjectRegistry.h"
#include "platform/gdi/internal/FontFace.h"
#include "platform/gdi/internal/GdiImpl.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <unordered_map>

namespace platform::gdi {
namespace {

// One record per registered object, keyed by the object's own address. refs counts how many
// device-context slots currently hold the object (through Swap and AddRef). deletePending is set
// when DeleteObject arrives while refs is above zero. Stock entries are never destroyed by
// DeleteObject or Release.
struct Entry
{
    std::unique_ptr<GdiObject> obj;
    bool stock = false;
    int refs = 0;
    bool deletePending = false;
};

// Called by Destroy with the object while it is still alive and still in the map, so a listener
// can drop its own references first. It is set through SetObjectGoneHook, and null means nobody is
// told.
platform::ObjectGoneHook g_objectGone = nullptr;

// Objects that outlive the registry at exit (static wrappers) must find it
// gone rather than destroyed.
bool g_registryAlive = false;

// The constructor and destructor flip g_registryAlive. After static destruction, Find and
// DetachSurfaceDCs then see the registry as gone instead of touching a destroyed map.
struct Registry
{
    Registry() { g_registryAlive = true; }
    ~Registry() { g_registryAlive = false; }
    std::unordered_map<const GdiObject*, Entry> entries;
};

// A function-local static, built on first use. That first use can come from RegisterObject while
// the stock objects are being constructed.
Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// A null handle, a registry already torn down at exit, or an address that was never registered or
// has been destroyed all give null. Every public lookup in this file starts here.
Entry* Find(const GdiObject* h)
{
    if (h == nullptr || !g_registryAlive)
        return nullptr;
    auto& entries = TheRegistry().entries;
    auto it = entries.find(h);
    return it == entries.end() ? nullptr : &it->second;
}

// Destroys whatever entry is found, ignoring stock, refs and deletePending, so callers must make
// those checks first. The entry is erased before `dead` goes out of scope, so the map no longer
// holds an iterator when the owned object is destroyed.
void Destroy(const GdiObject* obj)
{
    auto& entries = TheRegistry().entries;
    auto it = entries.find(obj);
    if (it == entries.end())
        return;
    if (g_objectGone != nullptr)
        g_objectGone(it->second.obj.get());
    // Move out first: destroying the object may release others.
    Entry dead = std::move(it->second);
    entries.erase(it);
}

// A checked downcast: the stored objectType must equal the requested type exactly. The static_cast
// therefore relies on each type constant belonging to a single Impl class.
template <class T> T* As(HGDIOBJ h, int type)
{
    Entry* e = Find(h);
    if (e == nullptr || e->obj->objectType != type)
        return nullptr;
    return static_cast<T*>(e->obj.get());
}

std::unique_ptr<BrushImpl> MakeSolidBrush(COLORREF c)
{
    auto b = std::make_unique<BrushImpl>();
    b->style = BS_SOLID;
    b->color = c;
    return b;
}

// Width is clamped to at least one, so a request for width 0 or -3 yields a 1-wide pen.
std::unique_ptr<PenImpl> MakePen(int style, int width, COLORREF c)
{
    auto p = std::make_unique<PenImpl>();
    p->style = style;
    p->width = std::max(1, width);
    p->color = c;
    return p;
}

// The raw pointer is taken before the move because ownership passes to the registry, which keeps
// the object flagged as stock.
GdiObject* RegisterStock(std::unique_ptr<GdiObject> obj)
{
    GdiObject* raw = obj.get();
    RegisterObject(std::move(obj), true);
    return raw;
}

std::unique_ptr<FontImpl> MakeFont(const LOGFONT& lf)
{
    auto f = std::make_unique<FontImpl>();
    f->lf = lf;
    return f;
}

LOGFONT FixedLogFont()
{
    LOGFONT lf;
    lf.lfHeight = -13;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::strcpy(lf.lfFaceName, "monospace");
    return lf;
}

// The twenty colours of the default palette.
constexpr std::array<COLORREF, 20> kDefaultPalette = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192),
    RGB(192, 220, 192), RGB(166, 202, 240), RGB(255, 251, 240), RGB(160, 160, 164),
    RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};

// Slots are indexed by the stock-object constants. Any index not assigned below stays null, so
// Stock returns null for it. The default bitmap is registered but kept outside the array,
// reachable only through DefaultBitmap.
struct StockObjects
{
    std::array<GdiObject*, 20> objects{};
    BitmapImpl* defaultBitmap = nullptr;

    // Each call registers a separate object. For example, OEM_FIXED_FONT, ANSI_FIXED_FONT and
    // SYSTEM_FIXED_FONT are three distinct handles with equal LOGFONTs.
    StockObjects()
    {
        objects[WHITE_BRUSH] = RegisterStock(MakeSolidBrush(RGB(255, 255, 255)));
        objects[LTGRAY_BRUSH] = RegisterStock(MakeSolidBrush(RGB(192, 192, 192)));
        objects[GRAY_BRUSH] = RegisterStock(MakeSolidBrush(RGB(128, 128, 128)));
        objects[DKGRAY_BRUSH] = RegisterStock(MakeSolidBrush(RGB(64, 64, 64)));
        objects[BLACK_BRUSH] = RegisterStock(MakeSolidBrush(RGB(0, 0, 0)));
        auto nullBrush = std::make_unique<BrushImpl>();
        nullBrush->style = BS_NULL;
        objects[NULL_BRUSH] = RegisterStock(std::move(nullBrush));
        objects[WHITE_PEN] = RegisterStock(MakePen(PS_SOLID, 1, RGB(255, 255, 255)));
        objects[BLACK_PEN] = RegisterStock(MakePen(PS_SOLID, 1, RGB(0, 0, 0)));
        objects[NULL_PEN] = RegisterStock(MakePen(PS_NULL, 1, 0));
        // The system font copies the GUI font and overrides only height and weight.
        const LOGFONT gui = platform::DefaultGuiLogFont();
        LOGFONT system = gui;
        system.lfHeight = -13;
        system.lfWeight = FW_BOLD;
        objects[OEM_FIXED_FONT] = RegisterStock(MakeFont(FixedLogFont()));
        objects[ANSI_FIXED_FONT] = RegisterStock(MakeFont(FixedLogFont()));
        objects[ANSI_VAR_FONT] = RegisterStock(MakeFont(gui));
        objects[SYSTEM_FONT] = RegisterStock(MakeFont(system));
        objects[DEVICE_DEFAULT_FONT] = RegisterStock(MakeFont(system));
        objects[SYSTEM_FIXED_FONT] = RegisterStock(MakeFont(FixedLogFont()));
        objects[DEFAULT_GUI_FONT] = RegisterStock(MakeFont(gui));
        auto pal = std::make_unique<PaletteImpl>();
        // Each default colour is split into a PALETTEENTRY with flags 0, in table order, giving 20
        // entries.
        for (COLORREF c : kDefaultPalette)
            pal->entries.push_back(PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0});
        objects[DEFAULT_PALETTE] = RegisterStock(std::move(pal));
        // The DC brush and DC pen start as white and 0 and carry the dcBrush/dcPen marks that set
        // them apart from the ordinary solid stock objects.
        auto dcBrush = MakeSolidBrush(RGB(255, 255, 255));
        dcBrush->dcBrush = true;
        objects[DC_BRUSH] = RegisterStock(std::move(dcBrush));
        auto dcPen = MakePen(PS_SOLID, 1, 0);
        dcPen->dcPen = true;
        objects[DC_PEN] = RegisterStock(std::move(dcPen));
        // A 1x1, 1-bit bitmap holding one zero pixel. SelectBitmap lets every memory DC share it
        // without recording an owner.
        auto bmp = std::make_unique<BitmapImpl>();
        bmp->width = 1;
        bmp->height = 1;
        bmp->bitsPixel = 1;
        bmp->pixels.assign(1, 0);
        defaultBitmap = bmp.get();
        RegisterStock(std::move(bmp));
    }
};

StockObjects& TheStock()
{
    static StockObjects stock;
    return stock;
}

// Windows 7-like system colours, matched to the program's greys.
constexpr std::array<COLORREF, 31> kSysColors = {
    RGB(200, 200, 200), // scroll bar
    RGB(58, 110, 165),  // desktop
    RGB(153, 180, 209), // active caption
    RGB(191, 205, 219), // inactive caption
    RGB(240, 240, 240), // menu
    RGB(255, 255, 255), // window
    RGB(100, 100, 100), // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(0, 0, 0),       // caption text
    RGB(180, 180, 180), // active border
    RGB(244, 247, 252), // inactive border
    RGB(171, 171, 171), // app workspace
    RGB(51, 153, 255),  // highlight
    RGB(255, 255, 255), // highlight text
    RGB(240, 240, 240), // button face
    RGB(160, 160, 160), // button shadow
    RGB(109, 109, 109), // grey text
    RGB(0, 0, 0),       // button text
    RGB(67, 78, 84),    // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(105, 105, 105), // 3-D dark shadow
    RGB(227, 227, 227), // 3-D light
    RGB(0, 0, 0),       // info text
    RGB(255, 255, 225), // info background
    RGB(0, 0, 0),       // (unused)
    RGB(0, 102, 204),   // hot light
    RGB(185, 209, 234), // gradient active caption
    RGB(215, 228, 242), // gradient inactive caption
    RGB(51, 153, 255),  // menu highlight
    RGB(240, 240, 240), // menu bar
};

} // namespace

// With no pixels, base is left at its default and only the size is filled. For a bottom-up bitmap,
// base points at the last stored row and stride is negative, so stepping by stride walks the
// stored rows backwards. For example, width 4 and height 3 give base at element 8 and stride -4.
PixelView BitmapImpl::View()
{
    PixelView v;
    v.width = width;
    v.height = height;
    if (pixels.empty())
        return v;
    if (bottomUp) {
        v.base = pixels.data() + static_cast<std::ptrdiff_t>(height - 1) * width;
        v.stride = -width;
    } else {
        v.base = pixels.data();
        v.stride = width;
    }
    return v;
}

// The key is the object's address, so each live object has exactly one entry. refs starts at 0 and
// deletePending at false.
void RegisterObject(std::unique_ptr<GdiObject> obj, bool stock)
{
    const GdiObject* key = obj.get();
    Entry e;
    e.obj = std::move(obj);
    e.stock = stock;
    TheRegistry().entries.emplace(key, std::move(e));
}

bool IsLive(const GdiObject* h)
{
    return Find(h) != nullptr;
}

bool IsStock(const GdiObject* h)
{
    Entry* e = Find(h);
    return e != nullptr && e->stock;
}

// Null or unregistered pointers are ignored, so callers can pass empty slots.
void AddRef(GdiObject* obj)
{
    if (Entry* e = Find(obj))
        ++e->refs;
}

// refs never drops below zero. The object is destroyed only when the count reaches zero after
// DeleteObject has already deferred it. An unselected object that was never deleted simply stays
// registered with zero refs.
void Release(GdiObject* obj)
{
    Entry* e = Find(obj);
    if (e == nullptr)
        return;
    if (e->refs > 0)
        --e->refs;
    if (e->refs == 0 && e->deletePending && !e->stock)
        Destroy(obj);
}

BitmapImpl* AsBitmap(HGDIOBJ h)
{
    return As<BitmapImpl>(h, OBJ_BITMAP);
}
BrushImpl* AsBrush(HGDIOBJ h)
{
    return As<BrushImpl>(h, OBJ_BRUSH);
}
PenImpl* AsPen(HGDIOBJ h)
{
    return As<PenImpl>(h, OBJ_PEN);
}
FontImpl* AsFont(HGDIOBJ h)
{
    return As<FontImpl>(h, OBJ_FONT);
}
RegionImpl* AsRegion(HGDIOBJ h)
{
    return As<RegionImpl>(h, OBJ_REGION);
}
PaletteImpl* AsPalette(HGDIOBJ h)
{
    return As<PaletteImpl>(h, OBJ_PAL);
}

// Accepts both window and memory device contexts. DetachSurfaceDCs, by contrast, only touches
// OBJ_DC.
DcImpl* AsDc(HDC h)
{
    Entry* e = Find(h);
    if (e == nullptr || (e->obj->objectType != OBJ_DC && e->obj->objectType != OBJ_MEMDC))
        return nullptr;
    return static_cast<DcImpl*>(e->obj.get());
}

namespace {
// Drops the references held by all five selected-object slots of one state. Null slots fall
// through Find untouched.
void ReleaseState(DcState& s)
{
    for (GdiObject* o : {static_cast<GdiObject*>(s.pen), static_cast<GdiObject*>(s.brush),
                         static_cast<GdiObject*>(s.font), static_cast<GdiObject*>(s.palette),
                         static_cast<GdiObject*>(s.bitmap)})
        Release(o);
}
} // namespace

// The bitmap's owner mark is cleared first so the bitmap can be selected into another memory DC
// afterwards. The current state and every saved state are released, which may finally destroy
// objects whose deletion was deferred. The state is reset before the DC itself is destroyed.
void DestroyDc(DcImpl* dc)
{
    if (dc->state.bitmap != nullptr && dc->state.bitmap->selectedInto == dc)
        dc->state.bitmap->selectedInto = nullptr;
    ReleaseState(dc->state);
    for (DcState& s : dc->saved)
        ReleaseState(s);
    dc->saved.clear();
    dc->state = DcState{};
    Destroy(dc);
}

// Out-of-range indices, and in-range ones the constructor never filled, both give null.
GdiObject* Stock(int index)
{
    if (index < 0 || index >= static_cast<int>(TheStock().objects.size()))
        return nullptr;
    return TheStock().objects[static_cast<size_t>(index)];
}

BitmapImpl* DefaultBitmap()
{
    return TheStock().defaultBitmap;
}

// A high byte of 0x01 means a palette index in the low 16 bits, looked up in the DC's selected
// palette. For example, 0x01000003 reads entry 3. With no DC, no palette, or an index past the
// end, the result is 0. Any other high byte is stripped, so 0x02FF0000 resolves as 0x00FF0000.
std::uint32_t ResolveColor(DcImpl* dc, COLORREF c)
{
    if ((c >> 24) == 0x01) {
        const PaletteImpl* pal = dc != nullptr ? dc->state.palette : nullptr;
        const size_t i = c & 0xFFFF;
        if (pal == nullptr || i >= pal->entries.size())
            return 0;
        const PALETTEENTRY& e = pal->entries[i];
        return ToPixel(RGB(e.peRed, e.peGreen, e.peBlue));
    }
    // Plain and palette-relative colours alike are true colours here; any
    // other high byte is ignored rather than refused.
    return ToPixel(c & 0x00FFFFFF);
}

} // namespace platform::gdi

// Clears the surface pointer of every window DC that refers to this surface, so those DCs remain
// registered but detached. Memory DCs are skipped, and nothing happens once the registry is gone.
void platform::DetachSurfaceDCs(const Surface* surface)
{
    using namespace platform::gdi;
    if (surface == nullptr || !g_registryAlive)
        return;
    for (auto& [key, entry] : TheRegistry().entries) {
        if (entry.obj->objectType != OBJ_DC)
            continue;
        auto* dc = static_cast<DcImpl*>(entry.obj.get());
        if (dc->surface == surface)
            dc->surface = nullptr;
    }
}

using namespace platform::gdi;

// ---------------------------------------------------------------------------

DWORD GetSysColor(int index)
{
    // Valid indices run from 0 to 30; anything else gives 0.
    if (index < 0 || index >= static_cast<int>(kSysColors.size()))
        return 0;
    return kSysColors[static_cast<size_t>(index)];
}

// One brush per index, created on first request and registered as stock, so DeleteObject on it
// succeeds without freeing it. The cache is rebuilt if the remembered pointer is no longer
// registered.
HBRUSH GetSysColorBrush(int index)
{
    static std::array<BrushImpl*, kSysColors.size()> brushes{};
    if (index < 0 || index >= static_cast<int>(brushes.size()))
        return nullptr;
    BrushImpl*& b = brushes[static_cast<size_t>(index)];
    if (b == nullptr || !IsLive(b)) {
        auto made = MakeSolidBrush(GetSysColor(index));
        b = made.get();
        RegisterObject(std::move(made), true);
    }
    return b;
}

HGDIOBJ GetStockObject(int index)
{
    return Stock(index);
}

// DCs are refused here because they go through DestroyDc. Stock objects report success but are
// kept. A selected object is only marked, and Release destroys it when its last selection is
// dropped.
BOOL DeleteObject(HGDIOBJ obj)
{
    Entry* e = Find(obj);
    if (e == nullptr || e->obj->objectType == OBJ_DC || e->obj->objectType == OBJ_MEMDC)
        return FALSE;
    if (e->stock)
        return TRUE;
    if (e->refs > 0) {
        e->deletePending = true;
        return TRUE;
    }
    Destroy(obj);
    return TRUE;
}

// Unknown or destroyed handles give 0.
DWORD GetObjectType(HGDIOBJ obj)
{
    Entry* e = Find(obj);
    return e == nullptr ? 0 : static_cast<DWORD>(e->obj->objectType);
}

namespace {
// A null buffer asks for the size, so needed is returned. Otherwise the copy is truncated to the
// buffer: needed 24 with size 8 copies and returns 8, while a size of zero or less returns 0.
int CopyOut(const void* src, int needed, int size, void* buf)
{
    if (buf == nullptr)
        return needed;
    const int n = std::min(needed, size);
    if (n <= 0)
        return 0;
    std::memcpy(buf, src, static_cast<size_t>(n));
    return n;
}
} // namespace

// Each branch fills a stack structure and copies it out through CopyOut, so the buffer-size rules
// are the same for every kind. Unrecognised handles return 0.
int GetObject(HGDIOBJ obj, int size, void* buf)
{
    if (BitmapImpl* b = AsBitmap(obj)) {
        BITMAP bm;
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmBitsPixel = static_cast<WORD>(b->bitsPixel);
        // Rows are rounded up to whole 16-bit words. Width 10 at 1 bit gives (10+15)/16*2 = 2
        // bytes, and width 10 at 32 bits gives (320+15)/16*2 = 40 bytes.
        bm.bmWidthBytes = ((b->width * b->bitsPixel + 15) / 16) * 2;
        bm.bmPlanes = 1;
        bm.bmBits = b->dibSection ? static_cast<void*>(b->pixels.data()) : nullptr;
        return CopyOut(&bm, sizeof bm, size, buf);
    }
    if (BrushImpl* b = AsBrush(obj)) {
        LOGBRUSH lb;
        lb.lbStyle = b->style;
        lb.lbColor = b->color;
        return CopyOut(&lb, sizeof lb, size, buf);
    }
    if (PenImpl* p = AsPen(obj)) {
        LOGPEN lp;
        lp.lopnStyle = static_cast<UINT>(p->style);
        lp.lopnWidth.x = p->width;
        lp.lopnColor = p->color;
        return CopyOut(&lp, sizeof lp, size, buf);
    }
    if (FontImpl* f = AsFont(obj))
        return CopyOut(&f->lf, sizeof f->lf, size, buf);
    // For a palette, only the entry count is written, as a WORD.
    if (PaletteImpl* p = AsPalette(obj)) {
        const WORD n = static_cast<WORD>(p->entries.size());
        return CopyOut(&n, sizeof n, size, buf);
    }
    return 0;
}

namespace {
// The new object is counted before the old one is released. Reselecting the object already in the
// slot therefore goes from refs 1 to 2 and back to 1, instead of hitting zero and being destroyed
// if a delete was pending. The returned pointer may already be destroyed by the Release.
template <class T> T* Swap(T*& slot, T* next)
{
    T* old = slot;
    AddRef(next);
    slot = next;
    Release(old);
    return old;
}
} // namespace

namespace {
// Only memory DCs accept bitmaps. A bitmap already owned by a different DC is refused with null
// and nothing changes. The old bitmap's owner mark is cleared before the swap, and the shared
// default bitmap is never marked.
BitmapImpl* SelectBitmap(DcImpl* dc, BitmapImpl* b)
{
    if (dc->kind != DcKind::Memory)
        return nullptr;
    // A bitmap can be in one device context at a time (the default bitmap
    // is shared by all of them).
    if (b != DefaultBitmap() && b->selectedInto != nullptr && b->selectedInto != dc)
        return nullptr;
    BitmapImpl* old = dc->state.bitmap;
    if (old != nullptr && old->selectedInto == dc)
        old->selectedInto = nullptr;
    if (b != DefaultBitmap())
        b->selectedInto = dc;
    return Swap(dc->state.bitmap, b);
}
} // namespace

// The previous object may be freed by the swap (it was deleted while
// selected), so the result is only ever converted upwards.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ obj)
{
    // Handle types are checked in turn. Because As demands an exact type match, at most one branch
    // applies.
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return nullptr;
    if (PenImpl* p = AsPen(obj))
        return Swap(dc->state.pen, p);
    if (BrushImpl* b = AsBrush(obj))
        return Swap(dc->state.brush, b);
    if (FontImpl* f = AsFont(obj))
        return Swap(dc->state.font, f);
    if (BitmapImpl* b = AsBitmap(obj))
        return SelectBitmap(dc, b);
    // A region is forwarded to SelectClipRgn rather than held in a slot, so no previous region is
    // returned.
    if (RegionImpl* r = AsRegion(obj)) {
        SelectClipRgn(hdc, r);
        return nullptr;
    }
    return nullptr;
}

// The typed overloads follow the same paths as the generic one but return null when either handle
// is not of the expected kind.
HBITMAP SelectObject(HDC hdc, HBITMAP obj)
{
    DcImpl* dc = AsDc(hdc);
    BitmapImpl* b = AsBitmap(obj);
    return dc != nullptr && b != nullptr ? SelectBitmap(dc, b) : nullptr;
}
HBRUSH SelectObject(HDC hdc, HBRUSH obj)
{
    DcImpl* dc = AsDc(hdc);
    BrushImpl* b = AsBrush(obj);
    return dc != nullptr && b != nullptr ? Swap(dc->state.brush, b) : nullptr;
}
HPEN SelectObject(HDC hdc, HPEN obj)
{
    DcImpl* dc = AsDc(hdc);
    PenImpl* p = AsPen(obj);
    return dc != nullptr && p != nullptr ? Swap(dc->state.pen, p) : nullptr;
}
HFONT SelectObject(HDC hdc, HFONT obj)
{
    DcImpl* dc = AsDc(hdc);
    FontImpl* f = AsFont(obj);
    return dc != nullptr && f != nullptr ? Swap(dc->state.font, f) : nullptr;
}

// Returns the object currently in the slot, which can be null if nothing was ever selected there.
// Regions are not stored and so cannot be queried.
HGDIOBJ GetCurrentObject(HDC hdc, UINT type)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return nullptr;
    switch (type) {
    case OBJ_PEN:
        return dc->state.pen;
    case OBJ_BRUSH:
        return dc->state.brush;
    case OBJ_FONT:
        return dc->state.font;
    case OBJ_PAL:
        return dc->state.palette;
    case OBJ_BITMAP:
        return dc->state.bitmap;
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Brushes, pens

HBRUSH CreateSolidBrush(COLORREF c)
{
    return Register(MakeSolidBrush(c));
}

// The pixels are copied into the brush through View, walking rows from y = 0, with the high byte
// masked off. Later changes to the bitmap therefore leave the brush unchanged. Zero or negative
// sizes are refused.
HBRUSH CreatePatternBrush(HBITMAP hbmp)
{
    BitmapImpl* bmp = AsBitmap(hbmp);
    if (bmp == nullptr || bmp->width <= 0 || bmp->height <= 0)
        return nullptr;
    auto b = std::make_unique<BrushImpl>();
    b->style = BS_PATTERN;
    b->patternWidth = bmp->width;
    b->patternHeight = bmp->height;
    b->monoPattern = bmp->bitsPixel == 1;
    const PixelView v = bmp->View();
    b->pattern.reserve(static_cast<size_t>(bmp->width) * static_cast<size_t>(bmp->height));
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x)
            b->pattern.push_back(v.At(x, y) & 0x00FFFFFF);
    return Register(std::move(b));
}

// For BS_PATTERN, lbHatch is read as a bitmap handle. Styles other than the four handled give
// null.
HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (lb == nullptr)
        return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID:
    case BS_HATCHED: // hatches are not drawn by anything here; solid is the kind fallback
        return CreateSolidBrush(lb->lbColor);
    case BS_NULL: {
        auto b = std::make_unique<BrushImpl>();
        b->style = BS_NULL;
        return Register(std::move(b));
    }
    case BS_PATTERN:
        return CreatePatternBrush(reinterpret_cast<HBITMAP>(lb->lbHatch));
    default:
        return nullptr;
    }
}

// Styles outside the range from PS_SOLID to PS_INSIDEFRAME are refused. Widths below one are
// raised to one by MakePen.
HPEN CreatePen(int style, int width, COLORREF c)
{
    if (style < PS_SOLID || style > PS_INSIDEFRAME)
        return nullptr;
    return Register(MakePen(style, width, c));
}

HPEN CreatePenIndirect(const LOGPEN* lp)
{
    if (lp == nullptr)
        return nullptr;
    return CreatePen(static_cast<int>(lp->lopnStyle), lp->lopnWidth.x, lp->lopnColor);
}

// ---------------------------------------------------------------------------
// Palettes

HPALETTE CreatePalette(std::span<const PALETTEENTRY> entries)
{
    // An empty palette is refused, and the entries are copied so the caller's array need not
    // outlive the palette.
    if (entries.empty())
        return nullptr;
    auto p = std::make_unique<PaletteImpl>();
    p->entries.assign(entries.begin(), entries.end());
    return Register(std::move(p));
}

HPALETTE CreatePalette(const LOGPALETTE* lp)
{
    if (lp == nullptr || lp->palNumEntries == 0)
        return nullptr;
    // palNumEntries entries are read starting at palPalEntry.
    return CreatePalette(std::span<const PALETTEENTRY>(lp->palPalEntry, lp->palNumEntries));
}

// The third argument is ignored. The previous palette is returned through Swap with the same
// reference rules as pens and brushes.
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL)
{
    DcImpl* dc = AsDc(hdc);
    PaletteImpl* p = AsPalette(pal);
    if (dc == nullptr || p == nullptr)
        return nullptr;
    return Swap(dc->state.palette, p);
}

UINT RealizePalette(HDC hdc)
{
    // A true-colour display maps no entries.
    return AsDc(hdc) != nullptr ? 0 : static_cast<UINT>(-1);
}

// A null buffer returns the total count, and a start at or past the end returns 0. Otherwise count
// is clipped to what remains: total 20, start 18 and count 5 copies 2 entries.
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* entries)
{
    PaletteImpl* p = AsPalette(pal);
    if (p == nullptr)
        return 0;
    const UINT total = static_cast<UINT>(p->entries.size());
    if (entries == nullptr)
        return total;
    if (start >= total)
        return 0;
    const UINT n = std::min(count, total - start);
    std::copy_n(p->entries.begin() + start, n, entries);
    return n;
}

// Picks the entry with the smallest squared RGB distance, and ties keep the earlier index. An
// empty palette returns 0.
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF c)
{
    PaletteImpl* p = AsPalette(pal);
    if (p == nullptr)
        return CLR_INVALID;
    UINT best = 0;
    long bestDist = -1;
    for (size_t i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY& e = p->entries[i];
        const long dr = e.peRed - GetRValue(c), dg = e.peGreen - GetGValue(c),
                   db = e.peBlue - GetBValue(c);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = static_cast<UINT>(i);
        }
    }
    return best;
}

// ---------------------------------------------------------------------------
// Regions

HRGN CreateRectRgn(int left, int top, int right, int bottom)
{
    // Corners are normalised first, so (10, 5, 2, 8) becomes the rectangle {2, 5, 10, 8}.
    auto r = std::make_unique<RegionImpl>();
    r->region.SetRect(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                           std::max(top, bottom)});
    return Register(std::move(r));
}

HRGN CreateRectRgnIndirect(const RECT* rc)
{
    return rc == nullptr ? nullptr : CreateRectRgn(rc->left, rc->top, rc->right, rc->bottom);
}

// The result is built in a copy of a and assigned only at the end, so dst may be the same region
// as a or b. For RGN_COPY, b may be invalid. An unknown mode returns ERROR with dst unchanged.
int CombineRgn(HRGN hdst, HRGN ha, HRGN hb, int mode)
{
    RegionImpl* dst = AsRegion(hdst);
    RegionImpl* a = AsRegion(ha);
    RegionImpl* b = AsRegion(hb);
    if (dst == nullptr || a == nullptr || (mode != RGN_COPY && b == nullptr))
        return ERROR;
    platform::ClipRegion result = a->region;
    switch (mode) {
    case RGN_AND:
        result.Intersect(b->region);
        break;
    case RGN_OR:
        result.Unite(b->region);
        break;
    case RGN_XOR:
        result.Xor(b->region);
        break;
    case RGN_DIFF:
        result.Subtract(b->region);
        break;
    case RGN_COPY:
        break;
    default:
        return ERROR;
    }
    dst->region = std::move(result);
    return dst->region.Kind();
}

// Corners are normalised the same way as in CreateRectRgn.
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom)
{
    RegionImpl* r = AsRegion(rgn);
    if (r == nullptr)
        return FALSE;
    r->region.SetRect(RECT{std::min(left, right), std::min(top, bottom), std::max(left, right),
                           std::max(top, bottom)});
    return TRUE;
}

int OffsetRgn(HRGN rgn, int dx, int dy)
{
    RegionImpl* r = AsRegion(rgn);
    if (r == nullptr)
        return ERROR;
    r->region.Offset(dx, dy);
    return r->region.Kind();
}

int GetRgnBox(HRGN rgn, RECT* box)
{
    RegionImpl* r = AsRegion(rgn);
    if (r == nullptr || box == nullptr)
        return ERROR;
    *box = r->region.Bounds();
    return r->region.Kind();
}

BOOL PtInRegion(HRGN rgn, int x, int y)
{
    RegionImpl* r = AsRegion(rgn);
    return r != nullptr && r->region.Contains(x, y);
}

BOOL RectInRegion(HRGN rgn, const RECT* rc)
{
    RegionImpl* r = AsRegion(rgn);
    return r != nullptr && rc != nullptr && r->region.Overlaps(*rc);
}

BOOL EqualRgn(HRGN a, HRGN b)
{
    RegionImpl* ra = AsRegion(a);
    RegionImpl* rb = AsRegion(b);
    return ra != nullptr && rb != nullptr && ra->region.SameArea(rb->region);
}

// An invalid handle gives an empty list rather than an error.
std::vector<RECT> GetRegionRects(HRGN rgn)
{
    RegionImpl* r = AsRegion(rgn);
    return r == nullptr ? std::vector<RECT>{} : r->region.Sorted();
}

namespace platform {

bool IsLiveObject(HGDIOBJ h)
{
    return gdi::IsLive(h);
}

bool IsDeviceContext(HDC h)
{
    return gdi::AsDc(h) != nullptr;
}

// Replaces any earlier hook, and passing null stops the notifications.
void SetObjectGoneHook(ObjectGoneHook hook)
{
    gdi::g_objectGone = hook;
}

} // namespace platform
