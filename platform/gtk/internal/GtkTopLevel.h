#pragma once

// One native top-level: an undecorated GtkWindow whose client is a drawing
// area showing the window system's surface, with native children laid over
// it in a GtkFixed.

#include "platform/winsys/Backend.h"

#include <gtk/gtk.h>

namespace platform {

class GtkBackend;

class GtkTopLevel
{
public:
    GtkTopLevel(GtkBackend& backend, NativeId id, const TopLevelParams& params, GtkWindow* owner);
    ~GtkTopLevel();
    GtkTopLevel(const GtkTopLevel&) = delete;
    GtkTopLevel& operator=(const GtkTopLevel&) = delete;

    GtkWindow* Window() const { return GTK_WINDOW(m_window); }
    GtkWidget* Fixed() const { return m_fixed; }
    GtkWidget* Canvas() const { return m_canvas; }

    void Move(const BackendRect& screenRect);
    void Show(bool show);
    void Present(const SurfaceView& surface, const BackendRect& dirty);
    void SetCursor(GdkCursor* cursor);
    // Device pixels per logical pixel of the screen it is on.
    int Scale() const;
    // The native child that holds the keyboard focus is fed keys by GTK.
    bool ChildHasFocus() const;

private:
    static gboolean OnDraw(GtkWidget*, cairo_t* cr, gpointer self);
    static gboolean OnMotion(GtkWidget*, GdkEventMotion* ev, gpointer self);
    static gboolean OnButton(GtkWidget*, GdkEventButton* ev, gpointer self);
    static gboolean OnScroll(GtkWidget*, GdkEventScroll* ev, gpointer self);
    static gboolean OnEnter(GtkWidget*, GdkEventCrossing* ev, gpointer self);
    static gboolean OnLeave(GtkWidget*, GdkEventCrossing* ev, gpointer self);
    static gboolean OnKey(GtkWidget*, GdkEventKey* ev, gpointer self);
    static void OnCommit(GtkIMContext*, const char* text, gpointer self);
    static gboolean OnFocus(GtkWidget*, GdkEventFocus* ev, gpointer self);
    static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
    static gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer self);
    static void OnRealize(GtkWidget*, gpointer self);
    static void OnMap(GtkWidget*, gpointer self);
    static gboolean OnMapEvent(GtkWidget*, GdkEvent*, gpointer self);
    static void OnScaleFactor(GObject*, GParamSpec*, gpointer self);

    GtkBackend& m_backend;
    NativeId m_id;
    GtkWidget* m_window = nullptr;
    GtkWidget* m_fixed = nullptr;
    GtkWidget* m_canvas = nullptr;
    GtkIMContext* m_im = nullptr;
    cairo_surface_t* m_image = nullptr;
    int m_imageScale = 1;
    BackendRect m_rect;
    GdkCursor* m_cursor = nullptr;
};

} // namespace platform
