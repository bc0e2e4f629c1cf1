// AVIF pictures through libavif and dav1d. AV1 decodes whole frames, so the
// file is read (or mapped) whole and the frame converted to blue-green-red
// before its rows go out; the container's rotation and mirroring turn it.

#include "core/codecs/internal/BitReader.h"
#include "core/codecs/internal/OrientingSink.h"
#include "core/codecs/internal/PictureCodec.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>

#include <avif/avif.h>

namespace codec {
namespace {

constexpr char kName[] = "AVIF";

struct DecoderDestroy
{
    void operator()(avifDecoder* d) const { avifDecoderDestroy(d); }
};

struct RgbPixels
{
    avifRGBImage rgb{};
    ~RgbPixels() { avifRGBImageFreePixels(&rgb); }
};

std::string Sentence(avifResult r, std::span<const unsigned char> bytes)
{
    if (BoxesRunPastEnd(bytes))
        return kTruncated;
    switch (r) {
    case AVIF_RESULT_TRUNCATED_DATA:
        return kTruncated;
    case AVIF_RESULT_OUT_OF_MEMORY:
        return "There is not enough memory to read the picture.";
    case AVIF_RESULT_NO_CODEC_AVAILABLE:
        return "Varnolite was built without an AV1 decoder, so it cannot read AVIF pictures.";
    default:
        return Damaged(kName);
    }
}

struct FrameSize
{
    std::uint64_t width = 0;
    std::uint64_t height = 0;
};

// The largest frame an AV1 sequence header allows.
std::optional<FrameSize> SequenceFrameSize(std::span<const unsigned char> payload)
{
    BitReader b(payload);
    b.Get(3);            // profile
    b.Get(1);            // still picture
    if (b.Get(1) != 0) { // reduced still picture header
        b.Get(5);
    } else {
        bool decoderModel = false;
        int delayBits = 0;
        if (b.Get(1) != 0) { // timing info
            b.Get(32);
            b.Get(32);
            if (b.Get(1) != 0)
                b.ExpGolomb();
            decoderModel = b.Get(1) != 0;
            if (decoderModel) {
                delayBits = static_cast<int>(b.Get(5)) + 1;
                b.Get(32);
                b.Get(5);
                b.Get(5);
            }
        }
        const bool initialDelay = b.Get(1) != 0;
        const int points = static_cast<int>(b.Get(5)) + 1;
        for (int i = 0; i < points && !b.Over(); ++i) {
            b.Get(12);
            if (b.Get(5) > 7)
                b.Get(1);
            if (decoderModel && b.Get(1) != 0) {
                b.Get(delayBits);
                b.Get(delayBits);
                b.Get(1);
            }
            if (initialDelay && b.Get(1) != 0)
                b.Get(4);
        }
    }
    const int widthBits = static_cast<int>(b.Get(4)) + 1;
    const int heightBits = static_cast<int>(b.Get(4)) + 1;
    FrameSize size;
    size.width = b.Get(widthBits) + 1;
    size.height = b.Get(heightBits) + 1;
    if (b.Over())
        return std::nullopt;
    return size;
}

// The largest frame the sequence headers among the AV1 units at the start
// of `data` allow; empty when none is found.
std::optional<FrameSize> CodedFrameSize(std::span<const unsigned char> data)
{
    std::optional<FrameSize> largest;
    size_t at = 0;
    while (at < data.size()) {
        const unsigned char header = data[at];
        const int type = (header >> 3) & 15;
        size_t pos = at + 1 + ((header & 4) != 0 ? 1 : 0);
        if ((header & 2) == 0) // no size: the unit runs to the end
            break;
        std::uint64_t size = 0;
        for (int i = 0; i < 8; ++i, ++pos) {
            if (pos >= data.size())
                return largest;
            size |= std::uint64_t{data[pos] & 0x7Fu} << (7 * i);
            if ((data[pos] & 0x80) == 0) {
                ++pos;
                break;
            }
        }
        if (size > data.size() - std::min(pos, data.size()))
            break;
        if (type == 1) { // sequence header
            if (auto s = SequenceFrameSize(data.subspan(pos, static_cast<size_t>(size)))) {
                if (!largest || s->width * s->height > largest->width * largest->height)
                    largest = s;
            }
        }
        at = pos + static_cast<size_t>(size);
    }
    return largest;
}

// Bytes a pixel the decoded frame takes: its planes as coded and its colours
// as handed over.
double FrameBytesPerPixel(const avifImage* image, bool alpha)
{
    const double sample = image->depth > 8 ? 2 : 1;
    double chroma = 0;
    switch (image->yuvFormat) {
    case AVIF_PIXEL_FORMAT_YUV444:
        chroma = 2;
        break;
    case AVIF_PIXEL_FORMAT_YUV422:
        chroma = 1;
        break;
    case AVIF_PIXEL_FORMAT_YUV420:
        chroma = 0.5;
        break;
    default:
        break;
    }
    return sample * (1 + chroma + (alpha ? 1 : 0)) + (alpha ? 4 : 3);
}

} // namespace

CPictureDecoder::Result DecodeAvif(Input& in, CPictureSink& sink,
                                   const CPictureDecoder::Options& options)
{
    CPictureDecoder::Result result;
    result.format = CXIMAGE_FORMAT_AVIF;
    const QuietStandardError quiet; // dav1d logs what it finds odd
    WholeInput whole;
    if (!whole.Open(in, {}, options, result.error, BoxesEnd))
        return result;
    std::unique_ptr<avifDecoder, DecoderDestroy> decoder(avifDecoderCreate());
    if (!decoder) {
        result.error = "There is not enough memory to read the picture.";
        return result;
    }
    if (avifCodecName(AVIF_CODEC_CHOICE_DAV1D, AVIF_CODEC_FLAG_CAN_DECODE) != nullptr)
        decoder->codecChoice = AVIF_CODEC_CHOICE_DAV1D;
    decoder->maxThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Our own budget decides, with our own words, once the size is known;
    // the library and its AV1 decoder are held to it too.
    decoder->imageSizeLimit = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(PixelsWithin(options, 4.5), AVIF_DEFAULT_IMAGE_SIZE_LIMIT));
    decoder->strictFlags = AVIF_STRICT_DISABLED; // phones' files bend the rules
    decoder->ignoreXMP = AVIF_TRUE;
    avifResult r =
        avifDecoderSetIOMemory(decoder.get(), whole.Bytes().data(), whole.Bytes().size());
    if (r == AVIF_RESULT_OK)
        r = avifDecoderParse(decoder.get());
    if (r != AVIF_RESULT_OK) {
        result.error = Sentence(r, whole.Bytes());
        return result;
    }
    const avifImage* image = decoder->image;
    const Holding holding{0, FrameBytesPerPixel(image, decoder->alphaPresent == AVIF_TRUE)};
    if (!SizeAllowed(image->width, image->height, holding, options, result.error))
        return result;
    // The frame is decoded at the size its own header says, whatever the
    // container claims.
    avifExtent extent{};
    if (avifDecoderNthImageMaxExtent(decoder.get(), 0, &extent) == AVIF_RESULT_OK &&
        extent.offset < whole.Bytes().size()) {
        const auto coded = CodedFrameSize(whole.Bytes().subspan(
            static_cast<size_t>(extent.offset),
            std::min<size_t>(extent.size, whole.Bytes().size() - extent.offset)));
        if (coded && !SizeAllowed(coded->width, coded->height, holding, options, result.error))
            return result;
    }
    const int quarterTurns =
        (image->transformFlags & AVIF_TRANSFORM_IROT) != 0 ? image->irot.angle : 0;
    const bool mirrored = (image->transformFlags & AVIF_TRANSFORM_IMIR) != 0;
    const Turn turn = TurnFromRotation(quarterTurns, mirrored && image->imir.mode == 1,
                                       mirrored && image->imir.mode == 0);
    result.width = turn.transpose ? image->height : image->width;
    result.height = turn.transpose ? image->width : image->height;
    if (options.headerOnly) {
        result.ok = true;
        return result;
    }
    r = avifDecoderNextImage(decoder.get());
    if (r != AVIF_RESULT_OK) {
        result.error = Sentence(r, whole.Bytes());
        return result;
    }
    image = decoder->image;
    const DWORD width = image->width;
    const DWORD height = image->height;
    const bool hasAlpha = image->alphaPlane != nullptr;
    RgbPixels pixels;
    avifRGBImageSetDefaults(&pixels.rgb, image);
    pixels.rgb.format = hasAlpha ? AVIF_RGB_FORMAT_BGRA : AVIF_RGB_FORMAT_BGR;
    pixels.rgb.depth = 8; // deeper pictures are brought down to 8 bits
    avifRGBImageAllocatePixels(&pixels.rgb);
    if (pixels.rgb.pixels == nullptr) {
        result.error = Sentence(AVIF_RESULT_OUT_OF_MEMORY, {});
        return result;
    }
    r = avifImageYUVToRGB(image, &pixels.rgb);
    if (r != AVIF_RESULT_OK) {
        result.error = Sentence(r, whole.Bytes());
        return result;
    }
    OrientingSink upright(sink, turn);
    if (!upright.Begin(width, height, hasAlpha, false, result.error))
        return result;
    PutRows(upright, pixels.rgb.pixels, width, height, pixels.rgb.rowBytes,
            hasAlpha ? Layout::Bgra : Layout::Bgr);
    upright.Finish();
    result.ok = true;
    return result;
}

} // namespace codec
