#pragma once

// The preview browser: a WebKitWebView that shows local pages and hands
// every link leaving them to the user's own browser.

#include "platform/gtk/internal/GtkNativeChild.h"

#include <memory>
#include <string>
#include <webkit2/webkit2.h>

namespace platform {

class GtkBrowserChild : public GtkNativeChild
{
public:
    // Returns null when the engine cannot be started.
    static std::unique_ptr<GtkBrowserChild> Create(GtkBackend& backend, NativeId id,
                                                   GtkWidget* fixed, const BackendRect& rect);
    ~GtkBrowserChild() override;

    void Navigate(const std::string& pathOrUrl);

    // The address a path or URL is shown at: plain paths become file URIs.
    static std::string AddressFor(const std::string& pathOrUrl);

private:
    GtkBrowserChild(GtkBackend& backend, NativeId id, WebKitWebView* view);
    static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                   WebKitPolicyDecisionType type, gpointer self);
    static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
    static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void OnWebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                       gpointer self);

    WebKitWebView* m_view = nullptr;
    // Reloads after the web process died since the last page loaded whole.
    int m_restarts = 0;
};

} // namespace platform
