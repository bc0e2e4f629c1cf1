#pragma once

#include "platform/afx/CmdTarget.h"
#include "platform/winsys/WindowApi.h"

#include <string>

class CWnd;

// The application object: one global instance. AfxWinMain runs it:
// InitInstance, then Run (the message loop) if that returned TRUE, then
// ExitInstance, whose result is the process's exit code.
class CWinApp : public CCmdTarget
{
    DECLARE_DYNAMIC(CWinApp)

public:
    explicit CWinApp(const char* appName = nullptr);
    ~CWinApp() override;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    virtual int Run();
    // Sees every message the loops fetch before it is dispatched; the
    // default walks the pre-translation chain of the message's window.
    virtual BOOL PreTranslateMessage(MSG* msg);

    HICON LoadIcon(UINT id) const;
    HCURSOR LoadCursor(UINT id) const;
    HCURSOR LoadStandardCursor(const char* name) const;
    // The three-dimensional look is the only look; kept for the start-up code.
    BOOL Enable3dControls() { return TRUE; }
    BOOL Enable3dControlsStatic() { return TRUE; }

    afx_msg void OnHelp() {}

    CWnd* m_pMainWnd = nullptr;
    const char* m_pszAppName = nullptr;

protected:
    int m_exitCode = 0;

private:
    std::string m_appName;

    DECLARE_MESSAGE_MAP()
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
const char* AfxGetAppName();
// Runs the application object (see CWinApp).
int AfxWinMain();
// Dialogs can host the browser control without further set-up.
inline BOOL AfxEnableControlContainer()
{
    return TRUE;
}

// A message box owned by the active window, captioned with the application
// name. Returns IDOK, IDCANCEL, IDYES or IDNO.
int AfxMessageBox(const char* text, UINT type = MB_OK, UINT helpId = 0);
inline int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0)
{
    return AfxMessageBox(text.c_str(), type, helpId);
}

// There is no COM: the browser is hosted natively. Start-up code keeps its
// calls; they always succeed.
using HRESULT = LONG;
constexpr HRESULT S_OK = 0;
inline HRESULT CoInitialize(void*)
{
    return S_OK;
}
inline void CoUninitialize() {}
