// HEIC and HEIF pictures through libheif and libde265. HEVC decodes whole
// frames, so the file is read (or mapped) whole; libheif applies the
// container's rotation, mirroring and crop and hands over 8-bit RGB.

#include "core/codecs/internal/BitReader.h"
#include "core/codecs/internal/OrientingSink.h"
#include "core/codecs/internal/PictureCodec.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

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

std::string Sentence(const heif_error& e, std::span<const unsigned char> bytes,
                     const CPictureDecoder::Options& options)
{
    // The library refuses what the file claims before it takes any memory:
    // a size past its limits, a part longer than any file.
    if (e.subcode == heif_suberror_Security_limit_exceeded)
        return "The picture is too large: reading it would take more than the " +
               std::to_string(options.maxBytes >> 20) + " MB of memory allowed.";
    if (e.code == heif_error_Memory_allocation_error)
        return BoxesRunPastEnd(bytes) ? kTruncated : Damaged(kName);
    if (e.subcode == heif_suberror_End_of_data)
        return kTruncated;
    if (e.subcode == heif_suberror_Unsupported_codec)
        return "The HEIC picture is stored in a way Varnolite cannot read.";
    return BoxesRunPastEnd(bytes) ? kTruncated : Damaged(kName);
}

// An HEVC parameter set without its emulation prevention bytes.
std::vector<unsigned char> RawBytes(std::span<const unsigned char> nal)
{
    std::vector<unsigned char> raw;
    raw.reserve(nal.size());
    for (size_t i = 0; i < nal.size(); ++i) {
        if (i >= 2 && nal[i] == 3 && nal[i - 1] == 0 && nal[i - 2] == 0)
            continue;
        raw.push_back(nal[i]);
    }
    return raw;
}

// The coded size an HEVC sequence parameter set gives its frames.
std::optional<std::pair<std::uint64_t, std::uint64_t>>
SpsFrameSize(std::span<const unsigned char> nal)
{
    const std::vector<unsigned char> raw = RawBytes(nal);
    BitReader b(raw);
    b.Get(16); // unit header
    b.Get(4);
    const int subLayers = static_cast<int>(b.Get(3));
    b.Get(1);
    b.Get(96); // the general profile, tier and level
    bool profile[8] = {}, level[8] = {};
    for (int i = 0; i < subLayers; ++i) {
        profile[i] = b.Get(1) != 0;
        level[i] = b.Get(1) != 0;
    }
    if (subLayers > 0)
        b.Get(2 * (8 - subLayers));
    for (int i = 0; i < subLayers; ++i)
        b.Get((profile[i] ? 88 : 0) + (level[i] ? 8 : 0));
    b.ExpGolomb(); // its id
    if (b.ExpGolomb() == 3)
        b.Get(1);
    const std::uint64_t width = b.ExpGolomb();
    const std::uint64_t height = b.ExpGolomb();
    if (b.Over())
        return std::nullopt;
    return std::pair{width, height};
}

// The largest frame any HEVC configuration in the file codes: a container
// may claim a small picture over a frame of any size.
std::pair<std::uint64_t, std::uint64_t> LargestCodedFrame(std::span<const unsigned char> file)
{
    std::pair<std::uint64_t, std::uint64_t> largest{0, 0};
    static constexpr unsigned char kBox[] = {'h', 'v', 'c', 'C'};
    for (auto it = file.begin();
         (it = std::search(it, file.end(), std::begin(kBox), std::end(kBox))) != file.end(); ++it) {
        // The configuration's 22 fixed bytes, then arrays of units.
        std::span<const unsigned char> c(it + 4, file.end());
        if (c.size() < 23)
            break;
        size_t at = 23;
        const int arrays = c[22];
        for (int a = 0; a < arrays && at + 3 <= c.size(); ++a) {
            const int type = c[at] & 0x3F;
            const int units = (c[at + 1] << 8) | c[at + 2];
            at += 3;
            for (int u = 0; u < units && at + 2 <= c.size(); ++u) {
                const size_t length = (size_t{c[at]} << 8) | c[at + 1];
                at += 2;
                if (length > c.size() - at)
                    break;
                if (type == 33) { // sequence parameter set
                    if (auto size = SpsFrameSize(c.subspan(at, length));
                        size && size->first * size->second > largest.first * largest.second)
                        largest = *size;
                }
                at += length;
            }
        }
    }
    return largest;
}

} // namespace

CPictureDecoder::Result DecodeHeif(Input& in, CPictureSink& sink,
                                   const CPictureDecoder::Options& options)
{
    CPictureDecoder::Result result;
    result.format = CXIMAGE_FORMAT_HEIF;
    WholeInput whole;
    if (!whole.Open(in, {}, options, result.error, BoxesEnd))
        return result;
    std::unique_ptr<heif_context, ContextFree> context(heif_context_alloc());
    if (!context) {
        result.error = "There is not enough memory to read the picture.";
        return result;
    }
    // The library's own limit on a side, in case the checks below miss a way
    // the file claims a size.
    heif_context_set_maximum_image_size_limit(
        context.get(),
        static_cast<int>(std::min<std::uint64_t>(PixelsWithin(options, 8), 1u << 30)));
    heif_context_set_max_decoding_threads(
        context.get(), static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    heif_error e = heif_context_read_from_memory_without_copy(context.get(), whole.Bytes().data(),
                                                              whole.Bytes().size(), nullptr);
    heif_image_handle* rawHandle = nullptr;
    if (e.code == heif_error_Ok)
        e = heif_context_get_primary_image_handle(context.get(), &rawHandle);
    std::unique_ptr<heif_image_handle, HandleRelease> handle(rawHandle);
    if (e.code != heif_error_Ok) {
        result.error = Sentence(e, whole.Bytes(), options);
        return result;
    }
    // The size with the rotation applied, as the picture is shown. The
    // decoder's frames (planes and the pictures it refers to) and the colours
    // handed over.
    const Holding holding{0, 8};
    const int w = heif_image_handle_get_width(handle.get());
    const int h = heif_image_handle_get_height(handle.get());
    if (!SizeAllowed(static_cast<std::uint64_t>(std::max(0, w)),
                     static_cast<std::uint64_t>(std::max(0, h)), holding, options, result.error))
        return result;
    // Each frame is decoded at the size it is coded at, whatever the
    // container claims.
    const auto [codedW, codedH] = LargestCodedFrame(whole.Bytes());
    if (codedW * codedH > 0 && !SizeAllowed(codedW, codedH, holding, options, result.error))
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
        result.error = Sentence(e, whole.Bytes(), options);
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
