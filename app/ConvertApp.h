#pragma once

#include "platform/afx/WinApp.h"
#include "platform/gdi/GdiPlus.h"

#include <string>

// Name: the application ("App") of the picture converter.
// The application: prepares the libraries the main window needs, runs the
// main window modally and ends the program when it closes.
class CConvertApp : public CWinApp
{
public:
    CConvertApp();

    // A picture to show in place of the sample (from the command line).
    void SetStartPicture(const std::string& path) { m_startPicture = path; }

    BOOL InitInstance() override;
    int ExitInstance() override;

protected:
    DECLARE_MESSAGE_MAP()

private:
    Gdiplus::ULONG_PTR m_gdiplusToken = 0;
    std::string m_startPicture;
};
