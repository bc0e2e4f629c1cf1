/*
 * Shows the platform colour chooser modally through the backend and keeps the chosen colour in
 * m_cc.rgbResult. The bits in kColorKindMask are cleared from the colour both before it is shown
 * and after it is returned.
 */
#include "platform/afx/ColorDialog.h"

#include "platform/afx/internal/NativeDialogOwner.h"
#include "platform/winsys/FrameworkSupport.h"

CColorDialog::CColorDialog(COLORREF initial, DWORD flags, CWnd* parent) : m_parent(parent)
{
    m_cc.Flags = flags | CC_RGBINIT;
    m_cc.rgbResult = initial;
}

INT_PTR CColorDialog::DoModal()
{
    using namespace platform;
    std::optional<std::uint32_t> answer;
    RunNativeModal(NativeDialogOwner(m_parent), [&](Backend& backend, NativeId owner) {
        answer = backend.RunColourDialog(owner, m_cc.rgbResult & ~kColorKindMask,
                                         (m_cc.Flags & CC_FULLOPEN) != 0);
    });
    // No answer from the backend means the user cancelled, and rgbResult keeps its initial value.
    if (!answer)
        return IDCANCEL;
    m_cc.rgbResult = *answer & ~kColorKindMask;
    return IDOK;
}
