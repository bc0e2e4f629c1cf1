#include "core/output/ArtLayout.h"

#include "core/output/PlainTextWriter.h"

#include <fontconfig/fontconfig.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace {

bool IsHtmlSpace(std::string_view ch)
{
    return ch == " " || ch == "\t" || ch == "\n" || ch == "\r" || ch == "\r\n" || ch == "\f";
}

template <class T, void (*Free)(T*)> struct Freer
{
    void operator()(T* p) const { Free(p); }
};
template <class T> void GObjectUnref(T* p)
{
    g_object_unref(p);
}

} // namespace

struct CArtLayout::Pango
{
    std::unique_ptr<PangoFontMap, Freer<PangoFontMap, GObjectUnref<PangoFontMap>>> fontMap;
    std::unique_ptr<PangoContext, Freer<PangoContext, GObjectUnref<PangoContext>>> context;
    std::unique_ptr<PangoFontDescription, Freer<PangoFontDescription, pango_font_description_free>>
        font;
};

namespace {

// fontconfig's default configuration, loaded once before a font map's own
// loader thread asks for it. Loading it leaves a few hundred bytes of the
// parsed configuration unreachable (fontconfig 2.14); a sanitized build is
// told to look away from that, and only that.
bool LoadFontconfig()
{
#if defined(__SANITIZE_ADDRESS__)
    __lsan_disable();
#endif
    const bool loaded = FcInit();
#if defined(__SANITIZE_ADDRESS__)
    __lsan_enable();
#endif
    return loaded;
}

} // namespace

CArtLayout::CArtLayout(const ConversionSettings& settings, GlyphPlacement placement)
    : m_pango(std::make_unique<Pango>()), m_background(settings.backgroundColour)
{
    static const bool fontconfigReady = LoadFontconfig();
    (void)fontconfigReady;
    // A font map of its own: the default one belongs to whichever thread
    // first asked for it.
    m_pango->fontMap.reset(pango_cairo_font_map_new());
    m_pango->context.reset(pango_font_map_create_context(m_pango->fontMap.get()));
    PangoContext* context = m_pango->context.get();
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    pango_context_set_round_glyph_positions(context, placement == GlyphPlacement::WholePixels);

    m_pango->font.reset(pango_font_description_new());
    PangoFontDescription* font = m_pango->font.get();
    // A page without a face gets the browser's default, a sans-serif face.
    pango_font_description_set_family(font, settings.fontFace.empty() ? "sans-serif"
                                                                      : settings.fontFace.c_str());
    pango_font_description_set_absolute_size(font, settings.fontSizePx * PANGO_SCALE);

    // A normal line is the face's ascent and descent, each rounded, and its
    // line gap shared above and below.
    PangoFontMetrics* metrics = pango_context_get_metrics(context, font, nullptr);
    const int ascent =
        static_cast<int>(std::lround(pango_font_metrics_get_ascent(metrics) / double(PANGO_SCALE)));
    const int descent = static_cast<int>(
        std::lround(pango_font_metrics_get_descent(metrics) / double(PANGO_SCALE)));
    const double height = pango_font_metrics_get_height(metrics) / double(PANGO_SCALE);
    pango_font_metrics_unref(metrics);
    const int gap = std::max(0, static_cast<int>(std::lround(height)) - ascent - descent);
    m_lineHeight = std::max(1, ascent + descent + gap);
    m_baseline = gap / 2 + ascent;
}

CArtLayout::~CArtLayout() = default;

std::vector<CArtLayout::Run> CArtLayout::Collapsed(const CellRow& row)
{
    std::vector<Run> runs;
    bool lastWasSpace = true; // no blank at the start of a line
    const BYTE* c = row.bgr.data();
    for (std::string_view ch : row.chars) {
        const std::uint32_t rgb = (std::uint32_t{c[2]} << 16) | (std::uint32_t{c[1]} << 8) | c[0];
        c += 3;
        const bool space = IsHtmlSpace(ch);
        if (space && lastWasSpace)
            continue;
        lastWasSpace = space;
        if (runs.empty() || runs.back().rgb != rgb)
            runs.push_back({rgb, {}});
        runs.back().text += space ? std::string_view(" ") : ch;
    }
    // Nor at its end.
    if (!runs.empty() && runs.back().text.ends_with(' ')) {
        runs.back().text.pop_back();
        if (runs.back().text.empty())
            runs.pop_back();
    }
    return runs;
}

void CArtLayout::LayoutUnref::operator()(PangoLayout* layout) const
{
    g_object_unref(layout);
}

std::unique_ptr<PangoLayout, CArtLayout::LayoutUnref> CArtLayout::MakeLayout(const Line& line) const
{
    std::string text;
    PangoAttrList* attributes = pango_attr_list_new();
    for (const Run& run : line.runs) {
        PangoAttribute* colour =
            pango_attr_foreground_new(static_cast<guint16>(((run.rgb >> 16) & 0xFF) * 257),
                                      static_cast<guint16>(((run.rgb >> 8) & 0xFF) * 257),
                                      static_cast<guint16>((run.rgb & 0xFF) * 257));
        colour->start_index = static_cast<guint>(text.size());
        text += run.text;
        colour->end_index = static_cast<guint>(text.size());
        pango_attr_list_insert(attributes, colour);
    }
    std::unique_ptr<PangoLayout, LayoutUnref> layout(pango_layout_new(m_pango->context.get()));
    pango_layout_set_font_description(layout.get(), m_pango->font.get());
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    pango_layout_set_attributes(layout.get(), attributes);
    pango_attr_list_unref(attributes);
    return layout;
}

void CArtLayout::Add(const CellRow& row)
{
    Line line;
    line.runs = Collapsed(row);
    PangoRectangle logical;
    pango_layout_get_extents(MakeLayout(line).get(), nullptr, &logical);
    line.width = logical.width / double(PANGO_SCALE);
    m_lines.push_back(std::move(line));
}

int CArtLayout::Width() const
{
    double widest = 0;
    for (const Line& line : m_lines)
        widest = std::max(widest, line.width);
    return std::max(1, static_cast<int>(std::ceil(widest)));
}

void CArtLayout::Draw(cairo_t* cr, size_t first, size_t end) const
{
    cairo_set_source_rgb(cr, GetRValue(m_background) / 255.0, GetGValue(m_background) / 255.0,
                         GetBValue(m_background) / 255.0);
    cairo_paint(cr);
    const double width = Width();
    for (size_t r = first; r < end && r < m_lines.size(); ++r) {
        const auto layout = MakeLayout(m_lines[r]);
        cairo_move_to(cr, (width - m_lines[r].width) / 2,
                      static_cast<double>(r) * m_lineHeight + m_baseline);
        pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout.get(), 0));
    }
}
