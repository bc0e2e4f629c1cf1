#pragma once

// A display kept in memory, for tests: a virtual screen, no native windows,
// a plain text model for the native edit, a browser that records where it
// was sent, and common dialogs and message boxes answered from a script.
// Input injected here takes the same road as real input: what the native
// toolkit would consume itself (typing into the focused edit, a window move
// the window manager performs) is handled here, the rest goes to the sink.

#include "platform/winsys/Backend.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class HeadlessBackend final : public Backend
{
public:
    struct TopLevelRecord
    {
        TopLevelParams params;
        BackendRect rect;
        bool visible = false;
        bool minimised = false;
        std::string title;
        std::vector<IconImage> icons;
        int presents = 0;
        bool acceptsDrops = false;
    };
    struct EditModel
    {
        NativeId topLevel = 0;
        BackendRect rect;
        bool visible = false;
        std::string text;
        int selStart = 0; // character offsets
        int selEnd = 0;
        std::string fontFamily;
        int fontPixels = 0;
        int caretScrolls = 0;
    };
    struct BrowserModel
    {
        NativeId topLevel = 0;
        BackendRect rect;
        bool visible = false;
        std::vector<std::string> navigations;
    };
    struct ColourDialogRecord
    {
        NativeId owner = 0;
        std::uint32_t initial = 0;
        bool showEditor = false;
        std::optional<std::uint32_t> answer;
    };
    struct MessageBoxRecord
    {
        NativeId owner = 0;
        std::string text;
        std::string caption;
        MessageBoxKind kind = MessageBoxKind::Info;
        MessageBoxButtons buttons = MessageBoxButtons::Ok;
        int answer = 0;
    };

    struct MenuRecord
    {
        NativeId owner = 0;
        int x = 0, y = 0; // screen
        std::vector<MenuEntry> entries;
        unsigned answer = 0;
    };

    HeadlessBackend(int screenWidth = 1280, int screenHeight = 1024);

    // Backend
    void SetSink(BackendSink* sink) override { m_sink = sink; }
    int ScreenWidth() const override { return m_width; }
    int ScreenHeight() const override { return m_height; }
    NativeId CreateTopLevel(const TopLevelParams& params) override;
    void DestroyTopLevel(NativeId id) override;
    void MoveTopLevel(NativeId id, const BackendRect& screenRect) override;
    void ShowTopLevel(NativeId id, bool show) override;
    void MinimiseTopLevel(NativeId id) override;
    void RaiseTopLevel(NativeId id) override;
    void FocusTopLevel(NativeId id) override;
    void SetTopLevelIcon(NativeId id, const std::vector<IconImage>& images) override;
    void SetTopLevelTitle(NativeId id, const std::string& title) override;
    void BeginMoveDrag(NativeId id, int screenX, int screenY) override;
    void AcceptDrops(NativeId id, bool accept) override;
    int TopLevelScale(NativeId) const override { return m_scale; }
    void Present(NativeId id, const SurfaceView& surface, const BackendRect& dirty) override;
    void GrabPointer(NativeId id) override { m_grab = id; }
    void UngrabPointer() override { m_grab = 0; }
    void SetCursor(SystemCursor cursor) override;
    void SetCursorImage(const CursorImage& image) override;
    void PointerPosition(int& screenX, int& screenY) const override;
    void WaitForEvents(int timeoutMs) override;
    void Wake() override { ++m_wakes; }
    NativeId CreateEdit(NativeId topLevel, const BackendRect& rect) override;
    void DestroyChild(NativeId child) override;
    void MoveChild(NativeId child, const BackendRect& rect) override;
    void ShowChild(NativeId child, bool show) override;
    void FocusChild(NativeId child) override;
    std::string GetEditText(NativeId edit) const override;
    void SetEditText(NativeId edit, const std::string& utf8) override;
    void SetEditSelection(NativeId edit, int start, int end) override;
    void SetEditFont(NativeId edit, const std::string& family, int pixelHeight) override;
    void ScrollEditCaret(NativeId edit) override;
    NativeId CreateBrowser(NativeId topLevel, const BackendRect& rect) override;
    void NavigateBrowser(NativeId browser, const std::string& pathOrUrl) override;
    std::optional<std::vector<std::string>> RunFileDialog(const FileDialogRequest& req) override;
    std::optional<std::uint32_t> RunColourDialog(NativeId owner, std::uint32_t initial,
                                                 bool showEditor) override;
    int RunMessageBox(NativeId owner, const std::string& text, const std::string& caption,
                      MessageBoxKind kind, MessageBoxButtons buttons) override;
    bool OpenUrl(const std::string& url) override;
    unsigned TrackMenu(NativeId owner, int screenX, int screenY,
                       const std::vector<MenuEntry>& entries) override;
    bool SetClipboard(const std::vector<ClipboardItem>& items) override;

    // Input, as the user gives it (screen coordinates).
    void InjectMove(int x, int y, unsigned mods = 0);
    void InjectButton(PointerButton button, bool down, int x, int y, unsigned mods = 0,
                      bool doubleClick = false);
    void InjectWheel(int delta, int x, int y, unsigned mods = 0);
    void InjectKey(unsigned vk, bool down, unsigned mods = 0);
    void InjectText(const std::string& utf8);
    void InjectAppActivate(bool active);
    void InjectCloseRequest(NativeId topLevel);
    void InjectPointerLeave();
    // Another program drops URIs (a text/uri-list) on the top-level at a
    // screen point. Like a real display, only a top-level that accepts drops
    // takes them; false when it refused.
    bool InjectFileDrop(NativeId topLevel, int x, int y, const std::vector<std::string>& uris);
    // The screen's scale (device pixels per logical pixel): windows made
    // from now on are drawn at it, and those there are told they moved to it.
    void SetScale(int scale);

    // Scripted answers, used in order; with none left a dialog is cancelled
    // and a message box answers its first button.
    std::deque<std::optional<std::vector<std::string>>> fileAnswers;
    // The filter index each file dialog ends on; with none left, the one it opened on.
    std::deque<int> fileFilterAnswers;
    std::deque<std::optional<std::uint32_t>> colourAnswers;
    std::deque<int> messageBoxAnswers;
    // The id each menu is answered with; 0 (or none left) dismisses it.
    std::deque<unsigned> menuAnswers;
    bool openUrlSucceeds = true;

    // What happened.
    std::vector<FileDialogRequest> fileDialogs;
    std::vector<ColourDialogRecord> colourDialogs;
    std::vector<MessageBoxRecord> messageBoxes;
    std::vector<std::string> openedUrls;
    std::vector<MenuRecord> menus;
    // What the clipboard holds, and how many times it was set.
    std::vector<ClipboardItem> clipboard;
    int clipboardSets = 0;

    const TopLevelRecord* TopLevel(NativeId id) const;
    EditModel* Edit(NativeId id);
    BrowserModel* Browser(NativeId id);
    // Every navigation of every browser, in order.
    std::vector<std::string> AllNavigations() const;
    NativeId FocusedChild() const { return m_focusChild; }
    NativeId FocusedTopLevel() const { return m_focusTop; }
    NativeId Grab() const { return m_grab; }
    std::optional<SystemCursor> CurrentSystemCursor() const { return m_cursor; }
    const std::optional<CursorImage>& CurrentCursorImage() const { return m_cursorImage; }
    NativeId MoveDragging() const { return m_moveDrag; }
    int Wakes() const { return m_wakes; }

    // Called when the window system would wait: the harness runs scripted
    // steps and advances virtual time from here.
    std::function<void(int timeoutMs)> onWait;
    // Called when a browser is sent somewhere, while the program that sent
    // it is still busy: a test can act then, as a user would.
    std::function<void(const std::string& pathOrUrl)> onNavigate;

private:
    bool EditConsumesKey(EditModel& e, unsigned vk, bool down);
    void ReplaceSelection(EditModel& e, const std::string& utf8);

    BackendSink* m_sink = nullptr;
    int m_width;
    int m_height;
    int m_scale = 1;
    NativeId m_next = 1;
    std::map<NativeId, TopLevelRecord> m_tops;
    std::map<NativeId, EditModel> m_edits;
    std::map<NativeId, BrowserModel> m_browsers;
    NativeId m_focusTop = 0;
    NativeId m_focusChild = 0;
    NativeId m_grab = 0;
    std::optional<SystemCursor> m_cursor;
    std::optional<CursorImage> m_cursorImage;
    int m_x = 0;
    int m_y = 0;
    bool m_leftDown = false;
    NativeId m_moveDrag = 0;
    int m_dragX = 0;
    int m_dragY = 0;
    BackendRect m_dragRect;
    std::atomic<int> m_wakes{0};
};

} // namespace platform
