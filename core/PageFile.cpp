/*
 * Converts a page's line ends to CR LF and replaces a file with new bytes without ever leaving it
 * half written. WriteWholeFile creates a temporary file next to the target under a fresh name,
 * writes every byte, closes it, then renames it over the target. On any failure the temporary file
 * is removed and a sentence naming the path is returned. WritePageFile chains the two steps.
 */
#include "core/PageFile.h"

#include <atomic>
#include <cerrno>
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
    // Hands the descriptor on and stores -1, so the destructor does not close it a second time
    // after the explicit, checked close.
    int release()
    {
        int fd = m_fd;
        m_fd = -1;
        return fd;
    }

private:
    int m_fd;
};

// Builds the user's sentence, such as Cannot write "a.htm": followed by strerror's text for err
// and a full stop.
std::string Why(const std::string& what, const std::string& path, int err)
{
    return what + " \"" + path + "\": " + std::strerror(err) + ".";
}

} // namespace

std::string ToCrLf(std::string_view page)
{
    std::string out;
    // Reserves room for one extra byte per 16 input bytes plus 16 spare, so pages whose lines
    // average 16 bytes or more need no regrowth.
    out.reserve(page.size() + page.size() / 16 + 16);
    size_t start = 0;
    for (size_t pos; (pos = page.find('\n', start)) != std::string_view::npos; start = pos + 1) {
        out.append(page.substr(start, pos - start));
        out += "\r\n";
    }
    // Appends the text after the last newline; this is empty when the page ends with "\n".
    out.append(page.substr(start));
    return out;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    // Shared by every call and thread; being atomic, concurrent callers in one process never get
    // the same number.
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    std::string temp;
    int fdRaw = -1;
    // O_EXCL makes open fail with EEXIST when the name already exists, which triggers a new name;
    // any other error ends the attempt at once.
    for (int attempt = 0; attempt < 100 && fdRaw < 0; ++attempt) {
        temp = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" +
               std::to_string(rd() % 100000);
        fdRaw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fdRaw < 0 && errno != EEXIST)
            return fail(Why("Cannot write", path, errno));
    }
    if (fdRaw < 0)
        return fail(Why("Cannot write", path, EEXIST));
    Fd fd(fdRaw);

    const char* p = bytes.data();
    size_t left = bytes.size();
    // write may store fewer bytes than asked, so the loop advances by n; EINTR is retried, and a
    // zero return is reported as EIO.
    while (left > 0) {
        ssize_t n = ::write(fd.get(), p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            int err = n < 0 ? errno : EIO;
            ::unlink(temp.c_str());
            return fail(Why("Cannot write", path, err));
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    // Write errors may surface only at close, so its result is checked before the file is renamed
    // into place.
    if (::close(fd.release()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail(Why("Cannot write", path, err));
    }
    // Until this rename succeeds, the old file at path is left as it was.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        ::unlink(temp.c_str());
        return fail(Why("Cannot replace", path, err));
    }
    return true;
}

bool WritePageFile(const std::string& path, std::string_view page, std::string* error)
{
    return WriteWholeFile(path, ToCrLf(page), error);
}
