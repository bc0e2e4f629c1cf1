#include "platform/gtk/internal/GtkTopLevel.h"

#include "platform/gtk/internal/GtkBackend.h"
#include "platform/gtk/internal/GtkKeyMap.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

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

int RoundCoord(double v)
{
    return static_cast<int>(v < 0 ? v - 0.5 : v + 0.5);
}

} // namespace

GtkTopLevel::GtkTopLevel(GtkBackend& backend, NativeId id, const TopLevelParams& params,
                         GtkWindow* owner)
    : backend_(backend), id_(id), rect_(params.screenRect)
{
    window_ = gtk_window_new(params.popup ? GTK_WINDOW_POPUP : GTK_WINDOW_TOPLEVEL);
    g_object_ref_sink(window_);
    GtkWindow* win = GTK_WINDOW(window_);
    gtk_window_set_decorated(win, FALSE);
    gtk_window_set_resizable(win, FALSE);
    gtk_window_set_title(win, params.title.c_str());
    gtk_window_set_skip_taskbar_hint(win, params.popup || !params.taskbar);
    gtk_window_set_skip_pager_hint(win, params.popup || !params.taskbar);
    if (owner)
        gtk_window_set_transient_for(win, owner);
    gtk_window_move(win, rect_.left, rect_.top);

    fixed_ = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(window_), fixed_);
    canvas_ = gtk_drawing_area_new();
    gtk_widget_set_can_focus(canvas_, TRUE);
    gtk_widget_set_size_request(canvas_, std::max(1, rect_.Width()), std::max(1, rect_.Height()));
    gtk_widget_add_events(canvas_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                       GDK_BUTTON_RELEASE_MASK | GDK_SCROLL_MASK |
                                       GDK_LEAVE_NOTIFY_MASK | GDK_ENTER_NOTIFY_MASK);
    gtk_fixed_put(GTK_FIXED(fixed_), canvas_, 0, 0);
    gtk_widget_show(canvas_);
    gtk_widget_show(fixed_);

    im_ = gtk_im_context_simple_new();

    g_signal_connect(canvas_, "draw", G_CALLBACK(OnDraw), this);
    g_signal_connect(canvas_, "motion-notify-event", G_CALLBACK(OnMotion), this);
    g_signal_connect(canvas_, "button-press-event", G_CALLBACK(OnButton), this);
    g_signal_connect(canvas_, "button-release-event", G_CALLBACK(OnButton), this);
    g_signal_connect(canvas_, "scroll-event", G_CALLBACK(OnScroll), this);
    g_signal_connect(canvas_, "enter-notify-event", G_CALLBACK(OnEnter), this);
    g_signal_connect(canvas_, "leave-notify-event", G_CALLBACK(OnLeave), this);
    g_signal_connect(canvas_, "realize", G_CALLBACK(OnRealize), this);
    g_signal_connect(window_, "key-press-event", G_CALLBACK(OnKey), this);
    g_signal_connect(window_, "key-release-event", G_CALLBACK(OnKey), this);
    g_signal_connect(window_, "focus-in-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(window_, "focus-out-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), this);
    g_signal_connect(window_, "configure-event", G_CALLBACK(OnConfigure), this);
    g_signal_connect(window_, "map", G_CALLBACK(OnMap), this);
    g_signal_connect(window_, "map-event", G_CALLBACK(OnMapEvent), this);
    g_signal_connect(im_, "commit", G_CALLBACK(OnCommit), this);

    // Pop-ups must not take the keyboard from the window that opened them.
    if (params.popup) {
        gtk_window_set_accept_focus(win, FALSE);
        gtk_window_set_type_hint(win, GDK_WINDOW_TYPE_HINT_DROPDOWN_MENU);
    }
    gtk_widget_realize(window_);
}

GtkTopLevel::~GtkTopLevel()
{
    g_signal_handlers_disconnect_by_data(canvas_, this);
    g_signal_handlers_disconnect_by_data(window_, this);
    g_signal_handlers_disconnect_by_data(im_, this);
    gtk_im_context_set_client_window(im_, nullptr);
    g_object_unref(im_);
    gtk_widget_destroy(window_);
    g_object_unref(window_);
    if (image_)
        cairo_surface_destroy(image_);
    if (cursor_)
        g_object_unref(cursor_);
}

void GtkTopLevel::Move(const BackendRect& screenRect)
{
    const bool resized =
        screenRect.Width() != rect_.Width() || screenRect.Height() != rect_.Height();
    rect_ = screenRect;
    gtk_window_move(Window(), rect_.left, rect_.top);
    if (resized) {
        gtk_widget_set_size_request(canvas_, std::max(1, rect_.Width()),
                                    std::max(1, rect_.Height()));
        gtk_window_resize(Window(), std::max(1, rect_.Width()), std::max(1, rect_.Height()));
    }
}

void GtkTopLevel::Show(bool show)
{
    if (show) {
        gtk_window_move(Window(), rect_.left, rect_.top);
        gtk_widget_show(window_);
    } else {
        gtk_widget_hide(window_);
    }
}

void GtkTopLevel::Present(const SurfaceView& surface, const BackendRect& dirty)
{
    if (!surface.pixels || surface.width <= 0 || surface.height <= 0)
        return;
    bool whole = false;
    if (!image_ || cairo_image_surface_get_width(image_) != surface.width ||
        cairo_image_surface_get_height(image_) != surface.height) {
        if (image_)
            cairo_surface_destroy(image_);
        image_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, surface.width, surface.height);
        whole = true;
    }
    BackendRect r = whole ? BackendRect{0, 0, surface.width, surface.height} : dirty;
    r.left = std::clamp(r.left, 0, surface.width);
    r.right = std::clamp(r.right, 0, surface.width);
    r.top = std::clamp(r.top, 0, surface.height);
    r.bottom = std::clamp(r.bottom, 0, surface.height);
    if (r.Width() <= 0 || r.Height() <= 0)
        return;

    // RGB24 is a native-endian 0x00RRGGBB word per pixel: the surface's own
    // layout, so rows copy as they are.
    cairo_surface_flush(image_);
    unsigned char* data = cairo_image_surface_get_data(image_);
    const int stride = cairo_image_surface_get_stride(image_);
    for (int y = r.top; y < r.bottom; ++y) {
        std::memcpy(data + static_cast<size_t>(y) * stride + static_cast<size_t>(r.left) * 4,
                    surface.pixels + static_cast<size_t>(y) * surface.width + r.left,
                    static_cast<size_t>(r.Width()) * 4);
    }
    cairo_surface_mark_dirty_rectangle(image_, r.left, r.top, r.Width(), r.Height());
    gtk_widget_queue_draw_area(canvas_, r.left, r.top, r.Width(), r.Height());
}

void GtkTopLevel::SetCursor(GdkCursor* cursor)
{
    if (cursor)
        g_object_ref(cursor);
    if (cursor_)
        g_object_unref(cursor_);
    cursor_ = cursor;
    if (GdkWindow* w = gtk_widget_get_window(canvas_))
        gdk_window_set_cursor(w, cursor_);
}

bool GtkTopLevel::ChildHasFocus() const
{
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window_));
    return focus && focus != canvas_;
}

gboolean GtkTopLevel::OnDraw(GtkWidget* widget, cairo_t* cr, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    if (!t->image_) {
        cairo_set_source_rgb(cr, 0.94, 0.94, 0.94);
        cairo_paint(cr);
        return TRUE;
    }
    cairo_set_source_surface(cr, t->image_, 0, 0);
    // The surface holds one pixel per logical pixel; on a HiDPI screen GTK
    // scales the context, and sharp pixel doubling beats a blur.
    if (gtk_widget_get_scale_factor(widget) > 1)
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_paint(cr);
    return TRUE;
}

gboolean GtkTopLevel::OnMotion(GtkWidget*, GdkEventMotion* ev, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    t->backend_.NoteEventTime(ev->time);
    if (BackendSink* sink = t->backend_.Sink())
        sink->OnPointerMove(RoundCoord(ev->x_root), RoundCoord(ev->y_root), Modifiers(ev->state));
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
        return FALSE;
    }
    t->backend_.NoteEventTime(ev->time);
    const bool down = ev->type == GDK_BUTTON_PRESS;
    const int x = RoundCoord(ev->x_root), y = RoundCoord(ev->y_root);
    const bool dbl =
        down && t->backend_.IsDoubleClick(static_cast<int>(ev->button), x, y, ev->time);
    if (BackendSink* sink = t->backend_.Sink())
        sink->OnPointerButton(button, down, x, y, Modifiers(ev->state), dbl);
    return TRUE;
}

gboolean GtkTopLevel::OnScroll(GtkWidget*, GdkEventScroll* ev, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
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
    t->backend_.NoteEventTime(ev->time);
    if (delta == 0)
        return TRUE;
    if (BackendSink* sink = t->backend_.Sink())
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
    t->backend_.NoteEventTime(ev->time);
    if (BackendSink* sink = t->backend_.Sink())
        sink->OnPointerMove(RoundCoord(ev->x_root), RoundCoord(ev->y_root), Modifiers(ev->state));
    return FALSE;
}

gboolean GtkTopLevel::OnLeave(GtkWidget*, GdkEventCrossing* ev, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    // Entering a native child or another window counts as leaving our
    // surface; crossings caused by grabs do not.
    if (ev->mode != GDK_CROSSING_NORMAL || ev->detail == GDK_NOTIFY_INFERIOR ||
        t->backend_.PointerGrabbed())
        return FALSE;
    if (BackendSink* sink = t->backend_.Sink())
        sink->OnPointerLeaveAll();
    return FALSE;
}

gboolean GtkTopLevel::OnKey(GtkWidget*, GdkEventKey* ev, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    if (t->ChildHasFocus())
        return FALSE; // the native edit or browser takes its own keys
    t->backend_.NoteEventTime(ev->time);
    const bool down = ev->type == GDK_KEY_PRESS;

    // Virtual keys name the physical key: look up its unshifted symbol.
    guint base = ev->keyval;
    GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(t->window_));
    guint translated = 0;
    if (gdk_keymap_translate_keyboard_state(keymap, ev->hardware_keycode, GdkModifierType(0),
                                            ev->group, &translated, nullptr, nullptr, nullptr))
        base = translated;
    unsigned vk = VirtualKeyFromKeyval(base);
    if (!vk)
        vk = VirtualKeyFromKeyval(ev->keyval);

    const NativeId id = t->id_;
    GtkBackend& backend = t->backend_;
    const unsigned mods = Modifiers(ev->state);
    if (vk && backend.Sink())
        backend.Sink()->OnKey(vk, down, mods);
    // The key may have closed this window.
    if (!down || !backend.HasTopLevel(id))
        return TRUE;
    if (!(mods & (kModControl | kModAlt)))
        gtk_im_context_filter_keypress(t->im_, ev);
    return TRUE;
}

void GtkTopLevel::OnCommit(GtkIMContext*, const char* text, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    if (text && *text && t->backend_.Sink())
        t->backend_.Sink()->OnText(text);
}

gboolean GtkTopLevel::OnFocus(GtkWidget*, GdkEventFocus* ev, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    if (ev->in)
        gtk_im_context_focus_in(t->im_);
    else
        gtk_im_context_focus_out(t->im_);
    t->backend_.NoteFocusChange(t->id_, ev->in != 0);
    return FALSE;
}

gboolean GtkTopLevel::OnDelete(GtkWidget*, GdkEvent*, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    if (BackendSink* sink = t->backend_.Sink())
        sink->OnCloseRequest(t->id_);
    return TRUE; // the window system decides
}

gboolean GtkTopLevel::OnConfigure(GtkWidget*, GdkEventConfigure* ev, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    if (ev->x == t->rect_.left && ev->y == t->rect_.top)
        return FALSE;
    const int w = t->rect_.Width(), h = t->rect_.Height();
    t->rect_ = {ev->x, ev->y, ev->x + w, ev->y + h};
    if (BackendSink* sink = t->backend_.Sink())
        sink->OnTopLevelMoved(t->id_, ev->x, ev->y);
    return FALSE;
}

void GtkTopLevel::OnRealize(GtkWidget*, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    gtk_im_context_set_client_window(t->im_, gtk_widget_get_window(t->window_));
    if (GdkWindow* w = gtk_widget_get_window(t->canvas_))
        gdk_window_set_cursor(w, t->cursor_ ? t->cursor_ : t->backend_.CurrentCursor());
}

gboolean GtkTopLevel::OnMapEvent(GtkWidget*, GdkEvent*, gpointer self)
{
    // Only now is the window viewable, and so only now can it be grabbed.
    auto* t = static_cast<GtkTopLevel*>(self);
    t->backend_.NoteMapped(t->id_);
    return FALSE;
}

void GtkTopLevel::OnMap(GtkWidget*, gpointer self)
{
    auto* t = static_cast<GtkTopLevel*>(self);
    if (t->image_)
        return;
    // Nothing presented yet: ask for the surface once the loop is idle, not
    // from inside the show call that mapped us.
    struct Request
    {
        GtkBackend* backend;
        NativeId id;
    };
    g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto* r = static_cast<Request*>(data);
            if (r->backend->HasTopLevel(r->id) && r->backend->Sink())
                r->backend->Sink()->OnExpose(r->id);
            return G_SOURCE_REMOVE;
        },
        new Request{&t->backend_, t->id_},
        [](gpointer data) { delete static_cast<Request*>(data); });
}

} // namespace platform
