#pragma once

#include "platform/gdi/Gdi.h"

#include <memory>

// Owner of one drawing object handle: the object is deleted with the
// wrapper unless it was detached first. Wrappers handed out by FromHandle
// are temporary: they belong to the handle and never delete it.
class CGdiObject
{
public:
    CGdiObject() = default;
    virtual ~CGdiObject();
    CGdiObject(const CGdiObject&) = delete;
    CGdiObject& operator=(const CGdiObject&) = delete;

    static CGdiObject* FromHandle(HGDIOBJ h);

    operator HGDIOBJ() const { return m_hObject; }
    HGDIOBJ GetSafeHandle() const { return m_hObject; }
    BOOL Attach(HGDIOBJ h);
    HGDIOBJ Detach();
    BOOL DeleteObject();
    BOOL CreateStockObject(int index);
    int GetObject(int size, void* buf) const { return ::GetObject(m_hObject, size, buf); }
    UINT GetObjectType() const { return ::GetObjectType(m_hObject); }
    BOOL UnrealizeObject() { return m_hObject != nullptr; }

    HGDIOBJ m_hObject = nullptr;

protected:
    // Wrapper of type T for h: the permanent one attached to h if it is a T,
    // else a temporary one owned by the handle.
    template <class T> static T* FromHandleAs(HGDIOBJ h);
    static CGdiObject* FindWrapper(HGDIOBJ h);
    static bool IsLiveHandle(HGDIOBJ h);
    static void AdoptTemporary(HGDIOBJ h, std::unique_ptr<CGdiObject> wrapper);

private:
    bool m_temporary = false;
};

template <class T> T* CGdiObject::FromHandleAs(HGDIOBJ h)
{
    // A stale handle (an object already freed) has no wrapper.
    if (h == nullptr || !IsLiveHandle(h))
        return nullptr;
    if (T* found = dynamic_cast<T*>(FindWrapper(h)))
        return found;
    auto made = std::make_unique<T>();
    T* raw = made.get();
    raw->m_hObject = h;
    raw->m_temporary = true;
    AdoptTemporary(h, std::move(made));
    return raw;
}
