// JPEG XL pictures through libjxl. Pixels arrive through its callback, a
// piece of a row at a time and from several threads, straight into the rows
// the sink wants, which are finished once the frame is complete; nothing of
// ours holds the whole picture (libjxl keeps its own frame, counted in the
// budget). libjxl turns it upright itself.
//
// Layers shown for no time are combined into the first frame that shows, and
// each costs the library a pass over the whole canvas: a small file of many
// tiny layers takes minutes. Their headers are counted, from the same bytes
// and ahead of the decoder, and too many are refused.

#include "core/codecs/internal/OrientingSink.h"
#include "core/codecs/internal/PictureCodec.h"

#include <memory>
#include <optional>

#include <jxl/decode.h>
#include <jxl/thread_parallel_runner.h>

namespace codec {
namespace {

constexpr char kName[] = "JPEG XL";
constexpr size_t kChunk = 256 * 1024;

// What libjxl 0.7 holds of a frame while it decodes, whatever it hands over
// through the callback: its colour planes (measured 12.3 bytes a pixel
// lossless, 14.6 lossy) and a plane for each extra channel.
double FrameBytesPerPixel(std::uint32_t extraChannels)
{
    return 15.0 + 4.0 * extraChannels;
}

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

// Reads frame headers only, skipping every frame's data, to tell how much
// combining the layers before the first shown frame takes.
class LayerCount
{
public:
    enum class Verdict { More, Within, Over };

    explicit LayerCount(const CPictureDecoder::Options& options) : m_options(options) {}

    bool Start()
    {
        m_dec.reset(JxlDecoderCreate(nullptr));
        return m_dec &&
               JxlDecoderSubscribeEvents(m_dec.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FRAME) ==
                   JXL_DEC_SUCCESS &&
               JxlDecoderSetCoalescing(m_dec.get(), JXL_FALSE) == JXL_DEC_SUCCESS;
    }

    // The next bytes of the file. Over when the layers seen so far are more
    // work than the budget allows.
    Verdict Take(const unsigned char* data, size_t n)
    {
        m_unread.insert(m_unread.end(), data, data + n);
        JxlDecoderSetInput(m_dec.get(), m_unread.data(), m_unread.size());
        for (;;) {
            const JxlDecoderStatus status = JxlDecoderProcessInput(m_dec.get());
            if (status == JXL_DEC_NEED_MORE_INPUT) {
                const size_t left = JxlDecoderReleaseInput(m_dec.get());
                m_unread.erase(m_unread.begin(),
                               m_unread.end() - static_cast<std::ptrdiff_t>(left));
                return Verdict::More;
            }
            if (status == JXL_DEC_BASIC_INFO) {
                JxlBasicInfo info;
                if (JxlDecoderGetBasicInfo(m_dec.get(), &info) != JXL_DEC_SUCCESS)
                    return Verdict::Within; // the decoder says what is wrong
                m_width = info.xsize;
                m_height = info.ysize;
                m_limit = PixelsWithin(m_options, FrameBytesPerPixel(info.num_extra_channels));
                continue;
            }
            if (status != JXL_DEC_FRAME)
                return Verdict::Within;
            JxlFrameHeader header;
            if (JxlDecoderGetFrameHeader(m_dec.get(), &header) != JXL_DEC_SUCCESS ||
                header.duration > 0 || header.is_last)
                return Verdict::Within;
            // The layer's own pixels, the canvas it is blended onto, and
            // what any frame costs however small.
            constexpr std::uint64_t kFrameCost = 256 * 256;
            m_work += std::uint64_t{header.layer_info.xsize} * header.layer_info.ysize +
                      std::uint64_t{m_width} * m_height + kFrameCost;
            ++m_layers;
            if (m_work > m_limit)
                return Verdict::Over;
        }
    }

    std::string Refusal() const
    {
        return "The picture stacks too many layers before its first frame (at least " +
               std::to_string(m_layers) + " on a canvas of " + std::to_string(m_width) + " x " +
               std::to_string(m_height) +
               " pixels): combining them would take as much work as a picture larger than the " +
               std::to_string(m_options.maxBytes >> 20) + " MB of memory allowed.";
    }

private:
    const CPictureDecoder::Options& m_options;
    std::unique_ptr<JxlDecoder, DecoderDestroy> m_dec;
    std::vector<unsigned char> m_unread;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint64_t m_limit = 0;
    std::uint64_t m_work = 0;
    std::uint64_t m_layers = 0;
};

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

    // Told every byte before the decoder is, until the first shown frame.
    std::optional<LayerCount> layers;
    if (!options.headerOnly) {
        layers.emplace(options);
        if (!layers->Start()) {
            result.error = "There is not enough memory to read the picture.";
            return result;
        }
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
            if (layers) {
                switch (layers->Take(buffer.data() + unread, buffer.size() - unread)) {
                case LayerCount::Verdict::More:
                    break;
                case LayerCount::Verdict::Within:
                    layers.reset();
                    break;
                case LayerCount::Verdict::Over:
                    result.error = layers->Refusal();
                    return result;
                }
            }
            JxlDecoderSetInput(dec.get(), buffer.data(), buffer.size());
            continue;
        }
        if (status == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(dec.get(), &info) != JXL_DEC_SUCCESS)
                break;
            const Holding holding{0, FrameBytesPerPixel(info.num_extra_channels)};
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
