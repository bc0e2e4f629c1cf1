#pragma once

#include "platform/afx/MessageMap.h"
#include "platform/afx/RuntimeClass.h"

// The root of every class with a message map: windows and the application.
class CCmdTarget
{
public:
    CCmdTarget() = default;
    virtual ~CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;

    // Runs the handler mapped to command `id` with notification `code`;
    // FALSE when there is none.
    virtual BOOL OnCmdMsg(UINT id, int code);

    static CRuntimeClass classCCmdTarget;
    virtual CRuntimeClass* GetRuntimeClass() const;
    BOOL IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

    // The first entry for the message, searching this class's map, then its
    // bases'.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message, UINT code, UINT id) const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
