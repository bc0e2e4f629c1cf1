// Chooses the codec for a picture from its first bytes (the format table),
// whatever the file is called, and opens the file or the memory it is read from.

#include "core/picture/PictureDecoder.h"

#include "core/codecs/PictureFormats.h"
#include "core/codecs/internal/PictureCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// All three entry points share this step. An empty head means an empty source; otherwise the
// format table picks the codec from the head alone and runs it on the whole input.
CPictureDecoder::Result Decode(codec::Input& in, const unsigned char* head, size_t n,
                               CPictureSink& sink, const CPictureDecoder::Options& options)
{
    CPictureDecoder::Result result;
    if (n == 0) {
        result.error = "The file is empty.";
        return result;
    }
    try {
        // Running out of memory while sniffing or decoding becomes a sentence for the user instead
        // of an escaping exception.
        if (const PictureFormat* format = SniffPictureFormat({head, n}))
            return DecodePictureFormat(*format, in, sink, options);
    } catch (const std::bad_alloc&) {
        result.error = "There is not enough memory to open this picture.";
        return result;
    }
    // Reached when no format in the table matches the head; the message lists the names the table
    // knows.
    result.error = "This file is not a picture Varnolite can open (" + PictureFormatNames() + ").";
    return result;
}

} // namespace

namespace codec {

CPictureDecoder::Result ReadFile(const std::string& path, std::stop_token stop,
                                 const InputUser& use)
{
    CPictureDecoder::Result result;
    // Without O_NONBLOCK a FIFO would hold the open until a writer comes.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        result.error = "The file \"" + path + "\" cannot be opened: " + std::strerror(errno) + ".";
        return result;
    }
    // Once fdopen succeeds, the FILE owns the descriptor and closes it; before that, the
    // descriptor has to be closed by hand.
    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        result.error = "The file \"" + path + "\" cannot be opened: " + std::strerror(errno) + ".";
        return result;
    }
    struct stat st;
    // Folders, FIFOs, devices and sockets are refused before any read. The FIFO case is why the
    // open above must not block.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        result.error =
            S_ISDIR(st.st_mode)
                ? "\"" + path + "\" is a folder, not a picture."
                : "\"" + path + "\" is not a regular file; pictures are read from files.";
        return result;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Pictures are read from end to end; large reads save system calls.
    std::setvbuf(file.get(), nullptr, _IOFBF, 256 * 1024);
    Input in;
    in.file = file.get();
    in.stop = stop;
    unsigned char head[kPictureSniffBytes] = {};
    // A file shorter than the sniff buffer gives a smaller n, and zero bytes later yields the
    // empty-file sentence.
    size_t n = std::fread(head, 1, sizeof head, file.get());
    if (std::ferror(file.get())) {
        result.error = "The file \"" + path + "\" cannot be read: " + std::strerror(errno) + ".";
        return result;
    }
    // Rewinds so the codec reads the file from its first byte, signature included.
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
        result.error = "The file \"" + path + "\" cannot be read: it is not a regular file.";
        return result;
    }
    return use(in, {head, n});
}

CPictureDecoder::Result ReadStream(std::FILE* file, std::vector<unsigned char>& seen,
                                   const CPictureDecoder::Options& options, const InputUser& use)
{
    Input in;
    in.file = file;
    in.stop = options.stop;
    in.replay = &seen;
    in.record = true; // the signature is read again by the codec
    unsigned char head[kPictureSniffBytes] = {};
    // Reading through Input with recording on puts the head into `seen`, so it can be replayed
    // once it has been consumed from the stream.
    const size_t n = in.Read(head, sizeof head);
    if (in.readError) {
        CPictureDecoder::Result result;
        result.error = std::string("The picture cannot be read: ") + std::strerror(errno) + ".";
        return result;
    }
    // Rewinds to the start of what was recorded, so the codec reads the head again and then
    // continues from the stream.
    in.replayPos = 0;
    in.ended = false;
    // Only a header-only pass keeps recording, so the full decode that follows can replay
    // everything that pass took.
    in.record = options.headerOnly;
    // Everything before the pixels is kept for the second pass; a header
    // that never ends must not take all memory.
    in.recordLimit = kMaxStreamHeaderBytes;
    CPictureDecoder::Result result = use(in, {head, n});
    // Going over the limit turns any result into a failure. 16 << 20 shifted back by 20 prints as
    // 16 MB.
    if (in.overLimit) {
        result.ok = false;
        result.error = "The picture on standard input has more than " +
                       std::to_string(kMaxStreamHeaderBytes >> 20) +
                       " MB of data before its pixels; Varnolite keeps at most that much of a "
                       "stream. Save the picture to a file and open the file.";
    }
    return result;
}

CPictureDecoder::Result ReadMemory(std::span<const unsigned char> bytes, std::stop_token stop,
                                   const InputUser& use)
{
    Input in;
    in.stop = stop;
    in.data = bytes.data();
    in.size = bytes.size();
    // The head is a view of the first bytes, at most the sniff size, and not a copy. An empty span
    // gives an empty head.
    return use(in, bytes.first(std::min(bytes.size(), kPictureSniffBytes)));
}

} // namespace codec

// Each entry point forwards to its matching reader with a callback that sniffs and decodes the
// prepared input.
CPictureDecoder::Result CPictureDecoder::DecodeFile(const std::string& path, CPictureSink& sink,
                                                    const Options& options)
{
    return codec::ReadFile(path, options.stop, [&](codec::Input& in, auto head) {
        return Decode(in, head.data(), head.size(), sink, options);
    });
}

CPictureDecoder::Result CPictureDecoder::DecodeStream(std::FILE* file,
                                                      std::vector<unsigned char>& seen,
                                                      CPictureSink& sink, const Options& options)
{
    return codec::ReadStream(file, seen, options, [&](codec::Input& in, auto head) {
        return Decode(in, head.data(), head.size(), sink, options);
    });
}

CPictureDecoder::Result CPictureDecoder::DecodeMemory(std::span<const unsigned char> bytes,
                                                      CPictureSink& sink, const Options& options)
{
    return codec::ReadMemory(bytes, options.stop, [&](codec::Input& in, auto head) {
        return Decode(in, head.data(), head.size(), sink, options);
    });
}
