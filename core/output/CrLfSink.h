#pragma once

#include "core/output/ByteSink.h"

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
        for (char c : bytes) {
            if (c == '\n')
                m_buffer += '\r';
            m_buffer += c;
        }
        m_next.Write(m_buffer);
    }

private:
    CByteSink& m_next;
    std::string m_buffer;
};
