/*
 * Answers shell questions on a Linux desktop: the executable's path from /proc, the pictures
 * folder from the XDG user-dirs file, and whether a path exists. ShellExecute turns its file
 * argument into a URL, passed as is for known schemes or built by FileUrlFromPath from an existing
 * local path, and hands it to platform::OpenUrlInBrowser.
 */
#include "platform/afx/Shell.h"

#include "platform/winsys/FrameworkSupport.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

std::string GetModuleFileName()
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : p.string();
}

namespace {

std::string HomeFolder()
{
    // HOME counts only when it is absolute; next comes the password database entry for the real
    // user id, and the result is empty when both fail.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr)
        return pw->pw_dir;
    return {};
}

// XDG_PICTURES_DIR from user-dirs.dirs: a line `XDG_PICTURES_DIR="$HOME/Pictures"`
// (or an absolute path) in the shell-like form xdg-user-dirs writes.
std::string PicturesFromUserDirs(const std::string& home)
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // XDG_CONFIG_HOME likewise counts only when absolute, else .config under the home found above
    // is used.
    const std::string folder =
        config != nullptr && config[0] == '/' ? std::string(config) : home + "/.config";
    std::ifstream in(folder + "/user-dirs.dirs");
    const std::string key = "XDG_PICTURES_DIR=\"";
    // The first line starting with the key decides; a missing file or no such line yields empty.
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, key.size(), key) != 0)
            continue;
        const size_t end = line.rfind('"');
        // rfind also finds the key's own opening quote at key.size() - 1, so this is the case of
        // no closing quote.
        if (end <= key.size() - 1)
            return {};
        std::string value = line.substr(key.size(), end - key.size());
        // With home /home/u, "$HOME/Pictures" becomes /home/u/Pictures; an empty or relative value
        // is refused.
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        else if (value.empty() || value[0] != '/')
            return {};
        // Backslashes only escape the next character.
        std::string path;
        for (size_t i = 0; i < value.size(); ++i)
            path += value[i] == '\\' && i + 1 < value.size() ? value[++i] : value[i];
        return path;
    }
    return {};
}

} // namespace

std::string GetUserPicturesFolder()
{
    const std::string home = HomeFolder();
    const std::string pictures = PicturesFromUserDirs(home);
    std::error_code ec;
    // A folder named in the file that is not an existing directory falls back to the home folder.
    if (!pictures.empty() && std::filesystem::is_directory(pictures, ec))
        return pictures;
    return home;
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
        // Bytes outside letters, digits and /-._~ are written as %XX, so a space becomes %20 and
        // each byte of a UTF-8 character is escaped separately.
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
    // The text must be longer than the prefix and is compared lowercased, so the prefix must be
    // passed in lowercase.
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
    // A null verb counts as open.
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
    // 42 is simply a value above 32.
    return platform::OpenUrlInBrowser(url) ? 42 : SE_ERR_NOASSOC;
}
