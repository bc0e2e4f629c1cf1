#pragma once

#include "core/output/ByteSink.h"

#include <algorithm>
#include <string>

// Passes the bytes on with every "\n" as "\r\n", the line ends pages are
// stored with.
class CCrLfSink : public CByteSink
{
public:
    explicit CCrLfSink(CByteSink& next) : m_next(next) {}
    void Write(std::string_view bytes) override
    {
        m_buffer.clear();
        m_buffer.reserve(bytes.size() + bytes.size() / 16);
        // A line at a time: a byte at a time cost more than writing the page.
        for (size_t at = 0; at < bytes.size();) {
            const size_t end = std::min(bytes.find('\n', at), bytes.size());
            m_buffer.append(bytes.substr(at, end - at));
            if (end < bytes.size())
                m_buffer += "\r\n";
            at = end + 1;
        }
        m_next.Write(m_buffer);
    }

private:
    CByteSink& m_next;
    std::string m_buffer;
};
