#include "platform/afx/Shell.h"

#include "platform/winsys/FrameworkSupport.h"

#include <cstring>
#include <filesystem>
#include <system_error>

std::string GetModuleFileName()
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

BOOL PathFileExists(const char* path)
{
    if (path == nullptr || *path == '\0')
        return FALSE;
    std::error_code ec;
    return std::filesystem::exists(path, ec) ? TRUE : FALSE;
}

std::string FileUrlFromPath(const std::string& absolutePath)
{
    static const char* hex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : absolutePath) {
        bool plain = std::isalnum(c) || std::strchr("/-._~", c) != nullptr;
        if (plain) {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += hex[c >> 4];
            url += hex[c & 15];
        }
    }
    return url;
}

namespace {

bool HasScheme(const std::string& s, const char* scheme)
{
    size_t n = std::strlen(scheme);
    if (s.size() <= n)
        return false;
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != scheme[i])
            return false;
    }
    return true;
}

} // namespace

INT_PTR ShellExecute(HWND, const char* verb, const char* file, const char*, const char*, int)
{
    if (verb != nullptr && std::strcmp(verb, "open") != 0)
        return SE_ERR_NOASSOC;
    if (file == nullptr || *file == '\0')
        return SE_ERR_FNF;
    std::string target = file;
    std::string url;
    if (HasScheme(target, "http://") || HasScheme(target, "https://") ||
        HasScheme(target, "mailto:") || HasScheme(target, "file://")) {
        // Control characters and spaces have no place in an address.
        for (unsigned char c : target) {
            if (c < 0x21 || c == 0x7F)
                return SE_ERR_FNF;
        }
        url = target;
    } else if (HasScheme(target, "www.")) {
        url = "http://" + target;
    } else {
        std::error_code ec;
        std::filesystem::path p = std::filesystem::absolute(target, ec);
        if (ec || !std::filesystem::exists(p, ec))
            return SE_ERR_FNF;
        url = FileUrlFromPath(p.string());
    }
    return platform::OpenUrlInBrowser(url) ? 42 : SE_ERR_NOASSOC;
}
