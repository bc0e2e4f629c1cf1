#include "core/output/PdfWriter.h"

#include "core/ProductInfo.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <memory>

namespace {

struct StreamTarget
{
    CByteSink* sink = nullptr;
    std::string error; // the sink's sentence, once it failed
};

cairo_status_t WriteToSink(void* closure, const unsigned char* data, unsigned int length)
{
    auto* target = static_cast<StreamTarget*>(closure);
    if (!target->error.empty())
        return CAIRO_STATUS_WRITE_ERROR;
    try {
        target->sink->Write({reinterpret_cast<const char*>(data), length});
    } catch (const OutputError& e) {
        target->error = e.what();
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

CPdfWriter::CPdfWriter(CByteSink& sink, const ConversionSettings& settings,
                       std::optional<PrintPage> sheet, std::string title)
    // Glyphs at whole pixels as in the PNG, so both print the same art.
    : m_sink(sink), m_layout(settings, CArtLayout::GlyphPlacement::WholePixels), m_sheet(sheet),
      m_title(std::move(title))
{
}

void CPdfWriter::End()
{
    const double artWidth = m_layout.Width(), artHeight = m_layout.Height();
    double pageWidth = 0, pageHeight = 0, margin = 0;
    if (m_sheet) {
        pageWidth = m_sheet->Width(kPointsPerInch);
        pageHeight = m_sheet->Height(kPointsPerInch);
        margin = m_sheet->Margin(kPointsPerInch);
    } else {
        margin = PrintPage{}.Margin(kPointsPerInch);
        const double points = kPointsPerInch / PrintPage::kLayoutPixelsPerInch;
        pageWidth = artWidth * points + 2 * margin;
        pageHeight = artHeight * points + 2 * margin;
    }
    const ArtPlacement placed =
        ArtPlacement::Fit(artWidth, artHeight, pageWidth, pageHeight, margin);

    StreamTarget target{&m_sink, {}};
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_pdf_surface_create_for_stream(WriteToSink, &target, pageWidth, pageHeight),
        cairo_surface_destroy);
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, kProductName);
    if (!m_title.empty())
        cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, m_title.c_str());
    {
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                              cairo_destroy);
        cairo_translate(cr.get(), placed.x, placed.y);
        cairo_scale(cr.get(), placed.scale, placed.scale);
        // The background is the art's; the margin stays the paper's. No clip:
        // the PDF surface keeps a copy of it with every run until the page ends.
        m_layout.Draw(cr.get(), 0, m_layout.Lines().size(), CArtLayout::Background::ArtBox);
    }
    cairo_surface_finish(surface.get());
    if (!target.error.empty())
        throw OutputError(target.error);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw OutputError(std::string("The PDF could not be made: ") +
                          cairo_status_to_string(cairo_surface_status(surface.get())) + ".");
}
