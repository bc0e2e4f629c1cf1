/*
 * Wraps a native GTK widget that sits in a top-level's GtkFixed, and reports that widget's focus
 * changes to the backend's sink under its id. Until Attach has run, Move and Show only record the
 * rectangle and the shown flag. The outer widget is the one placed and sized; the focusable widget
 * is the one watched and focused. This object holds its own reference to the outer widget and
 * destroys it when it is destroyed.
 */
#include "platform/gtk/internal/GtkNativeChild.h"

#include "platform/gtk/internal/GtkBackend.h"

#include <algorithm>

namespace platform {

GtkNativeChild::GtkNativeChild(GtkBackend& backend, NativeId id) : m_backend(backend), m_id(id) {}

GtkNativeChild::~GtkNativeChild()
{
    // The focus handlers are disconnected first, so no signal emitted while the widget is torn
    // down reaches this object.
    if (m_focusable)
        g_signal_handlers_disconnect_by_data(m_focusable, this);
    if (m_outer) {
        gtk_widget_destroy(m_outer);
        g_object_unref(m_outer);
    }
}

void GtkNativeChild::Attach(GtkWidget* fixed, GtkWidget* outer, GtkWidget* focusable,
                            const BackendRect& rect)
{
    m_fixed = fixed;
    m_outer = outer;
    m_rect = rect;
    m_focusable = focusable;
    // Sinks the floating reference so this object owns the widget; the destructor's unref releases
    // it.
    g_object_ref_sink(m_outer);
    gtk_fixed_put(GTK_FIXED(m_fixed), m_outer, rect.left, rect.top);
    // Clamped to at least 1 pixel, so a collapsed rectangle still gives a valid size request.
    gtk_widget_set_size_request(m_outer, std::max(1, rect.Width()), std::max(1, rect.Height()));
    g_signal_connect(m_focusable, "focus-in-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(m_focusable, "focus-out-event", G_CALLBACK(OnFocus), this);
}

void GtkNativeChild::Move(const BackendRect& rect)
{
    m_rect = rect;
    if (!m_outer)
        return;
    gtk_fixed_move(GTK_FIXED(m_fixed), m_outer, rect.left, rect.top);
    gtk_widget_set_size_request(m_outer, std::max(1, rect.Width()), std::max(1, rect.Height()));
}

void GtkNativeChild::Show(bool show)
{
    m_shown = show;
    if (!m_outer)
        return;
    if (show)
        gtk_widget_show_all(m_outer);
    else
        gtk_widget_hide(m_outer);
}

void GtkNativeChild::Focus()
{
    if (m_focusable)
        gtk_widget_grab_focus(m_focusable);
}

gboolean GtkNativeChild::OnFocus(GtkWidget*, GdkEventFocus* ev, gpointer self)
{
    auto* c = static_cast<GtkNativeChild*>(self);
    if (BackendSink* sink = c->m_backend.Sink())
        sink->OnNativeChildFocus(c->m_id, ev->in != 0);
    // Returns FALSE so GTK's own focus handling for the widget still runs.
    return FALSE;
}

} // namespace platform
