#pragma once

// Loads the preview engine module (internal/GtkWebPreview.h) on a thread of
// its own, so that the dynamic loader's work for WebKit runs on another core
// while the window is built. The module stays loaded for the life of the
// program: WebKit cannot be unloaded.

#include "platform/gtk/internal/GtkWebPreview.h"

#include <gmodule.h>

#include <future>
#include <memory>
#include <string>

namespace platform {

class GtkWebPreviewModule
{
public:
    GtkWebPreviewModule();
    ~GtkWebPreviewModule();
    GtkWebPreviewModule(const GtkWebPreviewModule&) = delete;
    GtkWebPreviewModule& operator=(const GtkWebPreviewModule&) = delete;

    // Whether the load has ended, so that Engine will not wait.
    bool Ready() const;
    // Waits for the load to end. Null when the module could not be loaded;
    // the first call then says why on standard error.
    const VarnoliteWebPreview* Engine();

private:
    struct Handle
    {
        GModule* module;
        ~Handle();
    };
    struct Loaded
    {
        std::unique_ptr<Handle> handle;
        const VarnoliteWebPreview* engine = nullptr;
        std::string error;
    };
    static Loaded Load();

    std::future<Loaded> m_loading;
    std::unique_ptr<Handle> m_handle;
    const VarnoliteWebPreview* m_engine = nullptr;
    bool m_waited = false;
};

} // namespace platform
