#pragma once

// A top-level offered to other programs as a drop target for files: GTK's
// drag and drop of text/uri-list, handed to the sink as URIs at a screen point.

#include "platform/winsys/Backend.h"

#include <gtk/gtk.h>

namespace platform {

class GtkBackend;

class GtkDropTarget
{
public:
    GtkDropTarget(GtkBackend& backend, NativeId topLevel, GtkWidget* window);
    ~GtkDropTarget();
    GtkDropTarget(const GtkDropTarget&) = delete;
    GtkDropTarget& operator=(const GtkDropTarget&) = delete;

private:
    static void OnDataReceived(GtkWidget* widget, GdkDragContext*, gint x, gint y,
                               GtkSelectionData* data, guint, guint, gpointer self);

    GtkBackend& m_backend;
    NativeId m_topLevel;
    GtkWidget* m_window;
};

} // namespace platform
