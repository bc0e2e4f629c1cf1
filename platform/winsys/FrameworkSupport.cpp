/*
 * Serves the framework's needs by forwarding to the WindowSystem singleton. Most calls that take a
 * window check first, through IsLiveWindow, that it is live, and give null, false or 0 for a stale
 * handle, so its fields are never read. Both creation calls go through CreateFromStruct, which
 * unpacks a CREATESTRUCT into WindowSystem::Create with a flag that marks a dialog. The browser
 * calls lay a native web view over a window and record it as that window's native child, which the
 * window system then keeps placed, shown and destroyed with it.
 */
#include "platform/winsys/FrameworkSupport.h"

#include "platform/winsys/internal/WindowSystem.h"

namespace platform {

namespace {

HWND CreateFromStruct(const CREATESTRUCT& cs, WindowAttachment* attach, bool dialog)
{
    return WindowSystem::Get().Create(cs.dwExStyle, cs.lpszClass, cs.lpszName,
                                      static_cast<DWORD>(cs.style), cs.x, cs.y, cs.cx, cs.cy,
                                      cs.hwndParent, cs.hMenu, cs.lpCreateParams, attach, dialog);
}

} // namespace

void StartWindowSystem(std::unique_ptr<Backend> backend)
{
    // Reset replaces any running window system with one on the new backend.
    WindowSystem::Reset(std::move(backend));
}

bool IsLiveWindow(HWND h)
{
    WindowSystem* ws = WindowSystem::Running();
    return ws != nullptr && ws->IsLive(h);
}

WindowAttachment* AttachmentOf(HWND h)
{
    return IsLiveWindow(h) ? h->attached : nullptr;
}

bool SetAttachment(HWND h, WindowAttachment* a)
{
    if (!IsLiveWindow(h))
        return false;
    h->attached = a;
    return true;
}

WindowAttachment* TemporaryAttachmentOf(HWND h)
{
    return IsLiveWindow(h) ? h->temporary.get() : nullptr;
}

void SetTemporaryAttachment(HWND h, std::unique_ptr<WindowAttachment> a)
{
    // For a dead window the unique_ptr is not stored, so the object is destroyed when this
    // function returns.
    if (IsLiveWindow(h))
        h->temporary = std::move(a);
}

HWND CreateAttachedWindow(const CREATESTRUCT& cs, WindowAttachment* attach)
{
    return CreateFromStruct(cs, attach, false);
}

HWND CreateAttachedDialog(const CREATESTRUCT& cs, WindowAttachment* attach)
{
    return CreateFromStruct(cs, attach, true);
}

LRESULT CallOwnProcedure(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // Calls the stored procedure directly and does not pass through the attached object.
    return IsLiveWindow(h) ? h->proc(h, msg, wp, lp) : 0;
}

HWND ChildParent(HWND h)
{
    return IsLiveWindow(h) ? h->parent : nullptr;
}

INT_PTR RunModalLoop(HWND h)
{
    return WindowSystem::Get().RunModal(h);
}

bool DialogEnded(HWND h)
{
    return IsLiveWindow(h) && h->endDialog;
}

const MSG* MessageBeingSent()
{
    WindowSystem* ws = WindowSystem::Running();
    return ws != nullptr ? ws->CurrentSent() : nullptr;
}

void SetPreTranslateHook(PreTranslateHook hook)
{
    WindowSystem::SetPreTranslateHook(hook);
}

void RunNativeModal(HWND owner, const std::function<void(Backend&, NativeId)>& run)
{
    WindowSystem::Get().RunNativeModal(owner, run);
}

bool CreateBrowserOver(HWND h)
{
    WindowSystem& ws = WindowSystem::Get();
    // A window that already has a native child gets no second one.
    if (!ws.IsLive(h) || h->nativeChild != 0)
        return false;
    HWND top = ws.TopLevelOf(h);
    // The view needs a top-level that has a native window to live in.
    if (top == nullptr || !top->top || top->top->native == 0)
        return false;
    // The view lies over the window in its top-level's client; from here on
    // the window system keeps it placed, shown and destroyed with the window.
    const NativeId browser = ws.GetBackend().CreateBrowser(top->top->native, ws.RectInTopLevel(h));
    if (browser == 0)
        return false;
    h->nativeChild = browser;
    // The new view starts shown or hidden to match the window's current visibility.
    ws.GetBackend().ShowChild(browser, ws.IsVisible(h));
    return true;
}

void NavigateBrowserOver(HWND h, const std::string& url)
{
    WindowSystem& ws = WindowSystem::Get();
    // Does nothing for a window without a native child.
    if (ws.IsLive(h) && h->nativeChild != 0)
        ws.GetBackend().NavigateBrowser(h->nativeChild, url);
}

bool OpenUrlInBrowser(const std::string& url)
{
    return WindowSystem::Get().GetBackend().OpenUrl(url);
}

} // namespace platform
