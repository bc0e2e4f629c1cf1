// The preview engine: a WebKitWebView that shows local pages and hands every
// link leaving them to the host. Built as a module that the backend loads
// (GtkWebPreviewModule), so that nothing else in the program links WebKit.

#include "platform/gtk/internal/GtkWebPreview.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstring>
#include <webkit2/webkit2.h>

namespace {

constexpr char kHostKey[] = "varnolite-host";
constexpr char kRestartsKey[] = "varnolite-restarts";

const VarnoliteWebPreviewHost* HostOf(WebKitWebView* view)
{
    return static_cast<const VarnoliteWebPreviewHost*>(g_object_get_data(G_OBJECT(view), kHostKey));
}

// Reloads after the web process died since the last page loaded whole.
int Restarts(WebKitWebView* view)
{
    return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(view), kRestartsKey));
}

void SetRestarts(WebKitWebView* view, int n)
{
    g_object_set_data(G_OBJECT(view), kRestartsKey, GINT_TO_POINTER(n));
}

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

void OpenOutside(WebKitWebView* view, const char* uri)
{
    if (const VarnoliteWebPreviewHost* host = HostOf(view))
        host->openUrl(host->self, uri);
}

gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                        WebKitPolicyDecisionType type, gpointer)
{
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
    const bool userAsked =
        webkit_navigation_action_is_user_gesture(action) ||
        webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED;
    char* target = g_strdup(uri);
    webkit_policy_decision_ignore(decision);
    if (userAsked)
        OpenOutside(view, target);
    g_free(target);
    return TRUE;
}

GtkWidget* OnCreate(WebKitWebView* view, WebKitNavigationAction* action, gpointer)
{
    if (const char* uri = ActionUri(action)) {
        if (webkit_navigation_action_is_user_gesture(action))
            OpenOutside(view, uri);
    }
    return nullptr; // never a second view
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer)
{
    if (event != WEBKIT_LOAD_FINISHED)
        return;
    SetRestarts(view, 0);
    if (const VarnoliteWebPreviewHost* host = HostOf(view))
        host->loaded(host->self);
}

void OnWebProcessTerminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer)
{
    // A page that kills its renderer each time it loads would restart it for
    // ever; a few tries, then the view stays empty until the next page.
    constexpr int kMaxRestarts = 3;
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || Restarts(view) >= kMaxRestarts)
        return;
    const char* uri = webkit_web_view_get_uri(view);
    if (uri == nullptr)
        return;
    SetRestarts(view, Restarts(view) + 1);
    if (const VarnoliteWebPreviewHost* host = HostOf(view))
        host->restarted(host->self);
    // Loading starts a new web process and reads the page from disk again.
    char* address = g_strdup(uri);
    webkit_web_view_load_uri(view, address);
    g_free(address);
}

WebKitWebContext* Context()
{
    static WebKitWebContext* const context = [] {
        WebKitWebContext* c = webkit_web_context_get_default();
        // Pages change under the same name after every conversion: never
        // keep an old copy around.
        if (c)
            webkit_web_context_set_cache_model(c, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        return c;
    }();
    return context;
}

// WebKit starts GL on the window thread as the first page loads, and the
// driver it loads (with the compiler of the software renderer, a library of
// a hundred megabytes) takes a second or more there. Starting a display of
// our own here loads the same driver off the window thread; it is kept, so
// the driver stays loaded and WebKit's start finds it in memory.
void Warm()
{
    const char* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (extensions == nullptr ||
        std::strstr(extensions, "EGL_MESA_platform_surfaceless") == nullptr)
        return;
    auto getDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getDisplay == nullptr)
        return;
    EGLDisplay display = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display != EGL_NO_DISPLAY)
        eglInitialize(display, nullptr, nullptr);
}

int Start()
{
    return Context() != nullptr;
}

GtkWidget* Create(const VarnoliteWebPreviewHost* host)
{
    if (!Context())
        return nullptr;
    GtkWidget* widget = webkit_web_view_new();
    if (!widget || !WEBKIT_IS_WEB_VIEW(widget))
        return nullptr;
    // A file dropped on the preview goes to the window; the view must never
    // replace the page with it.
    gtk_drag_dest_unset(widget);
    // Pages keep every row of the art on one line with the old `nowrap`
    // attribute of their div, which today's engines honour only on table
    // cells; a row wider than the view would break in two and the picture
    // fall apart. Given as the user's style, so a page's own rule still wins.
    WebKitUserContentManager* content =
        webkit_web_view_get_user_content_manager(WEBKIT_WEB_VIEW(widget));
    WebKitUserStyleSheet* nowrap = webkit_user_style_sheet_new(
        "div[nowrap] { white-space: nowrap; }", WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
        WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
    webkit_user_content_manager_add_style_sheet(content, nowrap);
    webkit_user_style_sheet_unref(nowrap);
    g_object_set_data(G_OBJECT(widget), kHostKey, const_cast<VarnoliteWebPreviewHost*>(host));
    g_signal_connect(widget, "decide-policy", G_CALLBACK(OnDecidePolicy), nullptr);
    g_signal_connect(widget, "create", G_CALLBACK(OnCreate), nullptr);
    g_signal_connect(widget, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
    g_signal_connect(widget, "web-process-terminated", G_CALLBACK(OnWebProcessTerminated), nullptr);
    return widget;
}

void Navigate(GtkWidget* widget, const char* uri)
{
    WebKitWebView* view = WEBKIT_WEB_VIEW(widget);
    SetRestarts(view, 0);
    const char* current = webkit_web_view_get_uri(view);
    // Loading the same address again could be answered from memory; the file
    // has been rewritten, so read it from disk.
    if (current && std::strcmp(current, uri) == 0)
        webkit_web_view_reload_bypass_cache(view);
    else
        webkit_web_view_load_uri(view, uri);
}

void Forget(GtkWidget* widget)
{
    g_object_set_data(G_OBJECT(widget), kHostKey, nullptr);
}

constexpr VarnoliteWebPreview kEngine = {
    platform::kWebPreviewVersion, Warm, Start, Create, Navigate, Forget};

} // namespace

extern "C" __attribute__((visibility("default"))) const VarnoliteWebPreview*
varnolite_web_preview(void)
{
    return &kEngine;
}
