/*
 * Holds a result until its turn for standard output. Write appends to a string while the total
 * stays within kMemoryBytes; the first write that would cross that limit opens a temporary file,
 * and that write and every later one go there. CopyToStandardOutput writes the memory part, then
 * the file from its start, then flushes. Failures throw OutputError with errno's text.
 */
#include "SpoolSink.h"

#include <cerrno>
#include <cstring>

namespace {

[[noreturn]] void Fail(const char* what)
{
    throw OutputError(std::string(what) + std::strerror(errno) + ".");
}

void Put(std::string_view bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size())
        Fail("The result could not be written to standard output: ");
}

} // namespace

void CSpoolSink::Write(std::string_view bytes)
{
    // Once the file is open, memory never grows again, so memory-then-file keeps the order.
    if (!m_file && m_memory.size() + bytes.size() <= kMemoryBytes) {
        m_memory.append(bytes);
        return;
    }
    if (!m_file) {
        m_file.reset(std::tmpfile());
        if (!m_file)
            Fail("A result waiting for standard output could not be kept: ");
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_file.get()) != bytes.size())
        Fail("A result waiting for standard output could not be kept: ");
}

void CSpoolSink::CopyToStandardOutput()
{
    Put(m_memory);
    if (m_file) {
        if (std::fflush(m_file.get()) != 0 || std::fseek(m_file.get(), 0, SEEK_SET) != 0)
            Fail("A result waiting for standard output could not be read back: ");
        char buffer[64 * 1024];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_file.get())) > 0;)
            Put({buffer, n});
        if (std::ferror(m_file.get()))
            Fail("A result waiting for standard output could not be read back: ");
    }
    if (std::fflush(stdout) != 0)
        Fail("The result could not be written to standard output: ");
}
