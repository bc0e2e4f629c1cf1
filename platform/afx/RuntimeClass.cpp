/*
 * Keeps a registry of run-time class records, filled by the IMPLEMENT macros' static initializers,
 * and answers lookups by name and tests along the base-class chain.
 */
#include "platform/afx/RuntimeClass.h"

#include "platform/afx/CmdTarget.h"

#include <cstring>
#include <vector>

namespace {

std::vector<CRuntimeClass*>& Classes()
{
    // A function-local static exists before its first use, so registrations made by other files'
    // static initializers always find it ready.
    static std::vector<CRuntimeClass*> classes;
    return classes;
}

} // namespace

CCmdTarget* CRuntimeClass::CreateObject() const
{
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c != nullptr;
         c = c->m_pfnGetBaseClass ? c->m_pfnGetBaseClass() : nullptr) {
        if (c == base)
            return TRUE;
    }
    return FALSE;
}

CRuntimeClass* CRuntimeClass::FromName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    // Linear scan; when two classes share a name, the one registered first wins.
    for (CRuntimeClass* c : Classes()) {
        if (std::strcmp(c->m_lpszClassName, name) == 0)
            return c;
    }
    return nullptr;
}

bool CRuntimeClass::Register(CRuntimeClass* cls)
{
    Classes().push_back(cls);
    return true;
}
