#pragma once

// The window system's own state: the tree of windows, the queues, capture,
// focus, timers and the clock. The layers above reach it through
// WindowApi.h and FrameworkSupport.h.

#include "platform/gdi/Surface.h"
#include "platform/winsys/Backend.h"
#include "platform/winsys/FrameworkSupport.h"
#include "platform/winsys/WindowApi.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace platform {

struct WindowClass
{
    std::string name;
    WNDCLASS wc;
};

// Per-window state of a built-in control class (button, list box, ...).
struct ControlState
{
    virtual ~ControlState() = default;
};

struct TopLevelState
{
    Surface surface;
    NativeId native = 0;
    HWND lastFocus = nullptr; // restored when the window is activated again
    bool dirty = false;       // surface changed since the last Present
    bool dialog = false;
    bool frameShown = false; // WM_FIRSTFRAMESHOWN was posted
};

} // namespace platform

struct WindowObject
{
    WindowObject() = default;
    WindowObject(const WindowObject&) = delete;
    WindowObject& operator=(const WindowObject&) = delete;

    const platform::WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    platform::WindowAttachment* attached = nullptr;        // the framework object, if any
    std::unique_ptr<platform::WindowAttachment> temporary; // stands in when none is attached
    HWND parent = nullptr;                                 // null for top-levels
    HWND owner = nullptr;                                  // top-levels only
    std::vector<HWND> children;                            // front (topmost) first
    DWORD style = 0;
    DWORD exStyle = 0;
    UINT_PTR id = 0;
    std::string text;
    HFONT font = nullptr;
    RECT rect{}; // parent's client coordinates; screen for top-levels
    LONG_PTR userData = 0;
    HICON icons[2] = {nullptr, nullptr};
    bool destroying = false;
    bool created = false;
    // painting
    bool needsPaint = false;
    bool needsErase = false;
    bool needsNcPaint = false;
    RECT update{}; // client coordinates
    bool trackLeave = false;
    platform::NativeId nativeChild = 0;
    std::unique_ptr<platform::ControlState> control;
    std::unique_ptr<platform::TopLevelState> top;
    INT_PTR dialogResult = 0;
    bool endDialog = false;
};

// The files of one drop, held by the window system until DragFinish.
struct DropObject
{
    std::vector<std::string> paths;
    POINT point{}; // the receiving window's client coordinates
    bool inClient = false;
};

namespace platform {

class WindowSystem final : public BackendSink
{
public:
    // The running window system; throws when none was started.
    static WindowSystem& Get();
    // The running window system, or null.
    static WindowSystem* Running();
    // Drops every window and queue and starts over with `backend`.
    static void Reset(std::unique_ptr<Backend> backend);
    void DestroyAll();

    explicit WindowSystem(std::unique_ptr<Backend> backend);
    ~WindowSystem() override;

    Backend& GetBackend() { return *m_backend; }
    HWND Desktop() { return &m_desktop; }
    bool IsLive(HWND h) const { return h != nullptr && m_live.count(h) != 0; }

    // The instance and the window classes: WindowSystem.cpp.
    const WindowClass* FindClass(const std::string& name) const;
    ATOM Register(const WNDCLASS& wc);
    bool Unregister(const std::string& name);

    // The tree, its geometry and native windows: WindowSystemTree.cpp.
    HWND Create(DWORD exStyle, const char* className, const char* windowName, DWORD style, int x,
                int y, int w, int h, HWND parent, UINT_PTR id, void* param,
                WindowAttachment* attach, bool dialog);
    bool Destroy(HWND h);

    static bool IsTopLevel(HWND h) { return h->parent == nullptr; }
    HWND TopLevelOf(HWND h) const;
    RECT NonClientInsets(HWND h) const; // left, top, right, bottom widths
    static RECT InsetsFor(DWORD style, DWORD exStyle);
    POINT ClientOriginOnScreen(HWND h) const;
    RECT WindowRectOnScreen(HWND h) const;
    RECT ClientRect(HWND h) const;
    // The window's rectangle in its top-level's surface, where a native
    // child over it goes.
    BackendRect RectInTopLevel(HWND h) const;
    bool SetPos(HWND h, HWND after, int x, int y, int cx, int cy, UINT flags);
    bool Show(HWND h, int cmd);
    bool IsVisible(HWND h) const;
    bool Enable(HWND h, bool enable);
    bool IsEnabled(HWND h) const;
    HWND HitTest(POINT screen, int* hitCode);
    HWND ChildAt(HWND parent, POINT client, bool skipDisabled) const;

    // Messages and the loop: WindowSystemLoop.cpp.
    LRESULT Send(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    bool Post(HWND h, UINT msg, WPARAM wp, LPARAM lp);
    void PostQuit(int code);
    bool Peek(MSG& out, bool remove);
    // Moves what other threads posted into the queue.
    void TakeForeignPosts();
    void DropForeignPosts(HWND h);
    bool GetMsg(MSG& out); // false on WM_QUIT
    LRESULT Dispatch(const MSG& msg);
    bool HasPendingWork() const;
    // One round of the framework's loop: fetch (waiting if `wait`), let the
    // pre-translation chain see it, dispatch. False when nothing was there
    // (no wait) or WM_QUIT came.
    bool PumpOne(bool wait, bool* quit = nullptr);
    // Handle everything pending without waiting.
    void PumpPending();
    // Runs until EndDialog(h) or WM_QUIT; the result given to EndDialog.
    INT_PTR RunModal(HWND h);
    void AbandonModalLoops() { m_abandon = true; }
    bool Abandoned() const { return m_abandon; }
    const MSG& CurrentMessage() const { return m_current; }
    // The message being handled by the innermost SendMessage (for Default()).
    const MSG* CurrentSent() const { return m_sent.empty() ? nullptr : &m_sent.back(); }
    // While a native dialog runs, its owner's top-level (owner, else the
    // active window) takes no input.
    void RunNativeModal(HWND owner, const std::function<void(Backend&, NativeId)>& run);
    // Kept across restarts: the framework sets it once.
    static void SetPreTranslateHook(PreTranslateHook hook) { s_preTranslate = hook; }

    // Capture, focus, activation: WindowSystemFocus.cpp.
    HWND SetCaptureTo(HWND h);
    HWND Capture() const { return m_capture; }
    HWND SetFocusTo(HWND h);
    HWND Focus() const { return m_focus; }
    HWND Activate(HWND top);
    HWND Active() const { return m_active; }
    bool CanActivate(HWND top) const;

    // Timers and time: WindowSystemTimers.cpp.
    UINT_PTR AddTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC proc);
    bool RemoveTimer(HWND h, UINT_PTR id);
    std::uint64_t Now() const;
    void UseVirtualTime(bool on);
    void AdvanceVirtualTime(std::uint64_t ms) { m_virtualNow += ms; }
    std::uint64_t NextTimerDue() const; // UINT64_MAX when none

    // Pointer, keys and cursor: WindowSystemInput.cpp.
    SHORT KeyState(int vk) const;
    bool TrackLeave(HWND h, bool cancel);
    HCURSOR SetCursorTo(HCURSOR c);
    HCURSOR CursorNow() const { return m_cursor; }
    POINT PointerPos() const { return m_pointer; }

    // Painting and presenting: WindowSystemPaint.cpp.
    void Present();
    void Invalidate(HWND h, const RECT* rc, bool erase, bool children);
    void Validate(HWND h);
    void PaintNow(HWND h, bool children);
    HDC BeginPaintOf(HWND h, PAINTSTRUCT& ps);
    HDC WindowDC(HWND h, bool client);
    void MarkDirty(HWND h);

    // BackendSink: each in the file of its concern.
    void OnPointerMove(int screenX, int screenY, unsigned mods) override;
    void OnPointerButton(PointerButton button, bool down, int screenX, int screenY, unsigned mods,
                         bool doubleClick) override;
    void OnPointerWheel(int delta, int screenX, int screenY, unsigned mods) override;
    void OnPointerLeaveAll() override;
    void OnKey(unsigned vk, bool down, unsigned mods) override;
    void OnText(const std::string& utf8) override;
    void OnAppActivate(bool active) override;
    void OnTopLevelFocus(NativeId topLevel, bool focused) override;
    void OnCloseRequest(NativeId topLevel) override;
    void OnTopLevelMoved(NativeId topLevel, int screenX, int screenY) override;
    void OnExpose(NativeId topLevel) override;
    void OnFrameShown(NativeId topLevel) override;
    void OnTopLevelScaleChanged(NativeId topLevel, int scale) override;
    void OnNativeEditChanged(NativeId edit) override;
    void OnBrowserLoaded(NativeId browser) override;
    void OnNativeChildFocus(NativeId child, bool focused) override;
    void OnFilesDropped(NativeId topLevel, int screenX, int screenY,
                        const std::vector<std::string>& uris) override;

    // Drag and drop of files (DropFiles.cpp)
    void AcceptFiles(HWND h, bool accept);
    DropObject* FindDrop(HDROP drop) const;
    void FinishDrop(HDROP drop);

    // The window of a native top-level or child: WindowSystemTree.cpp.
    HWND FindByNative(NativeId id) const;
    HWND FindByNativeChild(NativeId id) const;
    std::vector<HWND> TopLevels() const { return m_desktop.children; }

private:
    struct Input
    {
        enum Kind { Move, Button, Wheel, Key, Text, LeaveAll } kind = Move;
        PointerButton button = PointerButton::Left;
        bool down = false;
        bool dbl = false;
        int x = 0, y = 0, delta = 0;
        unsigned mods = 0;
        unsigned vk = 0;
        std::string text;
        std::uint64_t time = 0;
    };
    struct Timer
    {
        HWND hwnd;
        UINT_PTR id;
        UINT period;
        TIMERPROC proc;
        std::uint64_t due;
    };

    void InitBuiltinClasses();
    // Tree
    void DestroyTree(HWND h, std::vector<HWND>& order);
    void InsertZ(HWND h, HWND after);
    void MoveNativeChildren(HWND h);
    void UpdateNativeChild(HWND h);
    void SendMove(HWND h, const RECT& rect);
    void SendSize(HWND h, WPARAM type);
    void LeaveMinimised(HWND h);
    // Loop
    // Blocks in the backend until input arrives or the next timer is due.
    void WaitForEvents();
    bool PreTranslate(MSG& msg);
    // Input
    // A pointer event at a screen position, stamped with the current time.
    Input PointerInput(Input::Kind kind, int screenX, int screenY, unsigned mods) const;
    bool FetchInput(MSG& out);
    bool TranslateInput(const Input& in, MSG& out);
    HWND KeyTarget() const;
    bool TranslateKey(const Input& in, MSG& out);
    bool TranslateText(const Input& in, MSG& out);
    bool TranslatePointer(const Input& in, MSG& out);
    bool TranslateWheel(const Input& in, MSG& out);
    UINT PointerMessage(const Input& in);
    bool MouseActivate(HWND under, HWND top, int hit, UINT mouseMsg);
    void ClientMouseMessage(HWND target, UINT msg, UINT flags, POINT screen, MSG& out) const;
    void ApplyPointerHover(HWND under);
    void SendSetCursor(HWND target, int hit, UINT mouseMsg);
    // Timers
    bool FetchTimer(MSG& out);
    // Paint
    bool FetchPaint(MSG& out);
    HWND FindPaintable(HWND h);

    std::unique_ptr<Backend> m_backend;
    WindowObject m_desktop;
    std::set<HWND> m_live;
    std::map<std::string, std::unique_ptr<WindowClass>> m_classes;
    std::deque<MSG> m_posted;
    // Messages posted from other threads wait here until the window thread
    // takes them into m_posted; only the window thread touches windows.
    std::thread::id m_windowThread = std::this_thread::get_id();
    std::mutex m_foreignMutex;
    std::vector<MSG> m_foreignPosted;
    std::atomic<bool> m_hasForeign{false};
    std::deque<Input> m_input;
    std::vector<Timer> m_timers;
    bool m_quit = false;
    int m_quitCode = 0;
    bool m_abandon = false;
    HWND m_capture = nullptr;
    HWND m_focus = nullptr;
    HWND m_active = nullptr;
    HWND m_tracked = nullptr;
    HWND m_lastActive = nullptr;
    HCURSOR m_cursor = nullptr;
    POINT m_pointer{};
    unsigned m_mods = 0;
    bool m_buttons[3] = {false, false, false};
    bool m_appActive = true;
    MSG m_current{};
    bool m_virtualTime = false;
    std::uint64_t m_virtualNow = 0;
    std::uint64_t m_startMs = 0;
    int m_modalDepth = 0;
    std::vector<MSG> m_sent;
    std::set<unsigned> m_keysDown;
    UINT_PTR m_nextTimerId = 0x10000;
    std::map<HDROP, std::unique_ptr<DropObject>> m_drops;
    static inline PreTranslateHook s_preTranslate = nullptr;
};

// The built-in class procedures (one source file each).
LRESULT ButtonProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TrackbarProc(HWND, UINT, WPARAM, LPARAM);
LRESULT TooltipProc(HWND, UINT, WPARAM, LPARAM);
LRESULT DialogProc(HWND, UINT, WPARAM, LPARAM);
// Tells h's parent, if it has one, of `code` with WM_COMMAND, as the
// built-in controls report what happened to them.
void NotifyParent(HWND h, UINT code);

// A built-in control's state, made at its first use.
template <class State> State& ControlStateOf(HWND h)
{
    if (!h->control)
        h->control = std::make_unique<State>();
    return static_cast<State&>(*h->control);
}

// The font a built-in control draws with: the one it was given, else the
// default GUI font.
inline HFONT ControlFont(HWND h)
{
    return h->font ? h->font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

} // namespace platform
