#pragma once

// Run-time class information: the class's name, its base, and for classes
// declared DYNCREATE a way to make an instance from the information alone.
//
//   class CVelComboBox : public CWnd { DECLARE_DYNAMIC(CVelComboBox) ... };
//   IMPLEMENT_DYNAMIC(CVelComboBox, CWnd)
//   ...
//   if (wnd->IsKindOf(RUNTIME_CLASS(CVelComboBox))) ...

#include "platform/base/WinTypes.h"

class CCmdTarget;

struct CRuntimeClass
{
    const char* m_lpszClassName;
    int m_nObjectSize;
    CCmdTarget* (*m_pfnCreateObject)();
    CRuntimeClass* (*m_pfnGetBaseClass)();

    // A new instance (DYNCREATE classes), else null.
    CCmdTarget* CreateObject() const;
    BOOL IsDerivedFrom(const CRuntimeClass* base) const;
    // A class declared with IMPLEMENT_DYNAMIC/DYNCREATE, by name.
    static CRuntimeClass* FromName(const char* name);
    static bool Register(CRuntimeClass* cls);
};

// The tables read best laid out by hand.
// clang-format off
#define RUNTIME_CLASS(cls) (&cls::class##cls)

#define DECLARE_DYNAMIC(cls)                                                                       \
public:                                                                                            \
    static CRuntimeClass class##cls;                                                               \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(cls)                                                                     \
    DECLARE_DYNAMIC(cls)                                                                           \
    static CCmdTarget* CreateObject();

#define AFX_IMPLEMENT_RUNTIME(cls, base, create)                                                   \
    CRuntimeClass cls::class##cls = {#cls, static_cast<int>(sizeof(cls)), create,                  \
                                     []() -> CRuntimeClass* { return RUNTIME_CLASS(base); }};      \
    CRuntimeClass* cls::GetRuntimeClass() const { return RUNTIME_CLASS(cls); }                     \
    [[maybe_unused]] static const bool afxRegistered##cls = CRuntimeClass::Register(RUNTIME_CLASS(cls));

#define IMPLEMENT_DYNAMIC(cls, base) AFX_IMPLEMENT_RUNTIME(cls, base, nullptr)

#define IMPLEMENT_DYNCREATE(cls, base)                                                             \
    CCmdTarget* cls::CreateObject() { return new cls; }                                            \
    AFX_IMPLEMENT_RUNTIME(cls, base, &cls::CreateObject)
// clang-format on
