/*
 * The root of the message-map chain and the lookup that walks it. Each class's map points to its
 * base's map through pfnGetBaseMap, and this class's map ends the chain with no base.
 * FindMessageEntry searches from the most derived map down, so a derived entry takes precedence
 * over a base entry for the same message. OnCmdMsg uses the search to dispatch WM_COMMAND.
 */
#include "platform/afx/CmdTarget.h"

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // Holds only the terminating entry, whose null pfn stops the inner loop at once.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT code, UINT id) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn != nullptr; ++e) {
            // Ids match inclusively from nID to nLastID, which lets one entry cover a command
            // range.
            if (e->nMessage == message && e->nCode == code && id >= e->nID && id <= e->nLastID)
                return e;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code)
{
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, static_cast<UINT>(code), id);
    if (e == nullptr)
        return FALSE;
    bool handled = true;
    // Id and code are packed into wParam as a WM_COMMAND would carry them, and the handler may
    // clear `handled` to report the command as not taken.
    e->pfn(this, MAKEWPARAM(static_cast<WORD>(id), static_cast<WORD>(code)), 0, handled);
    return handled ? TRUE : FALSE;
}

// No base class is recorded, since this class is the root of the hierarchy.
CRuntimeClass CCmdTarget::classCCmdTarget = {"CCmdTarget", static_cast<int>(sizeof(CCmdTarget)),
                                             nullptr, nullptr};

CRuntimeClass* CCmdTarget::GetRuntimeClass() const
{
    return &classCCmdTarget;
}
