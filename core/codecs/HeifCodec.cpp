// HEIC and HEIF pictures through libheif and libde265. HEVC decodes whole
// frames, so the file is read (or mapped) whole; libheif applies the
// container's rotation, mirroring and crop and hands over 8-bit RGB.

#include "core/codecs/internal/OrientingSink.h"
#include "core/codecs/internal/PictureCodec.h"

#include <memory>
#include <thread>

#include <libheif/heif.h>

namespace codec {
namespace {

constexpr char kName[] = "HEIC";

struct ContextFree
{
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleRelease
{
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageRelease
{
    void operator()(heif_image* i) const { heif_image_release(i); }
};
struct OptionsFree
{
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};

std::string Sentence(const heif_error& e, std::span<const unsigned char> bytes)
{
    if (e.code == heif_error_Memory_allocation_error)
        return "There is not enough memory to read the picture.";
    if (e.subcode == heif_suberror_End_of_data)
        return kTruncated;
    if (e.subcode == heif_suberror_Unsupported_codec)
        return "The HEIC picture is stored in a way Varnolite cannot read.";
    return BoxesRunPastEnd(bytes) ? kTruncated : Damaged(kName);
}

} // namespace

CPictureDecoder::Result DecodeHeif(Input& in, CPictureSink& sink,
                                   const CPictureDecoder::Options& options)
{
    CPictureDecoder::Result result;
    result.format = CXIMAGE_FORMAT_HEIF;
    WholeInput whole;
    if (!whole.Open(in, {}, options, result.error))
        return result;
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context) {
        result.error = "There is not enough memory to read the picture.";
        return result;
    }
    heif_context_set_max_decoding_threads(
        context.get(), static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    heif_error e = heif_context_read_from_memory_without_copy(context.get(), whole.Bytes().data(),
                                                              whole.Bytes().size(), nullptr);
    heif_image_handle* rawHandle = nullptr;
    if (e.code == heif_error_Ok)
        e = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    std::unique_ptr<heif_image_handle, HandleRelease> handle(rawHandle);
    if (e.code != heif_error_Ok) {
        result.error = Sentence(e, whole.Bytes());
        return result;
    }
    // The size with the rotation applied, as the picture is shown.
    const int w = heif_image_handle_get_width(handle.get());
    const int h = heif_image_handle_get_height(handle.get());
    if (!SizeAllowed(static_cast<std::uint64_t>(std::max(0, w)),
                     static_cast<std::uint64_t>(std::max(0, h)), options, result.error))
        return result;
    result.width = static_cast<DWORD>(w);
    result.height = static_cast<DWORD>(h);
    if (options.headerOnly) {
        result.ok = true;
        return result;
    }
    const bool hasAlpha = heif_image_handle_has_alpha_channel(handle.get()) != 0;
    std::unique_ptr<heif_decoding_options, OptionsFree> decoding(heif_decoding_options_alloc());
    if (decoding)
        decoding->convert_hdr_to_8bit = 1;
    heif_image* rawImage = nullptr;
    e = heif_decode_image(handle.get(), &rawImage, heif_colorspace_RGB,
                          hasAlpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB,
                          decoding.get());
    std::unique_ptr<heif_image, ImageRelease> image(rawImage);
    if (e.code != heif_error_Ok) {
        result.error = Sentence(e, whole.Bytes());
        return result;
    }
    int stride = 0;
    const uint8_t* pixels =
        heif_image_get_plane_readonly(image.get(), heif_channel_interleaved, &stride);
    const int width = heif_image_get_width(image.get(), heif_channel_interleaved);
    const int height = heif_image_get_height(image.get(), heif_channel_interleaved);
    if (pixels == nullptr || width != w || height != h) {
        result.error = Damaged(kName);
        return result;
    }
    if (!sink.Begin(result.width, result.height, hasAlpha, false, result.error))
        return result;
    for (DWORD y = 0; y < result.height; ++y) {
        if (!sink.WantsRow(y))
            continue;
        PutPixels(sink.Row(y), pixels + static_cast<size_t>(y) * stride, result.width,
                  hasAlpha ? Layout::Rgba : Layout::Rgb);
        sink.RowDone(y);
    }
    result.ok = true;
    return result;
}

} // namespace codec
