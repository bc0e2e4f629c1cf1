#include "core/PictureDecoder.h"

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include <gif_lib.h>
#include <png.h>

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

// libjpeg and libpng report errors by jumping back to a setjmp. Every function
// that calls setjmp here keeps only trivially destructible locals, and all
// buffers live in the calling frame, so no C++ destructor is ever skipped.

namespace {

const char kTruncated[] =
    "The picture file ends before the picture does; it is incomplete or damaged.";

// Where the compressed bytes come from: an open file or a block of memory.
struct Input
{
    std::FILE* file = nullptr;
    const unsigned char* data = nullptr;
    size_t size = 0;
    size_t pos = 0;
    bool readError = false;
    bool ended = false; // a read came back short: the data ran out

    size_t Read(void* out, size_t n)
    {
        size_t got = 0;
        if (file != nullptr) {
            got = std::fread(out, 1, n, file);
            if (got < n && std::ferror(file))
                readError = true;
        } else {
            got = std::min(n, size - pos);
            std::memcpy(out, data + pos, got);
            pos += got;
        }
        if (got < n)
            ended = true;
        return got;
    }
};

struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};

std::string TooLarge(std::uint64_t w, std::uint64_t h, std::uint64_t budget)
{
    return "The picture is too large (" + std::to_string(w) + " x " + std::to_string(h) +
           " pixels); Varnolite opens pictures of up to " + std::to_string(budget / 1'000'000) +
           " million pixels.";
}

const char kNoPixels[] = "The picture has no pixels: its width or height is zero.";

// Checks the size against the budget; fills `error` when it is refused.
bool SizeAllowed(std::uint64_t w, std::uint64_t h, const CPictureDecoder::Options& options,
                 std::string& error)
{
    if (w == 0 || h == 0) {
        error = kNoPixels;
        return false;
    }
    if (w > 0xFFFFFFFFu || h > 0xFFFFFFFFu || w * h > options.maxPixels) {
        error = TooLarge(w, h, options.maxPixels);
        return false;
    }
    return true;
}

// Turns a library's terse message into a sentence.
std::string Sentence(const char* prefix, const char* message)
{
    std::string s = prefix;
    s += message;
    while (!s.empty() && (s.back() == '.' || s.back() == ' ' || s.back() == '\n'))
        s.pop_back();
    s += '.';
    return s;
}

// What the JPEG and PNG decoders keep beside their library's own structures.
// Made value-initialised, so every field starts at zero.
struct DecodeState
{
    bool truncated;
    bool sinkStopped;
    bool tooLarge;
    CPictureSink* sink;
    const CPictureDecoder::Options* options;
    std::vector<BYTE>* scratch;
    std::string* error;
    DWORD width;
    DWORD height;

    // The caller's objects, which outlive the decoding.
    void Connect(CPictureSink& s, const CPictureDecoder::Options& o, std::vector<BYTE>& rows,
                 std::string& e)
    {
        sink = &s;
        options = &o;
        scratch = &rows;
        error = &e;
    }
};

// ---------------------------------------------------------------- JPEG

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

// ---------------------------------------------------------------- PNG

struct PngState : DecodeState
{
    png_structp png;
    png_infop info;
    char message[256];
    char warning[256];
    Input* in;
};

void PngError(png_structp png, png_const_charp message)
{
    auto* st = static_cast<PngState*>(png_get_error_ptr(png));
    // libpng explains a bad header in a warning just before failing.
    const bool vague = std::strcmp(message, "Invalid IHDR data") == 0 && st->warning[0] != '\0';
    std::snprintf(st->message, sizeof st->message, "%s", vague ? st->warning : message);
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
    if (st->in->Read(out, n) != n) {
        st->truncated = !st->in->readError;
        png_error(png, st->in->readError ? "the file could not be read" : "unexpected end");
    }
}

bool RunPng(PngState* st)
{
    png_structp png = st->png;
    png_infop info = st->info;
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, nullptr, PngRead);
    // Bigger pieces of compressed data per inflate call decode faster.
    png_set_compression_buffer_size(png, 256 * 1024);
    // The size is checked against our own budget below, with our own words.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    if (!st->options->checkCrc)
        png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_read_info(png, info);

    png_uint_32 width = png_get_image_width(png, info);
    png_uint_32 height = png_get_image_height(png, info);
    if (!SizeAllowed(width, height, *st->options, *st->error)) {
        st->tooLarge = true;
        return false;
    }
    st->width = width;
    st->height = height;
    if (st->options->headerOnly)
        return true;
    int colorType = png_get_color_type(png, info);
    int depth = png_get_bit_depth(png, info);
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
    int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    const bool hasAlpha = (png_get_color_type(png, info) & PNG_COLOR_MASK_ALPHA) != 0;
    const size_t channels = hasAlpha ? 4 : 3;
    if (png_get_rowbytes(png, info) != channels * width) {
        std::snprintf(st->message, sizeof st->message, "unsupported pixel layout");
        return false;
    }
    if (!st->sink->Begin(width, height, hasAlpha, passes > 1, *st->error)) {
        st->sinkStopped = true;
        return false;
    }
    st->scratch->resize(channels * width);
    BYTE* scratch = st->scratch->data();

    for (int pass = 0; pass < passes; ++pass) {
        const bool lastPass = pass == passes - 1;
        for (png_uint_32 top = 0; top < height; ++top) {
            if (!st->sink->WantsRow(top)) {
                png_read_row(png, scratch, nullptr);
                continue;
            }
            CPictureSink::RowBuffers row = st->sink->Row(top);
            if (!hasAlpha) {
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
            if (lastPass)
                st->sink->RowDone(top);
        }
    }
    return true;
}

CPictureDecoder::Result DecodePng(Input& in, CPictureSink& sink,
                                  const CPictureDecoder::Options& options)
{
    CPictureDecoder::Result result;
    result.format = CXIMAGE_FORMAT_PNG;
    std::vector<BYTE> scratch;
    auto st = std::make_unique<PngState>();
    st->in = &in;
    st->Connect(sink, options, scratch, result.error);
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
    try {
        result.ok = RunPng(st.get());
    } catch (...) {
        png_destroy_read_struct(&st->png, &st->info, nullptr);
        throw;
    }
    png_destroy_read_struct(&st->png, &st->info, nullptr);
    result.width = st->width;
    result.height = st->height;
    if (!result.ok && !st->tooLarge && !st->sinkStopped) {
        if (st->truncated)
            result.error = kTruncated;
        else
            result.error = Sentence("The PNG picture cannot be read: ", st->message);
    }
    return result;
}

// ---------------------------------------------------------------- GIF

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
    return Sentence("The GIF picture cannot be read: ", text != nullptr ? text : "unknown error");
}

struct GifCloser
{
    void operator()(GifFileType* gif) const
    {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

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
    if (!SizeAllowed(width, height, options, result.error))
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

// ---------------------------------------------------------------- dispatch

bool StartsWith(const unsigned char* head, size_t n, const char* sig, size_t len)
{
    return n >= len && std::memcmp(head, sig, len) == 0;
}

CPictureDecoder::Result Decode(Input& in, const unsigned char* head, size_t n, CPictureSink& sink,
                               const CPictureDecoder::Options& options)
{
    CPictureDecoder::Result result;
    if (n == 0) {
        result.error = "The file is empty.";
        return result;
    }
    try {
        if (n >= 2 && head[0] == 0xFF && head[1] == 0xD8)
            return DecodeJpeg(in, sink, options);
        if (StartsWith(head, n, "\x89PNG\r\n\x1a\n", 8))
            return DecodePng(in, sink, options);
        if (StartsWith(head, n, "GIF87a", 6) || StartsWith(head, n, "GIF89a", 6))
            return DecodeGif(in, sink, options);
    } catch (const std::bad_alloc&) {
        result.error = "There is not enough memory to open this picture.";
        return result;
    }
    result.error = "This file is not a picture Varnolite can open (JPEG, PNG or GIF).";
    return result;
}

} // namespace

CPictureDecoder::Result CPictureDecoder::DecodeFile(const std::string& path, CPictureSink& sink,
                                                    const Options& options)
{
    Result result;
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        result.error = "The file \"" + path + "\" cannot be opened: " + std::strerror(errno) + ".";
        return result;
    }
    // Pictures are read from end to end; large reads save system calls.
    std::setvbuf(file.get(), nullptr, _IOFBF, 256 * 1024);
    Input in;
    in.file = file.get();
    unsigned char head[8] = {};
    size_t n = std::fread(head, 1, sizeof head, file.get());
    if (std::ferror(file.get())) {
        result.error = "The file \"" + path + "\" cannot be read: " + std::strerror(errno) + ".";
        return result;
    }
    if (std::fseek(file.get(), 0, SEEK_SET) != 0) {
        result.error = "The file \"" + path + "\" cannot be read: it is not a regular file.";
        return result;
    }
    return Decode(in, head, n, sink, options);
}

CPictureDecoder::Result CPictureDecoder::DecodeMemory(std::span<const unsigned char> bytes,
                                                      CPictureSink& sink, const Options& options)
{
    Input in;
    in.data = bytes.data();
    in.size = bytes.size();
    return Decode(in, bytes.data(), std::min<size_t>(bytes.size(), 8), sink, options);
}
