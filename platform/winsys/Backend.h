#pragma once

// The narrow seam between the window system and a real (or pretend) display.
//
// The window system owns every window, message and pixel. A backend only
// hosts native top-level windows that show the window system's surfaces,
// feeds input back in, and supplies the few things that must be native: the
// multi-line edit, the preview browser, the common dialogs, the message box
// and the user's web browser. Coordinates crossing this seam are screen
// pixels for top-levels and top-level client pixels for native children.

#include "platform/gdi/CursorImages.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using NativeId = std::uint64_t; // 0 is never a valid id

struct BackendRect
{
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// A top-level's pixels: 0xAARRGGBB rows, top row first, stride == width.
// width and height count pixels: the window's size times its scale.
struct SurfaceView
{
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int scale = 1;
};

enum class PointerButton { Left, Middle, Right };

// Modifier bits delivered with pointer and key input.
enum : unsigned { kModShift = 1, kModControl = 2, kModAlt = 4 };

// Input and notifications going up from the backend into the window system.
// Pointer positions are screen coordinates.
class BackendSink
{
public:
    virtual ~BackendSink() = default;
    virtual void OnPointerMove(int screenX, int screenY, unsigned mods) = 0;
    virtual void OnPointerButton(PointerButton button, bool down, int screenX, int screenY,
                                 unsigned mods, bool doubleClick) = 0;
    // delta in WHEEL_DELTA units (120 per notch, positive away from the user)
    virtual void OnPointerWheel(int delta, int screenX, int screenY, unsigned mods) = 0;
    // The pointer left every native window of the application.
    virtual void OnPointerLeaveAll() = 0;
    // vk is a Windows virtual-key code; text input arrives separately.
    virtual void OnKey(unsigned vk, bool down, unsigned mods) = 0;
    virtual void OnText(const std::string& utf8) = 0;
    // The application as a whole gained or lost the user's attention.
    virtual void OnAppActivate(bool active) = 0;
    // A top-level gained or lost keyboard focus at the window-manager level.
    virtual void OnTopLevelFocus(NativeId topLevel, bool focused) = 0;
    // The window manager asked to close it (taskbar, Alt+F4).
    virtual void OnCloseRequest(NativeId topLevel) = 0;
    // The window manager moved it (after an interactive move, say).
    virtual void OnTopLevelMoved(NativeId topLevel, int screenX, int screenY) = 0;
    // The native surface must be presented again (exposed).
    virtual void OnExpose(NativeId topLevel) = 0;
    // The top-level's pixels reached the screen.
    virtual void OnFrameShown(NativeId) {}
    // The top-level now shows on a screen of another scale (device pixels
    // per logical pixel).
    virtual void OnTopLevelScaleChanged(NativeId, int) {}
    // A native edit's text changed by user input.
    virtual void OnNativeEditChanged(NativeId edit) = 0;
    // A native browser finished loading a page.
    virtual void OnBrowserLoaded(NativeId) {}
    // A native child took or lost keyboard focus.
    virtual void OnNativeChildFocus(NativeId child, bool focused) = 0;
    // Something dropped on a top-level that accepts drops: the URIs of a
    // text/uri-list, as the dragging program gave them.
    virtual void OnFilesDropped(NativeId topLevel, int screenX, int screenY,
                                const std::vector<std::string>& uris) = 0;
};

struct TopLevelParams
{
    BackendRect screenRect;
    bool popup = false;  // a drop-down or tooltip: no taskbar entry, no focus
    bool taskbar = true; // shows in the taskbar (the main window)
    std::string title;   // for the taskbar and window list
    NativeId owner = 0;  // transient-for, 0 for none
};

struct FileDialogRequest
{
    NativeId owner = 0;
    bool save = false;
    bool allowMultiple = false;
    bool overwritePrompt = false;
    std::string title;
    std::string initialFolder;
    std::string initialName;
    std::string defaultExtension; // without the dot, "" for none
    // Pairs of (label, patterns) from a filter string such as
    // "Pictures|*.jpg;*.png|All files|*.*||"; patterns split on ';'.
    std::vector<std::pair<std::string, std::vector<std::string>>> filters;
    int filterIndex = 0;
    // When set, receives the index of the filter chosen when the dialog was
    // answered (in and out, as the platform's own field is).
    int* chosenFilter = nullptr;
};

// One entry of a pop-up menu, as the backend shows it.
struct MenuEntry
{
    unsigned id = 0; // handed back when chosen; 0 for a separator
    std::string text;
    bool separator = false;
    bool checked = false;
    bool radio = false; // checked shows as a bullet, one of a group
    bool enabled = true;
};

// One form of the data on the clipboard: a MIME type and its bytes.
struct ClipboardItem
{
    std::string mimeType; // "image/png", "text/html", "text/plain;charset=utf-8"
    std::string bytes;
};

enum class MessageBoxKind { Info, Warning, Error, Question };
enum class MessageBoxButtons { Ok, OkCancel, YesNo, YesNoCancel };
// Answers, numbered as IDOK/IDCANCEL/IDYES/IDNO.
enum : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };

class Backend
{
public:
    virtual ~Backend() = default;

    virtual void SetSink(BackendSink* sink) = 0;

    // Screen
    virtual int ScreenWidth() const = 0;
    virtual int ScreenHeight() const = 0;

    // Top-level and pop-up windows
    virtual NativeId CreateTopLevel(const TopLevelParams& params) = 0;
    virtual void DestroyTopLevel(NativeId id) = 0;
    virtual void MoveTopLevel(NativeId id, const BackendRect& screenRect) = 0;
    virtual void ShowTopLevel(NativeId id, bool show) = 0;
    virtual void MinimiseTopLevel(NativeId id) = 0;
    virtual void RaiseTopLevel(NativeId id) = 0;
    virtual void FocusTopLevel(NativeId id) = 0;
    virtual void SetTopLevelIcon(NativeId id, const std::vector<IconImage>& images) = 0;
    virtual void SetTopLevelTitle(NativeId id, const std::string& title) = 0;
    // Let the window manager move the window with the pointer (caption drag).
    virtual void BeginMoveDrag(NativeId id, int screenX, int screenY) = 0;
    // Offer the top-level as a drop target for files (text/uri-list), or stop.
    virtual void AcceptDrops(NativeId id, bool accept) = 0;
    // Device pixels per logical pixel of the screen the top-level is on:
    // 1, or 2 and 3 on scaled screens. Its surface is drawn at this scale.
    virtual int TopLevelScale(NativeId) const { return 1; }
    // Show the changed part (top-level client coordinates, logical) of its surface.
    virtual void Present(NativeId id, const SurfaceView& surface, const BackendRect& dirty) = 0;

    // Pointer
    virtual void GrabPointer(NativeId id) = 0; // all pointer input goes to the app
    virtual void UngrabPointer() = 0;
    virtual void SetCursor(SystemCursor cursor) = 0;
    virtual void SetCursorImage(const CursorImage& image) = 0;
    virtual void PointerPosition(int& screenX, int& screenY) const = 0;

    // Event loop. Deliver pending native events to the sink; wait at most
    // timeoutMs (-1: until something arrives or Wake is called).
    virtual void WaitForEvents(int timeoutMs) = 0;
    // Safe to call from a handler and from any thread: makes a pending
    // WaitForEvents return.
    virtual void Wake() = 0;

    // Native multi-line edit, placed at a rectangle of its top-level's client.
    virtual NativeId CreateEdit(NativeId topLevel, const BackendRect& rect) = 0;
    virtual void DestroyChild(NativeId child) = 0;
    virtual void MoveChild(NativeId child, const BackendRect& rect) = 0;
    virtual void ShowChild(NativeId child, bool show) = 0;
    virtual void FocusChild(NativeId child) = 0;
    virtual std::string GetEditText(NativeId edit) const = 0;
    virtual void SetEditText(NativeId edit, const std::string& utf8) = 0;
    // Character offsets; end -1 means to the end.
    virtual void SetEditSelection(NativeId edit, int start, int end) = 0;
    virtual void SetEditFont(NativeId edit, const std::string& family, int pixelHeight) = 0;
    virtual void ScrollEditCaret(NativeId edit) = 0;

    // Native web view. Returns 0 when no browser engine can be started.
    virtual NativeId CreateBrowser(NativeId topLevel, const BackendRect& rect) = 0;
    // Show a local file; reads it afresh even when the path is unchanged.
    virtual void NavigateBrowser(NativeId browser, const std::string& pathOrUrl) = 0;

    // Common dialogs, modal to their owner. nullopt when cancelled.
    virtual std::optional<std::vector<std::string>> RunFileDialog(const FileDialogRequest& req) = 0;
    // showEditor: open on the editor for any colour, not on the palette.
    virtual std::optional<std::uint32_t>
    RunColourDialog(NativeId owner, std::uint32_t initialColorref, bool showEditor) = 0;
    virtual int RunMessageBox(NativeId owner, const std::string& text, const std::string& caption,
                              MessageBoxKind kind, MessageBoxButtons buttons) = 0;

    // A pop-up menu at a screen point, modal until it closes: the id of the
    // entry chosen, or 0 when it was dismissed.
    virtual unsigned TrackMenu(NativeId owner, int screenX, int screenY,
                               const std::vector<MenuEntry>& entries) = 0;
    // Puts these forms of one piece of data on the clipboard, in place of
    // what it held; they stay there after the program ends where the
    // desktop keeps clipboards.
    virtual bool SetClipboard(const std::vector<ClipboardItem>& items) = 0;

    // Shell: open a web address in the user's browser; never via a shell line.
    virtual bool OpenUrl(const std::string& url) = 0;
};

} // namespace platform
