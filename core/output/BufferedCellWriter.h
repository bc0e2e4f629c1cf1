#pragma once

#include "core/output/CellWriter.h"

#include <string>

// A writer that gathers its bytes and hands them on in pieces of some
// kilobytes rather than a write per cell. The pieces stay small: every page
// of buffer first touched costs a page fault, dearer than another write.
class CBufferedCellWriter : public CCellWriter
{
protected:
    explicit CBufferedCellWriter(CByteSink& sink) : m_sink(sink) { m_out.reserve(2 * kFlushBytes); }

    void Flush()
    {
        m_sink.Write(m_out);
        m_out.clear();
    }
    void FlushWhenFull()
    {
        if (m_out.size() >= kFlushBytes)
            Flush();
    }

    static constexpr size_t kFlushBytes = 16 * 1024;
    std::string m_out;

private:
    CByteSink& m_sink;
};
