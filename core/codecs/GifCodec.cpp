// GIF pictures through giflib: the first frame on its logical screen.

#include "core/codecs/internal/PictureCodec.h"

#include <memory>

#include <gif_lib.h>

namespace codec {
namespace {

int GifRead(GifFileType* gif, GifByteType* out, int n)
{
    auto* in = static_cast<Input*>(gif->UserData);
    return n <= 0 ? 0 : static_cast<int>(in->Read(out, static_cast<size_t>(n)));
}

std::string GifMessage(int code, const Input& in)
{
    if (code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON || in.ended)
        return kTruncated;
    const char* text = GifErrorString(code);
    return PlainReason("GIF", text != nullptr ? text : "");
}

struct GifCloser
{
    void operator()(GifFileType* gif) const
    {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

} // namespace

CPictureDecoder::Result DecodeGif(Input& in, CPictureSink& sink,
                                  const CPictureDecoder::Options& options)
{
    CPictureDecoder::Result result;
    result.format = CXIMAGE_FORMAT_GIF;
    int err = 0;
    std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&in, GifRead, &err));
    if (!gif) {
        result.error = GifMessage(err, in);
        return result;
    }

    int transparent = NO_TRANSPARENT_COLOR;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
            result.error = GifMessage(gif->Error, in);
            return result;
        }
        if (type == IMAGE_DESC_RECORD_TYPE)
            break;
        if (type == TERMINATE_RECORD_TYPE) {
            result.error = "The GIF file holds no picture.";
            return result;
        }
        if (type != EXTENSION_RECORD_TYPE)
            continue;
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) {
            result.error = GifMessage(gif->Error, in);
            return result;
        }
        if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4) {
            GraphicsControlBlock gcb{};
            if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
                transparent = gcb.TransparentColor;
        }
        while (ext != nullptr) {
            if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) {
                result.error = GifMessage(gif->Error, in);
                return result;
            }
        }
    }
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
        result.error = GifMessage(gif->Error, in);
        return result;
    }

    const GifImageDesc& desc = gif->Image;
    const std::uint64_t left = static_cast<std::uint64_t>(std::max(0, desc.Left));
    const std::uint64_t topEdge = static_cast<std::uint64_t>(std::max(0, desc.Top));
    const std::uint64_t frameW = static_cast<std::uint64_t>(std::max(0, desc.Width));
    const std::uint64_t frameH = static_cast<std::uint64_t>(std::max(0, desc.Height));
    // The canvas is the logical screen, grown if the first frame sticks out of it.
    const std::uint64_t width = std::max<std::uint64_t>(
        static_cast<std::uint64_t>(std::max(0, gif->SWidth)), left + frameW);
    const std::uint64_t height = std::max<std::uint64_t>(
        static_cast<std::uint64_t>(std::max(0, gif->SHeight)), topEdge + frameH);
    const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
    if (map == nullptr || map->ColorCount <= 0) {
        result.error = "The GIF picture cannot be read: it has no colour table.";
        return result;
    }
    if (!SizeAllowed(width, height, Holding{}, options, result.error))
        return result;
    result.width = static_cast<DWORD>(width);
    result.height = static_cast<DWORD>(height);
    if (options.headerOnly) {
        result.ok = true;
        return result;
    }

    const bool hasAlpha = transparent >= 0 && transparent < 256;
    GifColorType background{0, 0, 0};
    if (gif->SColorMap != nullptr && gif->SBackGroundColor < gif->SColorMap->ColorCount)
        background = gif->SColorMap->Colors[gif->SBackGroundColor];

    const auto W = static_cast<DWORD>(width);
    const auto H = static_cast<DWORD>(height);
    if (!sink.Begin(W, H, hasAlpha, false, result.error))
        return result;

    auto fillBackground = [&](CPictureSink::RowBuffers row, DWORD from, DWORD to) {
        for (DWORD x = from; x < to; ++x) {
            row.bgr[3 * x] = background.Blue;
            row.bgr[3 * x + 1] = background.Green;
            row.bgr[3 * x + 2] = background.Red;
            if (row.alpha != nullptr)
                row.alpha[x] = hasAlpha ? 0 : 0xFF;
        }
    };
    for (DWORD top = 0; top < H; ++top) {
        if ((top < topEdge || top >= topEdge + frameH) && sink.WantsRow(top)) {
            fillBackground(sink.Row(top), 0, W);
            sink.RowDone(top);
        }
    }

    if (frameW > 0 && frameH > 0) {
        std::vector<GifPixelType> line(frameW);
        static const int kStart[] = {0, 4, 2, 1};
        static const int kStep[] = {8, 8, 4, 2};
        const int passes = desc.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const std::uint64_t start = desc.Interlace ? kStart[pass] : 0;
            const std::uint64_t step = desc.Interlace ? kStep[pass] : 1;
            for (std::uint64_t r = start; r < frameH; r += step) {
                if (DGifGetLine(gif.get(), line.data(), static_cast<int>(frameW)) == GIF_ERROR) {
                    result.error = GifMessage(gif->Error, in);
                    return result;
                }
                const auto top = static_cast<DWORD>(topEdge + r);
                if (!sink.WantsRow(top))
                    continue;
                CPictureSink::RowBuffers row = sink.Row(top);
                fillBackground(row, 0, static_cast<DWORD>(left));
                fillBackground(row, static_cast<DWORD>(left + frameW), W);
                for (std::uint64_t i = 0; i < frameW; ++i) {
                    const size_t x = static_cast<size_t>(left + i);
                    const int index = line[i];
                    GifColorType c{0, 0, 0};
                    if (index < map->ColorCount)
                        c = map->Colors[index];
                    row.bgr[3 * x] = c.Blue;
                    row.bgr[3 * x + 1] = c.Green;
                    row.bgr[3 * x + 2] = c.Red;
                    if (row.alpha != nullptr)
                        row.alpha[x] = hasAlpha && index == transparent ? 0 : 0xFF;
                }
                sink.RowDone(top);
            }
        }
    }
    result.ok = true;
    return result;
}

} // namespace codec
