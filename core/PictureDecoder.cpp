// Chooses the codec for a picture from its first bytes, whatever the file is
// called, and opens the file or the memory it is read from.

#include "core/PictureDecoder.h"

#include "core/internal/PictureCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// How each format's files begin; JPEG is tried first.
struct Signature
{
    std::string_view bytes;
    codec::Function decode;
};
constexpr Signature kSignatures[] = {
    {"\xFF\xD8"sv, codec::DecodeJpeg},
    {"\x89PNG\r\n\x1a\n"sv, codec::DecodePng},
    {"GIF87a"sv, codec::DecodeGif},
    {"GIF89a"sv, codec::DecodeGif},
};

// As many bytes as the longest signature: what is read to choose a codec.
constexpr size_t kLongestSignature = [] {
    size_t n = 0;
    for (const Signature& s : kSignatures)
        n = std::max(n, s.bytes.size());
    return n;
}();

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

CPictureDecoder::Result Decode(codec::Input& in, const unsigned char* head, size_t n,
                               CPictureSink& sink, const CPictureDecoder::Options& options)
{
    CPictureDecoder::Result result;
    if (n == 0) {
        result.error = "The file is empty.";
        return result;
    }
    const std::string_view start(reinterpret_cast<const char*>(head), n);
    try {
        for (const Signature& s : kSignatures) {
            if (start.starts_with(s.bytes))
                return s.decode(in, sink, options);
        }
    } catch (const std::bad_alloc&) {
        result.error = "There is not enough memory to open this picture.";
        return result;
    }
    result.error = "This file is not a picture Varnolite can open (JPEG, PNG or GIF).";
    return result;
}

} // namespace

CPictureDecoder::Result CPictureDecoder::DecodeFile(const std::string& path, CPictureSink& sink,
                                                    const Options& options)
{
    Result result;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        result.error = "The file \"" + path + "\" cannot be opened: " + std::strerror(errno) + ".";
        return result;
    }
    // Pictures are read from end to end; large reads save system calls.
    std::setvbuf(file.get(), nullptr, _IOFBF, 256 * 1024);
    codec::Input in;
    in.file = file.get();
    unsigned char head[kLongestSignature] = {};
    size_t n = std::fread(head, 1, sizeof head, file.get());
    if (std::ferror(file.get())) {
        result.error = "The file \"" + path + "\" cannot be read: " + std::strerror(errno) + ".";
        return result;
    }
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
        result.error = "The file \"" + path + "\" cannot be read: it is not a regular file.";
        return result;
    }
    return Decode(in, head, n, sink, options);
}

CPictureDecoder::Result CPictureDecoder::DecodeMemory(std::span<const unsigned char> bytes,
                                                      CPictureSink& sink, const Options& options)
{
    codec::Input in;
    in.data = bytes.data();
    in.size = bytes.size();
    return Decode(in, bytes.data(), std::min(bytes.size(), kLongestSignature), sink, options);
}
