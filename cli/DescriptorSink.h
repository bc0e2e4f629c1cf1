#pragma once

#include "core/output/ByteSink.h"

#include <cerrno>
#include <string>
#include <unistd.h>

// Writes straight to an open descriptor. A failed write is kept as its
// errno value, for a message that names the output, and ends the writing.
class CDescriptorSink : public CByteSink
{
public:
    explicit CDescriptorSink(int fd) : m_fd(fd) {}

    void Write(std::string_view bytes) override
    {
        while (!bytes.empty()) {
            const ssize_t n = ::write(m_fd, bytes.data(), bytes.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                m_error = n < 0 ? errno : EIO;
                throw OutputError("write failed");
            }
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }
    // 0, or the errno value of the write that failed.
    int Error() const { return m_error; }

private:
    int m_fd;
    int m_error = 0;
};
