// Pop-up menus: the items live here until DestroyMenu; the display shows
// them only while TrackPopupMenu runs.

#include "internal/WindowSystem.h"

#include <map>
#include <memory>
#include <vector>

namespace {

// Only the flag bits AppendMenu keeps are stored in state; a separator keeps id 0 and empty text.
struct MenuItem
{
    UINT id = 0;
    std::string text;
    UINT state = 0; // MF_CHECKED, MF_GRAYED, MF_DISABLED, MF_SEPARATOR, MFT_RADIOCHECK
};

struct Menu
{
    std::vector<MenuItem> items;
};

// Built on first use as a function-local static; it owns every live Menu, keyed by the handle
// CreatePopupMenu returns.
std::map<HMENU, std::unique_ptr<Menu>>& Menus()
{
    static std::map<HMENU, std::unique_ptr<Menu>> menus;
    return menus;
}

// Returns null for a handle that was never created or has been destroyed, so every entry point
// below checks it first.
Menu* Find(HMENU menu)
{
    auto it = Menus().find(menu);
    return it == Menus().end() ? nullptr : it->second.get();
}

// By position, the index counts separators too, and an index past the end gives null; by command,
// the first non-separator with a matching id wins, so duplicate ids always resolve to the earliest
// item.
MenuItem* FindItem(HMENU menu, UINT item, UINT flags)
{
    Menu* m = Find(menu);
    if (m == nullptr)
        return nullptr;
    if (flags & MF_BYPOSITION)
        return item < m->items.size() ? &m->items[item] : nullptr;
    for (MenuItem& i : m->items) {
        if (!(i.state & MF_SEPARATOR) && i.id == item)
            return &i;
    }
    return nullptr;
}

// All bits set; returned by the lookups below when the menu or item is not found.
constexpr UINT kNoItem = static_cast<UINT>(-1);

} // namespace

HMENU CreatePopupMenu()
{
    auto menu = std::make_unique<Menu>();
    // The handle is the Menu's own address, so it stays unique for as long as the map holds that
    // Menu.
    HMENU handle = menu.get();
    Menus()[handle] = std::move(menu);
    return handle;
}

BOOL DestroyMenu(HMENU menu)
{
    // erase reports how many entries it removed, so a handle that is unknown or already destroyed
    // gives FALSE.
    return Menus().erase(menu) != 0;
}

BOOL IsMenu(HMENU menu)
{
    return Find(menu) != nullptr;
}

BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, const char* text)
{
    Menu* m = Find(menu);
    if (m == nullptr)
        return FALSE;
    MenuItem item;
    // Any other bits in flags are not kept.
    item.state = flags & (MF_CHECKED | MF_GRAYED | MF_DISABLED | MF_SEPARATOR | MFT_RADIOCHECK);
    // A separator gets no id or text, so FindItem by command can never match it.
    if (!(flags & MF_SEPARATOR)) {
        item.id = static_cast<UINT>(id);
        item.text = text ? text : "";
    }
    m->items.push_back(std::move(item));
    return TRUE;
}

int GetMenuItemCount(HMENU menu)
{
    const Menu* m = Find(menu);
    // Separators are counted; an unknown handle gives -1.
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position)
{
    // A negative position casts to a huge UINT, fails the bounds check and yields kNoItem; a
    // separator at the position yields its id 0.
    const MenuItem* item = FindItem(menu, static_cast<UINT>(position), MF_BYPOSITION);
    return item ? item->id : kNoItem;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    const MenuItem* i = FindItem(menu, item, flags);
    return i ? i->state : kNoItem;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* i = FindItem(menu, item, flags);
    if (i == nullptr)
        return kNoItem;
    // Returns the previous MF_CHECKED bit; flags without MF_CHECKED clears the check, and every
    // other state bit is left alone.
    const DWORD before = i->state & MF_CHECKED;
    i->state = (i->state & ~MF_CHECKED) | (flags & MF_CHECKED);
    return before;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    MenuItem* i = FindItem(menu, item, flags);
    if (i == nullptr)
        return kNoItem;
    // Same scheme as CheckMenuItem: returns the old gray/disabled bits and replaces them with
    // those in flags.
    const UINT before = i->state & (MF_GRAYED | MF_DISABLED);
    i->state = (i->state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    return before;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags)
{
    Menu* m = Find(menu);
    if (m == nullptr)
        return FALSE;
    bool found = false;
    // Separators are skipped but still advance p, so by-position keys match FindItem's indexing;
    // items outside first..last are not touched.
    for (size_t p = 0; p < m->items.size(); ++p) {
        MenuItem& i = m->items[p];
        if (i.state & MF_SEPARATOR)
            continue;
        const UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(p) : i.id;
        if (key < first || key > last)
            continue;
        i.state |= MFT_RADIOCHECK;
        if (key == check) {
            i.state |= MF_CHECKED;
            found = true;
        } else {
            i.state &= ~MF_CHECKED;
        }
    }
    // TRUE only if check matched an item inside the range.
    return found;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*)
{
    using namespace platform;
    const Menu* m = Find(menu);
    WindowSystem& ws = WindowSystem::Get();
    if (m == nullptr || !ws.IsLive(owner))
        return FALSE;
    // The backend receives a copy of the items' current state, not the items themselves.
    std::vector<MenuEntry> entries;
    entries.reserve(m->items.size());
    for (const MenuItem& i : m->items) {
        MenuEntry e;
        e.id = i.id;
        e.text = i.text;
        e.separator = (i.state & MF_SEPARATOR) != 0;
        e.checked = (i.state & MF_CHECKED) != 0;
        e.radio = (i.state & MFT_RADIOCHECK) != 0;
        e.enabled = (i.state & (MF_GRAYED | MF_DISABLED)) == 0;
        entries.push_back(std::move(e));
    }
    HWND top = ws.TopLevelOf(owner);
    // The native id of the owner's top-level window, or 0 when it has none.
    const NativeId native = top && top->top ? top->top->native : 0;
    // A press that began a capture must not keep it while the menu has the pointer.
    if (ws.Capture() != nullptr)
        ReleaseCapture();
    unsigned chosen = ws.GetBackend().TrackMenu(native, x, y, entries);
    // Only an item that can be chosen counts.
    const MenuItem* item = chosen != 0 ? FindItem(menu, chosen, MF_BYCOMMAND) : nullptr;
    if (item == nullptr || (item->state & (MF_GRAYED | MF_DISABLED)))
        chosen = 0;
    if (flags & TPM_RETURNCMD)
        return static_cast<BOOL>(chosen);
    if (chosen != 0)
        PostMessage(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(chosen), 0), 0);
    return chosen != 0;
}
