/*
 * Creates a child window, then lays a native browser over it; navigation is forwarded by window
 * handle.
 */
#include "platform/afx/WebView.h"

#include "platform/winsys/FrameworkSupport.h"

BOOL CWebView::CreateView(const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                          UINT id)
{
    if (!CWnd::Create(nullptr, windowName, style, rect, parent, id))
        return FALSE;
    // The browser needs the handle, so it can only start after the window exists.
    if (!platform::CreateBrowserOver(m_hWnd)) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

void CWebView::NavigateTo(const std::string& url)
{
    platform::NavigateBrowserOver(m_hWnd, url);
}
