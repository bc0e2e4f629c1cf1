// The registry of drawing objects: it owns every live object, knows the
// stock ones and the selection references that keep a deleted object alive,
// finds objects by kind, and answers the calls that apply to any object
// (DeleteObject, GetObjectType, GetObject).

#include "platform/gdi/internal/GdiImpl.h"

#include "platform/gdi/GdiSystem.h"
#include "platform/gdi/ObjectRegistry.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace platform::gdi {
namespace {

// refs counts the selections that hold the object. deletePending marks a DeleteObject that arrived
// while refs was above zero, so the last Release destroys the object. Stock objects are destroyed
// by neither path.
struct Entry
{
    std::unique_ptr<GdiObject> obj;
    bool stock = false;
    int refs = 0;
    bool deletePending = false;
};

// When set, it is called with each object just before that object is destroyed.
platform::ObjectGoneHook g_objectGone = nullptr;

// Objects that outlive the registry at exit (static wrappers) must find it
// gone rather than destroyed.
bool g_registryAlive = false;

struct Registry
{
    Registry() { g_registryAlive = true; }
    ~Registry() { g_registryAlive = false; }
    std::unordered_map<const GdiObject*, Entry> entries;
};

Registry& TheRegistry()
{
    static Registry registry;
    return registry;
}

// Once the static registry has been destroyed at exit, every lookup answers null, so late calls
// see an unknown handle.
Entry* Find(const GdiObject* h)
{
    if (h == nullptr || !g_registryAlive)
        return nullptr;
    auto& entries = TheRegistry().entries;
    auto it = entries.find(h);
    return it == entries.end() ? nullptr : &it->second;
}

// Returns null when the handle is unknown or of another kind, so each AsX rejects handles of the
// other kinds.
template <class T> T* As(HGDIOBJ h, int type)
{
    Entry* e = Find(h);
    if (e == nullptr || e->obj->objectType != type)
        return nullptr;
    return static_cast<T*>(e->obj.get());
}

} // namespace

// The hook sees the object while it still exists. The entry is moved out and erased before the
// object dies at the end of this function, so any Release its destructor makes finds the map
// already consistent.
void DestroyObject(const GdiObject* obj)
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

void AddRef(GdiObject* obj)
{
    if (Entry* e = Find(obj))
        ++e->refs;
}

// Unknown handles are ignored, and the count never goes below zero.
void Release(GdiObject* obj)
{
    Entry* e = Find(obj);
    if (e == nullptr)
        return;
    if (e->refs > 0)
        --e->refs;
    if (e->refs == 0 && e->deletePending && !e->stock)
        DestroyObject(obj);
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

// Accepts both window and memory device contexts.
DcImpl* AsDc(HDC h)
{
    Entry* e = Find(h);
    if (e == nullptr || (e->obj->objectType != OBJ_DC && e->obj->objectType != OBJ_MEMDC))
        return nullptr;
    return static_cast<DcImpl*>(e->obj.get());
}

} // namespace platform::gdi

// Only window DCs (OBJ_DC) bound to this surface lose it; memory DCs keep their targets.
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

namespace platform {

bool IsLiveObject(HGDIOBJ h)
{
    return gdi::IsLive(h);
}

bool IsDeviceContext(HDC h)
{
    return gdi::AsDc(h) != nullptr;
}

void SetObjectGoneHook(ObjectGoneHook hook)
{
    gdi::g_objectGone = hook;
}

} // namespace platform

using namespace platform::gdi;

namespace {
// A null buffer asks for the size. Otherwise it copies as many bytes as both needed and size allow
// and returns that count, or 0 when size is not positive.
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

// Device contexts are refused. Stock objects report success but stay. An object that is still
// selected is only marked and goes on its last Release.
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
    DestroyObject(obj);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ obj)
{
    Entry* e = Find(obj);
    return e == nullptr ? 0 : static_cast<DWORD>(e->obj->objectType);
}

int GetObject(HGDIOBJ obj, int size, void* buf)
{
    if (BitmapImpl* b = AsBitmap(obj)) {
        BITMAP bm;
        bm.bmWidth = b->width;
        bm.bmHeight = b->height;
        bm.bmBitsPixel = static_cast<WORD>(b->bitsPixel);
        // Rows are rounded up to whole 16-bit words. Width 3 at 24 bits is 72 bits, (72 + 15) / 16
        // gives 5 words, so 10 bytes.
        bm.bmWidthBytes = ((b->width * b->bitsPixel + 15) / 16) * 2;
        bm.bmPlanes = 1;
        // Only DIB sections expose their pixels.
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
    if (PaletteImpl* p = AsPalette(obj)) {
        // A palette reports its entry count as a single WORD.
        const WORD n = static_cast<WORD>(p->entries.size());
        return CopyOut(&n, sizeof n, size, buf);
    }
    return 0;
}
