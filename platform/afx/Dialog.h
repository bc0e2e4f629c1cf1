#pragma once

#include "platform/afx/Font.h"
#include "platform/afx/Wnd.h"

// A dialog built from a template (DialogTemplate.h). DoModal runs it in a
// nested loop with its owner disabled; Enter sends IDOK and Escape IDCANCEL,
// and a close request becomes IDCANCEL.
class CDialog : public CWnd
{
    DECLARE_DYNAMIC(CDialog)

public:
    CDialog() = default;
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);

    // A modeless dialog.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // Runs the dialog modally; the value given to EndDialog, or -1 when it
    // could not be created.
    virtual INT_PTR DoModal();
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnCmdMsg(UINT id, int code) override;

    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;
    INT_PTR m_nModalResult = -1;

protected:
    BOOL CreateFromTemplate(HWND owner);
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);

    UINT m_templateId = 0;
    CFont m_font;

    DECLARE_MESSAGE_MAP()
};
