// JPEG pictures through libjpeg-turbo, which writes blue-green-red rows
// straight into the sink and skips the rows the sink does not want.

#include "core/internal/PictureCodec.h"

#include <csetjmp>
#include <memory>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

// libjpeg and libpng report errors by jumping back to a setjmp. Every function
// that calls setjmp here keeps only trivially destructible locals, and all
// buffers live in the calling frame, so no C++ destructor is ever skipped.

namespace codec {
namespace {

struct JpegState : DecodeState
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Damaged files can hold thousands of scans or warnings and take minutes to
// plough through; beyond these a file is treated as broken.
constexpr int kMaxJpegScans = 500;
constexpr long kMaxJpegWarnings = 1000;

void JpegErrorExit(j_common_ptr cinfo)
{
    auto* st = reinterpret_cast<JpegState*>(cinfo->client_data);
    (*cinfo->err->format_message)(cinfo, st->message);
    std::longjmp(st->jump, 1);
}

void JpegEmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return; // trace messages
    auto* st = reinterpret_cast<JpegState*>(cinfo->client_data);
    if (cinfo->err->msg_code == JWRN_JPEG_EOF) {
        st->truncated = true;
        std::longjmp(st->jump, 1);
    }
    if (++cinfo->err->num_warnings > kMaxJpegWarnings) {
        (*cinfo->err->format_message)(cinfo, st->message);
        std::longjmp(st->jump, 1);
    }
}

void JpegProgress(j_common_ptr cinfo)
{
    if (!cinfo->is_decompressor)
        return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxJpegScans) {
        auto* st = reinterpret_cast<JpegState*>(cinfo->client_data);
        std::snprintf(st->message, sizeof st->message, "it holds too many scans");
        std::longjmp(st->jump, 1);
    }
}

// Converts one CMYK row (Adobe files store it inverted) to BGR.
void CmykToBgr(const BYTE* cmyk, BYTE* bgr, DWORD width, bool inverted)
{
    for (DWORD x = 0; x < width; ++x, cmyk += 4, bgr += 3) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        bgr[0] = static_cast<BYTE>((y * k + 127) / 255);
        bgr[1] = static_cast<BYTE>((m * k + 127) / 255);
        bgr[2] = static_cast<BYTE>((c * k + 127) / 255);
    }
}

// Returns true when every row reached the sink.
bool RunJpeg(JpegState* st)
{
    j_decompress_ptr cinfo = &st->cinfo;
    if (setjmp(st->jump))
        return false;

    jpeg_read_header(cinfo, TRUE);
    if (!SizeAllowed(cinfo->image_width, cinfo->image_height, *st->options, *st->error)) {
        st->tooLarge = true;
        return false;
    }
    st->width = cinfo->image_width;
    st->height = cinfo->image_height;
    if (st->options->headerOnly)
        return true;
    bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(cinfo);

    const DWORD width = cinfo->output_width;
    const DWORD height = cinfo->output_height;
    if (!st->sink->Begin(width, height, false, false, *st->error)) {
        st->sinkStopped = true;
        return false;
    }
    if (cmyk)
        st->scratch->resize(static_cast<size_t>(width) * 4);

    DWORD top = 0;
    while (top < height) {
        if (!st->sink->WantsRow(top)) {
            DWORD n = 1;
            while (top + n < height && !st->sink->WantsRow(top + n))
                ++n;
            JDIMENSION skipped = jpeg_skip_scanlines(cinfo, n);
            if (skipped == 0)
                return false;
            top += skipped;
            continue;
        }
        CPictureSink::RowBuffers row = st->sink->Row(top);
        JSAMPROW out = cmyk ? st->scratch->data() : row.bgr;
        if (jpeg_read_scanlines(cinfo, &out, 1) != 1)
            return false;
        if (cmyk)
            CmykToBgr(st->scratch->data(), row.bgr, width, cinfo->saw_Adobe_marker);
        if (row.alpha != nullptr)
            std::memset(row.alpha, 0xFF, width);
        st->sink->RowDone(top);
        ++top;
    }
    return true;
}

} // namespace

CPictureDecoder::Result DecodeJpeg(Input& in, CPictureSink& sink,
                                   const CPictureDecoder::Options& options)
{
    CPictureDecoder::Result result;
    result.format = CXIMAGE_FORMAT_JPG;
    std::vector<BYTE> scratch;
    auto st = std::make_unique<JpegState>();
    st->Connect(sink, options, scratch, result.error);
    st->cinfo.err = jpeg_std_error(&st->err);
    st->err.error_exit = JpegErrorExit;
    st->err.emit_message = JpegEmitMessage;
    jpeg_create_decompress(&st->cinfo);
    st->cinfo.client_data = st.get();
    st->progress.progress_monitor = JpegProgress;
    st->cinfo.progress = &st->progress;
    // Backing store is not available; this bounds what a progressive file may ask for.
    st->cinfo.mem->max_memory_to_use = 1536L * 1024 * 1024;
    if (in.file != nullptr)
        jpeg_stdio_src(&st->cinfo, in.file);
    else
        jpeg_mem_src(&st->cinfo, in.data, static_cast<unsigned long>(in.size));

    try {
        result.ok = RunJpeg(st.get());
    } catch (...) {
        jpeg_destroy_decompress(&st->cinfo);
        throw;
    }
    jpeg_destroy_decompress(&st->cinfo);
    result.width = st->width;
    result.height = st->height;
    if (!result.ok && !st->tooLarge && !st->sinkStopped) {
        if (st->truncated)
            result.error = kTruncated;
        else if (st->message[0] != '\0')
            result.error = Sentence("The JPEG picture cannot be read: ", st->message);
        else
            result.error = "The JPEG picture cannot be read.";
    }
    return result;
}

} // namespace codec
