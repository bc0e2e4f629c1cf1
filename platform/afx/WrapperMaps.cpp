/*
 * Records, per drawing handle, which framework object stands for it: a permanent wrapper the
 * program registered and does not hand over, and a temporary one owned here, kept separately for
 * GDI objects and device contexts. Lookups return the permanent wrapper before the temporary. The
 * map is built on first use by TheMaps, which also installs OnObjectGone as the platform's hook.
 * When a handle's object goes away, its permanent wrappers lose the handle and its temporaries are
 * destroyed with the entry.
 */
#include "platform/afx/internal/WrapperMaps.h"

#include "platform/gdi/ObjectRegistry.h"

#include <unordered_map>

namespace afx {
namespace {

struct Wrappers
{
    CGdiObject* permanent = nullptr;
    std::unique_ptr<CGdiObject> temporary;
    CDC* permanentDc = nullptr;
    std::unique_ptr<CDC> temporaryDc;
};

// Wrappers that outlive the maps at exit (static objects) must find them
// gone rather than destroyed.
bool g_mapsAlive = false;

struct Maps
{
    Maps() { g_mapsAlive = true; }
    ~Maps() { g_mapsAlive = false; }
    std::unordered_map<HGDIOBJ, Wrappers> byHandle;
};

void OnObjectGone(HGDIOBJ h);

Maps& TheMaps()
{
    static Maps maps;
    // Runs once, on the first call, so the hook is installed before any entry can exist.
    static const bool hooked = (platform::SetObjectGoneHook(OnObjectGone), true);
    (void)hooked;
    return maps;
}

Wrappers* Find(HGDIOBJ h)
{
    if (h == nullptr || !g_mapsAlive)
        return nullptr;
    auto& byHandle = TheMaps().byHandle;
    auto it = byHandle.find(h);
    return it == byHandle.end() ? nullptr : &it->second;
}

Wrappers* FindOrAdd(HGDIOBJ h)
{
    // Only handles the platform reports live get an entry; Find never adds one.
    if (h == nullptr || !platform::IsLiveObject(h))
        return nullptr;
    Maps& maps = TheMaps();
    return g_mapsAlive ? &maps.byHandle[h] : nullptr;
}

void OnObjectGone(HGDIOBJ h)
{
    if (!g_mapsAlive)
        return;
    auto& byHandle = TheMaps().byHandle;
    auto it = byHandle.find(h);
    if (it == byHandle.end())
        return;
    if (it->second.permanent != nullptr)
        it->second.permanent->m_hObject = nullptr;
    if (it->second.permanentDc != nullptr)
        it->second.permanentDc->m_hDC = nullptr;
    // Move out first: a temporary wrapper's destructor must not find itself.
    Wrappers dead = std::move(it->second);
    byHandle.erase(it);
}

} // namespace

CGdiObject* FindWrapper(HGDIOBJ h)
{
    Wrappers* w = Find(h);
    if (w == nullptr)
        return nullptr;
    return w->permanent != nullptr ? w->permanent : w->temporary.get();
}

void SetPermanentWrapper(HGDIOBJ h, CGdiObject* wrapper)
{
    // A null wrapper only clears an existing entry and never creates one.
    if (Wrappers* w = wrapper != nullptr ? FindOrAdd(h) : Find(h))
        w->permanent = wrapper;
}

void AdoptTemporaryWrapper(HGDIOBJ h, std::unique_ptr<CGdiObject> wrapper)
{
    // If the handle is not live, the wrapper is destroyed when this returns.
    if (Wrappers* w = FindOrAdd(h))
        w->temporary = std::move(wrapper);
}

CDC* FindDcWrapper(HDC h)
{
    Wrappers* w = Find(h);
    if (w == nullptr)
        return nullptr;
    return w->permanentDc != nullptr ? w->permanentDc : w->temporaryDc.get();
}

void SetPermanentDcWrapper(HDC h, CDC* wrapper)
{
    if (Wrappers* w = wrapper != nullptr ? FindOrAdd(h) : Find(h))
        w->permanentDc = wrapper;
}

void AdoptTemporaryDcWrapper(HDC h, std::unique_ptr<CDC> wrapper)
{
    if (Wrappers* w = FindOrAdd(h))
        w->temporaryDc = std::move(wrapper);
}

} // namespace afx
