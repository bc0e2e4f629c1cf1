/*
 * Connects CGdiObject to the wrapper maps. Attach registers an object as the permanent wrapper of
 * its handle, and Detach unregisters it. Temporary wrappers made for unknown handles are owned by
 * the map and never delete their handle.
 */
#include "platform/afx/GdiObject.h"
#include "platform/afx/internal/WrapperMaps.h"
#include "platform/gdi/ObjectRegistry.h"

CGdiObject::~CGdiObject()
{
    // A temporary wrapper leaves its handle alone, while a permanent one deletes the handle it
    // still holds.
    if (!m_temporary)
        DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h)
{
    return FromHandleAs<CGdiObject>(h);
}

CGdiObject* CGdiObject::FindWrapper(HGDIOBJ h)
{
    return afx::FindWrapper(h);
}

bool CGdiObject::IsLiveHandle(HGDIOBJ h)
{
    return platform::IsLiveObject(h);
}

void CGdiObject::AdoptTemporary(HGDIOBJ h, std::unique_ptr<CGdiObject> wrapper)
{
    afx::AdoptTemporaryWrapper(h, std::move(wrapper));
}

BOOL CGdiObject::Attach(HGDIOBJ h)
{
    // Attaching fails for a null or dead handle, or when this object already holds one.
    if (h == nullptr || m_hObject != nullptr || !platform::IsLiveObject(h))
        return FALSE;
    m_hObject = h;
    afx::SetPermanentWrapper(h, this);
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    // The registry entry is cleared only when it still names this object.
    if (h != nullptr && !m_temporary && afx::FindWrapper(h) == this)
        afx::SetPermanentWrapper(h, nullptr);
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == nullptr || m_temporary)
        return FALSE;
    // Detach runs first so that the registry drops the handle before it is deleted.
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int index)
{
    return Attach(::GetStockObject(index));
}
