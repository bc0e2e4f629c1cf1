#pragma once

// What the framework classes need of the window system beyond the
// Win32-shaped calls: an object attached to each window that takes its
// messages, creation with that object, the modal loop, the message being
// handled, the pre-translation chain, native dialogs, native children and
// the shell.

#include "platform/winsys/Backend.h"
#include "platform/winsys/WindowApi.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {

// Starts the window system on a display; main() and the test harness call
// it before any window is made. Starting again drops every window first.
void StartWindowSystem(std::unique_ptr<Backend> backend);

// A framework object attached to a window.
class WindowAttachment
{
public:
    virtual ~WindowAttachment() = default;
    // Every message for the window goes here instead of to its procedure.
    virtual LRESULT OnWindowMessage(UINT msg, WPARAM wp, LPARAM lp) = 0;
    // Attached to a window being created, before its first message.
    virtual void OnAttachedAtCreation(HWND h) = 0;
    // The window is gone (after WM_NCDESTROY); the object may delete itself.
    virtual void OnWindowGone() = 0;
};

// False for null, stale and foreign handles, and before the system starts.
bool IsLiveWindow(HWND h);
WindowAttachment* AttachmentOf(HWND h);
// Attaches `a` (null detaches); fails on a dead window.
bool SetAttachment(HWND h, WindowAttachment* a);
// The object standing for a window nothing is attached to; the window
// system keeps it until the window goes.
WindowAttachment* TemporaryAttachmentOf(HWND h);
void SetTemporaryAttachment(HWND h, std::unique_ptr<WindowAttachment> a);

HWND CreateAttachedWindow(const CREATESTRUCT& cs, WindowAttachment* attach);
// A dialog window from a template's values (WC_DIALOG behaviour included).
HWND CreateAttachedDialog(const CREATESTRUCT& cs, WindowAttachment* attach);
// The window's own procedure, passing by the attached object.
LRESULT CallOwnProcedure(HWND h, UINT msg, WPARAM wp, LPARAM lp);
// The parent of a child window only (null for top-levels).
HWND ChildParent(HWND h);

// Runs until EndDialog(h) or WM_QUIT; the result given to EndDialog.
INT_PTR RunModalLoop(HWND h);
// Whether EndDialog was called for h (while it was being set up, say).
bool DialogEnded(HWND h);
// The message handled by the innermost SendMessage, or null.
const MSG* MessageBeingSent();
// The framework's pre-translation chain, run for every message the loop
// fetches; true when the message was handled there.
using PreTranslateHook = bool (*)(MSG& msg);
void SetPreTranslateHook(PreTranslateHook hook);

// Runs a native dialog modally: the owner's top-level (the active window
// when `owner` is null) takes no input meanwhile. `run` gets the display
// and the owner's display id (0 for none).
void RunNativeModal(HWND owner, const std::function<void(Backend&, NativeId)>& run);

// A web view laid over window h, kept placed, shown and destroyed with it.
bool CreateBrowserOver(HWND h);
void NavigateBrowserOver(HWND h, const std::string& url);

// Opens a web address in the user's browser.
bool OpenUrlInBrowser(const std::string& url);

} // namespace platform
