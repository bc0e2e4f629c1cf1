#pragma once

#include "platform/afx/Wnd.h"

#include <string>

// A child window covered by a native web view that the window system keeps
// placed, shown and destroyed with it.
class CWebView : public CWnd
{
public:
    CWebView() = default;

    // FALSE, with no window left behind, when no browser engine can start.
    BOOL CreateView(const char* windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Shows a page: a plain file path is shown as that local file, read
    // afresh on every call.
    void NavigateTo(const std::string& url);
};
