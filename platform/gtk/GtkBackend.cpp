#include "platform/gtk/internal/GtkBackend.h"
#include "platform/gtk/GtkDisplay.h"

#include "platform/gtk/internal/GtkBrowserChild.h"
#include "platform/gtk/internal/GtkClipboardData.h"
#include "platform/gtk/internal/GtkDropTarget.h"
#include "platform/gtk/internal/GtkEditChild.h"
#include "platform/gtk/internal/GtkFileDialog.h"
#include "platform/gtk/internal/GtkPopupMenu.h"
#include "platform/gtk/internal/GtkTopLevel.h"
#include "platform/gtk/internal/GtkWebPreviewModule.h"

#include "platform/base/Trace.h"
#include "platform/base/WinTypes.h"

#include <gtk/gtk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <utility>

namespace platform {

namespace {

GdkRectangle MonitorGeometry()
{
    GdkRectangle geometry{0, 0, 0, 0};
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return geometry;
    GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
    if (!monitor && gdk_display_get_n_monitors(display) > 0)
        monitor = gdk_display_get_monitor(display, 0);
    if (monitor)
        gdk_monitor_get_geometry(monitor, &geometry);
    return geometry;
}

GdkCursor* SystemCursorFor(SystemCursor cursor)
{
    struct Choice
    {
        const char* name;
        GdkCursorType fallback;
    };
    Choice c{"default", GDK_LEFT_PTR};
    switch (cursor) {
    case SystemCursor::Arrow:
        break;
    case SystemCursor::Hand:
        c = {"pointer", GDK_HAND2};
        break;
    case SystemCursor::IBeam:
        c = {"text", GDK_XTERM};
        break;
    case SystemCursor::Wait:
        c = {"wait", GDK_WATCH};
        break;
    case SystemCursor::SizeAll:
        c = {"move", GDK_FLEUR};
        break;
    case SystemCursor::Cross:
        c = {"crosshair", GDK_CROSSHAIR};
        break;
    case SystemCursor::No:
        c = {"not-allowed", GDK_X_CURSOR};
        break;
    case SystemCursor::SizeNWSE:
        c = {"nwse-resize", GDK_BOTTOM_RIGHT_CORNER};
        break;
    case SystemCursor::SizeNESW:
        c = {"nesw-resize", GDK_BOTTOM_LEFT_CORNER};
        break;
    case SystemCursor::SizeWE:
        c = {"ew-resize", GDK_SB_H_DOUBLE_ARROW};
        break;
    case SystemCursor::SizeNS:
        c = {"ns-resize", GDK_SB_V_DOUBLE_ARROW};
        break;
    }
    GdkDisplay* display = gdk_display_get_default();
    GdkCursor* result = gdk_cursor_new_from_name(display, c.name);
    return result ? result : gdk_cursor_new_for_display(display, c.fallback);
}

// Straight-alpha 0xAARRGGBB into a pixbuf.
GdkPixbuf* PixbufFromArgb(const std::vector<std::uint32_t>& argb, int width, int height)
{
    if (width <= 0 || height <= 0 || argb.size() < static_cast<size_t>(width) * height)
        return nullptr;
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    if (!pixbuf)
        return nullptr;
    guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    for (int y = 0; y < height; ++y) {
        guchar* row = data + static_cast<size_t>(y) * stride;
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = argb[static_cast<size_t>(y) * width + x];
            row[x * 4 + 0] = (p >> 16) & 0xFF;
            row[x * 4 + 1] = (p >> 8) & 0xFF;
            row[x * 4 + 2] = p & 0xFF;
            row[x * 4 + 3] = (p >> 24) & 0xFF;
        }
    }
    return pixbuf;
}

bool SameImage(const CursorImage& a, const CursorImage& b)
{
    return a.width == b.width && a.height == b.height && a.hotX == b.hotX && a.hotY == b.hotY &&
           a.scale == b.scale && a.argb == b.argb;
}

} // namespace

struct GtkBackend::CursorCache
{
    std::map<SystemCursor, GdkCursor*> system;
    CursorImage lastImage;
    GdkCursor* lastImageCursor = nullptr;
};

GtkBackend::GtkBackend() : m_cursors(std::make_unique<CursorCache>())
{
    // The windows draw with cairo, but GDK looks for a GL visual as it opens
    // the display, and loading a GL driver costs 100 ms or more before the
    // first frame. So GL stays off; the preview then draws its still text
    // without the GPU too, which keeps WebKit from starting GL in both of
    // its processes. A user's own setting of either wins. Set before any
    // thread starts, and never unset, since the environment is not
    // thread-safe.
    static constexpr struct
    {
        const char* name;
        const char* value;
    } kWithoutGl[] = {{"GDK_GL", "disable"}, {"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}};
    for (const auto& variable : kWithoutGl) {
        if (g_getenv(variable.name) == nullptr) {
            g_setenv(variable.name, variable.value, TRUE);
            m_ownVariables.push_back(variable.name);
        }
    }
    // X11 even on a Wayland desktop: windows are placed at absolute
    // positions, which only X lets a client do.
    gdk_set_allowed_backends("x11");
    if (!gtk_init_check(nullptr, nullptr)) {
        const char* display = std::getenv("DISPLAY");
        throw std::runtime_error(
            std::string("cannot open the X display") +
            (display ? std::string(" \"") + display + "\"" : " (DISPLAY is not set)"));
    }
}

GtkBackend::~GtkBackend()
{
    if (m_browserStartSource)
        g_source_remove(m_browserStartSource);
    if (m_activeCheckSource)
        g_source_remove(m_activeCheckSource);
    if (m_grabRetrySource)
        g_source_remove(m_grabRetrySource);
    if (m_grabbed)
        UngrabPointer();
    m_children.clear();
    m_dropTargets.clear();
    m_topLevels.clear();
    for (auto& [kind, cursor] : m_cursors->system)
        g_object_unref(cursor);
    if (m_cursors->lastImageCursor)
        g_object_unref(m_cursors->lastImageCursor);
    if (m_cursor)
        g_object_unref(m_cursor);
}

int GtkBackend::ScreenWidth() const
{
    const GdkRectangle g = MonitorGeometry();
    return g.width > 0 ? g.width : 1280;
}

int GtkBackend::ScreenHeight() const
{
    const GdkRectangle g = MonitorGeometry();
    return g.height > 0 ? g.height : 1024;
}

GtkTopLevel* GtkBackend::TopLevel(NativeId id) const
{
    auto it = m_topLevels.find(id);
    return it == m_topLevels.end() ? nullptr : it->second.get();
}

template <class T> T* GtkBackend::Child(NativeId id) const
{
    auto it = m_children.find(id);
    return it == m_children.end() ? nullptr : dynamic_cast<T*>(it->second.get());
}

GtkWindow* GtkBackend::OwnerWindow(NativeId owner) const
{
    if (GtkTopLevel* t = TopLevel(owner))
        return t->Window();
    return nullptr;
}

NativeId GtkBackend::CreateTopLevel(const TopLevelParams& params)
{
    const NativeId id = m_nextId++;
    auto topLevel = std::make_unique<GtkTopLevel>(*this, id, params, OwnerWindow(params.owner));
    topLevel->SetCursor(m_cursor);
    m_topLevels[id] = std::move(topLevel);
    return id;
}

void GtkBackend::DestroyTopLevel(NativeId id)
{
    GtkTopLevel* t = TopLevel(id);
    if (!t)
        return;
    m_dropTargets.erase(id);
    if (m_focusedTop == id)
        m_focusedTop = 0;
    if (m_grabbed == id || m_pendingGrab == id)
        UngrabPointer();
    // Its native children go with it.
    GtkWidget* fixed = t->Fixed();
    for (auto it = m_children.begin(); it != m_children.end();) {
        if (it->second->Parent() == fixed)
            it = m_children.erase(it);
        else
            ++it;
    }
    m_topLevels.erase(id);
}

void GtkBackend::MoveTopLevel(NativeId id, const BackendRect& screenRect)
{
    if (GtkTopLevel* t = TopLevel(id))
        t->Move(screenRect);
}

void GtkBackend::NoteFrameShown()
{
    // The preview's engine loads once the first frame is on the screen. Not
    // sooner: while a library loads, the loader holds a lock that every new
    // thread takes, and building the window starts threads of GTK's and ours.
    if (m_preview)
        return;
    // The module's load holds GModule's lock for its whole length (half a
    // second or more), and GTK's tooltip, made when the pointer first moves
    // over a window, looks up the types of its template through GModule
    // unless they are registered: register them now, or that first motion
    // holds the window thread until the load ends.
    g_type_ensure(GTK_TYPE_BOX);
    g_type_ensure(GTK_TYPE_IMAGE);
    g_type_ensure(GTK_TYPE_LABEL);
    m_preview = std::make_unique<GtkWebPreviewModule>();
}

void GtkBackend::ShowTopLevel(NativeId id, bool show)
{
    if (GtkTopLevel* t = TopLevel(id))
        t->Show(show);
}

void GtkBackend::MinimiseTopLevel(NativeId id)
{
    if (GtkTopLevel* t = TopLevel(id))
        gtk_window_iconify(t->Window());
}

void GtkBackend::RaiseTopLevel(NativeId id)
{
    if (GtkTopLevel* t = TopLevel(id)) {
        if (GdkWindow* w = gtk_widget_get_window(GTK_WIDGET(t->Window())))
            gdk_window_raise(w);
    }
}

void GtkBackend::FocusTopLevel(NativeId id)
{
    GtkTopLevel* t = TopLevel(id);
    if (!t)
        return;
    if (id != m_focusedTop)
        gtk_window_present_with_time(t->Window(),
                                     m_lastEventTime ? m_lastEventTime : GDK_CURRENT_TIME);
    // Keys now go to the window system, not to a native child.
    gtk_widget_grab_focus(t->Canvas());
}

void GtkBackend::SetTopLevelIcon(NativeId id, const std::vector<IconImage>& images)
{
    GtkTopLevel* t = TopLevel(id);
    if (!t)
        return;
    GList* list = nullptr;
    for (const IconImage& image : images) {
        if (GdkPixbuf* pixbuf = PixbufFromArgb(image.argb, image.width, image.height))
            list = g_list_append(list, pixbuf);
    }
    gtk_window_set_icon_list(t->Window(), list);
    g_list_free_full(list, g_object_unref);
}

void GtkBackend::SetTopLevelTitle(NativeId id, const std::string& title)
{
    if (GtkTopLevel* t = TopLevel(id))
        gtk_window_set_title(t->Window(), title.c_str());
}

void GtkBackend::AcceptDrops(NativeId id, bool accept)
{
    GtkTopLevel* t = TopLevel(id);
    if (!accept || !t)
        m_dropTargets.erase(id);
    else if (!m_dropTargets.count(id))
        m_dropTargets[id] = std::make_unique<GtkDropTarget>(*this, id, GTK_WIDGET(t->Window()));
}

void GtkBackend::BeginMoveDrag(NativeId id, int screenX, int screenY)
{
    GtkTopLevel* t = TopLevel(id);
    if (!t)
        return;
    // Our own capture would keep the pointer from the window manager.
    if (m_grabbed)
        UngrabPointer();
    gtk_window_begin_move_drag(t->Window(), 1, screenX, screenY, m_lastEventTime);
}

int GtkBackend::TopLevelScale(NativeId id) const
{
    GtkTopLevel* t = TopLevel(id);
    return t != nullptr ? t->Scale() : 1;
}

void GtkBackend::Present(NativeId id, const SurfaceView& surface, const BackendRect& dirty)
{
    if (GtkTopLevel* t = TopLevel(id))
        t->Present(surface, dirty);
}

void GtkBackend::GrabPointer(NativeId id)
{
    // A window that is not mapped yet (a pop-up that captures as it opens)
    // cannot be grabbed; the grab waits for the map, and until it is held
    // PointerGrabbed() says so.
    m_pendingGrab = TopLevel(id) ? id : 0;
    m_grabRetries = 0;
    TakePendingGrab();
}

void GtkBackend::TakePendingGrab()
{
    GtkTopLevel* t = TopLevel(m_pendingGrab);
    if (!t)
        return;
    GdkWindow* w = gtk_widget_get_window(t->Canvas());
    if (!w || !gdk_window_is_viewable(w))
        return; // NoteMapped tries again
    GdkSeat* seat = gdk_display_get_default_seat(gdk_window_get_display(w));
    // Not owner-events: every pointer event, over any of our windows or none,
    // comes to the capturing top-level with its screen position. The grab
    // names the cursor, or outside our windows the desktop's would show.
    GdkCursor* cursor = m_cursor ? m_cursor : SystemCursorObject(SystemCursor::Arrow);
    if (gdk_seat_grab(seat, w, GDK_SEAT_CAPABILITY_ALL_POINTING, FALSE, cursor, nullptr, nullptr,
                      nullptr) == GDK_GRAB_SUCCESS) {
        m_grabbed = m_pendingGrab;
        m_pendingGrab = 0;
        return;
    }
    // Another program holds the pointer for a moment (its own menu, say).
    if (m_grabRetries++ < kGrabRetries) {
        if (!m_grabRetrySource)
            m_grabRetrySource = g_timeout_add(
                kGrabRetryMs,
                [](gpointer self) -> gboolean {
                    auto* b = static_cast<GtkBackend*>(self);
                    b->m_grabRetrySource = 0;
                    b->TakePendingGrab();
                    return G_SOURCE_REMOVE;
                },
                this);
    } else {
        std::fprintf(stderr, "varnolite: cannot grab the pointer\n");
        m_pendingGrab = 0;
    }
}

void GtkBackend::NoteMapped(NativeId id)
{
    if (m_pendingGrab == id)
        TakePendingGrab();
}

void GtkBackend::UngrabPointer()
{
    m_pendingGrab = 0;
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_seat_ungrab(gdk_display_get_default_seat(display));
    m_grabbed = 0;
}

void GtkBackend::ApplyCursor(GdkCursor* cursor)
{
    if (cursor == m_cursor)
        return;
    if (cursor)
        g_object_ref(cursor);
    if (m_cursor)
        g_object_unref(m_cursor);
    m_cursor = cursor;
    for (auto& [id, t] : m_topLevels)
        t->SetCursor(m_cursor);
    // A grab shows its own cursor only: take it again with the new one.
    if (m_grabbed && !m_pendingGrab) {
        m_pendingGrab = m_grabbed;
        m_grabRetries = 0;
        TakePendingGrab();
    }
}

GdkCursor* GtkBackend::SystemCursorObject(SystemCursor cursor)
{
    auto it = m_cursors->system.find(cursor);
    if (it == m_cursors->system.end())
        it = m_cursors->system.emplace(cursor, SystemCursorFor(cursor)).first;
    return it->second;
}

void GtkBackend::SetCursor(SystemCursor cursor)
{
    ApplyCursor(SystemCursorObject(cursor));
}

void GtkBackend::SetCursorImage(const CursorImage& image)
{
    if (!m_cursors->lastImageCursor || !SameImage(image, m_cursors->lastImage)) {
        GdkPixbuf* pixbuf = PixbufFromArgb(image.argb, image.width, image.height);
        if (!pixbuf) {
            SetCursor(SystemCursor::Arrow);
            return;
        }
        // An image drawn for a scaled screen keeps its own pixels there; the
        // hot spot counts logical pixels.
        const int scale = std::max(1, image.scale);
        cairo_surface_t* surface = gdk_cairo_surface_create_from_pixbuf(pixbuf, scale, nullptr);
        GdkCursor* cursor = gdk_cursor_new_from_surface(gdk_display_get_default(), surface,
                                                        static_cast<double>(image.hotX) / scale,
                                                        static_cast<double>(image.hotY) / scale);
        cairo_surface_destroy(surface);
        g_object_unref(pixbuf);
        if (!cursor) {
            SetCursor(SystemCursor::Arrow);
            return;
        }
        if (m_cursors->lastImageCursor)
            g_object_unref(m_cursors->lastImageCursor);
        m_cursors->lastImageCursor = cursor;
        m_cursors->lastImage = image;
    }
    ApplyCursor(m_cursors->lastImageCursor);
}

void GtkBackend::PointerPosition(int& screenX, int& screenY) const
{
    screenX = screenY = 0;
    GdkDisplay* display = gdk_display_get_default();
    if (!display)
        return;
    GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
    if (pointer)
        gdk_device_get_position(pointer, nullptr, &screenX, &screenY);
}

void GtkBackend::WaitForEvents(int timeoutMs)
{
    GMainContext* context = g_main_context_default();
    const bool block = timeoutMs != 0 && !m_wakeRequested.exchange(false);
    guint timer = 0;
    bool timedOut = false;
    if (block && timeoutMs > 0) {
        timer = g_timeout_add(
            static_cast<guint>(timeoutMs),
            [](gpointer flag) -> gboolean {
                *static_cast<bool*>(flag) = true;
                return G_SOURCE_REMOVE;
            },
            &timedOut);
    }
    // The preview's set-up steps run only when this wait would block, that
    // is with nothing else to do, and one per wait: input that arrives
    // meanwhile is handled before the next.
    m_setUpRan = m_setUpDeferred = false;
    if (block && !m_browsersToStart.empty())
        ScheduleBrowserStart();
    if (block) {
        m_setUpAllowed = true;
        g_main_context_iteration(context, TRUE);
        m_setUpAllowed = false;
    }
    if (std::exchange(m_setUpDue, false)) {
        m_setUpRan = true;
        if (RunBrowserStartStep())
            ScheduleBrowserStart();
    }
    // Deliver what is already there, but do not let a busy source (a page
    // loading, say) keep the window system from its own queue.
    for (int i = 0; i < 64 && !m_setUpRan && !m_setUpDeferred && g_main_context_pending(context);
         ++i)
        g_main_context_iteration(context, FALSE);
    if (timer && !timedOut)
        g_source_remove(timer);
    m_wakeRequested = false;
}

void GtkBackend::Wake()
{
    m_wakeRequested = true;
    g_main_context_wakeup(g_main_context_default());
}

NativeId GtkBackend::CreateEdit(NativeId topLevel, const BackendRect& rect)
{
    GtkTopLevel* t = TopLevel(topLevel);
    if (!t)
        return 0;
    const NativeId id = m_nextId++;
    auto edit = std::make_unique<GtkEditChild>(*this, id, t->Fixed(), rect);
    edit->Show(true);
    m_children[id] = std::move(edit);
    return id;
}

void GtkBackend::DestroyChild(NativeId child)
{
    m_children.erase(child);
}

void GtkBackend::MoveChild(NativeId child, const BackendRect& rect)
{
    if (GtkNativeChild* c = Child<GtkNativeChild>(child))
        c->Move(rect);
}

void GtkBackend::ShowChild(NativeId child, bool show)
{
    if (GtkNativeChild* c = Child<GtkNativeChild>(child))
        c->Show(show);
}

void GtkBackend::FocusChild(NativeId child)
{
    if (GtkNativeChild* c = Child<GtkNativeChild>(child))
        c->Focus();
}

std::string GtkBackend::GetEditText(NativeId edit) const
{
    GtkEditChild* e = Child<GtkEditChild>(edit);
    return e ? e->Text() : std::string();
}

void GtkBackend::SetEditText(NativeId edit, const std::string& utf8)
{
    if (GtkEditChild* e = Child<GtkEditChild>(edit))
        e->SetText(utf8);
}

void GtkBackend::SetEditSelection(NativeId edit, int start, int end)
{
    if (GtkEditChild* e = Child<GtkEditChild>(edit))
        e->SetSelection(start, end);
}

void GtkBackend::SetEditFont(NativeId edit, const std::string& family, int pixelHeight)
{
    if (GtkEditChild* e = Child<GtkEditChild>(edit))
        e->SetFont(family, pixelHeight);
}

void GtkBackend::ScrollEditCaret(NativeId edit)
{
    if (GtkEditChild* e = Child<GtkEditChild>(edit))
        e->ScrollCaret();
}

NativeId GtkBackend::CreateBrowser(NativeId topLevel, const BackendRect& rect)
{
    GtkTopLevel* t = TopLevel(topLevel);
    if (!t)
        return 0;
    if (!m_preview)
        m_preview = std::make_unique<GtkWebPreviewModule>();
    // A module known to be missing: no preview, as before it was asked for.
    if (m_preview->Ready() && !m_preview->Engine())
        return 0;
    const NativeId id = m_nextId++;
    m_children[id] = std::make_unique<GtkBrowserChild>(*this, id, t->Fixed(), rect);
    m_browsersToStart.push_back(id);
    ScheduleBrowserStart();
    return id;
}

// Starting WebKit takes a second or more of the window thread's time, in a
// few calls of tens to hundreds of milliseconds each. They run one at a time
// when the window has nothing else to do, with input handled between them,
// so that the window answers while the preview starts.
void GtkBackend::ScheduleBrowserStart()
{
    if (m_browserStartSource || m_browsersToStart.empty())
        return;
    if (!m_preview->Ready()) {
        // The module loads on its own thread: look again shortly.
        m_browserStartSource = g_timeout_add(
            kModulePollMs,
            [](gpointer self) -> gboolean {
                auto* b = static_cast<GtkBackend*>(self);
                b->m_browserStartSource = 0;
                b->ScheduleBrowserStart();
                return G_SOURCE_REMOVE;
            },
            this);
        return;
    }
    // The idle source only says the loop has nothing else to do; the step
    // itself runs from WaitForEvents, outside any source's dispatch.
    m_browserStartSource = g_idle_add(
        [](gpointer self) -> gboolean {
            auto* b = static_cast<GtkBackend*>(self);
            b->m_browserStartSource = 0;
            if (b->m_setUpAllowed)
                b->m_setUpDue = true;
            else
                b->m_setUpDeferred = true; // another loop runs (a dialog's) or input waits
            return G_SOURCE_REMOVE;
        },
        this);
}

bool GtkBackend::RunBrowserStartStep()
{
    const VarnoliteWebPreview* engine = m_preview->Engine();
    while (!m_browsersToStart.empty()) {
        GtkBrowserChild* browser = Child<GtkBrowserChild>(m_browsersToStart.front());
        if (!browser || !engine) {
            // Destroyed before it was made, or no engine: nothing to show.
            m_browsersToStart.pop_front();
            continue;
        }
        if (!m_engineStarted) {
            m_engineStarted = true;
            if (!engine->start()) {
                std::fprintf(stderr, "varnolite: the preview cannot be shown: its engine does "
                                     "not start.\n");
                m_browsersToStart.clear();
                return false;
            }
            trace::Mark("preview-engine-started");
            return true;
        }
        if (!browser->Started()) {
            if (!browser->Start(*engine)) {
                m_browsersToStart.pop_front();
                return !m_browsersToStart.empty();
            }
            trace::Mark("preview-view-made");
            return true;
        }
        browser->ShowWaitingPage();
        m_browsersToStart.pop_front();
        return !m_browsersToStart.empty();
    }
    return false;
}

void GtkBackend::NavigateBrowser(NativeId browser, const std::string& pathOrUrl)
{
    if (GtkBrowserChild* b = Child<GtkBrowserChild>(browser))
        b->Navigate(pathOrUrl);
}

std::optional<std::vector<std::string>> GtkBackend::RunFileDialog(const FileDialogRequest& req)
{
    ReleaseForDialog();
    return GtkFileDialog(req, OwnerWindow(req.owner)).Run();
}

std::optional<std::uint32_t>
GtkBackend::RunColourDialog(NativeId owner, std::uint32_t initialColorref, bool showEditor)
{
    ReleaseForDialog();
    GtkWidget* dialog = gtk_color_chooser_dialog_new("Color", OwnerWindow(owner));
    gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
    gtk_color_chooser_set_use_alpha(GTK_COLOR_CHOOSER(dialog), FALSE);
    const GdkRGBA initial{GetRValue(initialColorref) / 255.0, GetGValue(initialColorref) / 255.0,
                          GetBValue(initialColorref) / 255.0, 1.0};
    gtk_color_chooser_set_rgba(GTK_COLOR_CHOOSER(dialog), &initial);
    if (showEditor)
        g_object_set(dialog, "show-editor", TRUE, nullptr);
    std::optional<std::uint32_t> result;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_OK) {
        GdkRGBA c;
        gtk_color_chooser_get_rgba(GTK_COLOR_CHOOSER(dialog), &c);
        auto channel = [](double v) {
            return static_cast<BYTE>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
        };
        result = RGB(channel(c.red), channel(c.green), channel(c.blue));
    }
    gtk_widget_destroy(dialog);
    return result;
}

int GtkBackend::RunMessageBox(NativeId owner, const std::string& text, const std::string& caption,
                              MessageBoxKind kind, MessageBoxButtons buttons)
{
    ReleaseForDialog();
    GtkMessageType type = GTK_MESSAGE_INFO;
    switch (kind) {
    case MessageBoxKind::Info:
        break;
    case MessageBoxKind::Warning:
        type = GTK_MESSAGE_WARNING;
        break;
    case MessageBoxKind::Error:
        type = GTK_MESSAGE_ERROR;
        break;
    case MessageBoxKind::Question:
        type = GTK_MESSAGE_QUESTION;
        break;
    }
    GtkButtonsType gtkButtons = GTK_BUTTONS_OK;
    switch (buttons) {
    case MessageBoxButtons::Ok:
        break;
    case MessageBoxButtons::OkCancel:
        gtkButtons = GTK_BUTTONS_OK_CANCEL;
        break;
    case MessageBoxButtons::YesNo:
        gtkButtons = GTK_BUTTONS_YES_NO;
        break;
    case MessageBoxButtons::YesNoCancel:
        gtkButtons = GTK_BUTTONS_NONE;
        break;
    }
    GtkWindow* parent = OwnerWindow(owner);
    GtkWidget* dialog = gtk_message_dialog_new(
        parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type, gtkButtons,
        "%s", text.c_str());
    if (buttons == MessageBoxButtons::YesNoCancel)
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_No",
                               GTK_RESPONSE_NO, "_Yes", GTK_RESPONSE_YES, nullptr);
    gtk_window_set_title(GTK_WINDOW(dialog), caption.c_str());
    if (!parent)
        gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
    const int response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    switch (response) {
    case GTK_RESPONSE_OK:
        return kAnswerOk;
    case GTK_RESPONSE_YES:
        return kAnswerYes;
    case GTK_RESPONSE_NO:
        return kAnswerNo;
    case GTK_RESPONSE_CANCEL:
        return kAnswerCancel;
    default:
        // Closed by the window manager or Escape: the gentlest answer.
        if (buttons == MessageBoxButtons::Ok)
            return kAnswerOk;
        if (buttons == MessageBoxButtons::YesNo)
            return kAnswerNo;
        return kAnswerCancel;
    }
}

void GtkBackend::ReleaseForDialog()
{
    // A dialog under our pointer grab could not be used.
    if (m_grabbed)
        UngrabPointer();
}

bool GtkBackend::OpenUrl(const std::string& url)
{
    char* scheme = g_uri_parse_scheme(url.c_str());
    if (!scheme) {
        std::fprintf(stderr, "varnolite: not a web address: %s\n", url.c_str());
        return false;
    }
    g_free(scheme);
    GError* error = nullptr;
    GAppLaunchContext* context = g_app_launch_context_new();
    for (const char* variable : m_ownVariables)
        g_app_launch_context_unsetenv(context, variable);
    const bool ok = g_app_info_launch_default_for_uri(url.c_str(), context, &error);
    g_object_unref(context);
    if (!ok) {
        std::fprintf(stderr, "varnolite: cannot open %s: %s\n", url.c_str(),
                     error ? error->message : "no program for it");
        g_clear_error(&error);
    }
    return ok;
}

unsigned GtkBackend::TrackMenu(NativeId owner, int screenX, int screenY,
                               const std::vector<MenuEntry>& entries)
{
    ReleaseForDialog();
    return GtkPopupMenu(entries).Run(OwnerWindow(owner), screenX, screenY, m_lastEventTime);
}

bool GtkBackend::SetClipboard(const std::vector<ClipboardItem>& items)
{
    if (!m_clipboard)
        m_clipboard = std::make_unique<GtkClipboardData>();
    return m_clipboard->Set(items);
}

bool GtkBackend::IsDoubleClick(int button, int screenX, int screenY, std::uint32_t time)
{
    GtkSettings* settings = gtk_settings_get_default();
    int doubleTime = 400, distance = 5;
    if (settings)
        g_object_get(settings, "gtk-double-click-time", &doubleTime, "gtk-double-click-distance",
                     &distance, nullptr);
    const bool isDouble = !m_lastWasDouble && button == m_lastButton &&
                          time - m_lastPressTime <= static_cast<std::uint32_t>(doubleTime) &&
                          std::abs(screenX - m_lastX) <= distance &&
                          std::abs(screenY - m_lastY) <= distance;
    // A third quick press starts over, as a single press.
    m_lastWasDouble = isDouble;
    m_lastButton = button;
    m_lastX = screenX;
    m_lastY = screenY;
    m_lastPressTime = time;
    return isDouble;
}

void GtkBackend::NoteFocusChange(NativeId topLevel, bool focused)
{
    if (focused)
        m_focusedTop = topLevel;
    else if (m_focusedTop == topLevel)
        m_focusedTop = 0;
    if (m_sink)
        m_sink->OnTopLevelFocus(topLevel, focused);
    if (focused) {
        if (!m_appActive) {
            m_appActive = true;
            if (m_sink)
                m_sink->OnAppActivate(true);
        }
        return;
    }
    // Focus moving between two of our windows arrives as out, then in: look
    // again once both have been seen.
    if (!m_activeCheckSource) {
        m_activeCheckSource = g_timeout_add(
            50,
            [](gpointer self) -> gboolean {
                auto* b = static_cast<GtkBackend*>(self);
                b->m_activeCheckSource = 0;
                b->CheckAppActive();
                return G_SOURCE_REMOVE;
            },
            this);
    }
}

void GtkBackend::CheckAppActive()
{
    if (!m_appActive)
        return;
    GList* windows = gtk_window_list_toplevels();
    bool any = false;
    for (GList* l = windows; l; l = l->next) {
        if (gtk_window_is_active(GTK_WINDOW(l->data)))
            any = true;
    }
    g_list_free(windows);
    if (any)
        return;
    m_appActive = false;
    if (m_sink)
        m_sink->OnAppActivate(false);
}

std::unique_ptr<Backend> CreateGtkBackend()
{
    return std::make_unique<GtkBackend>();
}

} // namespace platform
