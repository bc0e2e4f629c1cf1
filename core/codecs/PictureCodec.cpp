#include "core/codecs/internal/PictureCodec.h"

#include <limits>

#include <sys/mman.h>
#include <sys/stat.h>

namespace codec {
namespace {

std::string TooLarge(std::uint64_t w, std::uint64_t h, std::uint64_t budget)
{
    return "The picture is too large (" + std::to_string(w) + " x " + std::to_string(h) +
           " pixels); Varnolite opens pictures of up to " + std::to_string(budget / 1'000'000) +
           " million pixels.";
}

const char kNoPixels[] = "The picture has no pixels: its width or height is zero.";

} // namespace

bool SizeAllowed(std::uint64_t w, std::uint64_t h, const CPictureDecoder::Options& options,
                 std::string& error)
{
    if (w == 0 || h == 0) {
        error = kNoPixels;
        return false;
    }
    constexpr std::uint64_t kLargestSide = std::numeric_limits<DWORD>::max();
    if (w > kLargestSide || h > kLargestSide || w * h > options.maxPixels) {
        error = TooLarge(w, h, options.maxPixels);
        return false;
    }
    return true;
}

std::string Sentence(const char* prefix, const char* message)
{
    std::string s = prefix;
    s += message;
    while (!s.empty() && (s.back() == '.' || s.back() == ' ' || s.back() == '\n'))
        s.pop_back();
    s += '.';
    return s;
}

std::string Damaged(std::string_view format)
{
    return "The " + std::string(format) + " picture is damaged and cannot be read.";
}

bool BoxesRunPastEnd(std::span<const unsigned char> file)
{
    std::uint64_t at = 0;
    while (at + 8 <= file.size()) {
        const unsigned char* b = file.data() + at;
        std::uint64_t size = (std::uint64_t{b[0]} << 24) | (std::uint64_t{b[1]} << 16) |
                             (std::uint64_t{b[2]} << 8) | b[3];
        if (size == 1) { // a 64-bit size follows the type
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

WholeInput::~WholeInput()
{
    if (m_map != nullptr)
        ::munmap(m_map, m_mapSize);
}

bool WholeInput::Open(Input& in, std::span<const unsigned char> alreadyRead,
                      const CPictureDecoder::Options& options, std::string& error)
{
    if (in.file == nullptr) {
        m_bytes = {in.data, in.size};
        return true;
    }
    // Here the whole file is the picture's data, bounded below.
    in.recordLimit = SIZE_MAX;
    struct stat st;
    const int fd = ::fileno(in.file);
    if (in.replay == nullptr && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        // The file was read from its start only to choose the codec.
        const auto size = static_cast<size_t>(st.st_size);
        void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            ::madvise(map, size, MADV_SEQUENTIAL);
            m_map = map;
            m_mapSize = size;
            m_bytes = {static_cast<const unsigned char*>(map), size};
            return true;
        }
    }
    // No compressed picture within the budget comes near eight bytes a pixel.
    const std::uint64_t limit = options.maxPixels * 8 + (1u << 20);
    constexpr size_t kChunk = 1 << 20;
    m_read.assign(alreadyRead.begin(), alreadyRead.end());
    while (!in.ended) {
        const size_t had = m_read.size();
        if (had >= limit) {
            error = "The picture file is larger than any picture Varnolite opens.";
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
