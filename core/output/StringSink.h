#pragma once

#include "core/output/ByteSink.h"

#include <string>

// Collects the bytes in a string.
class CStringSink : public CByteSink
{
public:
    void Write(std::string_view bytes) override { m_bytes.append(bytes); }
    std::string& Bytes() { return m_bytes; }

private:
    std::string m_bytes;
};
