#include "platform/gtk/internal/GtkBrowserChild.h"

#include "platform/base/Trace.h"
#include "platform/gtk/internal/GtkBackend.h"

#include <cstring>

namespace platform {

std::unique_ptr<GtkBrowserChild> GtkBrowserChild::Create(GtkBackend& backend,
                                                         const VarnoliteWebPreview& engine,
                                                         NativeId id, GtkWidget* fixed,
                                                         const BackendRect& rect)
{
    std::unique_ptr<GtkBrowserChild> child(new GtkBrowserChild(backend, engine, id));
    child->m_view = engine.create(&child->m_host);
    if (!child->m_view)
        return nullptr;
    child->Attach(fixed, child->m_view, child->m_view, rect);
    return child;
}

GtkBrowserChild::GtkBrowserChild(GtkBackend& backend, const VarnoliteWebPreview& engine,
                                 NativeId id)
    : GtkNativeChild(backend, id),
      m_engine(engine), m_host{this, &GtkBrowserChild::OnOpenUrl, &GtkBrowserChild::OnLoaded,
                               &GtkBrowserChild::OnRestarted}
{
}

GtkBrowserChild::~GtkBrowserChild()
{
    if (m_view)
        m_engine.forget(m_view);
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
    m_engine.navigate(m_view, AddressFor(pathOrUrl).c_str());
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
