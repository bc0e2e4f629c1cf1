/*
 * Turns the rows into a PNG: each row is added to a layout as it comes, the picture's size is
 * checked early against the largest side allowed, and End paints it. The picture is painted in
 * bands of rows into one reused cairo surface, converted from cairo's pixels to PNG bytes and
 * handed to libpng, which writes through the sink. libpng's errors come back by jumping to setjmp
 * in small helpers, and each failure ends as an OutputError carrying a sentence for the user.
 */
#include "core/output/PngWriter.h"

#include <cairo.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

// libpng reports errors by jumping back to a setjmp: the functions that call
// setjmp keep only trivially destructible locals, so no destructor is skipped.

namespace {

// Shared with libpng's callbacks as both their error pointer and their output pointer.
struct PngTarget
{
    png_structp png = nullptr;
    png_infop info = nullptr;
    CByteSink* sink = nullptr;
    std::string* error = nullptr; // the sink's or libpng's sentence
    // The first message libpng reported; fail uses it only when no sink sentence is set.
    char message[256] = {};
};

void PngFail(png_structp png, png_const_charp message)
{
    auto* t = static_cast<PngTarget*>(png_get_error_ptr(png));
    if (t->message[0] == '\0')
        std::snprintf(t->message, sizeof t->message, "%s", message);
    // Never returns: jumps back to the setjmp of whichever helper is running.
    png_longjmp(png, 1);
}

void PngWarn(png_structp, png_const_charp) {}

void PngWrite(png_structp png, png_bytep data, size_t length)
{
    auto* t = static_cast<PngTarget*>(png_get_io_ptr(png));
    bool failed = false;
    try {
        t->sink->Write({reinterpret_cast<const char*>(data), length});
    } catch (const OutputError& e) {
        *t->error = e.what();
        failed = true;
    }
    // png_error is raised only after the handler has finished, so the jump never leaves a catch
    // block.
    if (failed)
        png_error(png, "write");
}

void PngFlush(png_structp) {}

// `pixelsPerMetre` 0 writes no resolution.
bool PngStart(PngTarget* t, png_uint_32 width, png_uint_32 height, bool alpha,
              png_uint_32 pixelsPerMetre)
{
    // setjmp returns nonzero when PngFail jumps back here, and that is reported as false.
    if (setjmp(png_jmpbuf(t->png)))
        return false;
    png_set_write_fn(t->png, t, PngWrite, PngFlush);
    png_set_IHDR(t->png, t->info, width, height, 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // 0 leaves the pHYs chunk out.
    if (pixelsPerMetre > 0)
        png_set_pHYs(t->png, t->info, pixelsPerMetre, pixelsPerMetre, PNG_RESOLUTION_METER);
    png_write_info(t->png, t->info);
    return true;
}

bool PngRows(PngTarget* t, png_bytep* rows, png_uint_32 count)
{
    if (setjmp(png_jmpbuf(t->png)))
        return false;
    png_write_rows(t->png, rows, count);
    return true;
}

bool PngFinish(PngTarget* t)
{
    if (setjmp(png_jmpbuf(t->png)))
        return false;
    png_write_end(t->png, t->info);
    return true;
}

struct PngWriteFree
{
    PngTarget* t;
    // Frees the write and info structs on every exit from DrawBands, normal or thrown.
    ~PngWriteFree() { png_destroy_write_struct(&t->png, &t->info); }
};

} // namespace

// A scale outside 1 to kMaxScale is clamped into that range.
CPngWriter::CPngWriter(CByteSink& sink, const ConversionSettings& settings, int scale)
    : m_sink(sink), m_layout(settings, CArtLayout::GlyphPlacement::WholePixels),
      m_scale(std::clamp(scale, 1, kMaxScale))
{
}

void CPngWriter::CheckSize(long long width, long long height) const
{
    // A width of 0 always passes, so Begin can check the height alone.
    if (width > kMaxSide || height > kMaxSide)
        throw OutputError("The picture would be " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels; a PNG picture is made at most " +
                          std::to_string(kMaxSide) +
                          " pixels on a side. Ask for fewer rows or a smaller scale.");
}

void CPngWriter::Begin(const CellGridSize& size)
{
    if (m_sheet) {
        CheckSize(m_sheet->PixelWidth(), m_sheet->PixelHeight());
        return;
    }
    // The height is known from the rows alone; a row's width once it is laid out.
    m_height = static_cast<long long>(size.rows) * m_layout.LineHeight() * m_scale;
    // m_height is rows × line height × scale: 100 rows of 12-pixel lines at scale 2 give 2400.
    CheckSize(0, m_height);
}

void CPngWriter::Row(const CellRow& row)
{
    m_layout.Add(row);
    if (m_sheet)
        return;
    const double width = m_layout.Lines().back().width * m_scale;
    // Only the newest row's width is tested, and CheckSize is called only when it is over, so that
    // call throws.
    if (width > kMaxSide)
        CheckSize(static_cast<long long>(std::ceil(width)), m_height);
}

void CPngWriter::End()
{
    if (m_sheet) {
        const PrintPage& sheet = *m_sheet;
        const int width = sheet.PixelWidth(), height = sheet.PixelHeight();
        DrawBands(width, height,
                  ArtPlacement::Fit(m_layout.Width(), m_layout.Height(), width, height,
                                    sheet.Margin(sheet.dpi)));
        return;
    }
    const long long width = static_cast<long long>(m_layout.Width()) * m_scale;
    // At least one pixel high, even when the layout has no height.
    const long long height = std::max(1LL, static_cast<long long>(m_layout.Height()) * m_scale);
    CheckSize(width, height);
    DrawBands(static_cast<int>(width), static_cast<int>(height), {double(m_scale), 0, 0});
}

void CPngWriter::DrawBands(int width, int height, const ArtPlacement& placed)
{
    // A band is painted with a margin of a line above and below that is not
    // written: glyphs cut by a surface's edge are filtered a little
    // differently near it, and the margin keeps that out of the picture.
    const long long line =
        std::max(1LL, std::llround(std::ceil(m_layout.LineHeight() * placed.scale)));
    // The margin is one line in pixels, rounded up and at least 1, but never taller than the
    // picture: 12-unit lines at scale 2 give 24.
    const int margin = static_cast<int>(std::min<long long>(line, height));
    // Both cairo formats used here take 4 bytes a pixel, whatever number of PNG channels is
    // written.
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    // A page without a background keeps the picture's alpha.
    const bool alpha = m_layout.Transparent();
    const size_t channels = alpha ? 4 : 3;
    // The band height is what fits in m_bandBytes after both margins, clamped to 1 through height:
    // with 1,048,576 bytes, width 1000 and a 24-pixel margin, 262 − 48 = 214 rows.
    const int bandRows = static_cast<int>(std::clamp<long long>(
        static_cast<long long>(m_bandBytes / rowBytes) - 2 * margin, 1, height));
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24, width,
                                   bandRows + 2 * margin),
        cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw OutputError("There is not enough memory to paint the picture.");
    // One buffer of PNG rows, reused for every band.
    std::vector<png_byte> rgb(static_cast<size_t>(width) * channels * bandRows);
    std::vector<png_bytep> rows(bandRows);
    for (int y = 0; y < bandRows; ++y)
        rows[y] = rgb.data() + static_cast<size_t>(y) * width * channels;

    std::string error;
    PngTarget target;
    target.sink = &m_sink;
    target.error = &error;
    target.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, PngFail, PngWarn);
    if (target.png != nullptr)
        target.info = png_create_info_struct(target.png);
    PngWriteFree freePng{&target};
    // A failed png struct leaves info null as well, so this one test covers both.
    if (target.info == nullptr)
        throw OutputError("There is not enough memory to paint the picture.");
    auto fail = [&]() {
        // The sink's own sentence wins over libpng's message.
        if (error.empty())
            error = std::string("The PNG picture could not be made: ") + target.message + ".";
        throw OutputError(error);
    };
    // Dots per inch over 0.0254 metres an inch: 300 dpi gives 11811 pixels a metre.
    const png_uint_32 pixelsPerMetre =
        m_sheet ? static_cast<png_uint_32>(std::lround(m_sheet->dpi / 0.0254)) : 0;
    if (!PngStart(&target, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), alpha,
                  pixelsPerMetre))
        fail();

    // A glyph may reach past its line's box, so the lines beside what is
    // painted are drawn too.
    constexpr long long kSpill = 1;
    for (int top = 0; top < height; top += bandRows) {
        // The last band may be shorter than the others.
        const int count = std::min(bandRows, height - top);
        // from is negative for the first band, whose top margin lies above the picture.
        const long long from = top - margin, to = top + count + margin;
        {
            // The surface's rows are the picture's from `from` on.
            cairo_surface_set_device_offset(surface.get(), 0, static_cast<double>(-from));
            std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                                  cairo_destroy);
            if (alpha) {
                // The reused surface still holds the last band, so with alpha it is cleared to
                // transparent before drawing.
                cairo_set_operator(cr.get(), CAIRO_OPERATOR_CLEAR);
                cairo_paint(cr.get());
                cairo_set_operator(cr.get(), CAIRO_OPERATOR_OVER);
            } else if (m_sheet) {
                // The margin is the paper's.
                cairo_set_source_rgb(cr.get(), 1, 1, 1);
                cairo_paint(cr.get());
            }
            cairo_translate(cr.get(), placed.x, placed.y);
            cairo_scale(cr.get(), placed.scale, placed.scale);
            // Clipped to the art's box, so nothing is painted into the sheet's margin.
            if (m_sheet) {
                cairo_rectangle(cr.get(), 0, 0, m_layout.Width(), m_layout.Height());
                cairo_clip(cr.get());
            }
            // The band's rows in the layout's lines.
            const double lineHeight = m_layout.LineHeight();
            const long long first = std::max(
                0LL,
                static_cast<long long>(std::floor((from - placed.y) / placed.scale / lineHeight)) -
                    kSpill);
            const long long end = std::max(0LL, static_cast<long long>(std::ceil(
                                                    (to - placed.y) / placed.scale / lineHeight)) +
                                                    kSpill);
            m_layout.Draw(cr.get(), static_cast<size_t>(first), static_cast<size_t>(end));
        }
        // cairo must finish its drawing before its pixel data is read directly.
        cairo_surface_flush(surface.get());
        const unsigned char* pixels = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        // The band's rows start below the top margin, which is painted but never written.
        for (int y = 0; y < count; ++y) {
            const auto* in = reinterpret_cast<const std::uint32_t*>(
                pixels + static_cast<size_t>(y + margin) * stride);
            png_bytep out = rows[y];
            if (alpha) {
                // cairo's colours are premultiplied by their alpha; PNG's are not.
                for (int x = 0; x < width; ++x, out += 4) {
                    const std::uint32_t p = in[x]; // 0xAARRGGBB in native order
                    const unsigned a = p >> 24;
                    auto straight = [a](unsigned v) {
                        // Undoes the premultiplication with rounding: value 64 at alpha 128 gives
                        // (64 × 255 + 64) / 128 = 128; fully transparent pixels become 0.
                        return static_cast<png_byte>(
                            a == 0 ? 0 : std::min(255u, (v * 255 + a / 2) / a));
                    };
                    out[0] = straight((p >> 16) & 0xFF);
                    out[1] = straight((p >> 8) & 0xFF);
                    out[2] = straight(p & 0xFF);
                    out[3] = static_cast<png_byte>(a);
                }
                continue;
            }
            for (int x = 0; x < width; ++x, out += 3) {
                const std::uint32_t p = in[x]; // 0x00RRGGBB in native order
                // The top byte of RGB24 is unused, and red goes first in PNG.
                out[0] = static_cast<png_byte>(p >> 16);
                out[1] = static_cast<png_byte>(p >> 8);
                out[2] = static_cast<png_byte>(p);
            }
        }
        // libpng takes each band's rows as they are made, so only a band of pixels is held at a
        // time.
        if (!PngRows(&target, rows.data(), static_cast<png_uint_32>(count)))
            fail();
    }
    // Writes the closing chunks; a sink failure here also becomes an OutputError through fail.
    if (!PngFinish(&target))
        fail();
}
