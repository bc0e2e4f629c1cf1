#pragma once

// The preview browser: the preview engine's view, which shows local pages
// and hands every link leaving them to the user's own browser. It exists
// before its view does: the view is made later (Start), in steps the backend
// runs between input, and a page asked for before then is shown once it is.

#include "platform/gtk/internal/GtkNativeChild.h"
#include "platform/gtk/internal/GtkWebPreview.h"

#include <memory>
#include <string>

namespace platform {

class GtkBrowserChild : public GtkNativeChild
{
public:
    GtkBrowserChild(GtkBackend& backend, NativeId id, GtkWidget* fixed, const BackendRect& rect);
    ~GtkBrowserChild() override;

    // Makes the view; false when the engine cannot make one.
    bool Start(const VarnoliteWebPreview& engine);
    bool Started() const { return m_view != nullptr; }
    // Shows the page asked for before the view was made; false with none.
    bool ShowWaitingPage();

    void Navigate(const std::string& pathOrUrl);

    // The address a path or URL is shown at: plain paths become file URIs.
    static std::string AddressFor(const std::string& pathOrUrl);

private:
    static void OnOpenUrl(void* self, const char* uri);
    static void OnLoaded(void* self);
    static void OnRestarted(void* self);

    const VarnoliteWebPreview* m_engine = nullptr;
    VarnoliteWebPreviewHost m_host;
    GtkWidget* m_view = nullptr;
    std::string m_waitingAddress;
};

} // namespace platform
