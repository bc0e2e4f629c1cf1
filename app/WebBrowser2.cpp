#include "app/WebBrowser2.h"

#include "platform/WindowSystem.h"

using platform::WindowSystem;

BOOL CWebBrowser2::Create(const char* /*className*/, const char* windowName, DWORD style,
                          const RECT& rect, CWnd* parent, UINT id, void* /*context*/)
{
    if (!CWnd::Create(nullptr, windowName, style, rect, parent, id))
        return FALSE;
    // The web view lies over this window in its top-level's client; from
    // here on the window system keeps it placed, shown and destroyed with us.
    WindowSystem& ws = WindowSystem::Get();
    HWND top = ws.TopLevelOf(m_hWnd);
    platform::NativeId browser = 0;
    if (top && top->top && top->top->native) {
        RECT r = ws.WindowRectOnScreen(m_hWnd);
        platform::BackendRect at{r.left - top->rect.left, r.top - top->rect.top,
                                 r.right - top->rect.left, r.bottom - top->rect.top};
        browser = ws.GetBackend().CreateBrowser(top->top->native, at);
    }
    if (!browser) {
        DestroyWindow();
        return FALSE;
    }
    m_hWnd->nativeChild = browser;
    ws.GetBackend().ShowChild(browser, IsWindowVisible());
    return TRUE;
}

void CWebBrowser2::Navigate(const std::string& url, const void*, const void*, const void*,
                            const void*)
{
    if (m_hWnd && m_hWnd->nativeChild)
        WindowSystem::Get().GetBackend().NavigateBrowser(m_hWnd->nativeChild, url);
}
