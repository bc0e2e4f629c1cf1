/*
 * Paints laid-out rows with cairo and feeds each frame to libwebp's animation encoder. Begin
 * clears the layout and checks the height the rows will need, and Row adds the cells. The first
 * End measures the width, checks the size and the memory, and calls Start, which builds the
 * surface, picture and encoder that later frames reuse. Each End converts the surface into WebP's
 * pixel order and adds a frame. Once the expected number of frames has ended, Finish assembles the
 * file, writes it and drops the encoder.
 */
#include "core/output/WebpWriter.h"

#include <cairo.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <cmath>
#include <string>

// Owns the native objects for one file, and its destructor releases whichever of them were made,
// so a throw part way through Start or End leaves none behind.
struct CWebpWriter::Encoder
{
    WebPAnimEncoder* encoder = nullptr;
    cairo_surface_t* surface = nullptr;
    WebPPicture picture;
    WebPConfig config;
    ~Encoder()
    {
        WebPPictureFree(&picture);
        if (surface != nullptr)
            cairo_surface_destroy(surface);
        if (encoder != nullptr)
            WebPAnimEncoderDelete(encoder);
    }
};

namespace {

[[noreturn]] void NoMemory()
{
    throw OutputError("There is not enough memory to paint the picture.");
}

} // namespace

// Glyphs are placed on whole pixels, and a scale below 1 is raised to 1.
CWebpWriter::CWebpWriter(CByteSink& sink, const ConversionSettings& settings, int scale,
                         std::uint64_t maxBytes)
    : m_sink(sink), m_layout(settings, CArtLayout::GlyphPlacement::WholePixels),
      m_scale(std::max(1, scale)), m_maxBytes(maxBytes)
{
}

CWebpWriter::~CWebpWriter() = default;

void CWebpWriter::ExpectFrames(size_t count, int plays)
{
    // A count of 0 still expects one frame, and a negative play count becomes 0, which loops for
    // ever.
    m_expected = std::max<size_t>(1, count);
    m_plays = std::max(0, plays);
}

void CWebpWriter::Begin(const CellGridSize& size)
{
    m_layout.Clear();
    // Only the height is known before the rows arrive. For example, 500 rows of 20 px at scale 4
    // make 40000 px, which is over 16383, so the picture is refused before any row is laid out.
    const long long height = static_cast<long long>(size.rows) * m_layout.LineHeight() * m_scale;
    if (height > kMaxSide)
        throw OutputError("The picture would be " + std::to_string(height) +
                          " pixels high; a WebP picture is made at most " +
                          std::to_string(kMaxSide) +
                          " pixels on a side. Ask for fewer rows or a smaller scale.");
}

void CWebpWriter::Row(const CellRow& row)
{
    m_layout.Add(row);
}

void CWebpWriter::Start(int width, int height)
{
    m_width = width;
    m_height = height;
    m_encoder = std::make_unique<Encoder>();
    Encoder& e = *m_encoder;
    if (!WebPPictureInit(&e.picture) || !WebPConfigInit(&e.config))
        NoMemory();
    // Letters have hard edges and few colours: lossless keeps them and is small.
    e.config.lossless = 1;
    // In lossless mode, quality and method set how hard the encoder works to shrink the file; the
    // low values here favour speed.
    e.config.quality = 50;
    e.config.method = 1;
    e.picture.use_argb = 1;
    e.picture.width = width;
    e.picture.height = height;
    if (!WebPPictureAlloc(&e.picture))
        NoMemory();
    // An opaque background needs no alpha, so RGB24 is used, and the conversion below overwrites
    // its unused top byte.
    e.surface = cairo_image_surface_create(
        m_layout.Transparent() ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(e.surface) != CAIRO_STATUS_SUCCESS)
        NoMemory();
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options))
        NoMemory();
    options.anim_params.loop_count = m_plays;
    e.encoder = WebPAnimEncoderNew(width, height, &options);
    if (e.encoder == nullptr)
        NoMemory();
}

void CWebpWriter::End()
{
    // Only the first frame sizes the picture; every later frame is painted at the first frame's
    // m_width and m_height.
    if (!m_encoder) {
        const long long width = static_cast<long long>(m_layout.Width()) * m_scale;
        const long long height = std::max(1LL, static_cast<long long>(m_layout.Height()) * m_scale);
        if (width > kMaxSide || height > kMaxSide)
            throw OutputError("The picture would be " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels; a WebP picture is made at most " +
                              std::to_string(kMaxSide) +
                              " pixels on a side. Ask for fewer rows or a smaller scale.");
        // The product is computed in double so a large picture cannot overflow. For example, 2000
        // x 1000 pixels at 40 bytes is 80,000,000 bytes, about 76 MB, which is under the default
        // 512 MB.
        const double needed =
            static_cast<double>(width) * static_cast<double>(height) * kBytesPerPixel;
        if (needed > static_cast<double>(m_maxBytes))
            throw OutputError("The WebP picture would be " + std::to_string(width) + " x " +
                              std::to_string(height) + " pixels, which takes about " +
                              std::to_string(static_cast<long long>(needed) >> 20) +
                              " MB of memory to make, more than the " +
                              std::to_string(m_maxBytes >> 20) +
                              " MB allowed. Ask for fewer rows or a smaller scale, or allow more "
                              "with --max-memory.");
        Start(static_cast<int>(width), static_cast<int>(height));
    }
    Encoder& e = *m_encoder;
    m_layout.Paint(e.surface, 0, {static_cast<double>(m_scale), 0, 0}, false);
    const unsigned char* pixels = cairo_image_surface_get_data(e.surface);
    const int stride = cairo_image_surface_get_stride(e.surface);
    const bool alpha = m_layout.Transparent();
    for (int y = 0; y < m_height; ++y) {
        const auto* in =
            reinterpret_cast<const std::uint32_t*>(pixels + static_cast<size_t>(y) * stride);
        std::uint32_t* out = e.picture.argb + static_cast<size_t>(y) * e.picture.argb_stride;
        for (int x = 0; x < m_width; ++x) {
            const std::uint32_t p = in[x];
            if (!alpha) {
                // RGB24 leaves the top byte undefined, so it is forced to full opacity.
                out[x] = p | 0xFF000000u;
                continue;
            }
            // cairo's colours are premultiplied by their alpha; WebP's are not.
            const unsigned a = p >> 24;
            auto straight = [a](unsigned v) {
                // Undoes the premultiplication with rounding: a = 128 and v = 64 give (16320 + 64)
                // / 128 = 128. An alpha of 0 gives 0, and the result is capped at 255.
                return a == 0 ? 0u : std::min(255u, (v * 255 + a / 2) / a);
            };
            out[x] = (a << 24) | (straight((p >> 16) & 0xFF) << 16) |
                     (straight((p >> 8) & 0xFF) << 8) | straight(p & 0xFF);
        }
    }
    if (!WebPAnimEncoderAdd(e.encoder, &e.picture, m_timestamp, &e.config))
        throw OutputError("The WebP picture could not be made: " +
                          std::string(WebPAnimEncoderGetError(e.encoder)) + ".");
    // The encoder needs rising timestamps, so a delay of 0 or less still advances by 1 ms.
    m_timestamp += std::max(1, m_delay);
    // The file is written once the count given to ExpectFrames is reached, and not before.
    if (++m_ended == m_expected)
        Finish();
}

void CWebpWriter::Finish()
{
    Encoder& e = *m_encoder;
    WebPData data;
    // Assembling puts the whole file into `data` at once, which is why nothing reaches the sink
    // until the last frame.
    WebPDataInit(&data);
    // The last frame's delay is the time of the end.
    if (!WebPAnimEncoderAdd(e.encoder, nullptr, m_timestamp, nullptr) ||
        !WebPAnimEncoderAssemble(e.encoder, &data))
        throw OutputError("The WebP picture could not be made: " +
                          std::string(WebPAnimEncoderGetError(e.encoder)) + ".");
    // The guard frees the assembled bytes even if the sink's Write throws.
    struct Clear
    {
        WebPData* data;
        ~Clear() { WebPDataClear(data); }
    } clear{&data};
    m_sink.Write({reinterpret_cast<const char*>(data.bytes), data.size});
    m_encoder.reset();
}
