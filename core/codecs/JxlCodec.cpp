// JPEG XL pictures through libjxl. Pixels arrive through its callback, a
// piece of a row at a time and from several threads, straight into the rows
// the sink wants, which are finished once the frame is complete; nothing
// holds the whole picture. libjxl turns it upright itself.

#include "core/codecs/internal/OrientingSink.h"
#include "core/codecs/internal/PictureCodec.h"

#include <memory>

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

namespace codec {
namespace {

constexpr char kName[] = "JPEG XL";
constexpr size_t kChunk = 256 * 1024;

struct DecoderDestroy
{
    void operator()(JxlDecoder* d) const { JxlDecoderDestroy(d); }
};
struct RunnerDestroy
{
    void operator()(void* r) const { JxlThreadParallelRunnerDestroy(r); }
};

struct Target
{
    std::vector<CPictureSink::RowBuffers> rows; // per shown row; empty buffers when not wanted
    bool alpha = false;
};

// Called concurrently, but never twice for the same pixel.
void TakePixels(void* opaque, size_t x, size_t y, size_t n, const void* pixels)
{
    auto* t = static_cast<Target*>(opaque);
    if (y >= t->rows.size())
        return;
    CPictureSink::RowBuffers row = t->rows[y];
    if (row.bgr == nullptr)
        return;
    row.bgr += x * 3;
    if (row.alpha != nullptr)
        row.alpha += x;
    PutPixels(row, static_cast<const BYTE*>(pixels), static_cast<DWORD>(n),
              t->alpha ? Layout::Rgba : Layout::Rgb);
}

} // namespace

CPictureDecoder::Result DecodeJxl(Input& in, CPictureSink& sink,
                                  const CPictureDecoder::Options& options)
{
    CPictureDecoder::Result result;
    result.format = CXIMAGE_FORMAT_JXL;
    const QuietStandardError quiet;
    std::unique_ptr<JxlDecoder, DecoderDestroy> dec(JxlDecoderCreate(nullptr));
    std::unique_ptr<void, RunnerDestroy> runner(
        JxlThreadParallelRunnerCreate(nullptr, JxlThreadParallelRunnerDefaultNumWorkerThreads()));
    if (!dec || !runner ||
        JxlDecoderSetParallelRunner(dec.get(), JxlThreadParallelRunner, runner.get()) !=
            JXL_DEC_SUCCESS ||
        JxlDecoderSubscribeEvents(dec.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) !=
            JXL_DEC_SUCCESS) {
        result.error = "There is not enough memory to read the picture.";
        return result;
    }

    std::vector<unsigned char> buffer;
    size_t unread = 0; // bytes at the end of `buffer` the decoder has not taken yet
    Target target;
    bool begun = false;
    for (;;) {
        const JxlDecoderStatus status = JxlDecoderProcessInput(dec.get());
        if (status == JXL_DEC_NEED_MORE_INPUT) {
            unread = JxlDecoderReleaseInput(dec.get());
            if (in.ended) {
                result.error = in.readError ? "The picture file cannot be read." : kTruncated;
                return result;
            }
            buffer.erase(buffer.begin(), buffer.end() - static_cast<std::ptrdiff_t>(unread));
            buffer.resize(unread + kChunk);
            buffer.resize(unread + in.Read(buffer.data() + unread, kChunk));
            JxlDecoderSetInput(dec.get(), buffer.data(), buffer.size());
            continue;
        }
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(dec.get(), &info) != JXL_DEC_SUCCESS)
                break;
            // The library keeps the frame's colour planes as floats, and a
            // plane for each extra channel, beside the rows it hands over.
            const Holding holding{0, 12.0 + 4.0 * info.num_extra_channels};
            if (!SizeAllowed(info.xsize, info.ysize, holding, options, result.error))
                return result;
            const bool sideways = info.orientation >= JXL_ORIENT_TRANSPOSE;
            result.width = sideways ? info.ysize : info.xsize;
            result.height = sideways ? info.xsize : info.ysize;
            target.alpha = info.alpha_bits > 0;
            if (options.headerOnly) {
                result.ok = true;
                return result;
            }
            continue;
        }
        if (status == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            // Rows are visited in any order, so the sink keeps them to the end.
            if (!sink.Begin(result.width, result.height, target.alpha, true, result.error))
                return result;
            begun = true;
            target.rows.resize(result.height);
            for (DWORD y = 0; y < result.height; ++y) {
                if (sink.WantsRow(y))
                    target.rows[y] = sink.Row(y);
            }
            const JxlPixelFormat format{target.alpha ? 4u : 3u, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN,
                                        0};
            if (JxlDecoderSetImageOutCallback(dec.get(), &format, TakePixels, &target) !=
                JXL_DEC_SUCCESS)
                break;
            continue;
        }
        if (status == JXL_DEC_FULL_IMAGE && begun) {
            // The first frame of an animation is the picture.
            for (DWORD y = 0; y < result.height; ++y) {
                if (target.rows[y].bgr != nullptr)
                    sink.RowDone(y);
            }
            result.ok = true;
            return result;
        }
        if (status == JXL_DEC_SUCCESS || status == JXL_DEC_ERROR)
            break;
    }
    result.error = Damaged(kName);
    return result;
}

} // namespace codec
