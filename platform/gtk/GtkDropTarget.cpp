/*
 * Makes a top-level GTK window accept dropped URI lists and forwards each drop to the backend sink
 * as a list of URI strings at screen coordinates. The constructor registers the window as a
 * copy-only drop destination and connects the handler with this object as its data. The destructor
 * undoes both, so GTK cannot call back into a destroyed object.
 */
#include "platform/gtk/internal/GtkDropTarget.h"

#include "platform/gtk/internal/GtkBackend.h"

#include <string>
#include <vector>

namespace platform {

GtkDropTarget::GtkDropTarget(GtkBackend& backend, NativeId topLevel, GtkWidget* window)
    : m_backend(backend), m_topLevel(topLevel), m_window(window)
{
    static GtkTargetEntry uriList{const_cast<gchar*>("text/uri-list"), 0, 0};
    // No highlight: GTK would draw it over the window system's surface.
    gtk_drag_dest_set(m_window, GtkDestDefaults(GTK_DEST_DEFAULT_MOTION | GTK_DEST_DEFAULT_DROP),
                      &uriList, 1, GDK_ACTION_COPY);
    g_signal_connect(m_window, "drag-data-received", G_CALLBACK(OnDataReceived), this);
}

GtkDropTarget::~GtkDropTarget()
{
    g_signal_handlers_disconnect_by_data(m_window, this);
    gtk_drag_dest_unset(m_window);
}

void GtkDropTarget::OnDataReceived(GtkWidget* widget, GdkDragContext*, gint x, gint y,
                                   GtkSelectionData* data, guint, guint, gpointer self)
{
    auto* t = static_cast<GtkDropTarget*>(self);
    gchar** uris = data ? gtk_selection_data_get_uris(data) : nullptr;
    if (uris == nullptr)
        return;
    std::vector<std::string> list;
    for (gchar** u = uris; *u != nullptr; ++u)
        list.emplace_back(*u);
    g_strfreev(uris);
    // x, y are relative to the window, which has no frame of its own.
    gint originX = 0, originY = 0;
    if (GdkWindow* gdk = gtk_widget_get_window(widget))
        gdk_window_get_origin(gdk, &originX, &originY);
    if (BackendSink* sink = t->m_backend.Sink())
        sink->OnFilesDropped(t->m_topLevel, originX + x, originY + y, list);
}

} // namespace platform
