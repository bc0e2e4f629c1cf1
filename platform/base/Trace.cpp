#include "platform/base/Trace.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace trace {

namespace {

// The log's descriptor, opened once for the life of the process; -1 when off.
int LogFile()
{
    static const int fd = [] {
        const char* path = std::getenv(kVariable);
        if (path == nullptr || path[0] == '\0')
            return -1;
        return ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }();
    return fd;
}

} // namespace

void Mark(std::string_view event)
{
    const int fd = LogFile();
    if (fd < 0)
        return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const double ms = std::chrono::duration<double, std::milli>(now).count();
    char stamp[32];
    const int n = std::snprintf(stamp, sizeof stamp, "%.3f ", ms);
    std::string line(stamp, static_cast<size_t>(n));
    line += event;
    line += '\n';
    // One write per line, so lines of concurrent writers never mix.
    [[maybe_unused]] const ssize_t written = ::write(fd, line.data(), line.size());
}

} // namespace trace
