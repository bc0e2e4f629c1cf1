// WebP pictures through libwebp. Rows leave its incremental decoder as soon
// as they are decoded; an animation gives its first frame, or each frame in
// turn through its animation decoder. The EXIF chunk
// follows the pixels in the file, so a picture that has one is read whole
// first to learn its orientation.

#include "core/codecs/internal/CanvasFrames.h"
#include "core/codecs/internal/OrientingSink.h"
#include "core/codecs/internal/PictureCodec.h"

#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>

namespace codec {
namespace {

constexpr char kName[] = "WebP";
// RIFF header, the first chunk's header and an extended header's fields.
constexpr size_t kHeaderBytes = 30;
constexpr size_t kChunk = 256 * 1024;

struct IDecoderDelete
{
    void operator()(WebPIDecoder* d) const { WebPIDelete(d); }
};
struct DemuxDelete
{
    void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
struct AnimDecoderDelete
{
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

bool HasExifChunk(std::span<const unsigned char> head)
{
    constexpr unsigned kExifFlag = 0x08;
    return head.size() >= 21 && std::memcmp(head.data() + 12, "VP8X", 4) == 0 &&
           (head[20] & kExifFlag) != 0;
}

std::optional<Turn> TurnOf(std::span<const unsigned char> file, std::string& error)
{
    const WebPData data{file.data(), file.size()};
    std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemux(&data));
    if (!demux)
        return Turn{};
    WebPChunkIterator chunk;
    std::optional<Turn> turn = Turn{};
    if (WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk)) {
        turn = ExifTurn({chunk.chunk.bytes, chunk.chunk.size}, error);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    return turn;
}

// The first frame of an animation, composed on its canvas.
bool DecodeFirstFrame(std::span<const unsigned char> file, OrientingSink& sink, DWORD width,
                      DWORD height, std::string& error)
{
    const WebPData data{file.data(), file.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options))
        return false;
    options.color_mode = MODE_BGRA;
    options.use_threads = 0;
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete> anim(WebPAnimDecoderNew(&data, &options));
    uint8_t* pixels = nullptr;
    int timestamp = 0;
    if (!anim || !WebPAnimDecoderGetNext(anim.get(), &pixels, &timestamp)) {
        error = Damaged(kName);
        return false;
    }
    if (!sink.Begin(width, height, true, false, error))
        return false;
    PutRows(sink, pixels, width, height, static_cast<size_t>(width) * 4, Layout::Bgra);
    return true;
}

// A RIFF file says its length in its header.
std::optional<std::uint64_t> RiffEnd(std::span<const unsigned char> first)
{
    if (first.size() < 8)
        return std::nullopt;
    const std::uint64_t size =
        first[4] | (first[5] << 8) | (first[6] << 16) | (std::uint64_t{first[7]} << 24);
    return 8 + size + (size & 1);
}

} // namespace

CPictureDecoder::Result DecodeWebp(Input& in, CPictureSink& sink,
                                   const CPictureDecoder::Options& options)
{
    CPictureDecoder::Result result;
    result.format = CXIMAGE_FORMAT_WEBP;
    std::vector<unsigned char> head(kHeaderBytes);
    head.resize(in.Read(head.data(), head.size()));
    WebPBitstreamFeatures features;
    VP8StatusCode status = WebPGetFeatures(head.data(), head.size(), &features);
    // A plain lossy or lossless picture states its size a few bytes further on.
    while (status == VP8_STATUS_NOT_ENOUGH_DATA && !in.ended && head.size() < 4096) {
        const size_t had = head.size();
        head.resize(had + 64);
        head.resize(had + in.Read(head.data() + had, 64));
        status = WebPGetFeatures(head.data(), head.size(), &features);
    }
    if (in.readError) {
        result.error = "The picture file cannot be read.";
        return result;
    }
    if (status == VP8_STATUS_NOT_ENOUGH_DATA) {
        result.error = kTruncated;
        return result;
    }
    if (status != VP8_STATUS_OK) {
        result.error = Damaged(kName);
        return result;
    }
    // An animation's frame is composed on a canvas the size of the picture,
    // beside the canvas before it and the frame itself; a still picture is
    // decoded into a buffer of its own size, beside a lossless decoder's
    // pixels.
    const double output = features.has_alpha ? 4 : 3;
    const Holding holding{0, features.has_animation ? 12.0
                                                    : output + (features.format == 2 ? 4.0 : 0.0)};
    if (!SizeAllowed(static_cast<std::uint64_t>(features.width),
                     static_cast<std::uint64_t>(features.height), holding, options, result.error))
        return result;
    const auto width = static_cast<DWORD>(features.width);
    const auto height = static_cast<DWORD>(features.height);

    WholeInput whole;
    Turn turn;
    const bool readWhole = features.has_animation || HasExifChunk(head);
    if (readWhole) {
        if (!whole.Open(in, head, options, result.error, RiffEnd))
            return result;
        const std::optional<Turn> exifTurn = TurnOf(whole.Bytes(), result.error);
        if (!exifTurn)
            return result;
        turn = *exifTurn;
    }
    result.width = turn.transpose ? height : width;
    result.height = turn.transpose ? width : height;
    if (options.headerOnly) {
        result.ok = true;
        return result;
    }
    OrientingSink upright(sink, turn);
    if (features.has_animation) {
        result.ok = DecodeFirstFrame(whole.Bytes(), upright, width, height, result.error);
        upright.Finish();
        return result;
    }

    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) {
        result.error = Damaged(kName);
        return result;
    }
    const bool alpha = features.has_alpha != 0;
    config.output.colorspace = alpha ? MODE_BGRA : MODE_BGR;
    // The decoder writes into config.output, which it does not free: released
    // after the decoder, which is declared after it.
    struct OutputRelease
    {
        WebPDecBuffer* buffer;
        ~OutputRelease() { WebPFreeDecBuffer(buffer); }
    } release{&config.output};
    std::unique_ptr<WebPIDecoder, IDecoderDelete> idec(WebPIDecode(nullptr, 0, &config));
    if (!idec) {
        result.error = "There is not enough memory to read the picture.";
        return result;
    }
    if (!upright.Begin(width, height, alpha, false, result.error))
        return result;

    // From the whole file when it was read, else the header and then the stream.
    std::span<const unsigned char> rest = readWhole ? whole.Bytes() : std::span(head);
    std::vector<unsigned char> chunk;
    int done = 0;
    status = VP8_STATUS_SUSPENDED;
    while (status == VP8_STATUS_SUSPENDED) {
        std::span<const unsigned char> piece;
        if (!rest.empty()) {
            piece = rest.first(std::min(rest.size(), kChunk));
            rest = rest.subspan(piece.size());
        } else if (!readWhole && !in.ended) {
            chunk.resize(kChunk);
            chunk.resize(in.Read(chunk.data(), chunk.size()));
            piece = chunk;
        }
        if (piece.empty())
            break;
        status = WebPIAppend(idec.get(), piece.data(), piece.size());
        int lastY = 0, w = 0, h = 0, stride = 0;
        const uint8_t* rows = WebPIDecGetRGB(idec.get(), &lastY, &w, &h, &stride);
        if (rows == nullptr || w != features.width || h != features.height)
            continue;
        for (; done < lastY; ++done) {
            const auto y = static_cast<DWORD>(done);
            if (!upright.WantsRow(y))
                continue;
            PutPixels(upright.Row(y), rows + static_cast<size_t>(done) * stride, width,
                      alpha ? Layout::Bgra : Layout::Bgr);
            upright.RowDone(y);
        }
    }
    if (status == VP8_STATUS_OK && done == features.height) {
        upright.Finish();
        result.ok = true;
    } else if (in.readError) {
        result.error = "The picture file cannot be read.";
    } else if (status == VP8_STATUS_SUSPENDED) {
        result.error = kTruncated;
    } else if (status == VP8_STATUS_OUT_OF_MEMORY) {
        result.error = "There is not enough memory to read the picture.";
    } else {
        result.error = Damaged(kName);
    }
    return result;
}

namespace {

class WebpFrames : public CanvasFrames
{
public:
    WebpFrames() : CanvasFrames(CXIMAGE_FORMAT_WEBP) {}

    // False with `error` empty for a still picture.
    bool Open(Input& in, const CPictureDecoder::Options& options, std::string& error)
    {
        std::vector<unsigned char> head(kHeaderBytes);
        head.resize(in.Read(head.data(), head.size()));
        WebPBitstreamFeatures features;
        const VP8StatusCode status = WebPGetFeatures(head.data(), head.size(), &features);
        if (status != VP8_STATUS_OK || !features.has_animation)
            return false; // the still decoder says what is wrong, if anything
        // The canvas, the one before it and the frame, as for the first frame.
        if (!SizeAllowed(static_cast<std::uint64_t>(features.width),
                         static_cast<std::uint64_t>(features.height), Holding{0, 12}, options,
                         error))
            return false;
        if (!m_whole.Open(in, head, options, error, RiffEnd))
            return false;
        const WebPData data{m_whole.Bytes().data(), m_whole.Bytes().size()};
        WebPAnimDecoderOptions decoderOptions;
        if (!WebPAnimDecoderOptionsInit(&decoderOptions))
            return false;
        decoderOptions.color_mode = MODE_BGRA;
        decoderOptions.use_threads = 0;
        m_anim.reset(WebPAnimDecoderNew(&data, &decoderOptions));
        WebPAnimInfo info;
        if (!m_anim || !WebPAnimDecoderGetInfo(m_anim.get(), &info)) {
            error = Damaged(kName);
            return false;
        }
        if (info.frame_count < 2)
            return false;
        m_frames = info.frame_count;
        m_plays = static_cast<int>(info.loop_count);
        const std::optional<Turn> turn = TurnOf(m_whole.Bytes(), error);
        if (!turn)
            return false;
        SetSize(info.canvas_width, info.canvas_height, *turn);
        return true;
    }

    size_t FrameCount() const override { return m_frames; }
    int Plays() const override { return m_plays; }
    int Delay() const override { return m_delay; }

    bool Next(std::string& error) override
    {
        if (!WebPAnimDecoderHasMoreFrames(m_anim.get())) {
            WebPAnimDecoderReset(m_anim.get());
            m_timestamp = 0;
        }
        uint8_t* pixels = nullptr;
        int timestamp = 0;
        if (!WebPAnimDecoderGetNext(m_anim.get(), &pixels, &timestamp)) {
            error = Damaged(kName);
            return false;
        }
        // The decoder gives the time each frame ends.
        m_delay = PlayedDelay(timestamp - m_timestamp);
        m_timestamp = timestamp;
        m_canvas = pixels;
        return true;
    }

private:
    WholeInput m_whole;
    std::unique_ptr<WebPAnimDecoder, AnimDecoderDelete> m_anim;
    size_t m_frames = 0;
    int m_plays = 0;
    int m_delay = 0;
    int m_timestamp = 0;
};

} // namespace

std::unique_ptr<CPictureFrames> OpenWebpFrames(Input& in, const CPictureDecoder::Options& options,
                                               std::string& error)
{
    auto frames = std::make_unique<WebpFrames>();
    if (!frames->Open(in, options, error))
        return nullptr;
    return frames;
}

} // namespace codec
