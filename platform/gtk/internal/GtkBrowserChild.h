#pragma once

// The preview browser: the preview engine's view, which shows local pages
// and hands every link leaving them to the user's own browser.

#include "platform/gtk/internal/GtkNativeChild.h"
#include "platform/gtk/internal/GtkWebPreview.h"

#include <memory>
#include <string>

namespace platform {

class GtkBrowserChild : public GtkNativeChild
{
public:
    // Returns null when the engine cannot be started.
    static std::unique_ptr<GtkBrowserChild> Create(GtkBackend& backend,
                                                   const VarnoliteWebPreview& engine, NativeId id,
                                                   GtkWidget* fixed, const BackendRect& rect);
    ~GtkBrowserChild() override;

    void Navigate(const std::string& pathOrUrl);

    // The address a path or URL is shown at: plain paths become file URIs.
    static std::string AddressFor(const std::string& pathOrUrl);

private:
    GtkBrowserChild(GtkBackend& backend, const VarnoliteWebPreview& engine, NativeId id);
    static void OnOpenUrl(void* self, const char* uri);
    static void OnLoaded(void* self);
    static void OnRestarted(void* self);

    const VarnoliteWebPreview& m_engine;
    VarnoliteWebPreviewHost m_host;
    GtkWidget* m_view = nullptr;
};

} // namespace platform
