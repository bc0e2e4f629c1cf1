#include "platform/gtk/internal/GtkNativeChild.h"

#include "platform/gtk/internal/GtkBackend.h"

#include <algorithm>

namespace platform {

GtkNativeChild::GtkNativeChild(GtkBackend& backend, NativeId id) : backend_(backend), id_(id) {}

GtkNativeChild::~GtkNativeChild()
{
    if (focusable_)
        g_signal_handlers_disconnect_by_data(focusable_, this);
    if (outer_) {
        gtk_widget_destroy(outer_);
        g_object_unref(outer_);
    }
}

void GtkNativeChild::Attach(GtkWidget* fixed, GtkWidget* outer, GtkWidget* focusable,
                            const BackendRect& rect)
{
    fixed_ = fixed;
    outer_ = outer;
    focusable_ = focusable;
    g_object_ref_sink(outer_);
    gtk_fixed_put(GTK_FIXED(fixed_), outer_, rect.left, rect.top);
    gtk_widget_set_size_request(outer_, std::max(1, rect.Width()), std::max(1, rect.Height()));
    g_signal_connect(focusable_, "focus-in-event", G_CALLBACK(OnFocus), this);
    g_signal_connect(focusable_, "focus-out-event", G_CALLBACK(OnFocus), this);
}

void GtkNativeChild::Move(const BackendRect& rect)
{
    gtk_fixed_move(GTK_FIXED(fixed_), outer_, rect.left, rect.top);
    gtk_widget_set_size_request(outer_, std::max(1, rect.Width()), std::max(1, rect.Height()));
}

void GtkNativeChild::Show(bool show)
{
    if (show)
        gtk_widget_show_all(outer_);
    else
        gtk_widget_hide(outer_);
}

void GtkNativeChild::Focus()
{
    gtk_widget_grab_focus(focusable_);
}

gboolean GtkNativeChild::OnFocus(GtkWidget*, GdkEventFocus* ev, gpointer self)
{
    auto* c = static_cast<GtkNativeChild*>(self);
    if (BackendSink* sink = c->backend_.Sink())
        sink->OnNativeChildFocus(c->id_, ev->in != 0);
    return FALSE;
}

} // namespace platform
