// JPEG pictures through libjpeg-turbo, which writes blue-green-red rows
// straight into the sink and skips the rows the sink does not want. The
// EXIF orientation (libexif) turns the picture upright as it is decoded.

#include "core/codecs/internal/OrientingSink.h"
#include "core/codecs/internal/PictureCodec.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <csetjmp>
#include <memory>
#include <optional>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

// libjpeg and libpng report errors by jumping back to a setjmp. Every function
// that calls setjmp here keeps only trivially destructible locals, and all
// buffers live in the calling frame, so no C++ destructor is ever skipped.

namespace codec {
namespace {

// A shown row being filled from a picture stored on its side.
struct ShownRowTarget
{
    DWORD top;
    DWORD storedColumn;
    CPictureSink::RowBuffers row;
};

// Small, for the same reason as the page writers' pieces.
constexpr size_t kInputBytes = 16 * 1024;
constexpr size_t kExifBytes = 0xFFFF;

// The bytes read through and the EXIF block, apart from the zeroed state:
// each is written before it is read, and zeroing them cost more than a
// small picture's whole decode.
struct JpegBuffers
{
    JOCTET input[kInputBytes];
    unsigned char exif[kExifBytes];
};

// Reads the compressed bytes through Input, which may replay a pipe.
struct JpegSource
{
    jpeg_source_mgr pub;
    Input* in;
    JOCTET* buffer;
};

struct JpegState : DecodeState
{
    std::vector<ShownRowTarget>* targets;
    JpegSource source;
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // The first EXIF block, the one metadata block orientation needs.
    unsigned char* exif;
    size_t exifSize;
    bool inHeader;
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
    const int code = cinfo->err->msg_code;
    // Where the header ends early, the end marker put in the data's place
    // tells a cut file (it ends cleanly) from one that holds no markers
    // where they belong (bytes are skipped to reach it): that one is damaged.
    if (code == JWRN_JPEG_EOF && st->inHeader && !st->truncated) {
        st->truncated = true;
        return;
    }
    if (code == JWRN_EXTRANEOUS_DATA && st->inHeader && st->truncated) {
        st->truncated = false;
        (*cinfo->err->format_message)(cinfo, st->message);
        std::longjmp(st->jump, 1);
    }
    if (code == JWRN_JPEG_EOF) {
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

void SourceInit(j_decompress_ptr) {}
void SourceTerm(j_decompress_ptr) {}

boolean SourceFill(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    size_t n = src->in->Read(src->buffer, kInputBytes);
    if (n == 0) {
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buffer;
    src->pub.bytes_in_buffer = n;
    return TRUE;
}

void SourceSkip(j_decompress_ptr cinfo, long count)
{
    auto* src = reinterpret_cast<JpegSource*>(cinfo->src);
    while (count > static_cast<long>(src->pub.bytes_in_buffer)) {
        count -= static_cast<long>(src->pub.bytes_in_buffer);
        SourceFill(cinfo);
    }
    if (count > 0) {
        src->pub.next_input_byte += count;
        src->pub.bytes_in_buffer -= static_cast<size_t>(count);
    }
}

// The next byte of the compressed data. Our sources never suspend: at the
// end they give an end marker.
unsigned NextByte(j_decompress_ptr cinfo)
{
    jpeg_source_mgr* src = cinfo->src;
    if (src->bytes_in_buffer == 0)
        (*src->fill_input_buffer)(cinfo);
    --src->bytes_in_buffer;
    return *src->next_input_byte++;
}

// Keeps the first EXIF block and skips every other APP1 block as it streams
// past: saving them all would hold a file's metadata whole in memory.
boolean ReadApp1(j_decompress_ptr cinfo)
{
    static const unsigned char kExif[] = {'E', 'x', 'i', 'f', 0, 0};
    auto* st = reinterpret_cast<JpegState*>(cinfo->client_data);
    const unsigned high = NextByte(cinfo);
    long left = static_cast<long>((high << 8) | NextByte(cinfo)) - 2;
    if (left < 0)
        ERREXIT(cinfo, JERR_BAD_LENGTH);
    if (st->exifSize == 0) {
        size_t got = 0;
        for (; got < sizeof kExif && left > 0; ++got, --left)
            st->exif[got] = static_cast<unsigned char>(NextByte(cinfo));
        if (got == sizeof kExif && std::memcmp(st->exif, kExif, sizeof kExif) == 0) {
            jpeg_source_mgr* src = cinfo->src;
            while (left > 0) {
                if (src->bytes_in_buffer == 0)
                    (*src->fill_input_buffer)(cinfo);
                const size_t n = std::min(src->bytes_in_buffer, static_cast<size_t>(left));
                std::memcpy(st->exif + got, src->next_input_byte, n);
                src->next_input_byte += n;
                src->bytes_in_buffer -= n;
                got += n;
                left -= static_cast<long>(n);
            }
            st->exifSize = got;
        }
    }
    if (left > 0)
        (*cinfo->src->skip_input_data)(cinfo, left);
    return TRUE;
}

// Holds objects with destructors, so it never calls into libjpeg.
std::optional<Turn> ReadOrientation(const JpegState& st)
{
    if (st.exifSize == 0)
        return Turn{};
    return ExifTurn(std::span(st.exif, st.exifSize), *st.error);
}

// Reverses the order of the pixels of a blue-green-red row.
void MirrorRow(BYTE* bgr, DWORD width)
{
    for (DWORD a = 0, b = width - 1; a < b; ++a, --b)
        std::swap_ranges(bgr + a * 3, bgr + a * 3 + 3, bgr + b * 3);
}

// Skips stored rows from `row` on while `unwanted` says so; returns how
// many, 0 when libjpeg could skip none.
template <class Unwanted>
DWORD SkipRows(j_decompress_ptr cinfo, DWORD row, DWORD height, Unwanted unwanted)
{
    DWORD n = 1;
    while (row + n < height && unwanted(row + n))
        ++n;
    return jpeg_skip_scanlines(cinfo, n);
}

// Returns true when every row reached the sink.
bool RunJpeg(JpegState* st)
{
    j_decompress_ptr cinfo = &st->cinfo;
    if (setjmp(st->jump))
        return false;

    jpeg_set_marker_processor(cinfo, JPEG_APP0 + 1, ReadApp1);
    st->inHeader = true;
    jpeg_read_header(cinfo, TRUE);
    st->inHeader = false;
    if (st->truncated)
        return false;
    // A file of several scans keeps every coefficient of the picture.
    Holding holding{48, jpeg_has_multiple_scans(cinfo) ? 6.0 : 0.0};
    if (!SizeAllowed(cinfo->image_width, cinfo->image_height, holding, *st->options, *st->error)) {
        st->tooLarge = true;
        return false;
    }
    const std::optional<Turn> turn = ReadOrientation(*st);
    if (!turn) {
        st->moduleMissing = true;
        return false;
    }
    const Turn o = *turn;
    st->width = o.transpose ? cinfo->image_height : cinfo->image_width;
    st->height = o.transpose ? cinfo->image_width : cinfo->image_height;
    if (st->options->headerOnly)
        return true;
    // libjpeg scales by n/8 inside the inverse DCT, at a fraction of the
    // full decode's cost.
    if (st->options->maxReduction > 1.0) {
        cinfo->scale_num =
            std::clamp(static_cast<unsigned>(std::ceil(8.0 / st->options->maxReduction)), 1u, 8u);
        cinfo->scale_denom = 8;
    }
    bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGR;
    jpeg_start_decompress(cinfo);

    // Stored size; the sink sees the picture upright.
    const DWORD width = cinfo->output_width;
    const DWORD height = cinfo->output_height;
    const DWORD shownWidth = o.transpose ? height : width;
    const DWORD shownHeight = o.transpose ? width : height;
    // A picture on its side fills every shown row a pixel at a time.
    if (!st->sink->Begin(shownWidth, shownHeight, false, o.transpose, *st->error)) {
        st->sinkStopped = true;
        return false;
    }
    // Rows go straight into the sink unless they need converting or turning.
    std::vector<BYTE>& scratch = *st->scratch;
    if (cmyk || o.transpose)
        scratch.resize(static_cast<size_t>(width) * 7);
    BYTE* const cmykLine = cmyk ? scratch.data() : nullptr;
    BYTE* const storedLine =
        o.transpose ? scratch.data() + static_cast<size_t>(width) * 4 : nullptr;
    auto readRow = [&](BYTE* bgr) {
        JSAMPROW out = cmyk ? cmykLine : bgr;
        if (jpeg_read_scanlines(cinfo, &out, 1) != 1)
            return false;
        if (cmyk)
            CmykToBgr(cmykLine, bgr, width, cinfo->saw_Adobe_marker);
        return true;
    };

    if (!o.transpose) {
        auto shownRow = [&](DWORD stored) { return o.flipY ? height - 1 - stored : stored; };
        auto unwanted = [&](DWORD stored) { return !st->sink->WantsRow(shownRow(stored)); };
        for (DWORD stored = 0; stored < height;) {
            if (unwanted(stored)) {
                const DWORD skipped = SkipRows(cinfo, stored, height, unwanted);
                if (skipped == 0)
                    return false;
                stored += skipped;
                continue;
            }
            const DWORD top = shownRow(stored);
            CPictureSink::RowBuffers row = st->sink->Row(top);
            if (!readRow(row.bgr))
                return false;
            if (o.flipX)
                MirrorRow(row.bgr, width);
            if (row.alpha != nullptr)
                std::memset(row.alpha, 0xFF, width);
            st->sink->RowDone(top);
            ++stored;
        }
        return true;
    }

    // Each shown row is a stored column: gather the wanted ones, then
    // decode only the stored rows that hold a wanted shown column.
    std::vector<ShownRowTarget>& targets = *st->targets;
    for (DWORD top = 0; top < shownHeight; ++top) {
        if (st->sink->WantsRow(top))
            targets.push_back({top, o.flipX ? width - 1 - top : top, st->sink->Row(top)});
    }
    auto shownColumn = [&](DWORD stored) { return o.flipY ? height - 1 - stored : stored; };
    auto unwanted = [&](DWORD stored) {
        return targets.empty() || !st->sink->WantsColumn(shownColumn(stored));
    };
    for (DWORD stored = 0; stored < height;) {
        if (unwanted(stored)) {
            const DWORD skipped = SkipRows(cinfo, stored, height, unwanted);
            if (skipped == 0)
                return false;
            stored += skipped;
            continue;
        }
        if (!readRow(storedLine))
            return false;
        const size_t x = static_cast<size_t>(shownColumn(stored)) * 3;
        for (const ShownRowTarget& t : targets)
            std::memcpy(t.row.bgr + x, storedLine + static_cast<size_t>(t.storedColumn) * 3, 3);
        ++stored;
    }
    for (const ShownRowTarget& t : targets) {
        if (t.row.alpha != nullptr)
            std::memset(t.row.alpha, 0xFF, shownWidth);
        st->sink->RowDone(t.top);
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
    std::vector<ShownRowTarget> targets;
    const auto buffers = std::make_unique_for_overwrite<JpegBuffers>();
    auto st = std::make_unique<JpegState>();
    st->exif = buffers->exif;
    st->Connect(sink, options, scratch, result.error);
    st->targets = &targets;
    st->cinfo.err = jpeg_std_error(&st->err);
    st->err.error_exit = JpegErrorExit;
    st->err.emit_message = JpegEmitMessage;
    jpeg_create_decompress(&st->cinfo);
    st->cinfo.client_data = st.get();
    st->progress.progress_monitor = JpegProgress;
    st->cinfo.progress = &st->progress;
    // Backing store is not available; this bounds what a progressive file may ask for.
    st->cinfo.mem->max_memory_to_use =
        static_cast<long>(std::min<std::uint64_t>(options.maxBytes, LONG_MAX));
    if (in.file != nullptr) {
        JpegSource& src = st->source;
        src.in = &in;
        src.buffer = buffers->input;
        src.pub.init_source = SourceInit;
        src.pub.fill_input_buffer = SourceFill;
        src.pub.skip_input_data = SourceSkip;
        src.pub.resync_to_restart = jpeg_resync_to_restart;
        src.pub.term_source = SourceTerm;
        st->cinfo.src = &src.pub;
    } else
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
    if (!result.ok && !st->tooLarge && !st->sinkStopped && !st->moduleMissing) {
        if (st->truncated)
            result.error = kTruncated;
        else if (st->message[0] != '\0')
            result.error = PlainReason("JPEG", st->message);
        else
            result.error = "The JPEG picture cannot be read.";
    }
    return result;
}

} // namespace codec
