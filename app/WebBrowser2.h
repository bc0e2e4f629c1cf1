#pragma once

#include "platform/afx/WebView.h"

#include <string>

// Name: after the platform's web browser control wrapper (its second
// interface); WebKit stands behind it here.
// The preview: a child window covered by the native web view. It offers
// exactly two things, creating the view and pointing it at a page.
class CWebBrowser2 : public CWebView
{
public:
    CWebBrowser2() = default;

    // className and context are ignored. FALSE, with no window left behind,
    // when no browser engine can be started.
    BOOL Create(const char* className, const char* windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT id, void* context = nullptr) override;

    // Shows a page: a plain file path is shown as that local file, read
    // afresh on every call. The four optional arguments are not used.
    void Navigate(const std::string& url, const void* flags = nullptr,
                  const void* targetFrameName = nullptr, const void* postData = nullptr,
                  const void* headers = nullptr);
};
