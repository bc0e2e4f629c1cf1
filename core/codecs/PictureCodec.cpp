/*
 * Shared helpers for the still decoders. SizeAllowed refuses a picture before decoding when its
 * memory estimate passes the budget, and other helpers turn library messages into plain sentences.
 * BoxesRunPastEnd and BoxesEnd walk ISO base media boxes to tell whether a file is cut short and
 * where its picture data ends. QuietStandardError is a counted guard that silences standard error
 * while it is alive. WholeInput::Open gathers a picture's whole file by mapping a regular file, by
 * reading a stream on into its replay buffer until the DataEnd callback finds the end, or by
 * reading everything into its own vector; m_bytes then views whichever holds the data.
 */
#include "core/codecs/internal/PictureCodec.h"

#include <cmath>
#include <limits>

#include <mutex>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace codec {
namespace {

// Rounds up to whole mebibytes: 1.5 MiB gives "2".
std::string Megabytes(double bytes)
{
    return std::to_string(static_cast<std::uint64_t>(std::ceil(bytes / (1 << 20))));
}

std::string TooLarge(std::uint64_t w, std::uint64_t h, double needed, std::uint64_t budget)
{
    return "The picture is too large (" + std::to_string(w) + " x " + std::to_string(h) +
           " pixels): reading it would take about " + Megabytes(needed) +
           " MB of memory, more than the " + Megabytes(static_cast<double>(budget)) +
           " MB allowed.";
}

const char kNoPixels[] = "The picture has no pixels: its width or height is zero.";

} // namespace

// Estimates memory before decoding: the codec's and the sink's per-pixel bytes over the whole
// picture, plus per-row bytes for one row. Doubles keep w * h from overflowing. Example: 1000 x
// 1000 at 4 + 4 bytes per pixel and 0 per row needs 8,000,000 + 8,000 = 8,008,000 bytes, reported
// as 8 MB.
bool SizeAllowed(std::uint64_t w, std::uint64_t h, const Holding& holding,
                 const CPictureDecoder::Options& options, std::string& error)
{
    if (w == 0 || h == 0) {
        error = kNoPixels;
        return false;
    }
    const double pixels = static_cast<double>(w) * static_cast<double>(h);
    // The sink's own row (samples, alpha) beside the codec's.
    const double needed = pixels * (holding.perPixel + options.sinkBytesPerPixel) +
                          static_cast<double>(w) * (holding.perRowPixel + 8);
    // A side beyond DWORD's range is refused too, since the sinks take DWORD sizes.
    constexpr std::uint64_t kLargestSide = std::numeric_limits<DWORD>::max();
    if (w > kLargestSide || h > kLargestSide || needed > static_cast<double>(options.maxBytes)) {
        error = TooLarge(w, h, needed, options.maxBytes);
        return false;
    }
    return true;
}

std::uint64_t PixelsWithin(const CPictureDecoder::Options& options, double bytesPerPixel)
{
    // Bytes per pixel below 1 count as 1, so 0 cannot divide by zero. Example: 1 GiB at 4 bytes
    // per pixel allows 268,435,456 pixels.
    return static_cast<std::uint64_t>(static_cast<double>(options.maxBytes) /
                                      std::max(1.0, bytesPerPixel));
}

std::string Sentence(const char* prefix, const char* message)
{
    std::string s = prefix;
    s += message;
    // Trailing dots, spaces and newlines are stripped before one dot is added, so "bad data.\n"
    // ends as "bad data.".
    while (!s.empty() && (s.back() == '.' || s.back() == ' ' || s.back() == '\n'))
        s.pop_back();
    s += '.';
    return s;
}

std::string Damaged(std::string_view format)
{
    return "The " + std::string(format) + " picture is damaged and cannot be read.";
}

// Walks top-level boxes by their big-endian sizes and says whether the last one claims more bytes
// than the file holds. Example: a 100-byte file with boxes of 40 and 80 bytes ends the walk at
// 120, so the answer is true. A box running to the end, or a size below 8, answers false.
bool BoxesRunPastEnd(std::span<const unsigned char> file)
{
    std::uint64_t at = 0;
    while (at + 8 <= file.size()) {
        const unsigned char* b = file.data() + at;
        std::uint64_t size = (std::uint64_t{b[0]} << 24) | (std::uint64_t{b[1]} << 16) |
                             (std::uint64_t{b[2]} << 8) | b[3];
        if (size == 1) { // a 64-bit size follows the type
            // A 64-bit size whose own bytes are cut off means the file is cut short.
            if (at + 16 > file.size())
                return true;
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | b[i];
        }
        if (size == 0) // the box runs to the end
            return false;
        if (size < 8)
            return false; // not a box at all: damaged, not short
        at += size;
    }
    return at > file.size();
}

namespace {

// Shared by every QuietStandardError under the lock: the count of live guards and the duplicate of
// the real standard error.
std::mutex g_quietLock;
int g_quietCount = 0;
int g_savedStandardError = -1;

} // namespace

// Only the first live guard redirects; nested or concurrent guards just count. Flushing first
// sends output that is already buffered to the real standard error.
QuietStandardError::QuietStandardError()
{
    std::lock_guard lock(g_quietLock);
    if (g_quietCount++ > 0)
        return;
    std::fflush(stderr);
    // If /dev/null cannot be opened or the descriptor cannot be duplicated, nothing is redirected
    // and g_savedStandardError stays -1, which the destructor reads as nothing to restore.
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0)
        return;
    // CLOEXEC keeps child processes from inheriting the saved descriptor.
    g_savedStandardError = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (g_savedStandardError >= 0)
        ::dup2(null, STDERR_FILENO);
    ::close(null);
}

QuietStandardError::~QuietStandardError()
{
    std::lock_guard lock(g_quietLock);
    // Only the last guard restores, and only when a descriptor was saved.
    if (--g_quietCount > 0 || g_savedStandardError < 0)
        return;
    ::dup2(g_savedStandardError, STDERR_FILENO);
    ::close(g_savedStandardError);
    g_savedStandardError = -1;
}

// Finds where the picture's data ends in the bytes read so far: after the box with which both a
// meta or moov box and an mdat box have been seen. nullopt means more bytes are needed; 16 are
// required for each box header so that a 64-bit size fits. Example: ftyp 24, meta 100 and mdat 500
// give 624.
std::optional<std::uint64_t> BoxesEnd(std::span<const unsigned char> first)
{
    std::uint64_t at = 0;
    bool meta = false, media = false;
    while (!(meta && media)) {
        if (at + 16 > first.size())
            return std::nullopt;
        const unsigned char* b = first.data() + at;
        for (int i = 4; i < 8; ++i) {
            if (b[i] < 0x20 || b[i] > 0x7E)
                return at; // no box: the picture's boxes ended before
        }
        std::uint64_t size = (std::uint64_t{b[0]} << 24) | (std::uint64_t{b[1]} << 16) |
                             (std::uint64_t{b[2]} << 8) | b[3];
        if (size == 1) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | b[i];
        }
        if (size == 0)
            return std::numeric_limits<std::uint64_t>::max(); // to the end of the stream
        // A size below 8 cannot be a box, so the data is taken to end where it starts.
        if (size < 8)
            return at;
        meta = meta || std::memcmp(b + 4, "meta", 4) == 0 || std::memcmp(b + 4, "moov", 4) == 0;
        media = media || std::memcmp(b + 4, "mdat", 4) == 0;
        at += size;
    }
    return at;
}

WholeInput::~WholeInput()
{
    if (m_map != nullptr)
        ::munmap(m_map, m_mapSize);
}

bool WholeInput::Open(Input& in, std::span<const unsigned char> alreadyRead,
                      const CPictureDecoder::Options& options, std::string& error, DataEnd dataEnd)
{
    // Memory input is viewed in place, with nothing copied.
    if (in.file == nullptr) {
        m_bytes = {in.data, in.size};
        return true;
    }
    // Here the whole file is the picture's data, bounded below.
    in.recordLimit = SIZE_MAX;
    struct stat st;
    const int fd = ::fileno(in.file);
    // Mapping needs a regular, non-empty file and no replay buffer. It starts at offset 0, so it
    // also covers the bytes already read for sniffing.
    if (in.replay == nullptr && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        // The file was read from its start only to choose the codec.
        const auto size = static_cast<size_t>(st.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        // If mapping fails, the file is read instead.
        if (map != MAP_FAILED) {
            ::madvise(map, size, MADV_SEQUENTIAL);
            m_map = map;
            m_mapSize = size;
            m_bytes = {static_cast<const unsigned char*>(map), size};
            return true;
        }
    }
    // No compressed picture is larger than the memory its pixels take.
    const std::uint64_t limit = options.maxBytes + (1u << 20);
    constexpr size_t kChunk = 1 << 20;
    const char* const kLarger = "The picture file is larger than any picture Varnolite opens.";
    // The replay buffer is used only when it already holds at least the sniffed bytes.
    if (in.replay != nullptr && in.replay->size() >= alreadyRead.size()) {
        // A stream read once keeps what it gives in `replay` from its first
        // byte: the data is read on into it, only as far as the picture
        // goes, and is never copied.
        std::vector<unsigned char>& kept = *in.replay;
        // Reading resumes after what is kept; `scratch` is only a landing place for Read.
        in.replayPos = kept.size();
        in.record = true;
        std::vector<unsigned char> scratch;
        for (;;) {
            // DataEnd is asked again after every chunk. Once the end is known and reached, m_bytes
            // views the first bytes of `kept`, and stays valid only while that vector is neither
            // resized nor freed.
            const std::optional<std::uint64_t> end = dataEnd ? dataEnd(kept) : std::nullopt;
            if (end && *end <= kept.size()) {
                m_bytes = std::span<const unsigned char>(kept).first(static_cast<size_t>(*end));
                return true;
            }
            if (in.ended)
                break;
            if (kept.size() >= limit) {
                error = kLarger;
                return false;
            }
            size_t want = kChunk;
            // Never reads past a known end, so data after the picture stays in the stream.
            // Example: with an end of 1,500,000 and 1,048,576 bytes kept, 451,424 bytes are read.
            if (end && *end - kept.size() < want)
                want = static_cast<size_t>(*end - kept.size());
            scratch.resize(want);
            in.Read(scratch.data(), want);
            if (in.readError) {
                error = "The picture file cannot be read.";
                return false;
            }
        }
        // When the stream ends before an end is found, everything kept is the picture.
        m_bytes = kept;
        return true;
    }
    // The sniffed bytes are copied first, then the rest is read in 1 MiB chunks: the vector grows
    // by one chunk and shrinks back to what Read returned. The limit is checked before each read,
    // so it can be passed by less than one chunk.
    m_read.assign(alreadyRead.begin(), alreadyRead.end());
    while (!in.ended) {
        const size_t had = m_read.size();
        if (had >= limit) {
            error = kLarger;
            return false;
        }
        m_read.resize(had + kChunk);
        m_read.resize(had + in.Read(m_read.data() + had, kChunk));
        if (in.readError) {
            error = "The picture file cannot be read.";
            return false;
        }
    }
    m_bytes = m_read;
    return true;
}

} // namespace codec

namespace codec {

// Looks for known phrases, case-sensitively and in this order; the first match wins, and anything
// unmatched counts as damaged. Example: "PNG" with "IHDR: CRC error" gives the part-checksum
// sentence, since "CRC" is tested before "IHDR".
std::string PlainReason(std::string_view format, std::string_view message)
{
    const std::string f(format);
    const auto has = [&](std::string_view part) {
        return message.find(part) != std::string_view::npos;
    };
    if (has("incorrect data check") || has("adler"))
        return "The " + f + " file is damaged: its data fails its checksum.";
    if (has("CRC"))
        return "The " + f + " file is damaged: a part of it fails its checksum.";
    if (has("is zero"))
        return "The " + f + " picture has no pixels: its width or height is zero.";
    if (has("IHDR") || has("bit depth") || has("color type"))
        return "The " + f + " file is damaged: its header is invalid.";
    if (has("too many scans"))
        return "The " + f + " file is damaged: it holds too many scans.";
    if (has("could not be read"))
        return "The " + f + " file could not be read.";
    if (has("unsupported") || has("Unsupported"))
        return "The " + f + " picture is stored in a way this program cannot read.";
    return Damaged(format);
}

} // namespace codec
