// Chooses the animated format by the picture's first bytes, and hands a
// composed frame to a sink.

#include "core/codecs/PictureFormats.h"
#include "core/codecs/internal/CanvasFrames.h"
#include "core/codecs/internal/CodecModule.h"

#include <new>

namespace {

// Returns an animation reader for the sniffed format, or null. GIF is linked in and recognised by
// its decode function; every other format opens frames only through a module that exports
// openFrames. A format with neither yields null and no error.
std::unique_ptr<CPictureFrames> OpenFrames(codec::Input& in, std::span<const unsigned char> head,
                                           const CPictureFrames::Options& options,
                                           std::string& error)
{
    const PictureFormat* format = SniffPictureFormat(head);
    if (format == nullptr)
        return nullptr; // the still decoder says what the file is not
    try {
        if (format->decode == codec::DecodeGif)
            return codec::OpenGifFrames(in, options, error);
        if (!format->module.empty()) {
            const CodecModule* module = LoadCodecModule(*format, error);
            if (module != nullptr && module->openFrames != nullptr)
                return module->openFrames(in, options, error);
        }
    } catch (const std::bad_alloc&) {
        error = "There is not enough memory to open this picture.";
    }
    return nullptr;
}

using Opener = std::function<PictureDecodeResult(const codec::InputUser&)>;

// The opener reads the input and calls back with it and its first bytes. The callback keeps the
// reader in `frames` and treats an empty error as success.
std::unique_ptr<CPictureFrames> Open(const Opener& open, const CPictureFrames::Options& options,
                                     std::string& error)
{
    std::unique_ptr<CPictureFrames> frames;
    const PictureDecodeResult read =
        open([&](codec::Input& in, std::span<const unsigned char> head) {
            PictureDecodeResult result;
            frames = OpenFrames(in, head, options, result.error);
            result.ok = result.error.empty();
            return result;
        });
    // An error from reading or from opening reaches the caller; `frames` can be null even when
    // read.ok is set.
    if (!read.ok)
        error = read.error;
    return frames;
}

} // namespace

std::unique_ptr<CPictureFrames> CPictureFrames::OpenFile(const std::string& path,
                                                         const Options& options, std::string& error)
{
    return Open(
        [&](const codec::InputUser& use) { return codec::ReadFile(path, options.stop, use); },
        options, error);
}

std::unique_ptr<CPictureFrames> CPictureFrames::OpenMemory(std::span<const unsigned char> bytes,
                                                           const Options& options,
                                                           std::string& error)
{
    return Open(
        [&](const codec::InputUser& use) { return codec::ReadMemory(bytes, options.stop, use); },
        options, error);
}

std::unique_ptr<CPictureFrames> CPictureFrames::OpenStream(std::FILE* file,
                                                           std::vector<unsigned char>& seen,
                                                           const Options& options,
                                                           std::string& error)
{
    return Open(
        [&](const codec::InputUser& use) { return codec::ReadStream(file, seen, options, use); },
        options, error);
}

namespace codec {

// Only the sizes and the format are filled when headerOnly is set.
PictureDecodeResult CanvasFrames::Deliver(CPictureSink& sink, const Options& options)
{
    PictureDecodeResult result;
    result.format = m_format;
    result.width = Width();
    result.height = Height();
    if (options.headerOnly) {
        result.ok = true;
        return result;
    }
    if (m_canvas == nullptr) {
        result.error = "The animation has no frame to show.";
        return result;
    }
    OrientingSink upright(sink, m_turn);
    // The canvas is BGRA, rows packed at width * 4 bytes, and rows are marked as not revisited
    // since each one is sent once.
    if (!upright.Begin(m_width, m_height, true, false, result.error))
        return result;
    PutRows(upright, m_canvas, m_width, m_height, static_cast<size_t>(m_width) * 4, Layout::Bgra);
    // Needed after the last row: with a transposing Turn, the shown rows are finished only here.
    upright.Finish();
    result.ok = true;
    return result;
}

} // namespace codec
