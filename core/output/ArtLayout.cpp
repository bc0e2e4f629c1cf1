/*
 * Lays out rows of cells with Pango on a font map of its own and draws them with cairo. The
 * constructor fixes the face, hinting, line height and baseline, and the cell width when the grid
 * is fixed. Add turns each row into a Line of coloured runs: blanks collapse when cells flow,
 * while on a fixed grid each cell is a run of its own. Draw paints the background and builds each
 * line's Pango layout again as it draws it. Layouts of single characters are cached per instance
 * and shared by Advance, WidestCharacter, Coverage and fixed-grid drawing.
 */
#include "core/output/ArtLayout.h"

#include "core/output/PlainTextWriter.h"
#include "core/page/PageBuilder.h"

#include <fontconfig/fontconfig.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

bool IsHtmlSpace(std::string_view ch)
{
    // The characters that white-space collapsing treats as blanks; "\r\n" can arrive as a single
    // cell.
    return ch == " " || ch == "\t" || ch == "\n" || ch == "\r" || ch == "\r\n" || ch == "\f";
}

// Wraps a free function as a deleter type, so that unique_ptr can release Pango and GLib objects.
template <class T, void (*Free)(T*)> struct Freer
{
    void operator()(T* p) const { Free(p); }
};
template <class T> void GObjectUnref(T* p)
{
    g_object_unref(p);
}

using LayoutPtr = std::unique_ptr<PangoLayout, Freer<PangoLayout, GObjectUnref<PangoLayout>>>;

} // namespace

struct CArtLayout::Glyph
{
    // One character laid out alone, reused every time that character is measured or drawn.
    LayoutPtr layout;
    double advance = 0;
};

struct CArtLayout::Pango
{
    std::unique_ptr<PangoFontMap, Freer<PangoFontMap, GObjectUnref<PangoFontMap>>> fontMap;
    std::unique_ptr<PangoContext, Freer<PangoContext, GObjectUnref<PangoContext>>> context;
    std::unique_ptr<PangoFontDescription, Freer<PangoFontDescription, pango_font_description_free>>
        font;
    std::unordered_map<std::string, Glyph> glyphs; // a fixed grid's characters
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
    : m_pango(std::make_unique<Pango>()), m_background(settings.backgroundColour),
      m_transparent(settings.colour.transparent)
{
    // A function-local static makes the load run once, even when layouts are built on several
    // threads at the same time.
    static const bool fontconfigReady = LoadFontconfig();
    (void)fontconfigReady;
    // A font map of its own: the default one belongs to whichever thread
    // first asked for it.
    m_pango->fontMap.reset(pango_cairo_font_map_new());
    m_pango->context.reset(pango_font_map_create_context(m_pango->fontMap.get()));
    PangoContext* context = m_pango->context.get();
    cairo_font_options_t* options = cairo_font_options_create();
    // Unhinted metrics keep advances at the face's scaled values, so only the
    // round-glyph-positions setting below decides whether glyphs land on whole pixels.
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
    // An absolute size is given in Pango units, so the pixel size is scaled by PANGO_SCALE.
    pango_font_description_set_absolute_size(font, settings.fontSizePx * PANGO_SCALE);
    if (settings.colour.bold)
        pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);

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
    // This comes after the font is set, since WidestCharacter measures with it. A flowing layout
    // keeps 0, which is what Fixed() tests.
    if (settings.colour.grid == GridMode::Fixed) {
        m_cellWidth = settings.colour.cellWidth > 0 ? settings.colour.cellWidth
                                                    : WidestCharacter(settings.text);
    }
}

CArtLayout::~CArtLayout() = default;

std::vector<CArtLayout::Run> CArtLayout::Collapsed(const CellRow& row)
{
    std::vector<Run> runs;
    // Starting as though a blank came just before drops blanks at the start of the row.
    bool lastWasSpace = true; // no blank at the start of a line
    const BYTE* c = row.bgr.data();
    const BYTE* b = row.background.empty() ? nullptr : row.background.data();
    for (std::string_view ch : row.chars) {
        // Packs the cell's blue, green, red bytes as 0xRRGGBB.
        const std::uint32_t rgb = (std::uint32_t{c[2]} << 16) | (std::uint32_t{c[1]} << 8) | c[0];
        c += 3;
        // Without cell backgrounds every run's background is 0, so only the ink splits runs.
        const std::uint32_t background =
            b == nullptr ? 0 : (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[1]} << 8) | b[0];
        if (b != nullptr)
            b += 3;
        const bool space = IsHtmlSpace(ch);
        if (space && lastWasSpace)
            continue;
        lastWasSpace = space;
        // A new run starts whenever ink or background changes; a collapsed blank joins whichever
        // run it falls in.
        if (runs.empty() || runs.back().rgb != rgb || runs.back().background != background)
            runs.push_back({rgb, {}, !row.background.empty(), background});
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
        // Attribute indices are byte offsets into the joined UTF-8 text, taken before and after
        // each run is appended.
        colour->start_index = static_cast<guint>(text.size());
        text += run.text;
        colour->end_index = static_cast<guint>(text.size());
        pango_attr_list_insert(attributes, colour);
    }
    std::unique_ptr<PangoLayout, LayoutUnref> layout(pango_layout_new(m_pango->context.get()));
    pango_layout_set_font_description(layout.get(), m_pango->font.get());
    pango_layout_set_text(layout.get(), text.data(), static_cast<int>(text.size()));
    pango_layout_set_attributes(layout.get(), attributes);
    // The layout takes its own reference to the list, so the local one is released here.
    pango_attr_list_unref(attributes);
    return layout;
}

void CArtLayout::Add(const CellRow& row)
{
    Line line;
    if (Fixed()) {
        // A cell each, blanks included: a tinted blank shows its tint.
        const BYTE* c = row.bgr.data();
        const BYTE* b = row.background.empty() ? nullptr : row.background.data();
        // Both colour pointers step 3 bytes per cell; the background pointer only when the row has
        // backgrounds.
        for (size_t k = 0; k < row.chars.size(); ++k, c += 3) {
            Run run;
            run.rgb = (std::uint32_t{c[2]} << 16) | (std::uint32_t{c[1]} << 8) | c[0];
            if (b != nullptr) {
                run.hasBackground = true;
                run.background = (std::uint32_t{b[2]} << 16) | (std::uint32_t{b[1]} << 8) | b[0];
                b += 3;
            }
            const std::string_view ch = row.chars[k];
            run.text = IsHtmlSpace(ch) ? std::string_view(" ") : ch;
            // Cell k spans k to k + 1 cell widths: with 9-pixel cells, cell 2 covers 18 to 27.
            run.left = static_cast<double>(k) * m_cellWidth;
            run.right = run.left + m_cellWidth;
            line.runs.push_back(std::move(run));
        }
        line.width = static_cast<double>(row.chars.size()) * m_cellWidth;
        m_lines.push_back(std::move(line));
        return;
    }
    line.runs = Collapsed(row);
    const auto layout = MakeLayout(line);
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    // The logical extent includes each glyph's full advance, so the width is what the row takes up
    // on the line, not just its ink.
    line.width = logical.width / double(PANGO_SCALE);
    if (!row.background.empty()) {
        // Where each run starts and ends, for its background.
        PangoLayoutLine* first = pango_layout_get_line_readonly(layout.get(), 0);
        int start = 0;
        for (Run& run : line.runs) {
            int x = 0;
            pango_layout_line_index_to_x(first, start, FALSE, &x);
            run.left = x / double(PANGO_SCALE);
            start += static_cast<int>(run.text.size());
        }
        for (size_t k = 0; k < line.runs.size(); ++k)
            line.runs[k].right = k + 1 < line.runs.size() ? line.runs[k + 1].left : line.width;
    }
    m_lines.push_back(std::move(line));
}

int CArtLayout::Width() const
{
    double widest = 0;
    for (const Line& line : m_lines)
        widest = std::max(widest, line.width);
    // Rounded up to whole pixels and at least 1: a widest line of 120.3 gives 121, and no lines at
    // all gives 1.
    return std::max(1, static_cast<int>(std::ceil(widest)));
}

namespace {

void SetSource(cairo_t* cr, std::uint32_t rgb)
{
    cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                         (rgb & 0xFF) / 255.0);
}

// A run's background, its edges on whole pixels so that neighbours meet
// without a seam.
void FillBackground(cairo_t* cr, const CArtLayout::Run& run, double x, double top, int height)
{
    if (!run.hasBackground)
        return;
    // Both edges are rounded after the line's offset is added, so one run's right edge equals the
    // next run's left edge.
    const double left = std::round(x + run.left), right = std::round(x + run.right);
    SetSource(cr, run.background);
    cairo_rectangle(cr, left, top, right - left, height);
    cairo_fill(cr);
}

} // namespace

const CArtLayout::Glyph& CArtLayout::GlyphOf(std::string_view ch) const
{
    // Each character is laid out once and kept for the layout's life. Const methods add to this
    // cache, so one CArtLayout must not be used from two threads at once.
    auto it = m_pango->glyphs.find(std::string(ch));
    if (it != m_pango->glyphs.end())
        return it->second;
    Glyph glyph;
    glyph.layout.reset(pango_layout_new(m_pango->context.get()));
    pango_layout_set_font_description(glyph.layout.get(), m_pango->font.get());
    pango_layout_set_text(glyph.layout.get(), ch.data(), static_cast<int>(ch.size()));
    PangoRectangle logical;
    pango_layout_get_extents(glyph.layout.get(), nullptr, &logical);
    // The advance is the logical width of the character laid out alone.
    glyph.advance = logical.width / double(PANGO_SCALE);
    return m_pango->glyphs.emplace(std::string(ch), std::move(glyph)).first->second;
}

double CArtLayout::Advance(std::string_view ch) const
{
    return GlyphOf(ch).advance;
}

double CArtLayout::WidestCharacter(const std::string& text) const
{
    // Starting at 1 means a text that is empty or only blanks gives a 1-pixel width.
    double widest = 1;
    for (std::string_view ch : TextCells(text)) {
        if (!IsHtmlSpace(ch))
            widest = std::max(widest, Advance(ch));
    }
    return widest;
}

CoverageProfile CArtLayout::Coverage(std::string_view ch, double cellWidth) const
{
    const Glyph& glyph = GlyphOf(ch);
    // Room beside the cell for ink that overhangs it.
    const int margin = m_lineHeight;
    // A 9-pixel cell with a 17-pixel line draws on 9 + 34 = 43 columns, so ink up to one line
    // height past either side is still counted.
    const int width = static_cast<int>(std::ceil(cellWidth)) + 2 * margin;
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
        cairo_image_surface_create(CAIRO_FORMAT_A8, width, m_lineHeight), cairo_surface_destroy);
    {
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(surface.get()),
                                                              cairo_destroy);
        // Centred as DrawFixedLine centres it: a 9-pixel cell and a 7-pixel advance put the pen 1
        // pixel in from the margin.
        cairo_move_to(cr.get(), margin + std::round((cellWidth - glyph.advance) / 2), m_baseline);
        pango_cairo_show_layout_line(cr.get(),
                                     pango_layout_get_line_readonly(glyph.layout.get(), 0));
    }
    // Cairo's drawing must be flushed before the pixel data is read directly.
    cairo_surface_flush(surface.get());
    const unsigned char* data = cairo_image_surface_get_data(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    CoverageProfile profile;
    // The area is the cell's, not the surface's, so ink in the margins counts toward the cell at
    // 1/area per pixel; widths under 1 count as 1.
    const double area = std::max(1.0, cellWidth) * m_lineHeight;
    double covered = 0;
    for (int y = 0; y < m_lineHeight; ++y) {
        for (int x = 0; x < width; ++x) {
            const int a = data[y * stride + x];
            if (a == 0)
                continue;
            // Rounds alpha 0–255 to the nearest of 32 levels: alpha 128 gives (4096 + 127) / 255 =
            // 16, and 255 gives 32.
            const int level = (a * CoverageProfile::kLevels + 127) / 255;
            profile.share[static_cast<size_t>(level)] += static_cast<float>(1 / area);
            covered += 1 / area;
        }
    }
    // Ink that overhangs a narrow cell can exceed it; the cell is then full.
    if (covered > 1) {
        for (float& s : profile.share)
            s = static_cast<float>(s / covered);
        covered = 1;
    }
    // Whatever the ink did not reach is the uncovered share, which makes the whole profile sum to
    // 1.
    profile.share[0] += static_cast<float>(1 - covered);
    return profile;
}

void CArtLayout::DrawFixedLine(cairo_t* cr, const Line& line, double y) const
{
    // All backgrounds go first, so a glyph that overhangs into the next cell is not painted over
    // by that cell's background.
    for (const Run& run : line.runs)
        FillBackground(cr, run, 0, y, m_lineHeight);
    for (const Run& run : line.runs) {
        // Blanks add nothing beyond their background.
        if (run.text == " ")
            continue;
        const Glyph& glyph = GlyphOf(run.text);
        SetSource(cr, run.rgb);
        cairo_move_to(cr, std::round(run.left + (m_cellWidth - glyph.advance) / 2), y + m_baseline);
        pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(glyph.layout.get(), 0));
    }
}

void CArtLayout::Draw(cairo_t* cr, size_t first, size_t end, Background background) const
{
    // A transparent page gets no background, whatever mode is asked for.
    if (!m_transparent && background != Background::None) {
        cairo_set_source_rgb(cr, GetRValue(m_background) / 255.0, GetGValue(m_background) / 255.0,
                             GetBValue(m_background) / 255.0);
        if (background == Background::ArtBox) {
            cairo_rectangle(cr, 0, 0, Width(), Height());
            cairo_fill(cr);
        } else {
            cairo_paint(cr);
        }
    }
    const double width = Width();
    // Rows past the last line are ignored, so end may exceed the line count.
    for (size_t r = first; r < end && r < m_lines.size(); ++r) {
        const double top = static_cast<double>(r) * m_lineHeight;
        if (Fixed()) {
            DrawFixedLine(cr, m_lines[r], top);
            continue;
        }
        // Each flowing line is centred on the widest: a 200-pixel layout and a 150-pixel line
        // start at x = 25.
        const double x = (width - m_lines[r].width) / 2;
        for (const Run& run : m_lines[r].runs)
            FillBackground(cr, run, x, top, m_lineHeight);
        // The layout is rebuilt from the stored runs here, so only one row's Pango layout exists
        // at a time.
        const auto layout = MakeLayout(m_lines[r]);
        // The layout line is drawn with its baseline at the current point, so the pen goes to the
        // line's top plus the baseline.
        cairo_move_to(cr, x, top + m_baseline);
        pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(layout.get(), 0));
    }
}
