#include "core/output/PngWriter.h"

#include <cairo.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

CPngWriter::CPngWriter(CByteSink& sink, const ConversionSettings& settings, int scale)
    : m_sink(sink), m_layout(settings, CArtLayout::GlyphPlacement::WholePixels),
      m_scale(std::clamp(scale, 1, kMaxScale))
{
}

void CPngWriter::End()
{
    const long long width = static_cast<long long>(m_layout.Width()) * m_scale;
    const long long height = static_cast<long long>(m_layout.Height()) * m_scale;
    if (width > kMaxSide || height > kMaxSide)
        throw OutputError("The picture would be " + std::to_string(width) + " x " +
                          std::to_string(height) + " pixels; a PNG picture is made at most " +
                          std::to_string(kMaxSide) +
                          " pixels on a side. Ask for fewer rows or a smaller scale.");
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(m_layout.Transparent() ? CAIRO_FORMAT_ARGB32
                                                          : CAIRO_FORMAT_RGB24,
                                   static_cast<int>(width), static_cast<int>(height)),
        cairo_surface_destroy);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw OutputError("There is not enough memory to paint the picture.");
    {
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                              cairo_destroy);
        cairo_scale(cr.get(), m_scale, m_scale);
        m_layout.Draw(cr.get());
    }
    cairo_surface_flush(surface.get());

    struct Target
    {
        CByteSink* sink;
        std::optional<std::string> error;
    } target{&m_sink, std::nullopt};
    // The sink's failure cannot cross cairo's C frames: it is kept and raised after.
    auto write = [](void* closure, const unsigned char* data, unsigned int length) {
        auto* t = static_cast<Target*>(closure);
        try {
            t->sink->Write({reinterpret_cast<const char*>(data), length});
        } catch (const OutputError& e) {
            t->error = e.what();
            return CAIRO_STATUS_WRITE_ERROR;
        }
        return CAIRO_STATUS_SUCCESS;
    };
    const cairo_status_t status = cairo_surface_write_to_png_stream(surface.get(), write, &target);
    if (target.error)
        throw OutputError(*target.error);
    if (status != CAIRO_STATUS_SUCCESS)
        throw OutputError(std::string("The PNG picture could not be made: ") +
                          cairo_status_to_string(status) + ".");
}
