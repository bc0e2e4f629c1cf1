/*
 * Forwards each menu operation to the platform menu function on the held handle m_hMenu. Only
 * CreatePopupMenu and DestroyMenu change that handle.
 */
#include "platform/afx/Menu.h"

BOOL CMenu::CreatePopupMenu()
{
    // Destroys any menu already held, so that creating a menu again does not leave the earlier one
    // behind.
    DestroyMenu();
    m_hMenu = ::CreatePopupMenu();
    return m_hMenu != nullptr;
}

BOOL CMenu::DestroyMenu()
{
    if (m_hMenu == nullptr)
        return FALSE;
    const BOOL ok = ::DestroyMenu(m_hMenu);
    // The handle is cleared even if destruction failed, so that the destructor does not destroy it
    // a second time.
    m_hMenu = nullptr;
    return ok;
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text)
{
    return ::AppendMenu(m_hMenu, flags, id, text);
}

UINT CMenu::GetMenuItemCount() const
{
    return static_cast<UINT>(::GetMenuItemCount(m_hMenu));
}

UINT CMenu::GetMenuItemID(int position) const
{
    return ::GetMenuItemID(m_hMenu, position);
}

UINT CMenu::GetMenuState(UINT id, UINT flags) const
{
    return ::GetMenuState(m_hMenu, id, flags);
}

UINT CMenu::CheckMenuItem(UINT id, UINT flags)
{
    return static_cast<UINT>(::CheckMenuItem(m_hMenu, id, flags));
}

UINT CMenu::EnableMenuItem(UINT id, UINT flags)
{
    return ::EnableMenuItem(m_hMenu, id, flags);
}

BOOL CMenu::CheckMenuRadioItem(UINT first, UINT last, UINT check, UINT flags)
{
    return ::CheckMenuRadioItem(m_hMenu, first, last, check, flags);
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* rect)
{
    // The reserved argument is 0; a null owner is passed as a null window.
    return ::TrackPopupMenu(m_hMenu, flags, x, y, 0, owner ? owner->GetSafeHwnd() : nullptr, rect);
}
