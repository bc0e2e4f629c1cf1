/*
 * Finds the folder where the program keeps its data and fills it. GetDataFolderFor chooses between
 * a Data/ folder beside the executable and one under the user's data home. An installed copy
 * always uses the user's folder; any other copy uses the folder beside it when that can be made
 * and written, and falls back to the user's otherwise. Either way, RestoreDataFolder puts back the
 * sample page and picture. Page templates are read from a file or from the embedded copy, and are
 * normalised to lines that each end in one newline.
 */
#include "core/page/DataFolder.h"

#include "core/ProductInfo.h"
#include "core/page/PageFile.h"
#include "res/EmbeddedResources.h"
#include "res/ResourceIds.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool IsWritableFolder(const std::string& path)
{
    struct stat st
    {
    };
    // Both write and search permission are needed to create files inside; access checks the real
    // user's rights.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
           ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::string UserDataHome()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory rules require. HOME is used
    // next, then the password entry, then /tmp.
    if (xdg != nullptr && xdg[0] == '/')
        return xdg;
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        const passwd* pw = ::getpwuid(::getuid());
        home = pw != nullptr ? pw->pw_dir : "/tmp";
    }
    return std::string(home) + "/.local/share";
}

} // namespace

std::string GetExecutableDir()
{
    std::vector<char> buf(4096);
    // One byte is kept spare, and because readlink does not terminate the string, n gives its
    // length. A failed read gives an empty path and so "./". The result keeps its trailing slash,
    // as in "/opt/v/bin/".
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    std::string exe = n > 0 ? std::string(buf.data(), static_cast<size_t>(n)) : std::string();
    size_t slash = exe.rfind('/');
    return slash == std::string::npos ? std::string("./") : exe.substr(0, slash + 1);
}

bool EnsureFolder(const std::string& path)
{
    struct stat st
    {
    };
    // Every conversion asks: a folder that is there costs one stat.
    if (::stat(path.c_str(), &st) != 0) {
        // Each prefix that ends before a '/' is made in turn, then the whole path, starting past
        // the leading slash: "/a/b/" makes "/a", "/a/b" and "/a/b/". Failures of mkdir are
        // ignored; the final stat decides the result.
        for (size_t pos = 1; pos <= path.size(); ++pos) {
            if (pos == path.size() || path[pos] == '/')
                ::mkdir(path.substr(0, pos).c_str(), 0777);
        }
    }
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string FileInPlaceOfFolder(const std::string& folder)
{
    struct stat st
    {
    };
    // Walks the same prefixes as EnsureFolder and returns the first that exists but is not a
    // folder. A missing prefix, or a path that is all folders, gives an empty string.
    for (size_t pos = 1; pos <= folder.size(); ++pos) {
        if (pos < folder.size() && folder[pos] != '/')
            continue;
        const std::string part = folder.substr(0, pos);
        if (::stat(part.c_str(), &st) != 0)
            return {};
        if (!S_ISDIR(st.st_mode))
            return part;
    }
    return {};
}

bool IsInstalledCopy(const std::string& executableDir)
{
    std::string dir = executableDir;
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    const size_t slash = dir.rfind('/');
    // Trailing slashes are stripped first, so "/usr/bin/" has "bin" as its last part, and the
    // entry looked for is "/usr/share/applications/" followed by the application id and
    // ".desktop".
    if (slash == std::string::npos || dir.compare(slash + 1, std::string::npos, "bin") != 0)
        return false;
    const std::string entry =
        dir.substr(0, slash + 1) + "share/applications/" + kApplicationId + ".desktop";
    struct stat st
    {
    };
    return ::stat(entry.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void RestoreDataFolder(const std::string& folder)
{
    struct stat st
    {
    };
    // Creating images/ also creates the data folder itself, which is how the user folder first
    // comes to exist.
    EnsureFolder(folder + "images/");
    // A link put in place of one of them is replaced, never followed.
    const auto missing = [&](const std::string& path) {
        return ::lstat(path.c_str(), &st) != 0 || S_ISLNK(st.st_mode);
    };
    const std::string pageTemplate = folder + "sample.txt";
    if (missing(pageTemplate))
        WriteEmbeddedFile(IDR_PAGE_TEMPLATE, kEmbeddedFileType, pageTemplate);
    const std::string picture = folder + "images/sample.png";
    if (missing(picture))
        WriteEmbeddedFile(IDR_SAMPLE_PICTURE, kEmbeddedFileType, picture);
}

std::string GetDataFolderFor(const std::string& executableDir, DataFolderPlace* place)
{
    std::string dir = executableDir;
    if (dir.empty() || dir.back() != '/')
        dir += '/';
    const std::string user = UserDataHome() + "/varnolite/Data/";
    std::string folder = user;
    DataFolderPlace why = DataFolderPlace::Installed;
    // An installed copy never writes beside itself. A copy that cannot create or write Data/ keeps
    // its data in the user folder and reports FallBack.
    if (!IsInstalledCopy(dir)) {
        const std::string beside = dir + "Data/";
        const bool usable = EnsureFolder(beside) && IsWritableFolder(beside);
        folder = usable ? beside : user;
        why = usable ? DataFolderPlace::BesideExecutable : DataFolderPlace::FallBack;
    }
    RestoreDataFolder(folder);
    if (place != nullptr)
        *place = why;
    return folder;
}

std::string GetDataFolder()
{
    const std::string dir = GetExecutableDir();
    DataFolderPlace place = DataFolderPlace::BesideExecutable;
    std::string folder = GetDataFolderFor(dir, &place);
    // Said once: the user looking for Data/ beside the program must learn
    // where it went.
    static bool told = false;
    // The static flag lasts for the whole process, so repeated calls warn only once. The message
    // names a file that blocks Data/ when there is one.
    if (place == DataFolderPlace::FallBack && !told) {
        told = true;
        const std::string squatter = FileInPlaceOfFolder(dir + "Data/");
        if (!squatter.empty())
            std::fprintf(stderr, "varnolite: %s is a file, not a folder; keeping data in %s\n",
                         squatter.c_str(), folder.c_str());
        else
            std::fprintf(stderr, "varnolite: cannot write %sData/, keeping data in %s\n",
                         dir.c_str(), folder.c_str());
    }
    return folder;
}

bool WriteEmbeddedFile(int id, const std::string& type, const std::string& path)
{
    auto bytes = res::FindEmbedded(id, type);
    // Returns false when the resource is absent; otherwise it returns whatever WriteOwnFile
    // reports.
    if (!bytes)
        return false;
    // The program's own copy, written again at every start: nothing to flush.
    return WriteOwnFile(
        path, std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
        nullptr, {.keepOnCrash = false});
}

std::string PageTemplateFromText(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 1);
    // CRLF becomes LF, and a last line without a newline gets one: "a\r\nb" gives "a\nb\n", and
    // empty text gives an empty string.
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        out += line;
        out += '\n';
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return out;
}

bool ReadPageTemplate(const std::string& path, std::string& pageTemplate)
{
    pageTemplate.clear();
    // Never waits on a FIFO or device put there.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    std::string text;
    // Only regular files are read. An interrupted read is retried; any other read error returns
    // false and leaves pageTemplate empty.
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buf[16 * 1024];
    while (ok) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (ok)
        pageTemplate = PageTemplateFromText(text);
    return ok;
}

std::string EmbeddedPageTemplate()
{
    auto bytes = res::FindEmbedded(IDR_PAGE_TEMPLATE, kEmbeddedFileType);
    // A missing resource gives an empty template.
    if (!bytes)
        return {};
    return PageTemplateFromText(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}
