// AVIF pictures through libavif and dav1d. AV1 decodes whole frames, so the
// file is read (or mapped) whole and the frame converted to blue-green-red
// before its rows go out; the container's rotation and mirroring turn it.

#include "core/codecs/internal/OrientingSink.h"
#include "core/codecs/internal/PictureCodec.h"

#include <algorithm>
#include <memory>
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

} // namespace

CPictureDecoder::Result DecodeAvif(Input& in, CPictureSink& sink,
                                   const CPictureDecoder::Options& options)
{
    CPictureDecoder::Result result;
    result.format = CXIMAGE_FORMAT_AVIF;
    WholeInput whole;
    if (!whole.Open(in, {}, options, result.error))
        return result;
    std::unique_ptr<avifDecoder, DecoderDestroy> decoder(avifDecoderCreate());
    if (!decoder) {
        result.error = "There is not enough memory to read the picture.";
        return result;
    }
    if (avifCodecName(AVIF_CODEC_CHOICE_DAV1D, AVIF_CODEC_FLAG_CAN_DECODE) != nullptr)
        decoder->codecChoice = AVIF_CODEC_CHOICE_DAV1D;
    decoder->maxThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    // Our own budget decides, with our own words, once the size is known.
    decoder->imageSizeLimit = AVIF_DEFAULT_IMAGE_SIZE_LIMIT;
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
    if (!SizeAllowed(image->width, image->height, options, result.error))
        return result;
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
    for (DWORD y = 0; y < height; ++y) {
        if (!upright.WantsRow(y))
            continue;
        PutPixels(upright.Row(y), pixels.rgb.pixels + static_cast<size_t>(y) * pixels.rgb.rowBytes,
                  width, hasAlpha ? Layout::Bgra : Layout::Bgr);
        upright.RowDone(y);
    }
    upright.Finish();
    result.ok = true;
    return result;
}

} // namespace codec
