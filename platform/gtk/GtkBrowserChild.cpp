/*
 * Hosts a web view in a native child slot: the constructor records the container, rectangle and
 * shown state, and Start asks the engine for the view and attaches it. Navigate turns paths into
 * addresses, and until Start has made a view it keeps only the latest one, which ShowWaitingPage
 * then sends. The engine reports back through m_host, whose static callbacks get this object back
 * from the void pointer and pass link opens and load completions to the backend.
 */
#include "platform/gtk/internal/GtkBrowserChild.h"

#include "platform/base/Trace.h"
#include "platform/gtk/internal/GtkBackend.h"

#include <cstring>
#include <utility>

namespace platform {

GtkBrowserChild::GtkBrowserChild(GtkBackend& backend, NativeId id, GtkWidget* fixed,
                                 const BackendRect& rect)
    : GtkNativeChild(backend, id), m_host{this, &GtkBrowserChild::OnOpenUrl,
                                          &GtkBrowserChild::OnLoaded, &GtkBrowserChild::OnRestarted}
{
    m_fixed = fixed;
    m_rect = rect;
    // Shown as it is made, as the other native children are.
    m_shown = true;
}

GtkBrowserChild::~GtkBrowserChild()
{
    if (m_view)
        m_engine->forget(m_view);
}

// Returns false, leaving m_engine and m_view unset, when the engine makes no view; the shown state
// is read before Attach and applied after it.
bool GtkBrowserChild::Start(const VarnoliteWebPreview& engine)
{
    GtkWidget* view = engine.create(&m_host);
    if (!view)
        return false;
    m_engine = &engine;
    m_view = view;
    const bool shown = m_shown;
    Attach(m_fixed, m_view, m_view, m_rect);
    Show(shown);
    return true;
}

bool GtkBrowserChild::ShowWaitingPage()
{
    if (!m_view || m_waitingAddress.empty())
        return false;
    // std::exchange empties the stored address as it is passed on, so a second call returns false
    // instead of loading it again.
    m_engine->navigate(m_view, std::exchange(m_waitingAddress, std::string()).c_str());
    return true;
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
    if (m_view)
        m_engine->navigate(m_view, AddressFor(pathOrUrl).c_str());
    else
        m_waitingAddress = AddressFor(pathOrUrl);
}

void GtkBrowserChild::OnOpenUrl(void* self, const char* uri)
{
    static_cast<GtkBrowserChild*>(self)->m_backend.OpenUrl(uri);
}

void GtkBrowserChild::OnLoaded(void* self)
{
    trace::Mark("preview-loaded");
    auto* b = static_cast<GtkBrowserChild*>(self);
    if (BackendSink* sink = b->m_backend.Sink())
        sink->OnBrowserLoaded(b->m_id);
}

void GtkBrowserChild::OnRestarted(void*)
{
    trace::Mark("preview-restarted");
}

} // namespace platform
