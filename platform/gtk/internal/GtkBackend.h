#pragma once

// The real display: every top-level is an undecorated GtkWindow on X11, the
// multi-line edit a GtkTextView and the preview a WebKitWebView.

#include "platform/winsys/Backend.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <vector>

typedef struct _GdkCursor GdkCursor;
typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;

namespace platform {

class GtkTopLevel;
class GtkNativeChild;
class GtkDropTarget;
class GtkWebPreviewModule;
class GtkClipboardData;

class GtkBackend : public Backend
{
public:
    GtkBackend();
    ~GtkBackend() override;

    void SetSink(BackendSink* sink) override { m_sink = sink; }

    int ScreenWidth() const override;
    int ScreenHeight() const override;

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
    int TopLevelScale(NativeId id) const override;
    void Present(NativeId id, const SurfaceView& surface, const BackendRect& dirty) override;

    void GrabPointer(NativeId id) override;
    void UngrabPointer() override;
    void SetCursor(SystemCursor cursor) override;
    void SetCursorImage(const CursorImage& image) override;
    void PointerPosition(int& screenX, int& screenY) const override;

    void WaitForEvents(int timeoutMs) override;
    void Wake() override;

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
    std::optional<std::uint32_t> RunColourDialog(NativeId owner, std::uint32_t initialColorref,
                                                 bool showEditor) override;
    int RunMessageBox(NativeId owner, const std::string& text, const std::string& caption,
                      MessageBoxKind kind, MessageBoxButtons buttons) override;

    bool OpenUrl(const std::string& url) override;
    unsigned TrackMenu(NativeId owner, int screenX, int screenY,
                       const std::vector<MenuEntry>& entries) override;
    bool SetClipboard(const std::vector<ClipboardItem>& items) override;

    // Called by the top-levels and native children.
    BackendSink* Sink() const { return m_sink; }
    GdkCursor* CurrentCursor() const { return m_cursor; }
    // True only while the display really holds the grab.
    bool PointerGrabbed() const { return m_grabbed != 0; }
    // A top-level became viewable: a grab asked for before is taken now.
    void NoteMapped(NativeId id);
    // Windows-style double click: a second press of the same button soon
    // enough and near enough to the first.
    bool IsDoubleClick(int button, int screenX, int screenY, std::uint32_t time);
    void NoteFocusChange(NativeId topLevel, bool focused);
    void NoteEventTime(std::uint32_t time) { m_lastEventTime = time; }
    void NoteFrameShown();
    bool HasTopLevel(NativeId id) const { return m_topLevels.count(id) != 0; }
    bool HasChild(NativeId id) const { return m_children.count(id) != 0; }

private:
    GtkTopLevel* TopLevel(NativeId id) const;
    template <class T> T* Child(NativeId id) const;
    GtkWindow* OwnerWindow(NativeId owner) const;
    void ApplyCursor(GdkCursor* cursor);
    void CheckAppActive();
    void ReleaseForDialog();
    void TakePendingGrab();
    void ScheduleBrowserStart();
    // One step of making the waiting browsers' views; true while more remain.
    bool RunBrowserStartStep();
    // The cached cursor object of a system cursor.
    GdkCursor* SystemCursorObject(SystemCursor cursor);

    struct CursorCache;
    std::unique_ptr<CursorCache> m_cursors;
    // Loading from the start, so that it is ready when the first preview is made.
    std::unique_ptr<GtkWebPreviewModule> m_preview;
    // Kept to the end: its data outlives the program where a keeper takes it.
    std::unique_ptr<GtkClipboardData> m_clipboard;
    // Browsers whose views are still to be made, first first.
    std::deque<NativeId> m_browsersToStart;
    unsigned m_browserStartSource = 0;
    bool m_engineStarted = false;
    // Set-up steps run only inside a blocking wait (WaitForEvents).
    bool m_setUpAllowed = false;
    bool m_setUpRan = false;
    bool m_setUpDue = false;
    bool m_setUpDeferred = false;
    static constexpr unsigned kModulePollMs = 10;
    // Set for this process only: programs we start do not inherit them.
    std::vector<const char*> m_ownVariables;
    BackendSink* m_sink = nullptr;
    NativeId m_nextId = 1;
    std::map<NativeId, std::unique_ptr<GtkTopLevel>> m_topLevels;
    std::map<NativeId, std::unique_ptr<GtkNativeChild>> m_children;
    std::map<NativeId, std::unique_ptr<GtkDropTarget>> m_dropTargets;
    GdkCursor* m_cursor = nullptr;
    NativeId m_grabbed = 0;
    // Asked for but not held yet: the window is not viewable, or another
    // program holds the pointer and the grab is retried a few times.
    NativeId m_pendingGrab = 0;
    int m_grabRetries = 0;
    unsigned m_grabRetrySource = 0;
    static constexpr int kGrabRetries = 10;
    static constexpr unsigned kGrabRetryMs = 50;
    std::uint32_t m_lastEventTime = 0;
    std::atomic<bool> m_wakeRequested{false};
    bool m_appActive = false;
    // The top-level the display last said has the keyboard: presenting it
    // again would only echo that back, and two windows echoing stale focus
    // changes at each other never settle.
    NativeId m_focusedTop = 0;
    unsigned m_activeCheckSource = 0;
    // last press, for double clicks
    int m_lastButton = -1;
    int m_lastX = 0, m_lastY = 0;
    std::uint32_t m_lastPressTime = 0;
    bool m_lastWasDouble = false;
};

} // namespace platform
