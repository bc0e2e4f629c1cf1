/*
 * Holds the one application object in g_app and runs it: AfxWinMain calls InitInstance, Run and
 * ExitInstance. A hook installed at start-up sends every fetched message through the application's
 * PreTranslateMessage, or through the window chain when no application exists.
 */
#include "platform/afx/WinApp.h"

#include "platform/afx/Wnd.h"
#include "platform/afx/internal/NativeDialogOwner.h"
#include "platform/winsys/FrameworkSupport.h"

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

namespace {
CWinApp* g_app = nullptr;
}

namespace {

bool FrameworkPreTranslate(MSG& msg)
{
    if (g_app != nullptr)
        return g_app->PreTranslateMessage(&msg) != FALSE;
    return CWnd::WalkPreTranslateTree(nullptr, &msg) != FALSE;
}

// The comma expression installs the hook during static initialization, before main runs.
[[maybe_unused]] const bool g_preTranslateHooked = (platform::SetPreTranslateHook(FrameworkPreTranslate), true);

} // namespace

HWND NativeDialogOwner(CWnd* parent)
{
    if (parent != nullptr)
        return parent->m_hWnd;
    // With no parent, the main window owns the dialog only while no window is active.
    if (::GetActiveWindow() == nullptr && AfxGetMainWnd())
        return AfxGetMainWnd()->m_hWnd;
    return nullptr;
}

BEGIN_MESSAGE_MAP(CWinApp, CCmdTarget)
ON_COMMAND(ID_HELP, OnHelp)
END_MESSAGE_MAP()

CWinApp::CWinApp(const char* appName)
{
    m_appName = appName ? appName : "Varnolite";
    // Points into m_appName, so it stays valid as long as this object lives.
    m_pszAppName = m_appName.c_str();
    // The most recently constructed application wins; the destructor clears g_app only if it still
    // points here.
    g_app = this;
}

CWinApp::~CWinApp()
{
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance()
{
    return TRUE;
}

int CWinApp::ExitInstance()
{
    return m_exitCode;
}

int CWinApp::Run()
{
    MSG msg;
    while (::GetMessage(&msg, nullptr, 0, 0)) {
        if (!PreTranslateMessage(&msg))
            ::DispatchMessage(&msg);
    }
    // GetMessage returns zero on WM_QUIT, whose wParam becomes the exit code that ExitInstance
    // returns by default.
    m_exitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}

BOOL CWinApp::PreTranslateMessage(MSG* msg)
{
    return CWnd::WalkPreTranslateTree(nullptr, msg);
}

HICON CWinApp::LoadIcon(UINT id) const
{
    return ::LoadIcon(AfxGetInstanceHandle(), MAKEINTRESOURCE(id));
}

HCURSOR CWinApp::LoadCursor(UINT id) const
{
    return ::LoadCursor(AfxGetInstanceHandle(), MAKEINTRESOURCE(id));
}

HCURSOR CWinApp::LoadStandardCursor(const char* name) const
{
    return ::LoadCursor(nullptr, name);
}

CWinApp* AfxGetApp()
{
    return g_app;
}

CWnd* AfxGetMainWnd()
{
    return g_app ? g_app->m_pMainWnd : nullptr;
}

const char* AfxGetAppName()
{
    return g_app ? g_app->m_pszAppName : "Varnolite";
}

int AfxWinMain()
{
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    // A failed InitInstance skips the loop; ExitInstance then supplies the exit code.
    if (!app->InitInstance())
        return app->ExitInstance();
    return app->Run();
}

int AfxMessageBox(const char* text, UINT type, UINT)
{
    HWND owner = ::GetActiveWindow();
    if (owner == nullptr && AfxGetMainWnd())
        owner = AfxGetMainWnd()->m_hWnd;
    return ::MessageBox(owner, text, AfxGetAppName(), type);
}
