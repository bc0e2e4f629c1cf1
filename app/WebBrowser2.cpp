/*
 * Maps the browser-control style Create and Navigate onto CreateView and NavigateTo, dropping the
 * arguments they don't use.
 */
#include "app/WebBrowser2.h"

BOOL CWebBrowser2::Create(const char* /*className*/, const char* windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id, void* /*context*/)
{
    return CreateView(windowName, style, rect, parent, id);
}

void CWebBrowser2::Navigate(const std::string& url, const void*, const void*, const void*,
                            const void*)
{
    NavigateTo(url);
}
