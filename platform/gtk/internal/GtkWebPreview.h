#pragma once

// The seam between the backend and its preview engine, a module of its own
// (webkit/WebKitPreview.cpp). WebKit and the hundred libraries under it load
// on a thread of their own while the window is built, instead of before the
// program starts; this header is all the two sides share, so it stays plain C.

#include <gtk/gtk.h>

extern "C" {

// What the engine tells the backend. `self` is passed back unchanged.
struct VarnoliteWebPreviewHost
{
    void* self;
    // The user followed a link out of the local page.
    void (*openUrl)(void* self, const char* uri);
    // A page finished loading.
    void (*loaded)(void* self);
    // The page's renderer died and the page is loading again.
    void (*restarted)(void* self);
};

struct VarnoliteWebPreview
{
    int version;
    // Runs on the loading thread, once the module is in: loads what the
    // first page would otherwise load on the window thread.
    void (*warm)(void);
    // Starts the engine's shared state; false when it cannot be started.
    // The first of the window thread's set-up steps, each short.
    int (*start)(void);
    // A view that shows local pages and hands every other address to the
    // host; null when the engine cannot be started. The host must outlive the
    // view or call `forget` first.
    GtkWidget* (*create)(const VarnoliteWebPreviewHost* host);
    // Shows `uri`; the same address again is read afresh from disk.
    void (*navigate)(GtkWidget* view, const char* uri);
    // Stops telling the host anything about this view.
    void (*forget)(GtkWidget* view);
};

const VarnoliteWebPreview* varnolite_web_preview(void);
}

namespace platform {
// Raised whenever VarnoliteWebPreview changes, so that a stale module is refused.
inline constexpr int kWebPreviewVersion = 2;
inline constexpr char kWebPreviewSymbol[] = "varnolite_web_preview";
} // namespace platform
