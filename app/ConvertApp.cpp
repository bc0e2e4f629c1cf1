/*
 * Starts GDI+ and COM, runs the converter dialog modally as the main window, then returns FALSE so
 * no message loop runs; ExitInstance releases COM and GDI+ in reverse order.
 */
#include "app/ConvertApp.h"

#include "app/ConvertDlg.h"

BEGIN_MESSAGE_MAP(CConvertApp, CWinApp)
ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CConvertApp::CConvertApp() : CWinApp("Varnolite") {}

BOOL CConvertApp::InitInstance()
{
    AfxEnableControlContainer();
    Enable3dControls();
    Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&m_gdiplusToken, &input, nullptr);
    CoInitialize(nullptr);

    {
        CConvertDlg dialog;
        dialog.SetStartPicture(m_startPicture);
        m_pMainWnd = &dialog;
        dialog.DoModal();
        // The dialog lives only in this block, so the main-window pointer is cleared before it
        // goes out of scope.
        m_pMainWnd = nullptr;
    }
    // No message loop of the application's own: go straight to shutdown.
    return FALSE;
}

int CConvertApp::ExitInstance()
{
    CoUninitialize();
    Gdiplus::GdiplusShutdown(m_gdiplusToken);
    return CWinApp::ExitInstance();
}
