#include "platform/gtk/internal/GtkWebPreviewModule.h"

#include <array>
#include <cstdio>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

std::string ProgramDir()
{
    std::array<char, 4096> buf{};
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    const std::string exe(buf.data(), n > 0 ? static_cast<size_t>(n) : 0);
    const size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

// Where the module is looked for: only places fixed relative to the program
// itself, beside it (the build folder) and in the library folder of the
// prefix it is installed in.
std::vector<std::string> Candidates(const std::string& programDir)
{
    return {programDir + VARNOLITE_PREVIEW_MODULE,
            programDir + "../" VARNOLITE_MODULE_DIR "/" VARNOLITE_PREVIEW_MODULE};
}

// The libraries the module loads, one at a time and deepest first, from the
// list built beside it. Loaded in one piece, they hold the dynamic loader's
// lock for half a second or more, and any lookup of the window thread's (GTK
// makes some whenever it builds a widget from a template) would wait that
// long; one at a time, the longest wait is the largest library's. Opened
// through GModule for the reason given in Load. The handles keep them
// loaded until the module holds them itself.
std::vector<GModule*> PreloadLibraries(const std::string& list)
{
    std::vector<GModule*> opened;
    std::ifstream in(list);
    std::string path;
    while (std::getline(in, path)) {
        if (path.empty() || path.front() != '/')
            continue;
        if (GModule* library = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL))
            opened.push_back(library);
    }
    return opened;
}

} // namespace

GtkWebPreviewModule::Handle::~Handle()
{
    g_module_close(module);
}

GtkWebPreviewModule::GtkWebPreviewModule() : m_loading(std::async(std::launch::async, Load)) {}

GtkWebPreviewModule::~GtkWebPreviewModule()
{
    if (m_loading.valid())
        m_loading.wait();
}

GtkWebPreviewModule::Loaded GtkWebPreviewModule::Load()
{
    Loaded out;
    const std::string dir = ProgramDir();
    if (dir.empty()) {
        out.error = "the program's own folder is unknown";
        return out;
    }
    for (const std::string& path : Candidates(dir)) {
        if (::access(path.c_str(), F_OK) != 0)
            continue;
        const std::vector<GModule*> libraries =
            PreloadLibraries(path.substr(0, path.rfind('/') + 1) + VARNOLITE_PREVIEW_LIBRARIES);
        // Through GModule, whose lock is taken before the loader's lock: the
        // window thread's GTK opens modules the same way, and WebKit's
        // libraries open modules as they load (a plain dlopen here would
        // take the two locks in the other order and could deadlock).
        GModule* module = g_module_open(path.c_str(), G_MODULE_BIND_LOCAL);
        for (GModule* library : libraries)
            g_module_close(library);
        if (!module) {
            out.error = path + " cannot be loaded (" + g_module_error() + ")";
            return out;
        }
        // WebKit keeps threads and registered types that outlive any close.
        g_module_make_resident(module);
        out.handle = std::make_unique<Handle>(module);
        using Entry = const VarnoliteWebPreview* (*)();
        gpointer symbol = nullptr;
        const VarnoliteWebPreview* engine = nullptr;
        if (g_module_symbol(module, kWebPreviewSymbol, &symbol) && symbol)
            engine = reinterpret_cast<Entry>(symbol)();
        if (!engine || engine->version != kWebPreviewVersion) {
            out.error = path + " belongs to another version of the program";
            return out;
        }
        engine->warm();
        out.engine = engine;
        return out;
    }
    out.error = "its file " VARNOLITE_PREVIEW_MODULE " is not installed beside the program";
    return out;
}

bool GtkWebPreviewModule::Ready() const
{
    return m_waited || m_loading.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

const VarnoliteWebPreview* GtkWebPreviewModule::Engine()
{
    if (!m_waited) {
        m_waited = true;
        Loaded loaded = m_loading.get();
        m_handle = std::move(loaded.handle);
        m_engine = loaded.engine;
        if (!m_engine)
            std::fprintf(stderr, "varnolite: the preview cannot be shown: %s.\n",
                         loaded.error.c_str());
    }
    return m_engine;
}

} // namespace platform
