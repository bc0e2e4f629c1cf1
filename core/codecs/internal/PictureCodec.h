#pragma once

// What the picture codecs share: where the bytes come from, the one
// signature every codec has, and the checks and sentences they all use.

#include "core/picture/PictureDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace codec {

// Where the compressed bytes come from: an open file or a block of memory.
// A stream that cannot be read twice (a pipe) first gives back what an
// earlier pass read of it (`replay`), and can keep what it reads there.
struct Input
{
    std::FILE* file = nullptr;
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    std::vector<unsigned char>* replay = nullptr;
    size_t replayPos = 0;
    bool record = false; // append what the file gives to `replay`
    size_t recordLimit = SIZE_MAX;
    bool overLimit = false; // `replay` reached `recordLimit`: reads end there
    bool readError = false;
    bool ended = false;   // a read came back short: the data ran out
    std::stop_token stop; // a decode nobody waits for any more reads nothing further

    size_t Read(void* out, size_t n)
    {
        if (stop.stop_requested()) {
            ended = true;
            return 0;
        }
        size_t got = 0;
        if (replay != nullptr && replayPos < replay->size()) {
            got = std::min(n, replay->size() - replayPos);
            std::memcpy(out, replay->data() + replayPos, got);
            replayPos += got;
        }
        if (file != nullptr) {
            if (got < n) {
                size_t want = n - got;
                if (record && replay != nullptr && replay->size() + want > recordLimit) {
                    want = recordLimit - std::min(recordLimit, replay->size());
                    overLimit = true;
                }
                const size_t more = std::fread(static_cast<char*>(out) + got, 1, want, file);
                if (more < want && std::ferror(file))
                    readError = true;
                if (record && replay != nullptr) {
                    const auto* bytes = static_cast<const unsigned char*>(out) + got;
                    replay->insert(replay->end(), bytes, bytes + more);
                    replayPos = replay->size();
                }
                got += more;
            }
        } else {
            got = std::min(n, size - pos);
            std::memcpy(out, data + pos, got);
            pos += got;
        }
        if (got < n)
            ended = true;
        return got;
    }
};

// Decodes the picture whose first byte `in` reads next into `sink`. Every
// failure ends in a sentence for the user in the result.
using Function = CPictureDecoder::Result (*)(Input& in, CPictureSink& sink,
                                             const CPictureDecoder::Options& options);

CPictureDecoder::Result DecodeJpeg(Input& in, CPictureSink& sink,
                                   const CPictureDecoder::Options& options);
CPictureDecoder::Result DecodePng(Input& in, CPictureSink& sink,
                                  const CPictureDecoder::Options& options);
CPictureDecoder::Result DecodeGif(Input& in, CPictureSink& sink,
                                  const CPictureDecoder::Options& options);
CPictureDecoder::Result DecodeWebp(Input& in, CPictureSink& sink,
                                   const CPictureDecoder::Options& options);
CPictureDecoder::Result DecodeTiff(Input& in, CPictureSink& sink,
                                   const CPictureDecoder::Options& options);
CPictureDecoder::Result DecodeAvif(Input& in, CPictureSink& sink,
                                   const CPictureDecoder::Options& options);
CPictureDecoder::Result DecodeHeif(Input& in, CPictureSink& sink,
                                   const CPictureDecoder::Options& options);
CPictureDecoder::Result DecodeJxl(Input& in, CPictureSink& sink,
                                  const CPictureDecoder::Options& options);
CPictureDecoder::Result DecodeBmp(Input& in, CPictureSink& sink,
                                  const CPictureDecoder::Options& options);

// Opens a picture's bytes for reading and hands them to `use` with their
// first bytes (up to kPictureSniffBytes), from which the codec is chosen.
using InputUser =
    std::function<CPictureDecoder::Result(Input& in, std::span<const unsigned char> head)>;
CPictureDecoder::Result ReadFile(const std::string& path, std::stop_token stop,
                                 const InputUser& use);
CPictureDecoder::Result ReadStream(std::FILE* file, std::vector<unsigned char>& seen,
                                   const CPictureDecoder::Options& options, const InputUser& use);
CPictureDecoder::Result ReadMemory(std::span<const unsigned char> bytes, std::stop_token stop,
                                   const InputUser& use);

inline constexpr char kTruncated[] =
    "The picture file ends before the picture does; it is incomplete or damaged.";

// What a codec holds while it decodes a picture, in bytes a pixel: of the
// row being decoded (a codec that streams), and of the whole picture (a
// frame and its planes, a canvas, buffers the library keeps).
struct Holding
{
    double perRowPixel = 8;
    double perPixel = 0;
};

// Checks the memory a picture of w x h would take against the budget; fills
// `error` when it is refused.
bool SizeAllowed(std::uint64_t w, std::uint64_t h, const Holding& holding,
                 const CPictureDecoder::Options& options, std::string& error);

// The budget in whole pixels of `bytesPerPixel`, for libraries that take a
// limit in pixels.
std::uint64_t PixelsWithin(const CPictureDecoder::Options& options, double bytesPerPixel);

// Turns a library's terse message into a sentence.
std::string Sentence(const char* prefix, const char* message);

// A decoder library's message (or one of ours in its style) as a plain
// sentence about the file; what is not known reads as damaged.
std::string PlainReason(std::string_view format, std::string_view message);

// What the JPEG and PNG decoders keep beside their library's own structures.
// Made value-initialised, so every field starts at zero.
struct DecodeState
{
    bool truncated;
    bool sinkStopped;
    bool tooLarge;
    // A module the picture needs is missing; `error` says which.
    bool moduleMissing;
    CPictureSink* sink;
    const CPictureDecoder::Options* options;
    std::vector<BYTE>* scratch;
    std::string* error;
    DWORD width;
    DWORD height;

    // The caller's objects, which outlive the decoding.
    void Connect(CPictureSink& s, const CPictureDecoder::Options& o, std::vector<BYTE>& rows,
                 std::string& e)
    {
        sink = &s;
        options = &o;
        scratch = &rows;
        error = &e;
    }
};

// The sentence for a file of `format` that its library refuses: the
// library's own words mean nothing to the user.
std::string Damaged(std::string_view format);

// Whether an ISO base media file (HEIF, AVIF) is cut short: its top-level
// boxes claim more bytes than it has.
bool BoxesRunPastEnd(std::span<const unsigned char> file);

// Where the data of an ISO base media file ends: after its metadata and its
// media data, or where its boxes stop.
std::optional<std::uint64_t> BoxesEnd(std::span<const unsigned char> first);

// Decoder libraries that print their own complaints (libjxl's internal
// failures, dav1d's log) on standard error: the user gets our sentence
// instead, so standard error points at /dev/null while any of them runs.
// Decodes on several threads share one silence, restored when the last ends.
class QuietStandardError
{
public:
    QuietStandardError();
    ~QuietStandardError();
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;
};

// The whole of the input at once, for libraries that need to seek or that
// decode whole frames: a regular file is mapped, a pipe or memory read as it
// is. A pipe is read up to a bound that no picture within the budget needs.
class WholeInput
{
public:
    // How far into a stream the picture's data goes, judged from its first
    // bytes: an end past them asks for more, one within them ends the data
    // there (what follows is not the picture), empty while it cannot be told.
    using DataEnd = std::optional<std::uint64_t> (*)(std::span<const unsigned char> first);

    WholeInput() = default;
    WholeInput(const WholeInput&) = delete;
    WholeInput& operator=(const WholeInput&) = delete;
    ~WholeInput();

    // `alreadyRead` is what the codec took from `in` before: a pipe cannot
    // give it again. Fills `error` with a sentence when it fails.
    bool Open(Input& in, std::span<const unsigned char> alreadyRead,
              const CPictureDecoder::Options& options, std::string& error,
              DataEnd dataEnd = nullptr);
    std::span<const unsigned char> Bytes() const { return m_bytes; }

private:
    std::span<const unsigned char> m_bytes;
    void* m_map = nullptr;
    size_t m_mapSize = 0;
    std::vector<unsigned char> m_read;
};

} // namespace codec
