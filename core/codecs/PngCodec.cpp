// PNG pictures through libpng, told to hand over blue-green-red rows, with
// alpha when the picture has any.

#include "core/codecs/internal/OrientingSink.h"
#include "core/codecs/internal/PictureCodec.h"

#include <csetjmp>
#include <memory>

#include <png.h>

// libpng reports errors by jumping back to a setjmp. Every function
// that calls setjmp here keeps only trivially destructible locals, and all
// buffers live in the calling frame, so no C++ destructor is ever skipped.

namespace codec {
namespace {

// Shared by the libpng callbacks and RunPng: PngError, PngWarning and PngRead find it through the
// error pointer given to png_create_read_struct.
struct PngState : DecodeState
{
    png_structp png;
    png_infop info;
    // The final failure text that DecodePng hands to PlainReason when no more specific error
    // applies.
    char message[256];
    // Holds only the first warning, which PngError may use in place of a vague error.
    char warning[256];
    Input* in;
    OrientingSink* upright;
};

// The eXIf chunk's orientation, when it comes before the pixels.
std::optional<Turn> TurnOf(png_structp png, png_infop info, std::string& error)
{
    png_bytep exif = nullptr;
    png_uint_32 size = 0;
    // A missing or empty eXIf chunk means no turn; png_read_info has run by now, so only an eXIf
    // placed before the pixel data is seen.
    if (png_get_eXIf_1(png, info, &size, &exif) == 0 || exif == nullptr)
        return Turn{};
    return ExifTurn({exif, size}, error);
}

void PngError(png_structp png, png_const_charp message)
{
    auto* st = static_cast<PngState*>(png_get_error_ptr(png));
    // libpng explains a bad header in a warning just before failing.
    const bool vague = std::strcmp(message, "Invalid IHDR data") == 0 && st->warning[0] != '\0';
    std::snprintf(st->message, sizeof st->message, "%s", vague ? st->warning : message);
    // Jumps back to the setjmp in RunPng, which then returns false.
    png_longjmp(png, 1);
}

void PngWarning(png_structp png, png_const_charp message)
{
    auto* st = static_cast<PngState*>(png_get_error_ptr(png));
    if (st->warning[0] == '\0')
        std::snprintf(st->warning, sizeof st->warning, "%s", message);
}

void PngRead(png_structp png, png_bytep out, size_t n)
{
    auto* st = static_cast<PngState*>(png_get_error_ptr(png));
    // A short read counts as truncation only when the input reported no read error, so DecodePng
    // can tell a cut file from an unreadable one.
    if (st->in->Read(out, n) != n) {
        st->truncated = !st->in->readError;
        png_error(png, st->in->readError ? "the file could not be read" : "unexpected end");
    }
}

bool RunPng(PngState* st)
{
    png_structp png = st->png;
    png_infop info = st->info;
    // Nonzero only when PngError jumps back here; every libpng failure below ends in this return.
    if (setjmp(png_jmpbuf(png)))
        return false;

    // The io pointer is left null because PngRead reaches the state through the error pointer.
    png_set_read_fn(png, nullptr, PngRead);
    // Bigger pieces of compressed data per inflate call decode faster.
    png_set_compression_buffer_size(png, 256 * 1024);
    // The size is checked against our own budget below, with our own words.
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    // With CRC checking off, bad checksums in both critical and ancillary chunks are ignored and
    // the data is used anyway.
    if (!st->options->checkCrc)
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (!SizeAllowed(width, height, Holding{}, *st->options, *st->error)) {
        st->tooLarge = true;
        return false;
    }
    const std::optional<Turn> turn = TurnOf(png, info, *st->error);
    // ExifTurn has already written its own error, so the flag keeps DecodePng from overwriting it.
    if (!turn) {
        st->moduleMissing = true;
        return false;
    }
    st->upright->SetTurn(*turn);
    // A transposing turn swaps the reported size; a 640 by 480 file then reports 480 by 640.
    const bool sideways = st->upright->GetTurn().transpose;
    st->width = sideways ? height : width;
    st->height = sideways ? width : height;
    if (st->options->headerOnly)
        return true;
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
    // These transforms turn every input into 8-bit BGR, or BGRA when there is alpha; 16-bit
    // samples are scaled down and grey is widened to three channels.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    // Seven for an Adam7 interlaced file and one otherwise; each row must be read once per pass.
    int passes = png_set_interlace_handling(png);
    // Must follow the transforms so the row size and colour type below describe the output.
    png_read_update_info(png, info);

    const bool hasAlpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
    const size_t channels = hasAlpha ? 4 : 3;
    // A width of 100 with alpha must give 400 row bytes; any other size cannot be split by the
    // loops below.
    if (png_get_rowbytes(png, info) != channels * width) {
        std::snprintf(st->message, sizeof st->message, "unsupported pixel layout");
        return false;
    }
    if (!st->sink->Begin(width, height, hasAlpha, passes > 1, *st->error)) {
        st->sinkStopped = true;
        return false;
    }
    // One output row, used to discard unwanted rows and to split BGRA into the sink's separate
    // colour and alpha buffers.
    st->scratch->resize(channels * width);
    BYTE* scratch = st->scratch->data();

    for (int pass = 0; pass < passes; ++pass) {
        const bool lastPass = pass == passes - 1;
        for (png_uint_32 top = 0; top < height; ++top) {
            if (!st->sink->WantsRow(top)) {
                // Unwanted rows must still be read so libpng stays on the right row.
                png_read_row(png, scratch, nullptr);
                continue;
            }
            CPictureSink::RowBuffers row = st->sink->Row(top);
            if (!hasAlpha) {
                // The sink's buffer already holds the earlier passes' pixels, so libpng can fill
                // it in place.
                png_read_row(png, row.bgr, nullptr);
            } else {
                // libpng fills in only this pass's pixels, so the row it works
                // on must hold what the earlier passes gave.
                if (pass > 0) {
                    for (png_uint_32 x = 0; x < width; ++x) {
                        std::memcpy(scratch + 4 * x, row.bgr + 3 * x, 3);
                        scratch[4 * x + 3] = row.alpha != nullptr ? row.alpha[x] : 0xFF;
                    }
                }
                png_read_row(png, scratch, nullptr);
                for (png_uint_32 x = 0; x < width; ++x) {
                    std::memcpy(row.bgr + 3 * x, scratch + 4 * x, 3);
                    if (row.alpha != nullptr)
                        row.alpha[x] = scratch[4 * x + 3];
                }
            }
            if (!hasAlpha && row.alpha != nullptr)
                std::memset(row.alpha, 0xFF, width);
            // A row is complete only after the last pass.
            if (lastPass)
                st->sink->RowDone(top);
        }
    }
    return true;
}

} // namespace

CPictureDecoder::Result DecodePng(Input& in, CPictureSink& sink,
                                  const CPictureDecoder::Options& options)
{
    CPictureDecoder::Result result;
    result.format = CXIMAGE_FORMAT_PNG;
    std::vector<BYTE> scratch;
    auto st = std::make_unique<PngState>();
    st->in = &in;
    OrientingSink upright(sink, {});
    st->Connect(upright, options, scratch, result.error);
    st->upright = &upright;
    st->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, st.get(), PngError, PngWarning);
    if (st->png == nullptr) {
        result.error = "There is not enough memory to read the picture.";
        return result;
    }
    st->info = png_create_info_struct(st->png);
    if (st->info == nullptr) {
        png_destroy_read_struct(&st->png, nullptr, nullptr);
        result.error = "There is not enough memory to read the picture.";
        return result;
    }
    // An exception from the sink still frees the libpng structures before it is rethrown.
    try {
        result.ok = RunPng(st.get());
    } catch (...) {
        png_destroy_read_struct(&st->png, &st->info, nullptr);
        throw;
    }
    png_destroy_read_struct(&st->png, &st->info, nullptr);
    if (result.ok)
        upright.Finish();
    result.width = st->width;
    result.height = st->height;
    // Each flag means result.error was already set by the step that failed, so it is left as it
    // is.
    if (!result.ok && !st->tooLarge && !st->sinkStopped && !st->moduleMissing) {
        if (st->truncated)
            result.error = kTruncated;
        else
            result.error = PlainReason("PNG", st->message);
    }
    return result;
}

} // namespace codec
