#pragma once

#include "platform/base/Win32.h"

#include <string>
#include <vector>

class CWnd;

// The open and save dialogs of the desktop. The filter is the platform's
// "label|patterns|label|patterns||" text; patterns are split on ';'.
class CFileDialog
{
public:
    CFileDialog(BOOL openFileDialog, const char* defaultExtension = nullptr,
                const char* fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, const char* filter = nullptr,
                CWnd* parent = nullptr);
    virtual ~CFileDialog() = default;

    // IDOK with the chosen path(s), or IDCANCEL.
    virtual INT_PTR DoModal();

    // The chosen file (the first when several were chosen).
    std::string GetPathName() const;
    // Its name with the extension, its name without it, and the extension.
    std::string GetFileName() const;
    std::string GetFileTitle() const;
    std::string GetFileExt() const;
    // The name of any path without folder and extension, as GetFileTitle gives it.
    static std::string FileTitleOf(const std::string& path);
    const std::vector<std::string>& GetPathNames() const { return m_paths; }

    struct Options
    {
        DWORD Flags = 0;
        DWORD nFilterIndex = 1; // 1-based, as the platform counts
        std::string lpstrInitialDir;
        std::string lpstrTitle;
    } m_ofn;

private:
    bool m_open;
    std::string m_defaultExtension;
    std::string m_fileName;
    std::string m_filter;
    CWnd* m_parent;
    std::vector<std::string> m_paths;
};
