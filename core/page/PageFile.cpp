#include "core/page/PageFile.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Closes a descriptor unless it was handed on.
class Fd
{
public:
    explicit Fd(int fd) : m_fd(fd) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

std::string Why(const std::string& what, const std::string& path, int err)
{
    return what + " \"" + path + "\": " + std::strerror(err) + ".";
}

// Returns 0 or an errno value.
int WriteAll(int fd, std::string_view bytes)
{
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        p += n;
        left -= static_cast<size_t>(n);
    }
    return 0;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Where the bytes really go: the end of a chain of symbolic links, which
// may not exist yet. Empty with errno set when the chain cannot be followed.
std::string FollowLinks(const std::string& path)
{
    std::string target = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(target.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return target;
        char buf[PATH_MAX];
        const ssize_t n = ::readlink(target.c_str(), buf, sizeof buf - 1);
        if (n < 0)
            return std::string();
        const std::string next(buf, static_cast<size_t>(n));
        target = next.starts_with('/') ? next : FolderOf(target) + "/" + next;
    }
    errno = ELOOP;
    return std::string();
}

// The names of temporary files being written, for a signal to remove: one
// slot per writer at a time, read by a handler that may only use atomics.
struct PendingName
{
    std::atomic<int> state{0}; // 0 free, 1 being filled, 2 a name to remove
    // Initialised so that the table is all zeros at compile time: left
    // indeterminate, every slot's state is written at start, a page each.
    char path[PATH_MAX]{};
};
PendingName g_pending[64];
static_assert(std::atomic<int>::is_always_lock_free);

// Holds a temporary file's name in a slot while it exists.
class PendingTemporary
{
public:
    PendingTemporary() = default;
    PendingTemporary(const PendingTemporary&) = delete;
    PendingTemporary& operator=(const PendingTemporary&) = delete;
    ~PendingTemporary() { Clear(); }

    void Set(const std::string& path)
    {
        Clear();
        if (path.size() >= PATH_MAX)
            return;
        for (PendingName& slot : g_pending) {
            int free = 0;
            if (slot.state.compare_exchange_strong(free, 1)) {
                std::memcpy(slot.path, path.c_str(), path.size() + 1);
                slot.state.store(2);
                m_slot = &slot;
                return;
            }
        }
    }
    void Clear()
    {
        if (m_slot != nullptr)
            m_slot->state.store(0);
        m_slot = nullptr;
    }

private:
    PendingName* m_slot = nullptr;
};

void RemovePendingAndEnd(int signal)
{
    for (PendingName& slot : g_pending) {
        if (slot.state.load() == 2)
            ::unlink(slot.path);
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// A rename reaches the disk with its folder.
void SyncFolder(const std::string& folder)
{
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0)
        ::fsync(fd.get());
}

// A fresh name in the folder of `target` for a temporary file: short and
// of its own, so that a target whose name is as long as the file system
// allows still gets one.
std::string TemporaryName(const std::string& target)
{
    static std::atomic<unsigned> counter{0};
    thread_local std::random_device rd;
    return FolderOf(target) + "/.varnolite-" + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(rd() % 100000) + ".tmp";
}

// A file with no name in the folder of `target`, where the file system has
// them; -1 otherwise. Linking it needs /proc.
int OpenUnnamed(const std::string& target)
{
    // The named way can be asked for, so that tests reach it on any file system.
    static const bool named = std::getenv("VARNOLITE_NAMED_TEMPORARY") != nullptr;
    if (named || ::access("/proc/self/fd", X_OK) != 0)
        return -1;
    return ::open(FolderOf(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
}

// Through a temporary file beside `target`, renamed into place only once
// every byte is written (and on disk, where it replaces a file). Where it can, the file has no name
// until then, so that nothing is left behind whatever ends the program; a named one is removed on
// SIGINT, SIGTERM and SIGHUP.
bool Replace(const std::string& path, const std::string& target, const struct stat* old,
             const FileProducer& produce, std::string& error, Durability durability)
{
    PendingTemporary pending;
    std::string temp;
    int fdRaw = OpenUnnamed(target);
    const bool unnamed = fdRaw >= 0;
    for (int attempt = 0; attempt < 100 && fdRaw < 0; ++attempt) {
        temp = TemporaryName(target);
        pending.Set(temp);
        fdRaw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fdRaw < 0 && errno != EEXIST) {
            error = Why("Cannot write", path, errno);
            return false;
        }
    }
    if (fdRaw < 0) {
        error = Why("Cannot write", path, EEXIST);
        return false;
    }
    Fd fd(fdRaw);
    auto fail = [&](const char* what, int err) {
        if (!temp.empty())
            ::unlink(temp.c_str());
        error = Why(what, path, err);
        return false;
    };
    if (old != nullptr) {
        // The page takes the old file's place, so it keeps its owner (where
        // we may set it) and its permission bits.
        if (::fchown(fd.get(), old->st_uid, old->st_gid) != 0) {
            // Not ours to give away; the bits below still hold.
        }
        if (::fchmod(fd.get(), old->st_mode & 0777) != 0)
            return fail("Cannot write", errno);
    }
    std::string why;
    if (int err = produce(fd.get(), why)) {
        if (err > 0)
            return fail("Cannot write", err);
        if (!temp.empty())
            ::unlink(temp.c_str());
        error = why;
        return false;
    }
    // Unflushed, a crash after the rename could leave an empty file where
    // the old one was.
    if (old != nullptr && durability.keepOnCrash && ::fsync(fd.get()) != 0)
        return fail("Cannot write", errno);
    if (unnamed) {
        // A link cannot replace a file: named beside it for the rename only.
        const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
        for (int attempt = 0; attempt < 100 && temp.empty(); ++attempt) {
            const std::string name = TemporaryName(target);
            pending.Set(name);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
                temp = name;
            else if (errno != EEXIST)
                return fail("Cannot write", errno);
        }
        if (temp.empty())
            return fail("Cannot write", EEXIST);
    }
    if (::close(fd.release()) != 0)
        return fail("Cannot write", errno);
    if (::rename(temp.c_str(), target.c_str()) != 0)
        return fail("Cannot replace", errno);
    pending.Clear();
    if (durability.keepOnCrash && !durability.folderByCaller)
        SyncFolder(FolderOf(target));
    return true;
}

// The descriptor a name stands for, when it names one of ours.
std::optional<int> NamedDescriptor(const std::string& path)
{
    if (path == "/dev/stdout")
        return STDOUT_FILENO;
    if (path == "/dev/stderr")
        return STDERR_FILENO;
    for (std::string_view prefix : {"/dev/fd/", "/proc/self/fd/"}) {
        if (!path.starts_with(prefix) || path.size() == prefix.size())
            continue;
        int fd = 0;
        for (size_t i = prefix.size(); i < path.size(); ++i) {
            if (path[i] < '0' || path[i] > '9' || fd > 100000)
                return std::nullopt;
            fd = fd * 10 + (path[i] - '0');
        }
        return fd;
    }
    return std::nullopt;
}

} // namespace

std::string ToCrLf(std::string_view page)
{
    std::string out;
    out.reserve(page.size() + page.size() / 16 + 16);
    size_t start = 0;
    for (size_t pos; (pos = page.find('\n', start)) != std::string_view::npos; start = pos + 1) {
        out.append(page.substr(start, pos - start));
        out += "\r\n";
    }
    out.append(page.substr(start));
    return out;
}

std::optional<FileId> FileIdOf(const std::string& path)
{
    struct stat st;
    if (::stat(path.c_str(), &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

std::optional<FileId> FileIdOfDescriptor(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return std::nullopt;
    return FileId{st.st_dev, st.st_ino};
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error,
                    std::span<const FileId> inputs, Durability durability)
{
    return WriteFileFrom(
        path, [bytes](int fd, std::string&) { return WriteAll(fd, bytes); }, error, inputs,
        durability);
}

bool WriteFileFrom(const std::string& path, const FileProducer& produce, std::string* error,
                   std::span<const FileId> inputs, Durability durability)
{
    std::string why;
    auto fail = [&](const std::string& sentence) {
        if (error != nullptr)
            *error = sentence;
        return false;
    };
    if (const std::optional<int> fd = NamedDescriptor(path)) {
        struct stat st;
        if (::fstat(*fd, &st) != 0)
            return fail(Why("Cannot write", path, errno));
        for (const FileId& input : inputs) {
            if (input == FileId{st.st_dev, st.st_ino})
                return fail("Cannot write \"" + path +
                            "\": it is a file the page is made from, which would be lost.");
        }
        if (int err = produce(*fd, why))
            return fail(err > 0 ? Why("Cannot write", path, err) : why);
        return true;
    }
    const std::string target = FollowLinks(path);
    if (target.empty())
        return fail(Why("Cannot write", path, errno));

    struct stat st;
    if (::stat(target.c_str(), &st) != 0) {
        if (errno != ENOENT)
            return fail(Why("Cannot write", path, errno));
        if (!Replace(path, target, nullptr, produce, why, durability))
            return fail(why);
        return true;
    }
    for (const FileId& input : inputs) {
        if (input == FileId{st.st_dev, st.st_ino})
            return fail("Cannot write \"" + path +
                        "\": it is a file the page is made from, which would be lost.");
    }
    if (S_ISDIR(st.st_mode))
        return fail("Cannot write \"" + path + "\": it is a folder.");
    if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        // A terminal, /dev/stdout or a pipe takes the bytes as they come.
        Fd fd(::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC));
        if (fd.get() < 0)
            return fail(Why("Cannot write", path, errno));
        if (int err = produce(fd.get(), why))
            return fail(err > 0 ? Why("Cannot write", path, err) : why);
        if (::close(fd.release()) != 0)
            return fail(Why("Cannot write", path, errno));
        return true;
    }
    if (!S_ISREG(st.st_mode))
        return fail("Cannot write \"" + path + "\": it is not a regular file.");
    // Asked of the file itself: the rename would need only the folder.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(Why("Cannot write", path, errno));
    if (!Replace(path, target, &st, produce, why, durability))
        return fail(why);
    return true;
}

bool WritePageFile(const std::string& path, std::string_view page, std::string* error,
                   std::span<const FileId> inputs, Durability durability)
{
    return WriteWholeFile(path, ToCrLf(page), error, inputs, durability);
}

void SyncFolderOf(const std::string& path)
{
    if (NamedDescriptor(path))
        return;
    const std::string target = FollowLinks(path);
    if (!target.empty())
        SyncFolder(FolderOf(target));
}

bool WriteOwnFile(const std::string& path, std::string_view bytes, std::string* error,
                  Durability durability)
{
    std::string why;
    struct stat st;
    const bool there = ::lstat(path.c_str(), &st) == 0;
    if (!there && errno != ENOENT)
        why = Why("Cannot write", path, errno);
    else if (there && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        why = "Cannot write \"" + path + "\": it is not a regular file.";
    else if (Replace(
                 path, path, there && S_ISREG(st.st_mode) ? &st : nullptr,
                 [bytes](int fd, std::string&) { return WriteAll(fd, bytes); }, why, durability))
        return true;
    if (error != nullptr)
        *error = why;
    return false;
}

void RemoveTemporaryFilesOnSignals()
{
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction was = {};
        // A signal the caller ignores (nohup) stays ignored.
        if (::sigaction(signal, nullptr, &was) != 0 || was.sa_handler == SIG_IGN)
            continue;
        struct sigaction now = {};
        now.sa_handler = RemovePendingAndEnd;
        sigemptyset(&now.sa_mask);
        ::sigaction(signal, &now, nullptr);
    }
}

bool IsBlockingTarget(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 &&
           (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode));
}
