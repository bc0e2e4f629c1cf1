#include "TextFile.h"

#include "Messages.h"
#include "platform/base/Utf8.h"

#include <cerrno>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

// Opens a file to read without ever waiting on a FIFO; false with the
// file's type when it is not a regular file.
int OpenRegular(const std::string& path, const std::string& what, struct stat& st)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw Failure{"The " + what + " \"" + path +
                      "\" cannot be opened: " + std::strerror(errno) + "."};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            throw Failure{"\"" + path + "\" is a folder, not a " + what + "."};
        throw Failure{"\"" + path + "\" is not a regular file; the " + what +
                      " must be one (or - for standard input)."};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Reads the text, but never more of it than `cells` visible characters: the
// page repeats the text, so a longer one shows no more than its start. What
// a character holds past its bound is dropped as it comes, so one endless
// character costs no memory either.
std::string ReadText(int fd, const std::string& name, size_t cells)
{
    const auto notUtf8 = [&] {
        return Failure{"The text file \"" + name + "\" is not UTF-8 text."};
    };
    std::string text;
    std::string cut;    // the start of a character the last read cut off
    size_t counted = 0; // text.size() when the characters were last counted
    bool atStart = true;
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Failure{"The text file \"" + name + "\" cannot be read: " + std::strerror(errno) +
                          "."};
        if (n == 0)
            break;
        cut.append(buf, static_cast<size_t>(n));
        const size_t whole = utf8::CompleteLength(cut);
        if (!utf8::IsValid(std::string_view(cut).substr(0, whole)))
            throw notUtf8();
        text.append(cut, 0, whole);
        cut.erase(0, whole);
        // A byte-order mark says how the file is written; it is not a character of it.
        if (atStart && text.size() >= 3) {
            if (text.starts_with("\xEF\xBB\xBF"))
                text.erase(0, 3);
            atStart = false;
        }
        // Counting as the text doubles keeps the work linear.
        if (text.size() >= 2 * counted) {
            const std::vector<std::string_view> chars = utf8::SplitGraphemes(text);
            if (chars.size() > cells) {
                text.resize(static_cast<size_t>(chars[cells].data() - text.data()));
                cut.clear();
                break;
            }
            std::string kept;
            for (std::string_view c : chars)
                kept += c;
            if (kept.size() < text.size())
                text = std::move(kept);
            counted = text.size();
        }
    }
    if (!cut.empty())
        throw notUtf8();
    return text;
}

} // namespace

std::string ReadTextFile(const std::string& path, size_t cells)
{
    if (path == "-")
        return ReadText(STDIN_FILENO, "standard input", cells);
    struct stat st;
    const int fd = OpenRegular(path, "text file", st);
    try {
        std::string text = ReadText(fd, path, cells);
        ::close(fd);
        return text;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

} // namespace cli
