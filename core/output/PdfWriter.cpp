#include "core/output/PdfWriter.h"

#include "core/ProductInfo.h"
#include "core/output/StringSink.h"

#include <cairo-pdf.h>
#include <cairo.h>
// qpdf's own pointers are std::shared_ptr.
#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pl_Function.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>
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

// Where each band of lines starts: a band holds about `runs` runs, at least
// a line. cairo keeps every run of a page until the page ends, so a page
// of the whole art would take memory in proportion to the art.
std::vector<size_t> BandStarts(const std::vector<CArtLayout::Line>& lines, size_t runs)
{
    std::vector<size_t> starts{0};
    size_t inBand = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (inBand > 0 && inBand + lines[i].runs.size() > runs) {
            starts.push_back(i);
            inBand = 0;
        }
        inBand += lines[i].runs.size();
    }
    return starts;
}

// The pages of `pdf`, each a band of the art on a page of the same size, as
// one page: each band becomes a form drawn in turn, so the letters stay
// text and the faces are shared.
void StackPages(const std::string& pdf, CByteSink& sink)
{
    QPDF document;
    document.setSuppressWarnings(true);
    document.processMemoryFile("art", pdf.data(), pdf.size());
    QPDFPageDocumentHelper pages(document);
    std::vector<QPDFPageObjectHelper> bands = pages.getAllPages();
    QPDFObjectHandle forms = QPDFObjectHandle::newDictionary();
    std::string content;
    for (size_t i = 0; i < bands.size(); ++i) {
        const std::string name = "/Band" + std::to_string(i);
        forms.replaceKey(name, bands[i].getFormXObjectForPage());
        content += "q " + name + " Do Q\n";
    }
    QPDFObjectHandle resources = QPDFObjectHandle::newDictionary();
    resources.replaceKey("/XObject", forms);
    QPDFObjectHandle page = QPDFObjectHandle::newDictionary();
    page.replaceKey("/Type", QPDFObjectHandle::newName("/Page"));
    page.replaceKey("/MediaBox", bands[0].getObjectHandle().getKey("/MediaBox").shallowCopy());
    page.replaceKey("/Resources", resources);
    page.replaceKey("/Contents", QPDFObjectHandle::newStream(&document, content));
    pages.addPage(QPDFPageObjectHelper(document.makeIndirectObject(page)), false);
    for (const QPDFPageObjectHelper& band : bands)
        pages.removePage(band);

    Pl_Function out("art", nullptr, [&sink](unsigned char const* data, size_t length) {
        sink.Write({reinterpret_cast<const char*>(data), length});
    });
    QPDFWriter writer(document);
    writer.setOutputPipeline(&out);
    writer.write();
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
    const std::vector<CArtLayout::Line>& lines = m_layout.Lines();
    std::vector<size_t> starts = BandStarts(lines, m_bandRuns);
    starts.push_back(lines.size());

    // A band a page, stacked into one page afterwards when there are several.
    const bool stacked = starts.size() > 2;
    CStringSink bands;
    StreamTarget target{stacked ? static_cast<CByteSink*>(&bands) : &m_sink, {}};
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
        for (size_t b = 0; b + 1 < starts.size(); ++b) {
            if (b > 0)
                cairo_show_page(cr.get());
            // The background is the art's; the margin stays the paper's.
            m_layout.Draw(cr.get(), starts[b], starts[b + 1],
                          b == 0 ? CArtLayout::Background::ArtBox : CArtLayout::Background::None);
        }
    }
    cairo_surface_finish(surface.get());
    if (!target.error.empty())
        throw OutputError(target.error);
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
        throw OutputError(std::string("The PDF could not be made: ") +
                          cairo_status_to_string(cairo_surface_status(surface.get())) + ".");
    if (!stacked)
        return;
    surface.reset();
    try {
        StackPages(bands.Bytes(), m_sink);
    } catch (const OutputError&) {
        throw;
    } catch (const std::exception& e) {
        throw OutputError(std::string("The PDF could not be made: ") + e.what() + ".");
    }
}
