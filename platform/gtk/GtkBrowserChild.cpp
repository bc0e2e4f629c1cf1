#include "platform/gtk/internal/GtkBrowserChild.h"

#include "platform/base/Trace.h"
#include "platform/gtk/internal/GtkBackend.h"

#include <cstring>

namespace platform {

namespace {

bool IsLocalScheme(const char* uri)
{
    char* scheme = g_uri_parse_scheme(uri);
    const bool local = !scheme || std::strcmp(scheme, "file") == 0 ||
                       std::strcmp(scheme, "about") == 0 || std::strcmp(scheme, "data") == 0;
    g_free(scheme);
    return local;
}

const char* ActionUri(WebKitNavigationAction* action)
{
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    return request ? webkit_uri_request_get_uri(request) : nullptr;
}

} // namespace

std::unique_ptr<GtkBrowserChild> GtkBrowserChild::Create(GtkBackend& backend, NativeId id,
                                                         GtkWidget* fixed, const BackendRect& rect)
{
    // Pages change under the same name after every conversion: never keep
    // an old copy around.
    static const bool contextReady = [] {
        WebKitWebContext* context = webkit_web_context_get_default();
        if (!context)
            return false;
        webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        return true;
    }();
    if (!contextReady)
        return nullptr;
    GtkWidget* widget = webkit_web_view_new();
    if (!widget || !WEBKIT_IS_WEB_VIEW(widget))
        return nullptr;
    // A file dropped on the preview goes to the window; the view must never
    // replace the page with it.
    gtk_drag_dest_unset(widget);
    std::unique_ptr<GtkBrowserChild> child(
        new GtkBrowserChild(backend, id, WEBKIT_WEB_VIEW(widget)));
    child->Attach(fixed, widget, widget, rect);
    return child;
}

GtkBrowserChild::GtkBrowserChild(GtkBackend& backend, NativeId id, WebKitWebView* view)
    : GtkNativeChild(backend, id), m_view(view)
{
    g_signal_connect(m_view, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(m_view, "create", G_CALLBACK(OnCreate), this);
    g_signal_connect(m_view, "load-changed", G_CALLBACK(OnLoadChanged), this);
    g_signal_connect(m_view, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), this);
}

GtkBrowserChild::~GtkBrowserChild()
{
    g_signal_handlers_disconnect_by_data(m_view, this);
}

std::string GtkBrowserChild::AddressFor(const std::string& pathOrUrl)
{
    if (pathOrUrl.empty())
        return "about:blank";
    char* scheme = g_uri_parse_scheme(pathOrUrl.c_str());
    // A scheme of one letter would be a drive, not a protocol.
    if (scheme && std::strlen(scheme) > 1) {
        g_free(scheme);
        return pathOrUrl;
    }
    g_free(scheme);
    gchar* absolute = g_canonicalize_filename(pathOrUrl.c_str(), nullptr);
    gchar* uri = g_filename_to_uri(absolute, nullptr, nullptr);
    g_free(absolute);
    std::string out = uri ? uri : "about:blank";
    g_free(uri);
    return out;
}

void GtkBrowserChild::Navigate(const std::string& pathOrUrl)
{
    m_restarts = 0;
    const std::string uri = AddressFor(pathOrUrl);
    const char* current = webkit_web_view_get_uri(m_view);
    // Loading the same address again could be answered from memory; the file
    // has been rewritten, so read it from disk.
    if (current && uri == current)
        webkit_web_view_reload_bypass_cache(m_view);
    else
        webkit_web_view_load_uri(m_view, uri.c_str());
}

gboolean GtkBrowserChild::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision,
                                         WebKitPolicyDecisionType type, gpointer self)
{
    auto* b = static_cast<GtkBrowserChild*>(self);
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = ActionUri(action);
    if (!uri) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && IsLocalScheme(uri))
        return FALSE; // shown here
    // New windows and the web open in the user's browser, and only when the
    // user asked for it: a page script cannot launch programs.
    const std::string target = uri;
    const bool userAsked =
        webkit_navigation_action_is_user_gesture(action) ||
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    webkit_policy_decision_ignore(decision);
    if (userAsked)
        b->m_backend.OpenUrl(target);
    return TRUE;
}

GtkWidget* GtkBrowserChild::OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self)
{
    auto* b = static_cast<GtkBrowserChild*>(self);
    if (const char* uri = ActionUri(action)) {
        if (webkit_navigation_action_is_user_gesture(action))
            b->m_backend.OpenUrl(uri);
    }
    return nullptr; // never a second view
}

void GtkBrowserChild::OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self)
{
    if (event != WEBKIT_LOAD_FINISHED)
        return;
    static_cast<GtkBrowserChild*>(self)->m_restarts = 0;
    trace::Mark("preview-loaded");
}

void GtkBrowserChild::OnWebProcessTerminated(WebKitWebView* view,
                                             WebKitWebProcessTerminationReason reason,
                                             gpointer self)
{
    auto* b = static_cast<GtkBrowserChild*>(self);
    // A page that kills its renderer each time it loads would restart it for
    // ever; a few tries, then the view stays empty until the next page.
    constexpr int kMaxRestarts = 3;
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || b->m_restarts >= kMaxRestarts)
        return;
    const char* uri = webkit_web_view_get_uri(view);
    if (uri == nullptr)
        return;
    ++b->m_restarts;
    trace::Mark("preview-restarted");
    // Loading starts a new web process and reads the page from disk again.
    const std::string address = uri;
    webkit_web_view_load_uri(view, address.c_str());
}

} // namespace platform
