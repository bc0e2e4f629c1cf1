#pragma once

// A native control laid over a top-level's surface at a rectangle of its
// client area.

#include "platform/winsys/Backend.h"

#include <gtk/gtk.h>

namespace platform {

class GtkBackend;

class GtkNativeChild
{
public:
    virtual ~GtkNativeChild();
    GtkNativeChild(const GtkNativeChild&) = delete;
    GtkNativeChild& operator=(const GtkNativeChild&) = delete;

    NativeId Id() const { return m_id; }
    GtkWidget* Parent() const { return m_fixed; }
    void Move(const BackendRect& rect);
    void Show(bool show);
    void Focus();

protected:
    GtkNativeChild(GtkBackend& backend, NativeId id);
    // Puts `outer` into `fixed` at `rect`; `focusable` reports focus changes.
    void Attach(GtkWidget* fixed, GtkWidget* outer, GtkWidget* focusable, const BackendRect& rect);

    GtkBackend& m_backend;
    NativeId m_id;
    GtkWidget* m_fixed = nullptr;
    GtkWidget* m_outer = nullptr;
    GtkWidget* m_focusable = nullptr;
    // Kept while no widget is attached yet, for the one attached later.
    BackendRect m_rect;
    bool m_shown = false;

private:
    static gboolean OnFocus(GtkWidget*, GdkEventFocus* ev, gpointer self);
};

} // namespace platform
