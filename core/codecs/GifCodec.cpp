// GIF pictures through giflib: the first frame on its logical screen, or
// every frame of an animation composed on it in turn.

#include "core/codecs/internal/CanvasFrames.h"
#include "core/codecs/internal/PictureCodec.h"

#include <cstring>
#include <memory>

#include <gif_lib.h>

namespace codec {
namespace {

// giflib's read callback: the Input handed to DGifOpen comes back as UserData, a request of zero
// or fewer bytes reads nothing, and a short count is how giflib learns that the data ran out.
int GifRead(GifFileType* gif, GifByteType* out, int n)
{
    auto* in = static_cast<Input*>(gif->UserData);
    return n <= 0 ? 0 : static_cast<int>(in->Read(out, static_cast<size_t>(n)));
}

// A failed read, an end that came too soon, or an input already marked ended all become
// kTruncated, whatever code giflib gives. Any other code becomes giflib's own text through
// PlainReason, or an empty text when giflib has none.
std::string GifMessage(int code, const Input& in)
{
    if (code == D_GIF_ERR_READ_FAILED || code == D_GIF_ERR_EOF_TOO_SOON || in.ended)
        return kTruncated;
    const char* text = GifErrorString(code);
    return PlainReason("GIF", text != nullptr ? text : "");
}

// Deleter for giflib handles held in unique_ptr. The error that DGifCloseFile reports is collected
// but not used.
struct GifCloser
{
    void operator()(GifFileType* gif) const
    {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};

} // namespace

// Decodes only the first frame of the file. It walks the records up to the first image descriptor,
// remembering the transparent index of the last graphics control block seen on the way, then
// checks the size and streams the rows to the sink. Canvas rows and columns outside the frame get
// the background colour.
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

    // Stays NO_TRANSPARENT_COLOR when no graphics control block comes before the first image.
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
        // Record types other than extensions are passed over and the loop reads the next one.
        if (type != EXTENSION_RECORD_TYPE)
            continue;
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) {
            result.error = GifMessage(gif->Error, in);
            return result;
        }
        // ext[0] is the length of the first sub-block; a graphics control block needs four bytes
        // of it.
        if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4) {
            GraphicsControlBlock gcb{};
            if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
                transparent = gcb.TransparentColor;
        }
        // Every sub-block of the extension must be read until ext is null, otherwise the next
        // record type would be read from inside them.
        while (ext != nullptr) {
            if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) {
                result.error = GifMessage(gif->Error, in);
                return result;
            }
        }
    }
    // Fills gif->Image with the first frame's position, size, interlacing and local colour table.
    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
        result.error = GifMessage(gif->Error, in);
        return result;
    }

    const GifImageDesc& desc = gif->Image;
    // Negative fields count as 0, and 64-bit values keep left plus width from overflowing. For
    // example, a 100x80 screen with a frame 20 wide at left 90 gives a canvas 110 wide.
    const std::uint64_t left = static_cast<std::uint64_t>(std::max(0, desc.Left));
    const std::uint64_t topEdge = static_cast<std::uint64_t>(std::max(0, desc.Top));
    const std::uint64_t frameW = static_cast<std::uint64_t>(std::max(0, desc.Width));
    const std::uint64_t frameH = static_cast<std::uint64_t>(std::max(0, desc.Height));
    // The canvas is the logical screen, grown if the first frame sticks out of it.
    const std::uint64_t width = std::max<std::uint64_t>(
        static_cast<std::uint64_t>(std::max(0, gif->SWidth)), left + frameW);
    const std::uint64_t height = std::max<std::uint64_t>(
        static_cast<std::uint64_t>(std::max(0, gif->SHeight)), topEdge + frameH);
    // A frame's local colour table wins over the global one.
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

    // Only an index from 0 to 255 can match a pixel, so any other value means the picture is
    // opaque.
    const bool hasAlpha = transparent >= 0 && transparent < 256;
    GifColorType background{0, 0, 0};
    // The background index is used only when it falls inside the global table; otherwise the
    // background is black.
    if (gif->SColorMap != nullptr && gif->SBackGroundColor < gif->SColorMap->ColorCount)
        background = gif->SColorMap->Colors[gif->SBackGroundColor];

    const auto W = static_cast<DWORD>(width);
    const auto H = static_cast<DWORD>(height);
    if (!sink.Begin(W, H, hasAlpha, false, result.error))
        return result;

    // Paints columns from..to-1 of a row with the background. It is fully transparent when the
    // picture has a transparent index, so the area around the frame shows through.
    auto fillBackground = [&](CPictureSink::RowBuffers row, DWORD from, DWORD to) {
        for (DWORD x = from; x < to; ++x) {
            row.bgr[3 * x] = background.Blue;
            row.bgr[3 * x + 1] = background.Green;
            row.bgr[3 * x + 2] = background.Red;
            if (row.alpha != nullptr)
                row.alpha[x] = hasAlpha ? 0 : 0xFF;
        }
    };
    // Rows above and below the frame are finished first, because the frame loop below only visits
    // rows inside the frame.
    for (DWORD top = 0; top < H; ++top) {
        if ((top < topEdge || top >= topEdge + frameH) && sink.WantsRow(top)) {
            fillBackground(sink.Row(top), 0, W);
            sink.RowDone(top);
        }
    }

    if (frameW > 0 && frameH > 0) {
        std::vector<GifPixelType> line(frameW);
        // Interlaced row order. For a frame 10 rows high the passes give rows 0, 8, then 4, then
        // 2, 6, then 1, 3, 5, 7, 9.
        static const int kStart[] = {0, 4, 2, 1};
        static const int kStep[] = {8, 8, 4, 2};
        const int passes = desc.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const std::uint64_t start = desc.Interlace ? kStart[pass] : 0;
            const std::uint64_t step = desc.Interlace ? kStep[pass] : 1;
            for (std::uint64_t r = start; r < frameH; r += step) {
                // Each line is read before asking whether the sink wants its row, so that the
                // compressed stream stays in step.
                if (DGifGetLine(gif.get(), line.data(), static_cast<int>(frameW)) == GIF_ERROR) {
                    result.error = GifMessage(gif->Error, in);
                    return result;
                }
                const auto top = static_cast<DWORD>(topEdge + r);
                if (!sink.WantsRow(top))
                    continue;
                CPictureSink::RowBuffers row = sink.Row(top);
                // Columns left and right of the frame get the background.
                fillBackground(row, 0, static_cast<DWORD>(left));
                fillBackground(row, static_cast<DWORD>(left + frameW), W);
                for (std::uint64_t i = 0; i < frameW; ++i) {
                    const size_t x = static_cast<size_t>(left + i);
                    const int index = line[i];
                    GifColorType c{0, 0, 0};
                    // An index past the end of the colour table is drawn black.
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

namespace {

// What an animation's frames say before their pixels.
struct FrameControl
{
    // Defaults that apply to a frame with no graphics control block: no delay, no transparency,
    // disposal unspecified.
    int delay = 0; // hundredths of a second
    int transparent = NO_TRANSPARENT_COLOR;
    int disposal = DISPOSAL_UNSPECIFIED;
};

// Reads the records up to the next frame's pixels. False at the file's end
// (`error` empty) or when it cannot be read; `plays` takes a loop count.
bool NextImage(GifFileType* gif, const Input& in, FrameControl& control, int* plays,
               std::string& error)
{
    // Reset on each call, so one frame's control values never carry over to the next frame.
    control = FrameControl{};
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) {
            error = GifMessage(gif->Error, in);
            return false;
        }
        // The end of the file returns false and leaves error as it was.
        if (type == TERMINATE_RECORD_TYPE)
            return false;
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(gif) == GIF_ERROR) {
                error = GifMessage(gif->Error, in);
                return false;
            }
            return true;
        }
        if (type != EXTENSION_RECORD_TYPE)
            continue;
        int code = 0;
        GifByteType* ext = nullptr;
        if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR) {
            error = GifMessage(gif->Error, in);
            return false;
        }
        // The NETSCAPE2.0 application extension carries the loop count in the first sub-block
        // after its name.
        const bool looping = code == APPLICATION_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 11 &&
                             std::memcmp(ext + 1, "NETSCAPE2.0", 11) == 0;
        if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4) {
            GraphicsControlBlock gcb{};
            if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) {
                control.delay = gcb.DelayTime;
                control.transparent = gcb.TransparentColor;
                control.disposal = gcb.DisposalMode;
            }
        }
        bool first = true;
        while (ext != nullptr) {
            if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR) {
                error = GifMessage(gif->Error, in);
                return false;
            }
            // The loop count follows the application's name; browsers play
            // the frames once more than it says, and for ever for 0.
            if (looping && first && ext != nullptr && ext[0] >= 3 && ext[1] == 1 &&
                plays != nullptr) {
                // The loop count is little-endian in bytes 2 and 3. A count of 3 gives 4 plays,
                // and 0 gives 0, meaning the animation never stops.
                const int loops = ext[2] | (ext[3] << 8);
                *plays = loops == 0 ? 0 : loops + 1;
            }
            first = false;
        }
    }
}

// giflib keeps every frame's description until it closes; a long
// animation played for ever must not grow.
void Forget(GifFileType* gif)
{
    // Frees the frames giflib saved so far and empties its list, so memory stays flat across
    // frames.
    GifFreeSavedImages(gif);
    gif->SavedImages = nullptr;
    gif->ImageCount = 0;
}

// Passes over a frame's compressed pixels without decoding them.
bool SkipImage(GifFileType* gif, const Input& in, std::string& error)
{
    // DGifGetCode hands over the first compressed block; DGifGetCodeNext is then called until the
    // block is null, which leaves the reader at the next record.
    int size = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &size, &block) == GIF_ERROR) {
        error = GifMessage(gif->Error, in);
        return false;
    }
    while (block != nullptr) {
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR) {
            error = GifMessage(gif->Error, in);
            return false;
        }
    }
    return true;
}

// Animation reader. Scan holds the whole input and counts the frames once. Each call to Next then
// reads one more frame from a giflib reader over those held bytes and composes it onto the BGRA
// canvas in m_pixels, after undoing the previous frame as its disposal asks. Past the last frame,
// the next call starts over from the first one.
class GifFrames : public CanvasFrames
{
public:
    GifFrames() : CanvasFrames(CXIMAGE_FORMAT_GIF) {}

    // Reads the file through once, passing over the pixels, for its
    // frames, their delays and its size.
    bool Scan(Input& in, const CPictureDecoder::Options& options, std::string& error)
    {
        // The whole input is held so that Start can read it again from its first byte as often as
        // needed.
        if (!m_whole.Open(in, {}, options, error))
            return false;
        std::unique_ptr<GifFileType, GifCloser> gif = Start(error);
        if (!gif)
            return false;
        FrameControl control;
        while (NextImage(gif.get(), m_in, control, &m_plays, error)) {
            // The canvas size comes from the first frame, computed the same way as in DecodeGif.
            if (m_delays.empty()) {
                const GifImageDesc& d = gif->Image;
                m_width = std::max<std::uint64_t>(
                    static_cast<std::uint64_t>(std::max(0, gif->SWidth)),
                    std::uint64_t(std::max(0, d.Left)) + std::uint64_t(std::max(0, d.Width)));
                m_height = std::max<std::uint64_t>(
                    static_cast<std::uint64_t>(std::max(0, gif->SHeight)),
                    std::uint64_t(std::max(0, d.Top)) + std::uint64_t(std::max(0, d.Height)));
                m_firstTransparent = control.transparent >= 0 && control.transparent < 256;
            }
            // One delay is kept per frame, so the size of m_delays is the frame count.
            m_delays.push_back(control.delay);
            if (!SkipImage(gif.get(), m_in, error))
                return false;
            Forget(gif.get());
        }
        // A file with fewer than two frames makes Scan fail with error left empty.
        if (!error.empty() || m_delays.size() < 2)
            return false;
        // The canvas, and what a frame restores when it goes.
        if (!SizeAllowed(m_width, m_height, Holding{8, 8}, options, error))
            return false;
        SetSize(static_cast<DWORD>(m_width), static_cast<DWORD>(m_height));
        return true;
    }

    size_t FrameCount() const override { return m_delays.size(); }
    int Plays() const override { return m_plays; }
    int Delay() const override { return m_delay; }

    bool Next(std::string& error) override
    {
        // On the first call, or once every frame has been shown, the reader restarts from the
        // file's start, the count goes back to zero and the canvas is cleared.
        if (!m_gif || m_index == m_delays.size()) {
            m_gif = Start(error);
            if (!m_gif)
                return false;
            m_index = 0;
            Clear();
        }
        // Applies the previous frame's disposal to its area before this frame draws.
        Dispose();
        FrameControl control;
        // Scan found m_delays.size() frames in these same bytes, so running out before that is
        // reported as an error rather than treated as the end.
        if (!NextImage(m_gif.get(), m_in, control, nullptr, error)) {
            if (error.empty())
                error = "The GIF file changed while it was being read.";
            return false;
        }
        Forget(m_gif.get());
        const GifImageDesc& d = m_gif->Image;
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : m_gif->SColorMap;
        const std::uint64_t left = static_cast<std::uint64_t>(std::max(0, d.Left));
        const std::uint64_t top = static_cast<std::uint64_t>(std::max(0, d.Top));
        const std::uint64_t w = static_cast<std::uint64_t>(std::max(0, d.Width));
        const std::uint64_t h = static_cast<std::uint64_t>(std::max(0, d.Height));
        // Only the part on the canvas shows; the disposal works on it too.
        m_area = {std::min(left, m_width), std::min(top, m_height), std::min(left + w, m_width),
                  std::min(top + h, m_height)};
        m_disposal = control.disposal;
        // The area is saved before drawing so that Dispose, on the next call, can put it back.
        if (m_disposal == DISPOSE_PREVIOUS)
            Save();
        std::vector<GifPixelType> line(w);
        static const int kStart[] = {0, 4, 2, 1};
        static const int kStep[] = {8, 8, 4, 2};
        const int passes = d.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes && w > 0; ++pass) {
            const std::uint64_t start = d.Interlace ? kStart[pass] : 0;
            const std::uint64_t step = d.Interlace ? kStep[pass] : 1;
            for (std::uint64_t r = start; r < h; r += step) {
                // Every line is read, even ones off the canvas, to keep the stream in step.
                if (DGifGetLine(m_gif.get(), line.data(), static_cast<int>(w)) == GIF_ERROR) {
                    error = GifMessage(m_gif->Error, m_in);
                    return false;
                }
                if (top + r >= m_height || map == nullptr)
                    continue;
                // Offset of the frame's first pixel in the row, at four bytes per canvas pixel.
                BYTE* out = m_pixels.data() + ((top + r) * m_width + left) * 4;
                for (std::uint64_t i = 0; i < w && left + i < m_width; ++i, out += 4) {
                    const int index = line[i];
                    // Transparent pixels leave whatever the canvas already holds, which is how
                    // frames build on each other.
                    if (index == control.transparent)
                        continue;
                    GifColorType c{0, 0, 0};
                    if (index < map->ColorCount)
                        c = map->Colors[index];
                    out[0] = c.Blue;
                    out[1] = c.Green;
                    out[2] = c.Red;
                    out[3] = 0xFF;
                }
            }
        }
        ++m_index;
        // The stored hundredths become milliseconds before PlayedDelay: 5 becomes 50.
        m_delay = PlayedDelay(control.delay * 10);
        m_canvas = m_pixels.data();
        return true;
    }

private:
    struct Area
    {
        std::uint64_t left = 0, top = 0, right = 0, bottom = 0;
    };

    // Each start resets m_in over the held bytes, so reading begins at the first byte. m_in must
    // outlive the handle, because giflib reads through a pointer to it.
    std::unique_ptr<GifFileType, GifCloser> Start(std::string& error)
    {
        m_in = Input{};
        m_in.data = m_whole.Bytes().data();
        m_in.size = m_whole.Bytes().size();
        int err = 0;
        std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&m_in, GifRead, &err));
        if (!gif)
            error = GifMessage(err, m_in);
        return gif;
    }

    // The canvas before the first frame, as the still picture shows it.
    void Clear()
    {
        // The background comes from the global table when its index is in range; otherwise it
        // stays at its previous value, black at first.
        if (m_gif->SColorMap != nullptr && m_gif->SBackGroundColor < m_gif->SColorMap->ColorCount)
            m_background = m_gif->SColorMap->Colors[m_gif->SBackGroundColor];
        m_pixels.resize(m_width * m_height * 4);
        for (size_t i = 0; i < m_pixels.size(); i += 4) {
            m_pixels[i] = m_background.Blue;
            m_pixels[i + 1] = m_background.Green;
            m_pixels[i + 2] = m_background.Red;
            // The canvas starts transparent when the first frame has a transparent index, matching
            // the still picture.
            m_pixels[i + 3] = m_firstTransparent ? 0 : 0xFF;
        }
        // A fresh canvas has no disposal waiting for it.
        m_disposal = DISPOSAL_UNSPECIFIED;
    }

    // Copies the area's rows one after another, each (right - left) * 4 bytes, which is the layout
    // Dispose reads them back in.
    void Save()
    {
        m_saved.clear();
        for (std::uint64_t y = m_area.top; y < m_area.bottom; ++y) {
            const BYTE* row = m_pixels.data() + (y * m_width + m_area.left) * 4;
            m_saved.insert(m_saved.end(), row, row + (m_area.right - m_area.left) * 4);
        }
    }

    // What the frame before asked to be done with its area once shown.
    void Dispose()
    {
        const size_t span = (m_area.right - m_area.left) * 4;
        for (std::uint64_t y = m_area.top; y < m_area.bottom; ++y) {
            BYTE* row = m_pixels.data() + (y * m_width + m_area.left) * 4;
            if (m_disposal == DISPOSE_BACKGROUND) {
                for (size_t i = 0; i < span; i += 4) {
                    row[i] = m_background.Blue;
                    row[i + 1] = m_background.Green;
                    row[i + 2] = m_background.Red;
                    row[i + 3] = 0;
                }
            } else if (m_disposal == DISPOSE_PREVIOUS && m_saved.size() >= span) {
                std::memcpy(row, m_saved.data() + (y - m_area.top) * span, span);
            }
        }
        // Cleared so that a disposal is applied only once.
        m_disposal = DISPOSAL_UNSPECIFIED;
    }

    WholeInput m_whole;
    Input m_in;
    std::unique_ptr<GifFileType, GifCloser> m_gif;
    std::uint64_t m_width = 0;
    std::uint64_t m_height = 0;
    bool m_firstTransparent = false;
    int m_plays = 1;
    std::vector<int> m_delays; // hundredths of a second, as stored
    // Counts up to FrameCount, at which point Next starts again from the first frame.
    size_t m_index = 0;        // frames read since the decoder started
    int m_delay = 0;
    GifColorType m_background{0, 0, 0};
    std::vector<BYTE> m_pixels;
    std::vector<BYTE> m_saved;
    // The clipped area of the last frame drawn, the area Save and Dispose work on.
    Area m_area;
    int m_disposal = DISPOSAL_UNSPECIFIED;
};

} // namespace

std::unique_ptr<CPictureFrames> OpenGifFrames(Input& in, const CPictureDecoder::Options& options,
                                              std::string& error)
{
    auto frames = std::make_unique<GifFrames>();
    // A failed Scan, including a file with fewer than two frames, yields no frame reader.
    if (!frames->Scan(in, options, error))
        return nullptr;
    return frames;
}

} // namespace codec
