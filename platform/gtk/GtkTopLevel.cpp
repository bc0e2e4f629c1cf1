/*
 * Implements one top-level window of the GTK backend: an undecorated GtkWindow holding a GtkFixed,
 * with a focusable drawing area as the canvas at its origin. The program renders into its own
 * pixel buffer. Present copies the changed rectangle into a cached cairo image, and the draw
 * handler paints that image. Pointer, wheel, key, focus, move, scale and close signals are
 * converted to screen coordinates, kMod flags and virtual keys. They are then forwarded to the
 * backend's sink under this window's id, and input events also record their time with the backend.
 * Typed text goes through a simple input-method context, whose client window is set when the
 * canvas is realized.
 */
#include "platform/gtk/internal/GtkTopLevel.h"

#include "platform/base/Trace.h"
#include "platform/gtk/internal/GtkBackend.h"
#include "platform/gtk/internal/GtkKeyMap.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

namespace {

// Only Shift, Control and Mod1 (taken as Alt) are carried over. Other state bits, such as held
// mouse buttons, are dropped.
unsigned Modifiers(guint state)
{
    unsigned mods = 0;
    if (state & GDK_SHIFT_MASK)
        mods |= kModShift;
    if (state & GDK_CONTROL_MASK)
        mods |= kModControl;
    if (state & GDK_MOD1_MASK)
        mods |= kModAlt;
    return mods;
}

// Rounds half away from zero, so 2.5 gives 3 and -2.5 gives -3. Plain truncation would move
// negative values toward zero.
int RoundCoord(double v)
{
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}

} // namespace

GtkTopLevel::GtkTopLevel(GtkBackend& backend, NativeId id, const TopLevelParams& params,
                         GtkWindow* owner)
    : m_backend(backend), m_id(id), m_rect(params.screenRect)
{
    // Popups skip the taskbar and pager whatever params.taskbar says.
    m_window = gtk_window_new(params.popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    // Sinks the floating reference so the destructor's unref balances it after gtk_widget_destroy.
    g_object_ref_sink(m_window);
    GtkWindow* win = GTK_WINDOW(m_window);
    gtk_window_set_decorated(win, FALSE);
    gtk_window_set_resizable(win, FALSE);
    gtk_window_set_title(win, params.title.c_str());
    gtk_window_set_skip_taskbar_hint(win, params.popup || !params.taskbar);
    gtk_window_set_skip_pager_hint(win, params.popup || !params.taskbar);
    if (owner)
        gtk_window_set_transient_for(win, owner);
    gtk_window_move(win, m_rect.left, m_rect.top);

    m_fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(m_window), m_fixed);
    m_canvas = gtk_drawing_area_new();
    gtk_widget_set_can_focus(m_canvas, TRUE);
    // The canvas's size request, clamped to at least 1, is what sizes this non-resizable window.
    gtk_widget_set_size_request(m_canvas, std::max(1, m_rect.Width()),
                                std::max(1, m_rect.Height()));
    // A drawing area gets no pointer events unless these masks are added. Key and focus events are
    // taken on the window instead.
    gtk_widget_add_events(m_canvas, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                        GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK |
                                        GDK_LEAVE_NOTIFY_MASK | GDK_ENTER_NOTIFY_MASK);
    gtk_fixed_put(GTK_FIXED(m_fixed), m_canvas, 0, 0);
    gtk_widget_show(m_canvas);
    gtk_widget_show(m_fixed);

    m_im = gtk_im_context_simple_new();

    g_signal_connect(m_canvas, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(m_canvas, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(m_canvas, "button-press-event", G_CALLBACK(OnButton), this);
    g_signal_connect(m_canvas, "button-release-event", G_CALLBACK(OnButton), this);
    g_signal_connect(m_canvas, "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect(m_canvas, "enter-notify-event", G_CALLBACK(OnEnter), this);
    g_signal_connect(m_canvas, "leave-notify-event", G_CALLBACK(OnLeave), this);
    g_signal_connect(m_canvas, "realize", G_CALLBACK(OnRealize), this);
    g_signal_connect(m_window, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_window, "key-release-event", G_CALLBACK(OnKey), this);
    g_signal_connect(m_window, "focus-in-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(m_window, "focus-out-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(m_window, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect(m_window, "map", G_CALLBACK(OnMap), this);
    g_signal_connect(m_window, "map-event", G_CALLBACK(OnMapEvent), this);
    g_signal_connect(m_window, "notify::scale-factor", G_CALLBACK(OnScaleFactor), this);
    g_signal_connect(m_im, "commit", G_CALLBACK(OnCommit), this);

    // Pop-ups must not take the keyboard from the window that opened them.
    if (params.popup) {
        gtk_window_set_accept_focus(win, FALSE);
        gtk_window_set_type_hint(win, GDK_WINDOW_TYPE_HINT_DROPDOWN_MENU);
    }
    // Realized at construction, so the window has a GdkWindow before it is first shown.
    gtk_widget_realize(m_window);
}

GtkTopLevel::~GtkTopLevel()
{
    // Disconnecting first keeps any signal emitted during destruction from reaching this object.
    // The input method then drops its client window before that window is destroyed.
    g_signal_handlers_disconnect_by_data(m_canvas, this);
    g_signal_handlers_disconnect_by_data(m_window, this);
    g_signal_handlers_disconnect_by_data(m_im, this);
    gtk_im_context_set_client_window(m_im, nullptr);
    g_object_unref(m_im);
    gtk_widget_destroy(m_window);
    g_object_unref(m_window);
    if (m_image)
        cairo_surface_destroy(m_image);
    if (m_cursor)
        g_object_unref(m_cursor);
}

void GtkTopLevel::Move(const BackendRect& screenRect)
{
    // Compared before m_rect is overwritten, so a pure move only repositions and leaves the size
    // requests alone.
    const bool resized =
        screenRect.Width() != m_rect.Width() || screenRect.Height() != m_rect.Height();
    m_rect = screenRect;
    gtk_window_move(Window(), m_rect.left, m_rect.top);
    if (resized) {
        gtk_widget_set_size_request(m_canvas, std::max(1, m_rect.Width()),
                                    std::max(1, m_rect.Height()));
        gtk_window_resize(Window(), std::max(1, m_rect.Width()), std::max(1, m_rect.Height()));
    }
}

void GtkTopLevel::Show(bool show)
{
    if (show) {
        // Reapplies the stored position before every show, so the window maps where m_rect says.
        gtk_window_move(Window(), m_rect.left, m_rect.top);
        gtk_widget_show(m_window);
    } else {
        gtk_widget_hide(m_window);
    }
}

void GtkTopLevel::Present(const SurfaceView& surface, const BackendRect& dirty)
{
    // surface.pixels holds 4-byte pixels, width per row, counted in device pixels. dirty is in
    // logical pixels and is multiplied by scale below.
    if (!surface.pixels || surface.width <= 0 || surface.height <= 0 || surface.scale <= 0)
        return;
    bool whole = false;
    const int scale = surface.scale;
    // A change in size or scale replaces the cached image and forces a whole copy. Otherwise only
    // the dirty rectangle is copied.
    if (!m_image || cairo_image_surface_get_width(m_image) != surface.width ||
        cairo_image_surface_get_height(m_image) != surface.height || m_imageScale != scale) {
        if (m_image)
            cairo_surface_destroy(m_image);
        m_image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, surface.width, surface.height);
        // One surface pixel per device pixel: GTK paints it unscaled.
        cairo_surface_set_device_scale(m_image, scale, scale);
        m_imageScale = scale;
        whole = true;
    }
    // Example: at scale 2, dirty {3,4,10,9} becomes the device rectangle {6,8,20,18}. It is then
    // clamped to the surface, and an empty result returns without drawing.
    BackendRect r = whole ? BackendRect{0, 0, surface.width, surface.height}
                          : BackendRect{dirty.left * scale, dirty.top * scale, dirty.right * scale,
                                        dirty.bottom * scale};
    r.left = std::clamp(r.left, 0, surface.width);
    r.right = std::clamp(r.right, 0, surface.width);
    r.top = std::clamp(r.top, 0, surface.height);
    r.bottom = std::clamp(r.bottom, 0, surface.height);
    if (r.Width() <= 0 || r.Height() <= 0)
        return;

    // RGB24 is a native-endian 0x00RRGGBB word per pixel: the surface's own
    // layout, so rows copy as they are.
    cairo_surface_flush(m_image);
    // The flush above and the mark_dirty below bracket the direct writes to the image data, as
    // cairo requires.
    unsigned char* data = cairo_image_surface_get_data(m_image);
    const int stride = cairo_image_surface_get_stride(m_image);
    for (int y = r.top; y < r.bottom; ++y) {
        // The destination row uses the image stride, which may include padding. The source row is
        // exactly width pixels.
        std::memcpy(data + static_cast<size_t>(y) * stride + static_cast<size_t>(r.left) * 4,
                    surface.pixels + static_cast<size_t>(y) * surface.width + r.left,
                    static_cast<size_t>(r.Width()) * 4);
    }
    cairo_surface_mark_dirty_rectangle(m_image, r.left, r.top, r.Width(), r.Height());
    // The widget counts logical pixels: the changed rows and columns, rounded out.
    const int left = r.left / scale, top = r.top / scale;
    // Left and top round down, and right and bottom round up, so a partly changed logical pixel is
    // still redrawn. For example, device rectangle {5,7,11,9} at scale 2 gives x 2 with width 4
    // and y 3 with height 2.
    gtk_widget_queue_draw_area(m_canvas, left, top, (r.right + scale - 1) / scale - left,
                               (r.bottom + scale - 1) / scale - top);
}

void GtkTopLevel::SetCursor(GdkCursor* cursor)
{
    // The new cursor is referenced before the old one is released, so setting the same cursor
    // again cannot free it. If the canvas has no GdkWindow yet, OnRealize applies the cursor
    // later.
    if (cursor)
        g_object_ref(cursor);
    if (m_cursor)
        g_object_unref(m_cursor);
    m_cursor = cursor;
    if (GdkWindow* w = gtk_widget_get_window(m_canvas))
        gdk_window_set_cursor(w, m_cursor);
}

bool GtkTopLevel::ChildHasFocus() const
{
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(m_window));
    // Any focus widget other than the canvas counts as a native child. No focus widget at all
    // gives false.
    return focus && focus != m_canvas;
}

gboolean GtkTopLevel::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    // Before the first Present there is no image, so the canvas is filled with light grey instead.
    if (!t->m_image) {
        cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
        cairo_paint(cr);
        return TRUE;
    }
    cairo_set_source_surface(cr, t->m_image, 0, 0);
    // Until the window system has drawn at a new scale the surface may have
    // fewer pixels than the screen: pixel doubling beats a blur.
    if (gtk_widget_get_scale_factor(widget) != t->m_imageScale)
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    // The first window the program drew itself reached the screen.
    static bool firstFrame = true;
    // The flag is function-static, so first-frame is marked once per process across all windows.
    if (std::exchange(firstFrame, false))
        trace::Mark("first-frame");
    trace::Mark("frame-drawn");
    t->m_backend.NoteFrameShown();
    if (BackendSink* sink = t->m_backend.Sink())
        sink->OnFrameShown(t->m_id);
    return TRUE;
}

gboolean GtkTopLevel::OnMotion(GtkWidget*, GdkEventMotion* ev, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    t->m_backend.NoteEventTime(ev->time);
    if (BackendSink* sink = t->m_backend.Sink())
        sink->OnPointerMove(RoundCoord(ev->x_root), RoundCoord(ev->y_root), Modifiers(ev->state));
    // Asks GDK for further motion events, which matters only when motion hints are in effect.
    // Coordinates sent to the sink are root (screen) coordinates.
    gdk_event_request_motions(ev);
    return TRUE;
}

gboolean GtkTopLevel::OnButton(GtkWidget*, GdkEventButton* ev, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    // GDK's own 2BUTTON/3BUTTON events follow a second press we already saw.
    if (ev->type != GDK_BUTTON_PRESS && ev->type != GDK_BUTTON_RELEASE)
        return TRUE;
    PointerButton button;
    switch (ev->button) {
    case 1:
        button = PointerButton::Left;
        break;
    case 2:
        button = PointerButton::Middle;
        break;
    case 3:
        button = PointerButton::Right;
        break;
    default:
        // Buttons beyond 1 to 3 are not handled and propagate to GTK.
        return FALSE;
    }
    t->m_backend.NoteEventTime(ev->time);
    const bool down = ev->type == GDK_BUTTON_PRESS;
    const int x = RoundCoord(ev->x_root), y = RoundCoord(ev->y_root);
    // Only presses are checked. The backend compares button, position and time against the
    // previous press.
    const bool dbl =
        down && t->m_backend.IsDoubleClick(static_cast<int>(ev->button), x, y, ev->time);
    if (BackendSink* sink = t->m_backend.Sink())
        sink->OnPointerButton(button, down, x, y, Modifiers(ev->state), dbl);
    return TRUE;
}

gboolean GtkTopLevel::OnScroll(GtkWidget*, GdkEventScroll* ev, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    // Uses 120 per notch, positive for up. A smooth delta_y of -0.5 gives 60, while 0.004
    // truncates to 0 and is swallowed without reaching the sink. Left and right scrolls return
    // FALSE.
    int delta = 0;
    switch (ev->direction) {
    case GDK_SCROLL_UP:
        delta = 120;
        break;
    case GDK_SCROLL_DOWN:
        delta = -120;
        break;
    case GDK_SCROLL_SMOOTH:
        delta = static_cast<int>(-ev->delta_y * 120.0);
        break;
    default:
        return FALSE;
    }
    t->m_backend.NoteEventTime(ev->time);
    if (delta == 0)
        return TRUE;
    if (BackendSink* sink = t->m_backend.Sink())
        sink->OnPointerWheel(delta, RoundCoord(ev->x_root), RoundCoord(ev->y_root),
                             Modifiers(ev->state));
    return TRUE;
}

gboolean GtkTopLevel::OnEnter(GtkWidget*, GdkEventCrossing* ev, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    // A pointer warped in brings no motion event; the window system must
    // still learn where it is.
    if (ev->mode != GDK_CROSSING_NORMAL || ev->detail == GDK_NOTIFY_INFERIOR)
        return FALSE;
    t->m_backend.NoteEventTime(ev->time);
    if (BackendSink* sink = t->m_backend.Sink())
        sink->OnPointerMove(RoundCoord(ev->x_root), RoundCoord(ev->y_root), Modifiers(ev->state));
    // Returns FALSE in every case, so the crossing still propagates.
    return FALSE;
}

gboolean GtkTopLevel::OnLeave(GtkWidget*, GdkEventCrossing* ev, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    // Entering a native child or another window counts as leaving our
    // surface; crossings caused by grabs do not.
    if (ev->mode != GDK_CROSSING_NORMAL || ev->detail == GDK_NOTIFY_INFERIOR ||
        t->m_backend.PointerGrabbed())
        return FALSE;
    if (BackendSink* sink = t->m_backend.Sink())
        sink->OnPointerLeaveAll();
    return FALSE;
}

gboolean GtkTopLevel::OnKey(GtkWidget*, GdkEventKey* ev, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    if (t->ChildHasFocus())
        return FALSE; // the native edit or browser takes its own keys
    t->m_backend.NoteEventTime(ev->time);
    const bool down = ev->type == GDK_KEY_PRESS;

    // Virtual keys name the physical key: look up its unshifted symbol.
    guint base = ev->keyval;
    // The hardware keycode is translated with no modifiers in the event's group. Shift+1 therefore
    // gives the symbol of the 1 key and VK '1', not '!'.
    GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(t->m_window));
    guint translated = 0;
    if (gdk_keymap_translate_keyboard_state(keymap, ev->hardware_keycode, GdkModifierType(0),
                                            ev->group, &translated, nullptr, nullptr, nullptr))
        base = translated;
    unsigned vk = VirtualKeyFromKeyval(base);
    // If the unshifted symbol has no mapping, the event's own keyval is tried.
    if (!vk)
        vk = VirtualKeyFromKeyval(ev->keyval);

    // Copied to locals because the sink call may destroy this window, and t with it.
    const NativeId id = t->m_id;
    GtkBackend& backend = t->m_backend;
    const unsigned mods = Modifiers(ev->state);
    if (vk && backend.Sink())
        backend.Sink()->OnKey(vk, down, mods);
    // The key may have closed this window.
    if (!down || !backend.HasTopLevel(id))
        return TRUE;
    // Presses with Control or Alt never reach the input method, so shortcuts type no text.
    // Releases return above and never reach it either.
    if (!(mods & (kModControl | kModAlt)))
        gtk_im_context_filter_keypress(t->m_im, ev);
    return TRUE;
}

void GtkTopLevel::OnCommit(GtkIMContext*, const char* text, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    // Empty commits are dropped.
    if (text && *text && t->m_backend.Sink())
        t->m_backend.Sink()->OnText(text);
}

gboolean GtkTopLevel::OnFocus(GtkWidget*, GdkEventFocus* ev, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    if (ev->in)
        gtk_im_context_focus_in(t->m_im);
    else
        gtk_im_context_focus_out(t->m_im);
    t->m_backend.NoteFocusChange(t->m_id, ev->in != 0);
    // Returns FALSE so GTK's own focus handling on the window still runs.
    return FALSE;
}

gboolean GtkTopLevel::OnDelete(GtkWidget*, GdkEvent*, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    if (BackendSink* sink = t->m_backend.Sink())
        sink->OnCloseRequest(t->m_id);
    // Returning TRUE stops GTK from destroying the window; what happens next is left to the sink.
    return TRUE; // the window system decides
}

gboolean GtkTopLevel::OnConfigure(GtkWidget*, GdkEventConfigure* ev, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    // Only position changes are reported. An unchanged origin, such as the echo of Move's own
    // gtk_window_move, returns early.
    if (ev->x == t->m_rect.left && ev->y == t->m_rect.top)
        return FALSE;
    const int w = t->m_rect.Width(), h = t->m_rect.Height();
    // Width and height are kept and the rectangle is rebuilt at the new origin. For example, a
    // 200×100 window reported at (50,60) becomes {50,60,250,160}.
    t->m_rect = {ev->x, ev->y, ev->x + w, ev->y + h};
    if (BackendSink* sink = t->m_backend.Sink())
        sink->OnTopLevelMoved(t->m_id, ev->x, ev->y);
    return FALSE;
}

void GtkTopLevel::OnRealize(GtkWidget*, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    gtk_im_context_set_client_window(t->m_im, gtk_widget_get_window(t->m_window));
    // Connected to the canvas's realize. A cursor set while the canvas had no GdkWindow is applied
    // here, falling back to the backend's current cursor.
    if (GdkWindow* w = gtk_widget_get_window(t->m_canvas))
        gdk_window_set_cursor(w, t->m_cursor ? t->m_cursor : t->m_backend.CurrentCursor());
}

int GtkTopLevel::Scale() const
{
    // Clamped to at least 1.
    return std::max(1, gtk_widget_get_scale_factor(m_window));
}

void GtkTopLevel::OnScaleFactor(GObject*, GParamSpec*, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    // The cached image picks up the new scale at the next Present, whose scale then differs from
    // m_imageScale.
    if (BackendSink* sink = t->m_backend.Sink())
        sink->OnTopLevelScaleChanged(t->m_id, t->Scale());
}

gboolean GtkTopLevel::OnMapEvent(GtkWidget*, GdkEvent*, gpointer self)
{
    // Only now is the window viewable, and so only now can it be grabbed.
    auto* t = static_cast<GtkTopLevel*>(self);
    t->m_backend.NoteMapped(t->m_id);
    return FALSE;
}

void GtkTopLevel::OnMap(GtkWidget*, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    // A window that already has an image skips the request.
    if (t->m_image)
        return;
    // Nothing presented yet: ask for the surface once the loop is idle, not
    // from inside the show call that mapped us.
    struct Request
    {
        GtkBackend* backend;
        NativeId id;
    };
    // The request carries the backend and the id, not this object, so the idle callback checks
    // HasTopLevel and does nothing if the window was destroyed first. The destroy notify frees the
    // request whether or not the callback ran.
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto* r = static_cast<Request*>(data);
            if (r->backend->HasTopLevel(r->id) && r->backend->Sink())
                r->backend->Sink()->OnExpose(r->id);
            return G_SOURCE_REMOVE;
        },
        new Request{&t->m_backend, t->m_id},
        [](gpointer data) { delete static_cast<Request*>(data); });
}

} // namespace platform
