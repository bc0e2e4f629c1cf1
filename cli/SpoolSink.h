#pragma once

#include "core/output/ByteSink.h"

#include <cstdio>
#include <memory>
#include <string>

// A result that waits its turn for standard output: the first few
// megabytes in memory, the rest in an unnamed temporary file, so that what
// waits does not grow memory with the pages.
class CSpoolSink : public CByteSink
{
public:
    static constexpr size_t kMemoryBytes = 4 << 20;

    void Write(std::string_view bytes) override;
    // Copies everything written, in order, to standard output. Throws
    // OutputError with a sentence when it cannot.
    void CopyToStandardOutput();

private:
    struct FileCloser
    {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::string m_memory;
    std::unique_ptr<std::FILE, FileCloser> m_file;
};
