/*
 * Shows the colour picker through the platform backend as a modal dialog and keeps the chosen
 * colour in m_cc.rgbResult. The high byte is masked off both on the way in and on the way out, and
 * a cancel leaves the stored colour as it was.
 */
#include "platform/ColorDialog.h"

#include "platform/WinApp.h"
#include "platform/WindowSystem.h"
#include "platform/Wnd.h"

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : m_parent(parent)
{
    // CC_RGBINIT is always added so the initial colour is what the picker starts from.
    m_cc.Flags = flags | CC_RGBINIT;
    m_cc.rgbResult = initial;
}

INT_PTR CColorDialog::DoModal()
{
    using namespace platform;
    WindowSystem& ws = WindowSystem::Get();
    HWND owner = m_parent ? m_parent->m_hWnd : nullptr;
    // The main window is used as owner only when there is no parent and no active window.
    if (owner == nullptr && ws.Active() == nullptr && AfxGetMainWnd())
        owner = AfxGetMainWnd()->m_hWnd;
    HWND disabled = nullptr;
    NativeId native = ws.BeginNativeModal(owner, disabled);
    auto answer = ws.GetBackend().RunColourDialog(native, m_cc.rgbResult & 0x00FFFFFF);
    // Whatever window BeginNativeModal reported through `disabled` is handed back here, after the
    // picker returns and before the answer is examined.
    ws.EndNativeModal(disabled);
    if (!answer)
        return IDCANCEL;
    m_cc.rgbResult = *answer & 0x00FFFFFF;
    return IDOK;
}
