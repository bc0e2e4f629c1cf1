/*
 * Loads each module at most once per process. LoadModule holds one lock over a cache of results,
 * failures included. Open tries two absolute paths under the executable's folder, checks the entry
 * table's stamp and, when anything fails, records a reason as a clause. ModuleFolder and
 * ModuleUnavailable turn the same places and results into a sentence for the user.
 */
#include "core/modules/ModuleLoader.h"

#include "core/ProductInfo.h"
#include "core/page/DataFolder.h"

#include <dlfcn.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <unistd.h>

namespace {

std::mutex g_lock;
std::map<std::string, LoadedModule, std::less<>> g_loaded;

LoadedModule Open(const std::string& file, const char* symbol)
{
    LoadedModule out;
    const std::string dir = GetExecutableDir();
    // A relative folder would be the working directory's, which anyone can choose.
    if (dir.empty() || dir.front() != '/') {
        out.error = "the program's own folder is unknown";
        return out;
    }
    // Tried in order: beside the executable, then the module folder one level up. The names are
    // joined straight onto dir, so dir must end with a separator.
    for (const std::string& path : {dir + file, dir + "../" VARNOLITE_MODULE_DIR "/" + file}) {
        // A file that is absent moves the search on to the next place; one that exists but fails
        // to load or to match ends the search with its error.
        if (::access(path.c_str(), F_OK) != 0)
            continue;
        // An absolute path: the loader searches nowhere else for it.
        void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (handle == nullptr) {
            const char* why = ::dlerror();
            out.error = path + " cannot be loaded (" + (why ? why : "unknown reason") + ")";
            return out;
        }
        using Entry = const void* (*)();
        const auto entry = reinterpret_cast<Entry>(::dlsym(handle, symbol));
        const void* table = entry ? entry() : nullptr;
        const auto* stamp = static_cast<const ModuleStamp*>(table);
        // A missing symbol, a null table, or a stamp of another layout number or version string
        // are all refused alike.
        if (stamp == nullptr || stamp->layout != kModuleLayout ||
            std::string_view(stamp->version) != kProductVersion) {
            out.error = path + " belongs to another version of the program";
            return out;
        }
        out.entry = table;
        return out;
    }
    out.missing = true;
    out.error = "it is not installed beside the program";
    return out;
}

} // namespace

LoadedModule LoadModule(std::string_view file, const char* symbol)
{
    const std::lock_guard lock(g_lock);
    const auto known = g_loaded.find(file);
    if (known != g_loaded.end())
        return known->second;
    // Failures are cached as well, so a missing or refused module is not looked for again in this
    // process.
    return g_loaded.emplace(std::string(file), Open(std::string(file), symbol)).first->second;
}

std::string ModuleFolder()
{
    const std::filesystem::path dir = GetExecutableDir();
    return (dir / ".." / VARNOLITE_MODULE_DIR).lexically_normal().string();
}

std::string ModuleUnavailable(std::string_view task, std::string_view module, std::string_view file,
                              const LoadedModule& loaded)
{
    std::string s = std::string(task) + " needs varnolite's " + std::string(module) + ", which ";
    // Missing means neither path existed; any other failure passes on the clause Open recorded.
    if (loaded.missing)
        return s + "is not installed beside the program: install the varnolite package again, " +
               "or put " + std::string(file) + " in " + ModuleFolder() + "/.";
    return s + "cannot be used: " + loaded.error + ".";
}
