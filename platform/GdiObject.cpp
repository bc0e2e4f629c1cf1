/*
 * Ties GDI handles to their wrapper objects through the registry in platform::gdi. Attach
 * registers a wrapper as the permanent one for its handle and Detach unregisters it. Temporary
 * wrappers never delete their handle.
 */
#include "platform/GdiObject.h"
#include "platform/GdiImpl.h"

CGdiObject::~CGdiObject()
{
    if (!m_temporary)
        DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h)
{
    return FromHandleAs<CGdiObject>(h);
}

CGdiObject* CGdiObject::FindWrapper(HGDIOBJ h)
{
    return platform::gdi::FindWrapper(h);
}

bool CGdiObject::IsLiveHandle(HGDIOBJ h)
{
    return platform::gdi::IsLive(h);
}

void CGdiObject::AdoptTemporary(HGDIOBJ h, std::unique_ptr<CGdiObject> wrapper)
{
    platform::gdi::AdoptTemporaryWrapper(h, std::move(wrapper));
}

BOOL CGdiObject::Attach(HGDIOBJ h)
{
    // Refuses a null handle, a wrapper that already holds one, or a handle the registry does not
    // report as live.
    if (h == nullptr || m_hObject != nullptr || !platform::gdi::IsLive(h))
        return FALSE;
    m_hObject = h;
    platform::gdi::SetPermanentWrapper(h, this);
    return TRUE;
}

HGDIOBJ CGdiObject::Detach()
{
    HGDIOBJ h = m_hObject;
    // Clears the registration only when this object is the one registered, so detaching a second
    // wrapper of the same handle leaves the first in place.
    if (h != nullptr && !m_temporary && platform::gdi::FindWrapper(h) == this)
        platform::gdi::SetPermanentWrapper(h, nullptr);
    m_hObject = nullptr;
    return h;
}

BOOL CGdiObject::DeleteObject()
{
    if (m_hObject == nullptr || m_temporary)
        return FALSE;
    // Detaching first means the registry no longer points at this object by the time the handle is
    // freed.
    return ::DeleteObject(Detach());
}

BOOL CGdiObject::CreateStockObject(int index)
{
    return Attach(::GetStockObject(index));
}
