// Draws every skin bitmap, the icon and the cursor of Varnolite and writes them
// into res/ as the Windows files the program embeds.
//
//   draw_artwork <res dir>                write the files, add missing list lines
//   draw_artwork --check <res dir>        verify the files the list names
//   draw_artwork --preview <res dir> <png prefix>
//                                         compose the main window and the crop
//                                         dialog from the files, for a look
//
// The controls copy these bitmaps opaque onto backgrounds they fill
// themselves (buttons on grey 214, sliders on 200/200/210), so every edge
// pixel is blended against the colour that will lie beside it on screen.

#include "core/ProductInfo.h"
#include "tools/artwork/WinImageFiles.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using art::Image;
using art::Rgba;

// ---------------------------------------------------------------- colours

struct Colour
{
    // Channels are fractions from 0 to 1, the range cairo's colour calls take; the helpers below
    // divide 0..255 values by 255 to get them.
    double r, g, b;
};

// Splits a 0xRRGGBB value into three channels by shifting and masking; 0x102030, for instance,
// gives 16/255, 32/255 and 48/255.
constexpr Colour Hex(unsigned v)
{
    return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}
// One value for all three channels: Grey(214) gives about 0.839 in each, the colour the buttons
// fill behind their bitmaps.
constexpr Colour Grey(int v)
{
    return {v / 255.0, v / 255.0, v / 255.0};
}
constexpr Colour Rgb(int r, int g, int b)
{
    return {r / 255.0, g / 255.0, b / 255.0};
}

// Linear blend per channel: t = 0 gives a, t = 1 gives b and 0.5 the midpoint; the preview keeps t
// below 1 for its text grid.
Colour Mix(Colour a, Colour b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Backgrounds the controls fill before copying their bitmaps.
constexpr Colour kBody = Grey(214);
// The slider's own fill; the thumb and channel bitmaps are drawn on it, and --check expects it at
// their corners and edge rows.
constexpr Colour kSliderBack = Rgb(200, 200, 210);
// Colour of the recess line around the preview browser and of the dark frame the preview draws
// around the picture panel.
constexpr Colour kPanelFrame = Grey(90);

// The house colours.
constexpr Colour kBandTop = Hex(0x485A70);
constexpr Colour kBandBottom = Hex(0x2A3542);
constexpr Colour kBandHighlight = Hex(0x6A7D95);
constexpr Colour kBandEdge = Hex(0x222B36);
// The accent used for the lines under both title bands, the slider thumb's dot and the checked
// box.
constexpr Colour kAccent = Hex(0x2AA7C9);
constexpr Colour kAccentDark = Hex(0x1B7E9B);
constexpr Colour kAccentLight = Hex(0x7FD6EE);
constexpr Colour kLightBandTop = Hex(0xF1F4F8);
constexpr Colour kLightBandBottom = Hex(0xCBD5E0);
constexpr Colour kGlyph = Hex(0xF5F8FB);
constexpr Colour kInk = Hex(0x505A66);

// The little picture of the brand: a sky, a sun and hills in nine cells,
// painted by the nine letters of the name in the larger icons.
constexpr Colour kMosaic[9] = {Hex(0x4FB3E8), Hex(0x6CC6F0), Hex(0xFFD23F),
                               Hex(0x3B9FD3), Hex(0xFFB347), Hex(0xFF8C42),
                               Hex(0x2E9E6A), Hex(0x46B978), Hex(0x2A8C5A)};
// One letter per mosaic cell, in the same row-major order as kMosaic, so PaintIcon draws letter i
// in colour i.
constexpr const char* kMosaicLetters[9] = {"V", "A", "R", "N", "O", "L", "I", "T", "E"};

// ---------------------------------------------------------------- canvas

struct SurfaceFree
{
    // Deleters let std::unique_ptr release cairo and Pango objects at scope end; each calls the
    // library's own release function.
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct ContextFree
{
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
struct LayoutFree
{
    // Pango layouts are GObjects, so they are released by dropping a reference rather than by a
    // destroy call.
    void operator()(PangoLayout* l) const { g_object_unref(l); }
};
struct FontFree
{
    void operator()(PangoFontDescription* f) const { pango_font_description_free(f); }
};
struct PatternFree
{
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};

// Device pixels per logical pixel of the artwork being drawn: 1, or 2 and 3
// for scaled screens. Every drawing function works in logical pixels.
int g_scale = 1;

// Wraps an ARGB32 image surface and a cairo context on it; drawing goes through cr(), and ToImage
// converts the result to the straight-alpha Image the art:: writers take.
class Canvas
{
public:
    // A canvas of w × h logical pixels, that is w·scale × h·scale pixels.
    Canvas(int w, int h, int scale = g_scale)
        : width(w * scale), height(h * scale),
          surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
          context(cairo_create(surface.get()))
    {
        // With this scale every drawing call works in logical pixels: at scale 2 a 16 × 16 canvas
        // is a 32 × 32 surface and FillRect(0, 0, 16, 16) still covers all of it.
        cairo_scale(context.get(), scale, scale);
    }
    // The context stays owned by the canvas; callers must not destroy it.
    cairo_t* cr() const { return context.get(); }

    // Reads the surface back pixel by pixel, undoing cairo's premultiplied alpha; the Image has
    // width × height device pixels.
    Image ToImage() const
    {
        // Pending drawing must reach the pixel memory before that memory is read directly.
        cairo_surface_flush(surface.get());
        const unsigned char* data = cairo_image_surface_get_data(surface.get());
        // Rows can be padded, so each row starts at y · stride, not at y · 4 · width.
        const int stride = cairo_image_surface_get_stride(surface.get());
        Image img(width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // cairo keeps each ARGB32 pixel as a native-endian 32-bit word with alpha in the
                // top byte, so the pixel is read as one word, not byte by byte.
                uint32_t v;
                std::memcpy(&v, data + y * stride + 4 * x, 4);
                const int a = v >> 24;
                auto un = [a](int c) {
                    // Divides by alpha with rounding and clamps at 255; for a = 128 and a stored
                    // 64 it gives (16320 + 64) / 128 = 128. Fully transparent pixels become black
                    // with alpha 0.
                    return static_cast<uint8_t>(a == 0 ? 0 : std::min(255, (c * 255 + a / 2) / a));
                };
                img.at(x, y) = Rgba{un((v >> 16) & 0xFF), un((v >> 8) & 0xFF), un(v & 0xFF),
                                    static_cast<uint8_t>(a)};
            }
        return img;
    }

    // Copies an Image onto this canvas with its top-left at (dx, dy) in the canvas's user space,
    // blending by the image's alpha with cairo's default over operator.
    void Put(const Image& img, int dx, int dy)
    {
        // The temporary surface is made at scale 1 because the image's pixels are already device
        // pixels.
        Canvas tmp(img.width, img.height, 1);
        cairo_surface_flush(tmp.surface.get());
        unsigned char* data = cairo_image_surface_get_data(tmp.surface.get());
        const int stride = cairo_image_surface_get_stride(tmp.surface.get());
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const Rgba& p = img.at(x, y);
                // Premultiplies with rounding: a channel of 255 at alpha 128 becomes (32640 + 127)
                // / 255 = 128.
                auto pm = [&p](int c) { return static_cast<uint32_t>((c * p.a + 127) / 255); };
                const uint32_t v =
                    static_cast<uint32_t>(p.a) << 24 | pm(p.r) << 16 | pm(p.g) << 8 | pm(p.b);
                std::memcpy(data + y * stride + 4 * x, &v, 4);
            }
        // Tells cairo the pixel memory was written directly, so it drops anything cached before
        // painting from it.
        cairo_surface_mark_dirty(tmp.surface.get());
        // Saving and restoring leaves the caller's source colour or pattern unchanged after the
        // paint.
        cairo_save(cr());
        cairo_set_source_surface(cr(), tmp.surface.get(), dx, dy);
        cairo_paint(cr());
        cairo_restore(cr());
    }

    // The raw surface, for writing a PNG or using as a paint source; ownership stays with the
    // canvas.
    cairo_surface_t* Surface() const { return surface.get(); }

    // Device pixels. Declared before the two smart pointers, so they are initialised first and the
    // constructor can size the surface from them.
    const int width, height;

private:
    std::unique_ptr<cairo_surface_t, SurfaceFree> surface;
    std::unique_ptr<cairo_t, ContextFree> context;
};

// Sets the source for the next fill or stroke; fully opaque unless alpha is given.
void SetColour(cairo_t* cr, Colour c, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha);
}

// Adds a rectangle to the path and fills it at once, which also consumes the path.
void FillRect(cairo_t* cr, double x, double y, double w, double h, Colour c, double alpha = 1.0)
{
    cairo_rectangle(cr, x, y, w, h);
    SetColour(cr, c, alpha);
    cairo_fill(cr);
}

// Adds a closed rounded rectangle as a new sub-path without filling it, so the caller chooses to
// fill, stroke or clip.
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // The radius is clamped to half the shorter side, which keeps the arcs from crossing; a radius
    // of 5 on the 10-high thumb outline stays 5 and makes both ends semicircles.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    // Four quarter arcs clockwise from the top-right corner; cairo joins each arc to the previous
    // point with a straight line, and those lines are the straight edges.
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Fills the current path with a vertical gradient from y0 to y1.
void FillVertical(cairo_t* cr, double y0, double y1, Colour top, Colour bottom, bool keep = false)
{
    // The gradient varies along y only, so every column of the fill gets the same colours and the
    // result is horizontally uniform.
    std::unique_ptr<cairo_pattern_t, PatternFree> p(cairo_pattern_create_linear(0, y0, 0, y1));
    cairo_pattern_add_color_stop_rgb(p.get(), 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p.get(), 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p.get());
    // keep preserves the path so the same outline can be stroked as a border straight after, as
    // the bars, boxes and icon do.
    keep ? cairo_fill_preserve(cr) : cairo_fill(cr);
}

// Draws text with its top-left corner at (x, y); returns its logical width.
double Text(cairo_t* cr, const std::string& text, const char* font, double x, double y, Colour c,
            double alpha = 1.0, bool underline = false)
{
    // A layout bound to this context measures and draws through its current transformation, so at
    // scale 2 the text doubles along with everything else.
    std::unique_ptr<PangoLayout, LayoutFree> layout(pango_cairo_create_layout(cr));
    std::unique_ptr<PangoFontDescription, FontFree> desc(pango_font_description_from_string(font));
    pango_layout_set_font_description(layout.get(), desc.get());
    // Underlining goes through Pango markup, so in that case the text is parsed as markup rather
    // than set as plain text.
    if (underline) {
        std::string markup = "<u>" + text + "</u>";
        pango_layout_set_markup(layout.get(), markup.c_str(), -1);
    } else {
        pango_layout_set_text(layout.get(), text.c_str(), -1);
    }
    PangoRectangle ink, logical;
    // Logical extents cover the font's full line height and advance, so the returned width and the
    // sizes from TextSize align text by its line box, not by its inked pixels.
    pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
    cairo_move_to(cr, x, y);
    SetColour(cr, c, alpha);
    // Pango draws the layout with its top-left at the current point, which is why (x, y) is the
    // top-left corner.
    pango_cairo_show_layout(cr, layout.get());
    return logical.width;
}

// Same measurement as Text without drawing; callers use it to right-align or centre text, such as
// ending "A tool by" at x 108.
std::pair<double, double> TextSize(cairo_t* cr, const std::string& text, const char* font)
{
    std::unique_ptr<PangoLayout, LayoutFree> layout(pango_cairo_create_layout(cr));
    std::unique_ptr<PangoFontDescription, FontFree> desc(pango_font_description_from_string(font));
    pango_layout_set_font_description(layout.get(), desc.get());
    pango_layout_set_text(layout.get(), text.c_str(), -1);
    PangoRectangle ink, logical;
    pango_layout_get_pixel_extents(layout.get(), &ink, &logical);
    return {logical.width, logical.height};
}

// The program's own lettering on the face and the preview's stand-in for the
// platform's default GUI font.
constexpr const char* kUiFont = "DejaVu Sans 8";
// Pango font description strings: family, style, then a size in points unless a px suffix is
// given, as in the icon's letters.
constexpr const char* kUiFontBold = "DejaVu Sans Bold 8";

// ---------------------------------------------------------------- shared parts

constexpr int kBandHeight = 26; // the drag band of the main window

// Dark title band of the main window, its accent line and the shadow it casts
// on the body. Horizontally uniform, so any slice of it is the band.
void MainBand(cairo_t* cr, double w)
{
    // The rectangle becomes the path that FillVertical fills and consumes.
    cairo_rectangle(cr, 0, 0, w, kBandHeight);
    FillVertical(cr, 0, kBandHeight, kBandTop, kBandBottom);
    // A highlight row over the top of the gradient, then two accent rows at 26 and 27 directly
    // under the band.
    FillRect(cr, 0, 0, w, 1, kBandHighlight);
    FillRect(cr, 0, kBandHeight, w, 1, kAccent);
    FillRect(cr, 0, kBandHeight + 1, w, 1, kAccentDark);
    // Four shadow rows, 28 to 31, fading out at alpha 0.16, 0.12, 0.08 and 0.04 over the body.
    for (int i = 0; i < 4; ++i)
        FillRect(cr, 0, kBandHeight + 2 + i, w, 1, Grey(0), 0.16 * (4 - i) / 4);
}

// Light title band of the crop dialog, where the title is drawn in black.
constexpr int kCropBandHeight = 28;
// Like MainBand but 28 rows tall, with no top highlight and three shadow rows, 30 to 32, at 0.12,
// 0.08 and 0.04.
void CropBand(cairo_t* cr, double w)
{
    cairo_rectangle(cr, 0, 0, w, kCropBandHeight);
    FillVertical(cr, 0, kCropBandHeight, kLightBandTop, kLightBandBottom);
    FillRect(cr, 0, kCropBandHeight, w, 1, kAccent);
    FillRect(cr, 0, kCropBandHeight + 1, w, 1, kAccentDark);
    for (int i = 0; i < 3; ++i)
        FillRect(cr, 0, kCropBandHeight + 2 + i, w, 1, Grey(0), 0.12 * (3 - i) / 3);
}

// Nine coloured cells: the brand mark in the title band and the small icons.
void Mosaic(cairo_t* cr, double x, double y, double cell, double gap, double radius)
{
    // Cells go row by row, i % 3 giving the column and i / 3 the row, so kMosaic[i] lands in
    // reading order.
    for (int i = 0; i < 9; ++i) {
        const double cx = x + (i % 3) * (cell + gap), cy = y + (i / 3) * (cell + gap);
        RoundedRect(cr, cx, cy, cell, cell, radius);
        SetColour(cr, kMosaic[i]);
        cairo_fill(cr);
    }
}

// ---------------------------------------------------------------- 130 face

constexpr int kFaceW = 720, kFaceH = 540;
// The footer strip starts at this row and runs to the face's last row, 539.
constexpr int kFooterTop = 513;

// A recessed frame just outside a child window's rectangle (l, t, r, b are
// the child's pixels, inclusive).
void Recess(cairo_t* cr, int l, int t, int r, int b, Colour line)
{
    // Soft shade above and left, light edge below and right: a hollow.
    FillRect(cr, l - 2, t - 2, r - l + 5, 1, Grey(0), 0.10);
    // The shade and the light edge lie two pixels outside the child: for Recess(18, 80, 539, 509)
    // the dark shade is at row 78 and column 16, the light edge at row 511 and column 541.
    FillRect(cr, l - 2, t - 1, 1, b - t + 3, Grey(0), 0.10);
    FillRect(cr, l - 2, b + 2, r - l + 5, 1, Grey(255), 0.75);
    FillRect(cr, r + 2, t - 2, 1, b - t + 5, Grey(255), 0.75);
    // Half-pixel coordinates put the 1-pixel line exactly on the pixels one outside the child, for
    // the preview browser columns 17 and 540 and rows 79 and 510.
    cairo_rectangle(cr, l - 0.5, t - 0.5, r - l + 2, b - t + 2);
    cairo_set_line_width(cr, 1);
    SetColour(cr, line);
    cairo_stroke(cr);
}

// The trough a slider (grey 200/200/210, left 550, 146 x 13) sits in.
void SliderTrough(cairo_t* cr, int top)
{
    // The outline lands on columns 547 and 698 and rows top-1 and top+13, three pixels beside the
    // 146-wide slider at 550 on each side and one row above and below its 13 rows.
    const double l = 547, r = 699, t = top - 1, b = top + 14;
    RoundedRect(cr, l + 0.5, t + 0.5, r - l - 1, b - t - 1, 4);
    SetColour(cr, kSliderBack);
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Rgb(178, 178, 190));
    cairo_stroke(cr);
    // A light lip on the row just below the outline, inset 4 pixels from each end so it clears the
    // rounded corners.
    FillRect(cr, l + 4, b, r - l - 8, 1, Grey(255), 0.6);
}

Image DrawFace()
{
    // Drawn at g_scale, so a scaled run produces a 1440 × 1080 or 2160 × 1620 face from the same
    // coordinates.
    Canvas c(kFaceW, kFaceH);
    cairo_t* cr = c.cr();
    // The whole face starts as grey 214, the colour the text buttons fill behind their bitmaps;
    // --check tests points beside the buttons for it.
    FillRect(cr, 0, 0, kFaceW, kFaceH, kBody);
    MainBand(cr, kFaceW);
    // The brand mark at the band's left: 3-pixel cells with 1-pixel gaps make an 11-pixel square
    // from (5, 8).
    Mosaic(cr, 5, 8, 3, 1, 0.6);

    // Window edges, so the borderless window stands apart from what lies behind.
    FillRect(cr, 0, kBandHeight, 1, kFaceH - kBandHeight, Hex(0x5C6775));
    // The side edges start at the band's bottom; above that the band is the edge itself.
    FillRect(cr, kFaceW - 1, kBandHeight, 1, kFaceH - kBandHeight, Hex(0x5C6775));
    // A light inner line one column in, from just below the band's accent rows down to the footer.
    FillRect(cr, 1, kBandHeight + 2, 1, kFooterTop - kBandHeight - 2, Grey(255), 0.45);

    // Preview browser 18, 80 .. 539, 509 and the picture panel's surround (the
    // program draws the panel's own dark frame at 544, 79 .. 698, 220).
    Recess(cr, 18, 80, 539, 509, kPanelFrame);
    // Shade and light lines placed by hand around the panel frame the program draws, the same
    // pattern as Recess without the frame line.
    FillRect(cr, 543, 78, 157, 1, Grey(0), 0.10);
    FillRect(cr, 543, 78, 1, 144, Grey(0), 0.10);
    FillRect(cr, 543, 221, 157, 1, Grey(255), 0.75);
    FillRect(cr, 699, 78, 1, 144, Grey(255), 0.75);

    // The settings group: an etched outline from the Refresh Page button to
    // below the colour picker.
    cairo_set_line_width(cr, 1);
    // Two outlines one pixel apart, a light one drawn first one pixel right and down and a grey
    // one over it, read as an etched groove.
    RoundedRect(cr, 544.5, 229.5, 158, 273, 5);
    SetColour(cr, Grey(255), 0.8);
    cairo_stroke(cr);
    RoundedRect(cr, 543.5, 228.5, 158, 273, 5);
    SetColour(cr, Grey(168));
    cairo_stroke(cr);
    // Text box frame around 550, 270 .. 695, 299.
    Recess(cr, 550, 270, 695, 299, Hex(0x8E98A4));
    // Trough tops at 362, 397 and 432, the rows where the preview places its three sliders.
    for (int top : {362, 397, 432})
        SliderTrough(cr, top);

    // Footer strip with the maker's name over the link area 114, 516 .. 200, 532.
    cairo_rectangle(cr, 0, kFooterTop, kFaceW, kFaceH - kFooterTop);
    // The footer gradient starts with the band's bottom colour and darkens downward.
    FillVertical(cr, kFooterTop, kFaceH, kBandBottom, Hex(0x1F2731));
    FillRect(cr, 0, kFooterTop, kFaceW, 1, kAccentDark);
    FillRect(cr, 0, kFooterTop + 1, kFaceW, 1, Hex(0x3E4C5E));
    // Three shadow rows above the footer, 512 to 510, at alpha 0.10, about 0.067 and about 0.033.
    for (int i = 0; i < 3; ++i)
        FillRect(cr, 0, kFooterTop - 1 - i, kFaceW, 1, Grey(0), 0.10 * (3 - i) / 3);
    const auto [madeW, madeH] = TextSize(cr, "A tool by", kUiFont);
    // Right-aligned to end at x 108 and vertically centred on row 524, the footer's centre line;
    // the name and the tagline are centred on the same row.
    Text(cr, "A tool by", kUiFont, 108 - madeW, 524 - madeH / 2.0, Hex(0x98A6B6));
    Mosaic(cr, 116, 519, 2, 1, 0.3);
    const auto [nameW, nameH] = TextSize(cr, "Varnolite", kUiFontBold);
    Text(cr, "Varnolite", kUiFontBold, 127, 524 - nameH / 2.0, kAccentLight);
    // A small arrow: the name is a link.
    const double ax = 127 + nameW + 5, ay = 520.5;
    cairo_set_line_width(cr, 1.2);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    SetColour(cr, kAccentLight, 0.9);
    cairo_move_to(cr, ax, ay + 6);
    cairo_line_to(cr, ax + 6, ay);
    // A diagonal and an L-shaped head in one path, stroked once with round caps.
    cairo_move_to(cr, ax + 2, ay);
    cairo_line_to(cr, ax + 6, ay);
    cairo_line_to(cr, ax + 6, ay + 4);
    cairo_stroke(cr);
    const char* tagline = "Pictures painted in coloured text";
    const auto [tagW, tagH] = TextSize(cr, tagline, kUiFont);
    // Right-aligned to end 20 pixels before the face's right edge.
    Text(cr, tagline, kUiFont, kFaceW - 20 - tagW, 524 - tagH / 2.0, Hex(0x7D8B9B));
    return c.ToImage();
}

// ---------------------------------------------------------------- 207 crop skin

constexpr int kCropW = 720, kCropH = 267;

Image DrawCropSkin()
{
    Canvas c(kCropW, kCropH);
    cairo_t* cr = c.cr();
    FillRect(cr, 0, 0, kCropW, kCropH, kBody);
    CropBand(cr, kCropW);
    // Rows 40-99 are stretched to the body height and rows 227-266 form the
    // bottom band, so nothing but the window border may vary down the body.
    // The borders are two pixels wide to survive the squeeze to the dialog width.
    const Colour border = Hex(0x3E4C5E);
    // Two-pixel borders on all four sides; the left and right ones run the full height, so rows 40
    // to 99 stay uniform down the body as the stretch requires.
    FillRect(cr, 0, 0, kCropW, 2, border);
    FillRect(cr, 0, 0, 2, kCropH, border);
    FillRect(cr, kCropW - 2, 0, 2, kCropH, border);
    FillRect(cr, 0, kCropH - 2, kCropW, 2, border);
    // A light line directly under the top border.
    FillRect(cr, 2, 2, kCropW - 4, 1, Grey(255), 0.7);
    // The accent of the title band closes the window at the bottom too.
    FillRect(cr, 2, kCropH - 4, kCropW - 4, 2, kAccent);
    return c.ToImage();
}

// ---------------------------------------------------------------- caption glyphs

enum class Glyph { Close, Minimise, Maximise };
enum class Shade { Normal, Lighter, Darker, Inactive };

struct TileColours
{
    Colour top, bottom, border;
};

// Close tiles have their own reds and no inactive variant, so Inactive falls to the close default;
// the other glyphs use slate shades.
TileColours TileFor(Glyph g, Shade s)
{
    if (g == Glyph::Close) {
        switch (s) {
        case Shade::Lighter:
            return {Hex(0xF07A70), Hex(0xD85C52), Hex(0x9E3A33)};
        case Shade::Darker:
            return {Hex(0x9C3A33), Hex(0xB2463E), Hex(0x6E231E)};
        default:
            return {Hex(0xDB5F55), Hex(0xBC463D), Hex(0x86302A)};
        }
    }
    switch (s) {
    case Shade::Lighter:
        return {Hex(0x7C8FA6), Hex(0x62748B), Hex(0x27313D)};
    case Shade::Darker:
        return {Hex(0x2C3642), Hex(0x3A4656), Hex(0x161C24)};
    case Shade::Inactive:
        return {Hex(0x4A5A6E), Hex(0x3E4B5C), Hex(0x2A3440)};
    default:
        return {Hex(0x5C6E84), Hex(0x4B5B6E), Hex(0x222B36)};
    }
}

// A 16 x 16 caption button drawn over the slice of the title band it covers
// at (x, y) in the main window.
Image DrawCaptionGlyph(Glyph g, Shade s, int x, int y)
{
    // The tile's background is the exact band slice it will cover, got by shifting the band
    // drawing up and left by (x, y); the close button at (694, 5) gets band columns 694 to 709 and
    // rows 5 to 20, all inside the 26-row band.
    Canvas c(16, 16);
    cairo_t* cr = c.cr();
    cairo_save(cr);
    cairo_translate(cr, -x, -y);
    MainBand(cr, kFaceW);
    cairo_restore(cr);

    const TileColours t = TileFor(g, s);
    // The outline sits on half pixels so its 1-pixel stroke lands on the bitmap's outer ring;
    // outside the rounded corners the band slice shows through.
    RoundedRect(cr, 0.5, 0.5, 15, 15, 2);
    // keep is set so the same outline can be stroked as the tile's border next.
    FillVertical(cr, 0, 16, t.top, t.bottom, true);
    cairo_set_line_width(cr, 1);
    SetColour(cr, t.border);
    cairo_stroke(cr);
    // Inner highlight along the top, or an inner shadow when pressed.
    const bool pressed = s == Shade::Darker;
    // Pressed moves the inner line from row 1 to row 2 and turns it dark, so the face seems sunk.
    FillRect(cr, 3, pressed ? 2 : 1, 10, 1, pressed ? Grey(0) : Grey(255), pressed ? 0.25 : 0.28);

    const Colour ink = s == Shade::Inactive ? Hex(0x8A97A8) : kGlyph;
    // Close and minimise are drawn half a pixel lower when pressed; the maximise glyph does not
    // use dy.
    const double dy = pressed ? 0.5 : 0;
    SetColour(cr, ink);
    switch (g) {
    case Glyph::Close:
        cairo_set_line_width(cr, 1.7);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Two diagonals from (5.2, 5.2) to (10.8, 10.8) and back across, with round caps, form the
        // cross.
        cairo_move_to(cr, 5.2, 5.2 + dy);
        cairo_line_to(cr, 10.8, 10.8 + dy);
        cairo_move_to(cr, 10.8, 5.2 + dy);
        cairo_line_to(cr, 5.2, 10.8 + dy);
        cairo_stroke(cr);
        break;
    case Glyph::Minimise:
        cairo_rectangle(cr, 4, 10 + dy, 8, 2);
        cairo_fill(cr);
        break;
    case Glyph::Maximise:
        cairo_set_line_width(cr, 1);
        // A 1-pixel square outline with a 2-row bar along its top.
        cairo_rectangle(cr, 4.5, 4.5, 7, 7);
        cairo_stroke(cr);
        FillRect(cr, 4, 4, 8, 2, ink);
        break;
    }
    return c.ToImage();
}

// ---------------------------------------------------------------- push buttons

struct FaceColours
{
    // highlight and highlightAlpha colour the inner line along the top; the pressed face uses
    // black at low alpha instead of white.
    Colour top, bottom, border, highlight;
    double highlightAlpha;
};

constexpr FaceColours kFaceNormal{Hex(0xFDFEFF), Hex(0xE1E6EC), Hex(0x98A3B0), Grey(255), 0.9};
constexpr FaceColours kFaceHover{Hex(0xE6F2FA), Hex(0xC4DAEA), Hex(0x5F91B6), Grey(255), 0.8};
// The pressed gradient runs dark at the top to light at the bottom, the reverse of the raised
// faces.
constexpr FaceColours kFacePressed{Hex(0xC0D2E2), Hex(0xD6E3EE), Hex(0x557F9F), Grey(0), 0.12};

// A rounded bar on the grey 214 the button fills behind it, with a one-pixel
// drop shadow under it.
Image DrawBar(int w, int h, double radius, const FaceColours& f, bool shadow)
{
    // --check expects kBody at all four corners, which this first fill supplies where the rounded
    // face leaves them uncovered.
    Canvas c(w, h);
    cairo_t* cr = c.cr();
    FillRect(cr, 0, 0, w, h, kBody);
    // With a shadow the face is one row shorter: a 24-high button gets a 23-row face and the
    // shadow shows in row 23.
    const double bh = shadow ? h - 1 : h;
    if (shadow) {
        // The shadow is the face outline moved one row down; the face drawn over it hides all but
        // its bottom edge and lower corners.
        RoundedRect(cr, 0.5, 1.5, w - 1, bh - 1, radius);
        SetColour(cr, Grey(0), 0.14);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    RoundedRect(cr, 0.5, 0.5, w - 1, bh - 1, radius);
    FillVertical(cr, 0, bh, f.top, f.bottom, true);
    cairo_set_line_width(cr, 1);
    SetColour(cr, f.border);
    cairo_stroke(cr);
    // Inner line along the top: light on a raised face, dark in a pressed one.
    cairo_save(cr);
    // Clipping to the face's inside keeps the inner line off the border at the rounded corners.
    RoundedRect(cr, 1, 1, w - 2, bh - 2, radius - 0.5);
    cairo_clip(cr);
    // The line is inset by 0.6 · radius on each side: for radius 5 it starts at x 3 and is w - 6
    // long, 98 on a 104-wide button.
    FillRect(cr, radius * 0.6, 1, w - radius * 1.2, 1, f.highlight, f.highlightAlpha);
    cairo_restore(cr);
    return c.ToImage();
}

// ---------------------------------------------------------------- slider

constexpr int kGrooveTop = 3, kGrooveHeight = 5;

Image DrawChannel()
{
    // 130 columns: the caps 0-9 and 120-129 are copied as they are and the middle is stretched, so
    // the groove's rounded ends at columns 1-3 and 126-128 fall inside the caps.
    Canvas c(130, 11);
    cairo_t* cr = c.cr();
    // Rows 0 and 10 remain this fill, which --check requires.
    FillRect(cr, 0, 0, 130, 11, kSliderBack);
    // Light lip under the groove, then the groove with its inner shadow.
    RoundedRect(cr, 1, kGrooveTop + 1, 128, kGrooveHeight, 2.5);
    SetColour(cr, Grey(255), 0.55);
    cairo_fill(cr);
    RoundedRect(cr, 1, kGrooveTop, 128, kGrooveHeight, 2.5);
    FillVertical(cr, kGrooveTop, kGrooveTop + kGrooveHeight, Hex(0x7E8798), Hex(0xA3AABA));
    return c.ToImage();
}

Image DrawThumb()
{
    // The corners outside the pill keep this fill, which --check tests at all four corners.
    Canvas c(16, 11);
    cairo_t* cr = c.cr();
    FillRect(cr, 0, 0, 16, 11, kSliderBack);
    RoundedRect(cr, 0.5, 0.5, 15, 10, 5);
    FillVertical(cr, 0, 11, Hex(0xFFFFFF), Hex(0xDCE2E9), true);
    cairo_set_line_width(cr, 1);
    SetColour(cr, Hex(0x6D7889));
    cairo_stroke(cr);
    // The accent dot, radius 2, at the pill's centre.
    cairo_arc(cr, 8, 5.5, 2, 0, 2 * M_PI);
    SetColour(cr, kAccent);
    cairo_fill(cr);
    return c.ToImage();
}

// ---------------------------------------------------------------- check box

constexpr int kCheckSize = 14;

// The box of a check button on the grey 214 it fills behind its caption:
// a raised white field, blue under the pointer; checked, an accent field
// with a white tick.
Image DrawCheckBox(bool checked, bool hover)
{
    // The box outline runs from 1.5 to 12.5, leaving a one-pixel ring of kBody around it.
    Canvas c(kCheckSize, kCheckSize);
    cairo_t* cr = c.cr();
    FillRect(cr, 0, 0, kCheckSize, kCheckSize, kBody);
    RoundedRect(cr, 1.5, 1.5, kCheckSize - 3, kCheckSize - 3, 2.5);
    // Checked boxes use the accent gradient, lighter in both stops under the pointer; clear ones
    // reuse the push buttons' normal and hover faces and borders, so both controls change alike.
    if (checked)
        FillVertical(cr, 1, kCheckSize - 1, hover ? kAccentLight : kAccent,
                     hover ? kAccent : kAccentDark, true);
    else
        FillVertical(cr, 1, kCheckSize - 1, hover ? kFaceHover.top : kFaceNormal.top,
                     hover ? kFaceHover.bottom : kFaceNormal.bottom, true);
    cairo_set_line_width(cr, 1);
    SetColour(cr, checked ? kAccentDark : hover ? kFaceHover.border : kFaceNormal.border);
    cairo_stroke(cr);
    // The tick is one path with round joins: down-right from (4, 7.2) to (6.2, 9.6), then up to
    // (10.2, 4.6).
    if (checked) {
        cairo_set_line_width(cr, 1.8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_move_to(cr, 4, 7.2);
        cairo_line_to(cr, 6.2, 9.6);
        cairo_line_to(cr, 10.2, 4.6);
        SetColour(cr, Grey(255));
        cairo_stroke(cr);
    }
    return c.ToImage();
}

// ---------------------------------------------------------------- scroll bar

constexpr Colour kTrack = Hex(0xE7E9EE);
constexpr Colour kTrackEdge = Hex(0xC9CDD6);
constexpr Colour kScrollThumb = Hex(0xA4ACB9);
constexpr Colour kScrollThumbLight = Hex(0xB8BFCA);
// 4 + 9 leaves four columns on each side of the thumb in the 17-column pieces.
constexpr double kThumbLeft = 4, kThumbWidth = 9; // centred in 17 columns

// Every scroll piece starts with this track fill over all 17 columns and a darker left column, so
// the pieces meet without seams.
void Track(cairo_t* cr, int h)
{
    FillRect(cr, 0, 0, 17, h, kTrack);
    FillRect(cr, 0, 0, 1, h, kTrackEdge);
}

Image DrawScrollArrow(bool up, int h)
{
    Canvas c(17, h);
    cairo_t* cr = c.cr();
    Track(cr, h);
    // d flips the chevron: for the up arrow it is -1, so the arms end at cy + 1.75 and the point
    // sits at cy - 1.75, about row 6.75, pointing up; the down arrow mirrors this around row 7.5.
    const double cx = 8.5, cy = up ? 8.5 : 7.5, d = up ? -1 : 1;
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColour(cr, Hex(0x5A6473));
    cairo_move_to(cr, cx - 3.5, cy - 1.75 * d);
    cairo_line_to(cr, cx, cy + 1.75 * d);
    cairo_line_to(cr, cx + 3.5, cy - 1.75 * d);
    cairo_stroke(cr);
    return c.ToImage();
}

// The thumb is one rounded bar split into a top cap, a tiled middle and a
// bottom cap; `from` is where the bar's top lies relative to this piece.
Image DrawScrollThumbPiece(int h, double from, double to)
{
    // Each piece is a window on one long bar, with from and to as the bar's top and bottom in this
    // piece's rows: the bottom cap (-20 to 9) shows only the rounded lower end, the top cap (1 to
    // 40) only the rounded top from row 1, and the middle (-20 to 40) only straight sides.
    Canvas c(17, h);
    cairo_t* cr = c.cr();
    Track(cr, h);
    RoundedRect(cr, kThumbLeft, from, kThumbWidth, to - from, kThumbWidth / 2);
    // The gradient runs across the bar from left to right, so every row inside the bar is the same
    // and the middle piece tiles.
    std::unique_ptr<cairo_pattern_t, PatternFree> p(
        cairo_pattern_create_linear(kThumbLeft, 0, kThumbLeft + kThumbWidth, 0));
    cairo_pattern_add_color_stop_rgb(p.get(), 0, kScrollThumbLight.r, kScrollThumbLight.g,
                                     kScrollThumbLight.b);
    cairo_pattern_add_color_stop_rgb(p.get(), 1, kScrollThumb.r, kScrollThumb.g, kScrollThumb.b);
    cairo_set_source(cr, p.get());
    cairo_fill(cr);
    return c.ToImage();
}

// ---------------------------------------------------------------- 208 combo face

Image DrawComboFace()
{
    Canvas c(114, 20);
    cairo_t* cr = c.cr();
    FillRect(cr, 0, 0, 114, 20, kBody);
    const Colour border = Grey(192);
    // Field and arrow button share one frame with softly rounded outer corners.
    RoundedRect(cr, 0, 0, 114, 20, 2.5);
    SetColour(cr, border);
    cairo_fill(cr);
    FillRect(cr, 1, 1, 93, 18, Grey(255));
    // Arrow button fill in columns 95 to 112; column 94 between it and the field is painted as the
    // divider next.
    cairo_rectangle(cr, 95, 1, 18, 18);
    FillVertical(cr, 1, 19, Hex(0xFFFFFF), Hex(0xE9ECF0));
    FillRect(cr, 94, 1, 1, 18, border);
    // Faint inner shadow along the top of the field.
    FillRect(cr, 1, 1, 93, 1, Grey(0), 0.05);
    SetColour(cr, Grey(80));
    // A downward triangle from (100.5, 8) to (107.5, 8) with its point at (104, 12); --check reads
    // (104, 10) inside it.
    cairo_move_to(cr, 100.5, 8);
    cairo_line_to(cr, 107.5, 8);
    cairo_line_to(cr, 104, 12);
    cairo_close_path(cr);
    cairo_fill(cr);
    return c.ToImage();
}

// ---------------------------------------------------------------- 128 icon

// The icon as drawn at `size` pixels (16, 24, 32 or 48) into cr.
void PaintIcon(cairo_t* cr, int size)
{
    const double s = size;
    // Smaller icons set the outline half a pixel in, larger ones a full pixel; the corner radius
    // is a fifth of the size, 9.6 at 48.
    const double inset = size >= 32 ? 1 : 0.5;
    RoundedRect(cr, inset, inset, s - 2 * inset, s - 2 * inset, s * 0.2);
    FillVertical(cr, 0, s, kBandTop, kBandBottom, true);
    cairo_set_line_width(cr, 1);
    SetColour(cr, kBandEdge);
    cairo_stroke(cr);
    // Light rim along the top.
    cairo_save(cr);
    // Clipped one pixel inside the tile so the rim row follows the rounded top corners.
    RoundedRect(cr, inset + 1, inset + 1, s - 2 * inset - 2, s - 2 * inset - 2, s * 0.2 - 1);
    cairo_clip(cr);
    FillRect(cr, 0, inset + 1, s, 1, kBandHighlight, 0.8);
    cairo_restore(cr);
    // Accent line near the bottom, as under the window's title band.
    if (size == 24 || size == 48)
        FillRect(cr, s * 0.25, s - inset - (size >= 32 ? 4 : 3), s * 0.5, 1, kAccent);

    if (size >= 32) {
        // The nine letters of the name, each in its cell's colour.
        const double cell = size == 48 ? 11 : 8, gap = size == 48 ? 1.5 : 1;
        const double grid = 3 * cell + 2 * gap, x0 = (s - grid) / 2;
        const double y0 = size == 48 ? x0 - 2 : x0;
        const std::string font = size == 48 ? "DejaVu Sans Bold 11px" : "DejaVu Sans Bold 9px";
        for (int i = 0; i < 9; ++i) {
            const double cx = x0 + (i % 3) * (cell + gap), cy = y0 + (i / 3) * (cell + gap);
            const auto [tw, th] = TextSize(cr, kMosaicLetters[i], font.c_str());
            // Each letter is centred in its cell by its measured logical size.
            Text(cr, kMosaicLetters[i], font.c_str(), cx + (cell - tw) / 2, cy + (cell - th) / 2,
                 kMosaic[i]);
        }
    } else {
        // Small sizes draw plain coloured cells: at 24 the 14-pixel grid starts at x 5 and y 4, at
        // 16 the 11-pixel grid starts at round(2.5) = 3 on both axes.
        const double cell = size == 24 ? 4 : 3, gap = 1;
        const double grid = 3 * cell + 2 * gap, x0 = std::round((s - grid) / 2);
        Mosaic(cr, x0, x0 - (size == 24 ? 1 : 0), cell, gap, size == 24 ? 0.7 : 0.4);
    }
}

// Larger sizes (the desktop's 256-pixel icon) are the 48-pixel design scaled
// as shapes and text, not as pixels.
Image DrawIconImage(int size)
{
    Canvas c(size, size);
    cairo_t* cr = c.cr();
    // Scaling the context rather than the pixels keeps edges and letters sharp: at 256 the 48
    // design is drawn at 256 / 48, about 5.33.
    if (size > 48) {
        cairo_scale(cr, size / 48.0, size / 48.0);
        PaintIcon(cr, 48);
    } else {
        // At g_scale 2 or 3 the canvas is already scaled, so PaintIcon still draws the design for
        // `size` logical pixels.
        PaintIcon(cr, size);
    }
    return c.ToImage();
}

// ---------------------------------------------------------------- 145 cursor

constexpr int kHotX = 5, kHotY = 0;

// The hand as capsules and a palm; drawn once wide in the outline colour and
// once at its own size in the fill, so only the outline of the union shows.
void HandShape(cairo_t* cr, double grow, Colour c, double alpha)
{
    // grow widens every part by the same amount on each side; the outline pass uses 1 and the
    // shadow 1.5.
    SetColour(cr, c, alpha);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    auto capsule = [&](double x0, double y0, double x1, double y1, double width) {
        // A stroke with round caps makes each finger a capsule; adding twice grow to the width
        // also grows the caps, so the outline runs parallel to the shape all round.
        cairo_set_line_width(cr, width + 2 * grow);
        cairo_move_to(cr, x0, y0);
        cairo_line_to(cr, x1, y1);
        cairo_stroke(cr);
    };
    // With grow 1 this cap has radius 3.5 about (5.5, 3.5) and reaches y 0, so the outline covers
    // the hot spot (5, 0) that --check requires to be at least half opaque.
    capsule(5.5, 3.5, 5.5, 14, 5);      // index finger, tip at the hot spot
    capsule(9.9, 10, 9.9, 15, 3.8);     // middle
    capsule(13.6, 11, 13.6, 16, 3.6);   // ring
    capsule(17, 12.5, 17, 17, 3.2);     // little finger
    capsule(2.0, 14.5, 4.5, 19.5, 3.6); // thumb
    // The palm and the cuff are rounded rectangles enlarged by grow on each side, with the radius
    // grown as well.
    RoundedRect(cr, 3 - grow, 13 - grow, 15.6 + 2 * grow, 10 + 2 * grow, 3 + grow);
    cairo_fill(cr);
    RoundedRect(cr, 5 - grow, 21 - grow, 11.5 + 2 * grow, 5 + 2 * grow, 1.5 + grow);
    cairo_fill(cr);
}

Image DrawHandCursor()
{
    Canvas c(32, 32);
    cairo_t* cr = c.cr();
    cairo_save(cr);
    // The shadow is offset one pixel right and down and drawn first, so the outline and fill cover
    // all but its lower-right fringe.
    cairo_translate(cr, 1, 1);
    HandShape(cr, 1.5, Grey(0), 0.22); // soft shadow
    cairo_restore(cr);
    // Black at grow 1 then white at grow 0 leaves a one-pixel black outline around the union of
    // all parts.
    HandShape(cr, 1, Grey(0), 1);
    HandShape(cr, 0, Grey(255), 1);
    // Creases between the fingers and the cuff line.
    cairo_set_line_width(cr, 1);
    SetColour(cr, Grey(0), 0.85);
    // Each triple is a column and a row range; the comma operator adds a move and a line per
    // crease, and the single stroke after the loop draws all three.
    for (auto [x, y0, y1] :
         {std::array<double, 3>{8.0, 10.5, 14}, {11.8, 11.5, 15}, {15.4, 13, 16}})
        cairo_move_to(cr, x, y0), cairo_line_to(cr, x, y1);
    cairo_stroke(cr);
    // The cuff line along the top row of the cuff rectangle.
    FillRect(cr, 5, 21, 11.5, 1, Grey(0), 0.85);
    return c.ToImage();
}

// ---------------------------------------------------------------- catalogue

enum class Kind { Bmp24, Bmp8, Icon, Cursor };

// One entry per embedded resource. id and kind together match its line in resources.list, width
// and height are what --check requires of the 1× bitmap, and draw returns one image, or the icon's
// four sizes.
struct Resource
{
    int id;
    const char* name; // as the program's code spells the id (res/ResourceIds.h)
    Kind kind;
    std::string file;
    int width, height; // of the bitmap, or of the cursor
    std::string shows;
    // Called once at g_scale 1 by Write and again through DrawAt for each scale in kScales.
    std::function<std::vector<Image>()> draw;
};

std::vector<Resource> Catalogue()
{
    // Wraps a function returning one Image into the vector-returning form that draw needs.
    auto one = [](std::function<Image()> f) { return [f] { return std::vector<Image>{f()}; }; };
    using G = Glyph;
    using S = Shade;
    // Caption buttons lie at y 5 in the main window: close at x 694, the
    // inactive maximise box at 674 and minimise at 654.
    std::vector<Resource> r = {
        {128, "IDI_APP", Kind::Icon, "app.ico", 48, 48,
         "application icon: the nine letters of the name, "
         "coloured like a small landscape, on the slate tile (16, 24, 32, 48 px)",
         [] {
             // Four images in ascending size; WriteIcon puts them all in one file, and --check
             // expects exactly these sizes.
             return std::vector<Image>{DrawIconImage(16), DrawIconImage(24), DrawIconImage(32),
                                       DrawIconImage(48)};
         }},
        {129, "IDB_CLOSE_NORMAL", Kind::Bmp24, "close_normal.bmp", 16, 16,
         "close button, normal: white cross on red tile",
         one([] { return DrawCaptionGlyph(G::Close, S::Normal, 694, 5); })},
        {130, "IDB_MAIN_FACE", Kind::Bmp24, "face.bmp", kFaceW, kFaceH,
         "main window face: title band, body, "
         "preview and settings frames, slider troughs, footer with the maker's name",
         one(DrawFace)},
        {131, "IDB_BAR_BUTTON_HOVER", Kind::Bmp24, "button_hover.bmp", 104, 24,
         "text button, hover (darker, blue tint)",
         one([] { return DrawBar(104, 24, 5, kFaceHover, true); })},
        {132, "IDB_BAR_BUTTON_NORMAL", Kind::Bmp24, "button_normal.bmp", 104, 24,
         "text button, normal (and pressed)",
         one([] { return DrawBar(104, 24, 5, kFaceNormal, true); })},
        {135, "IDB_MAXIMISE_INACTIVE", Kind::Bmp24, "maximise_inactive.bmp", 16, 16,
         "inactive maximise box: grey square",
         one([] { return DrawCaptionGlyph(G::Maximise, S::Inactive, 674, 5); })},
        {136, "IDB_MINIMISE_PRESSED", Kind::Bmp24, "minimise_pressed.bmp", 16, 16,
         "minimise, pressed (darker)",
         one([] { return DrawCaptionGlyph(G::Minimise, S::Darker, 654, 5); })},
        {137, "IDB_MINIMISE_HOVER", Kind::Bmp24, "minimise_hover.bmp", 16, 16,
         "minimise, hover (lighter)",
         one([] { return DrawCaptionGlyph(G::Minimise, S::Lighter, 654, 5); })},
        {138, "IDB_MINIMISE_NORMAL", Kind::Bmp24, "minimise_normal.bmp", 16, 16,
         "minimise, normal: white bar on slate tile",
         one([] { return DrawCaptionGlyph(G::Minimise, S::Normal, 654, 5); })},
        {141, "IDB_CLOSE_DARKER", Kind::Bmp24, "close_darker.bmp", 16, 16,
         "close, darker (main: pressed; crop: hover)",
         one([] { return DrawCaptionGlyph(G::Close, S::Darker, 694, 5); })},
        {142, "IDB_CLOSE_LIGHTER", Kind::Bmp24, "close_lighter.bmp", 16, 16,
         "close, lighter (main: hover; crop: pressed)",
         one([] { return DrawCaptionGlyph(G::Close, S::Lighter, 694, 5); })},
        {145, "IDC_LINK_HAND", Kind::Cursor, "hand.cur", 32, 32,
         "pointing hand, hot spot 5, 0 at the finger tip",
         [] { return std::vector<Image>{DrawHandCursor()}; }},
        {156, "IDB_SLIDER_THUMB", Kind::Bmp24, "slider_thumb.bmp", 16, 11,
         "slider thumb: white pill, accent dot", one(DrawThumb)},
        {157, "IDB_SLIDER_CHANNEL", Kind::Bmp24, "slider_channel.bmp", 130, 11,
         "slider channel: rounded groove, "
         "caps 0-9 and 120-129, middle 10-29",
         one(DrawChannel)},
        {158, "IDB_SCROLL_THUMB_BOTTOM", Kind::Bmp8, "scroll_thumb_bottom.bmp", 17, 10,
         "scroll thumb, bottom cap", one([] { return DrawScrollThumbPiece(10, -20, 9); })},
        {159, "IDB_SCROLL_THUMB_TOP", Kind::Bmp8, "scroll_thumb_top.bmp", 17, 12,
         "scroll thumb, top cap (top 10 rows drawn)",
         one([] { return DrawScrollThumbPiece(12, 1, 40); })},
        {160, "IDB_SCROLL_THUMB_MIDDLE", Kind::Bmp8, "scroll_thumb_middle.bmp", 17, 11,
         "scroll thumb, middle (tiled)", one([] { return DrawScrollThumbPiece(11, -20, 40); })},
        {161, "IDB_SCROLL_TRACK", Kind::Bmp8, "scroll_track.bmp", 17, 35,
         "scroll track (top row stretched)", one([] {
             // The track bitmap is nothing but the track pattern, 35 rows tall.
             Canvas c(17, 35);
             Track(c.cr(), 35);
             return c.ToImage();
         })},
        {162, "IDB_SCROLL_DOWN", Kind::Bmp8, "scroll_down.bmp", 17, 16,
         "scroll down arrow: chevron", one([] { return DrawScrollArrow(false, 16); })},
        {163, "IDB_SCROLL_UP", Kind::Bmp8, "scroll_up.bmp", 17, 19,
         "scroll up arrow: chevron (top 16 rows drawn)",
         one([] { return DrawScrollArrow(true, 19); })},
        {204, "IDB_PILL_PRESSED", Kind::Bmp24, "pill_pressed.bmp", 118, 20,
         "default three-slice button, pressed",
         one([] { return DrawBar(118, 20, 9, kFacePressed, false); })},
        {205, "IDB_PILL_HOVER", Kind::Bmp24, "pill_hover.bmp", 118, 20,
         "default three-slice button, hover",
         one([] { return DrawBar(118, 20, 9, kFaceHover, false); })},
        {206, "IDB_PILL_NORMAL", Kind::Bmp24, "pill_normal.bmp", 118, 20,
         "default three-slice button, normal",
         one([] { return DrawBar(118, 20, 9, kFaceNormal, false); })},
        {207, "IDB_CROP_FACE", Kind::Bmp24, "crop_skin.bmp", kCropW, kCropH,
         "crop dialog skin: light title band "
         "(rows 0-39), body (40-99), footer (227-266)",
         one(DrawCropSkin)},
        {208, "IDB_COMBO_FACE", Kind::Bmp24, "combo_face.bmp", 114, 20,
         "combo box and colour picker face: framed "
         "white field, divider at x 94, arrow button",
         one(DrawComboFace)},
        {209, "IDB_CHECK_OFF", Kind::Bmp24, "check_off.bmp", kCheckSize, kCheckSize,
         "check button, clear: white box", one([] { return DrawCheckBox(false, false); })},
        {210, "IDB_CHECK_OFF_HOVER", Kind::Bmp24, "check_off_hover.bmp", kCheckSize, kCheckSize,
         "check button, clear, under the pointer: blue-tinted box",
         one([] { return DrawCheckBox(false, true); })},
        {211, "IDB_CHECK_ON", Kind::Bmp24, "check_on.bmp", kCheckSize, kCheckSize,
         "check button, checked: white tick on the accent",
         one([] { return DrawCheckBox(true, false); })},
        {212, "IDB_CHECK_ON_HOVER", Kind::Bmp24, "check_on_hover.bmp", kCheckSize, kCheckSize,
         "check button, checked, under the pointer: lighter accent",
         one([] { return DrawCheckBox(true, true); })},
    };
    // Order decides only the order of writing, printing and checking; ids are not sorted.
    return r;
}

bool IsBitmap(Kind k)
{
    // Both BMP depths count as bitmaps for scaled-file naming.
    return k == Kind::Bmp24 || k == Kind::Bmp8;
}

// The same bitmap drawn for a scaled screen: a PNG beside the BMP; the
// cursor and the icon: a cursor or icon file of their own.
constexpr int kScales[] = {2, 3};

// Every kind has scaled files, so Write makes two more files for each resource.
bool HasScaledFiles(Kind)
{
    return true;
}

std::string ScaledFile(const Resource& r, int scale)
{
    const size_t dot = r.file.rfind('.');
    const std::string ext = IsBitmap(r.kind) ? ".png" : r.file.substr(dot);
    return r.file.substr(0, dot) + "@" + std::to_string(scale) + "x" + ext;
}

// Type word for a scaled line: a bitmap at scale 3 is "BITMAP_3X", the cursor at 2 "CURSOR_2X".
std::string ScaledType(Kind k, int scale)
{
    return (k == Kind::Cursor ? "CURSOR_"
            : k == Kind::Icon ? "ICON_"
                              : "BITMAP_") +
           std::to_string(scale) + "X";
}

// "IDB_MAIN_FACE" at scale 2 becomes "IDB_MAIN_FACE_2X".
std::string ScaledName(const Resource& r, int scale)
{
    return std::string(r.name) + "_" + std::to_string(scale) + "X";
}

std::vector<Image> DrawAt(const Resource& r, int scale)
{
    // Canvas's default scale argument reads g_scale at each construction, so every canvas made
    // inside draw() is scaled; setting it back to 1 afterwards keeps later drawing at 1×.
    g_scale = scale;
    std::vector<Image> images = r.draw();
    g_scale = 1;
    return images;
}

// Opaque pixels as an RGB PNG.
std::string WritePng(const std::string& path, const Image& img)
{
    // RGB24 has no alpha: colour channels are copied as stored in the Image and alpha is dropped,
    // which suits the opaque bitmaps.
    std::unique_ptr<cairo_surface_t, SurfaceFree> out(
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, img.width, img.height));
    cairo_surface_flush(out.get());
    unsigned char* data = cairo_image_surface_get_data(out.get());
    const int stride = cairo_image_surface_get_stride(out.get());
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const Rgba& p = img.at(x, y);
            const uint32_t v =
                static_cast<uint32_t>(p.r) << 16 | static_cast<uint32_t>(p.g) << 8 | p.b;
            // The same native-endian word layout as ARGB32, with the top byte unused.
            std::memcpy(data + y * stride + 4 * x, &v, 4);
        }
    cairo_surface_mark_dirty(out.get());
    // An empty string means success and anything else is the message, the same convention as the
    // art:: writers.
    if (cairo_surface_write_to_png(out.get(), path.c_str()) != CAIRO_STATUS_SUCCESS)
        return "cannot write " + path;
    return {};
}

// The type word in resources.list; both BMP kinds map to BITMAP.
const char* TypeName(Kind k)
{
    switch (k) {
    case Kind::Icon:
        return "ICON";
    case Kind::Cursor:
        return "CURSOR";
    default:
        return "BITMAP";
    }
}

std::string ListPath(const std::string& dir)
{
    return dir + "/resources.list";
}

// One parsed line of resources.list: id, name, type and file, in that order.
struct ListLine
{
    int id;
    std::string name, type, file;
};

std::vector<ListLine> ReadList(const std::string& dir)
{
    std::vector<ListLine> lines;
    // A missing list file yields an empty list, because the first read from an unopened stream
    // fails.
    std::ifstream f(ListPath(dir));
    std::string line;
    while (std::getline(f, line)) {
        // Text after '#' is a comment; blank, comment-only or short lines fail the four reads and
        // are skipped, and fields after the fourth are ignored.
        line = line.substr(0, line.find('#'));
        std::istringstream in(line);
        ListLine l;
        if (in >> l.id >> l.name >> l.type >> l.file)
            lines.push_back(l);
    }
    return lines;
}

int Write(const std::string& dir)
{
    // Read before the file is opened for appending; only lines missing from it are added, so a
    // second run appends nothing.
    const auto existing = ReadList(dir);
    // Append mode keeps every existing line, hand-written ones included.
    std::ofstream list(ListPath(dir), std::ios::app);
    for (const Resource& r : Catalogue()) {
        const std::string path = dir + "/" + r.file;
        // Drawn at g_scale 1, the size the catalogue's width and height describe.
        const std::vector<Image> images = r.draw();
        std::string err;
        switch (r.kind) {
        case Kind::Bmp24:
            // Bitmaps and the cursor are written from the first image only; the icon writer takes
            // all four.
            err = art::WriteBmp24(path, images.front());
            break;
        case Kind::Bmp8:
            err = art::WriteBmp8(path, images.front());
            break;
        case Kind::Icon:
            err = art::WriteIcon(path, images);
            break;
        case Kind::Cursor:
            err = art::WriteCursor(path, images.front(), kHotX, kHotY);
            break;
        }
        // The first failure ends the run with status 1; files written before it stay written.
        if (!err.empty()) {
            std::fprintf(stderr, "draw_artwork: %d: %s\n", r.id, err.c_str());
            return 1;
        }
        bool listed = false;
        // A line counts as present when both id and type match; its name and file are not
        // compared.
        for (const ListLine& l : existing)
            listed = listed || (l.id == r.id && l.type == TypeName(r.kind));
        if (!listed)
            list << r.id << ' ' << r.name << ' ' << TypeName(r.kind) << ' ' << r.file << '\n';
        // Every written resource is echoed in list format, whether or not its line was appended.
        std::printf("%d %s %s %s\n", r.id, r.name, TypeName(r.kind), r.file.c_str());
        if (!HasScaledFiles(r.kind))
            continue;
        for (int scale : kScales) {
            const std::string file = ScaledFile(r, scale);
            const std::vector<Image> images = DrawAt(r, scale);
            // The cursor's hot spot scales with the picture, (10, 0) at 2×; scaled bitmaps are
            // written as PNG rather than BMP.
            const std::string e =
                r.kind == Kind::Cursor ? art::WriteCursor(dir + "/" + file, images.front(),
                                                          kHotX * scale, kHotY * scale)
                : r.kind == Kind::Icon ? art::WriteIcon(dir + "/" + file, images)
                                       : WritePng(dir + "/" + file, images.front());
            if (!e.empty()) {
                std::fprintf(stderr, "draw_artwork: %d: %s\n", r.id, e.c_str());
                return 1;
            }
            bool scaledListed = false;
            for (const ListLine& l : existing)
                scaledListed =
                    scaledListed || (l.id == r.id && l.type == ScaledType(r.kind, scale));
            if (!scaledListed)
                list << r.id << ' ' << ScaledName(r, scale) << ' ' << ScaledType(r.kind, scale)
                     << ' ' << file << '\n';
            std::printf("%d %s %s %s\n", r.id, ScaledName(r, scale).c_str(),
                        ScaledType(r.kind, scale).c_str(), file.c_str());
        }
    }
    // The list stream's state after all appends decides the exit status.
    return list ? 0 : 1;
}

// ---------------------------------------------------------------- --check

class Checker
{
public:
    // Reports a problem and counts it; checking goes on, so one run lists every problem.
    void Fail(int id, const std::string& what)
    {
        std::fprintf(stderr, "resource %d: %s\n", id, what.c_str());
        ++failures;
    }
    // Pixels the control copies next to a background it fills itself must
    // carry that background, or a seam shows on screen.
    void Expect(int id, const Image& img, int x, int y, Colour c, const char* where)
    {
        const Rgba& p = img.at(x, y);
        // The expected colour is rounded to 0..255 and each channel may differ from it by 1,
        // allowing for rounding in drawing and unpremultiplying.
        auto v = [](double f) { return static_cast<int>(std::lround(f * 255)); };
        if (std::abs(p.r - v(c.r)) > 1 || std::abs(p.g - v(c.g)) > 1 || std::abs(p.b - v(c.b)) > 1)
            Fail(id, std::string(where) + " at " + std::to_string(x) + "," + std::to_string(y) +
                         " is " + std::to_string(p.r) + "," + std::to_string(p.g) + "," +
                         std::to_string(p.b));
    }
    // Check exits with 0 only when this is still 0 at the end.
    int failures = 0;
};

// For each catalogue entry, verifies that resources.list names a file for it and that the file has
// the expected format, size and edge colours, then checks the scaled companions; it only reads
// files and never redraws.
int Check(const std::string& dir)
{
    Checker ck;
    const auto lines = ReadList(dir);
    for (const Resource& r : Catalogue()) {
        const ListLine* entry = nullptr;
        for (const ListLine& l : lines)
            if (l.id == r.id && l.type == TypeName(r.kind))
                entry = entry ? (ck.Fail(r.id, "listed twice"), entry) : &l;
        if (!entry) {
            ck.Fail(r.id, std::string("no ") + TypeName(r.kind) + " line in resources.list");
            continue;
        }
        const std::string path = dir + "/" + entry->file;
        if (r.kind == Kind::Bmp24 || r.kind == Kind::Bmp8) {
            art::BmpFile bmp;
            if (std::string err = art::ReadBmp(path, bmp); !err.empty()) {
                ck.Fail(r.id, entry->file + ": " + err);
                continue;
            }
            // The scroll pieces are 8 bits per pixel, every other bitmap 24.
            const int bpp = r.kind == Kind::Bmp8 ? 8 : 24;
            if (bmp.bitsPerPixel != bpp)
                ck.Fail(r.id, "has " + std::to_string(bmp.bitsPerPixel) + " bits per pixel, not " +
                                  std::to_string(bpp));
            // bottomUp refers to the BMP's row order; a file stored top-down is reported.
            if (!bmp.bottomUp)
                ck.Fail(r.id, "is stored top-down");
            if (bmp.image.width != r.width || bmp.image.height != r.height) {
                ck.Fail(r.id, "is " + std::to_string(bmp.image.width) + " x " +
                                  std::to_string(bmp.image.height) + ", not " +
                                  std::to_string(r.width) + " x " + std::to_string(r.height));
                // A wrongly sized bitmap skips its scaled and pixel checks, whose coordinates
                // assume the catalogue size.
                continue;
            }
            // Only each scaled PNG's presence and dimensions are checked: at scale 2 the face PNG
            // must be 1440 × 1080.
            for (int scale : kScales) {
                // Among several matching lines the last one is used here.
                const ListLine* scaled = nullptr;
                for (const ListLine& l : lines)
                    if (l.id == r.id && l.type == ScaledType(r.kind, scale))
                        scaled = &l;
                if (scaled == nullptr) {
                    ck.Fail(r.id, "no " + ScaledType(r.kind, scale) + " line in resources.list");
                    continue;
                }
                std::unique_ptr<cairo_surface_t, SurfaceFree> png(
                    cairo_image_surface_create_from_png((dir + "/" + scaled->file).c_str()));
                // cairo returns an error surface, not null, for a missing or non-PNG file, so its
                // status is what tells.
                if (cairo_surface_status(png.get()) != CAIRO_STATUS_SUCCESS)
                    ck.Fail(r.id, scaled->file + " is no readable PNG");
                else if (cairo_image_surface_get_width(png.get()) != r.width * scale ||
                         cairo_image_surface_get_height(png.get()) != r.height * scale)
                    ck.Fail(r.id, scaled->file + " is not " + std::to_string(scale) +
                                      " times the bitmap's size");
            }
            const Image& im = bmp.image;
            // Per-resource pixel checks; ids not named here get only the format checks above.
            switch (r.id) {
            case 131:
            case 132:
            case 204:
            case 205:
            case 206:
            case 209:
            case 210:
            case 211:
            case 212:
                // The four corners of each button and check bitmap lie outside the rounded face,
                // so they must carry the grey 214 fill or the corner shows against the control's
                // background.
                for (auto [x, y] : {std::pair{0, 0},
                                    {r.width - 1, 0},
                                    {0, r.height - 1},
                                    {r.width - 1, r.height - 1}})
                    ck.Expect(r.id, im, x, y, kBody, "corner (shows on the grey 214 fill)");
                break;
            case 156:
                // The pill's four corners lie outside its outline and must keep the slider fill.
                for (auto [x, y] : {std::pair{0, 0}, {15, 0}, {0, 10}, {15, 10}})
                    ck.Expect(r.id, im, x, y, kSliderBack, "thumb corner");
                break;
            case 157:
                // The top and bottom rows must be slider fill in both caps and at both ends of the
                // middle slice.
                for (int x : {0, 10, 29, 129}) {
                    ck.Expect(r.id, im, x, 0, kSliderBack, "channel top row");
                    ck.Expect(r.id, im, x, 10, kSliderBack, "channel bottom row");
                }
                // Columns 11 to 119 must equal column 10 in every row, so stretching the middle
                // gives the same picture at any width; each differing pixel is reported.
                for (int x = 11; x < 120; ++x)
                    for (int y = 0; y < 11; ++y)
                        if (!(im.at(x, y) == im.at(10, y)))
                            ck.Fail(r.id, "stretched middle varies along row " + std::to_string(y));
                break;
            case 208:
                // Points on the frame, the divider, the arrow and the field, matching
                // DrawComboFace's layout.
                ck.Expect(r.id, im, 30, 0, Grey(192), "field border");
                ck.Expect(r.id, im, 30, 19, Grey(192), "field border");
                ck.Expect(r.id, im, 0, 10, Grey(192), "field border");
                ck.Expect(r.id, im, 94, 10, Grey(192), "divider");
                ck.Expect(r.id, im, 104, 10, Grey(80), "arrow");
                ck.Expect(r.id, im, 30, 10, Grey(255), "field");
                break;
            // Every pixel of rows 41 to 99 must equal the one above it in row 40, column by
            // column.
            case 207:
                // Rows 40-99 are stretched to any height: they must not vary down.
                for (int y = 41; y < 100; ++y)
                    for (int x = 0; x < r.width; ++x)
                        if (!(im.at(x, y) == im.at(x, 40)))
                            ck.Fail(r.id, "body band varies at row " + std::to_string(y));
                break;
            // Points just outside the preview's text buttons: left of Load Image at 19, 44, right
            // of it at 125, 67, right of Save HTML at 345, 56, and left and right of Refresh Page
            // at 589, 234 and 694, 257.
            case 130:
                // Around the text buttons the face must be the buttons' own grey.
                for (auto [x, y] :
                     {std::pair{19, 44}, {125, 67}, {345, 56}, {589, 234}, {694, 257}})
                    ck.Expect(r.id, im, x, y, kBody, "body next to a text button");
                break;
            }
        } else {
            art::IconFile ico;
            // Icons and cursors share one reader; the type field in the file tells them apart.
            if (std::string err = art::ReadIconOrCursor(path, ico); !err.empty()) {
                ck.Fail(r.id, entry->file + ": " + err);
                continue;
            }
            // The file header's type: 1 for an icon, 2 for a cursor.
            const int type = r.kind == Kind::Icon ? 1 : 2;
            if (ico.type != type)
                ck.Fail(r.id, "file type " + std::to_string(ico.type));
            std::set<int> sizes;
            for (const auto& e : ico.entries) {
                // Each entry must be a square 32-bit BMP entry rather than an embedded PNG.
                if (e.isPng || e.bitsPerPixel != 32 || e.width != e.height)
                    ck.Fail(r.id, "entry of " + std::to_string(e.width) +
                                      " px is not a square 32-bit BMP entry");
                sizes.insert(e.width);
                // An entry with no fully opaque pixel counts as invisible.
                bool opaque = false;
                for (const Rgba& p : e.image.pixels)
                    opaque = opaque || p.a == 255;
                if (!opaque)
                    ck.Fail(r.id, "entry of " + std::to_string(e.width) + " px is invisible");
            }
            // Icons need exactly 16, 24, 32 and 48, cursors one 32-pixel entry; comparing the
            // count as well catches two entries of one size, which the set would merge.
            const std::set<int> want =
                type == 1 ? std::set<int>{16, 24, 32, 48} : std::set<int>{32};
            if (sizes != want || ico.entries.size() != want.size())
                ck.Fail(r.id, "does not hold exactly the sizes required");
            // The first cursor entry's hot spot must be kHotX, kHotY and lie on a pixel with alpha
            // of at least 128.
            if (type == 2 && !ico.entries.empty()) {
                const auto& e = ico.entries.front();
                if (e.hotX != kHotX || e.hotY != kHotY)
                    ck.Fail(r.id,
                            "hot spot is " + std::to_string(e.hotX) + "," + std::to_string(e.hotY));
                else if (e.image.at(kHotX, kHotY).a < 128)
                    ck.Fail(r.id, "hot spot is not on the finger");
            }
            for (int scale : kScales) {
                art::IconFile big;
                const std::string file = ScaledFile(r, scale);
                std::set<int> bigSizes;
                // The scaled icon must hold every size times the scale: at 2 that is 32, 48, 64
                // and 96.
                for (int size : want)
                    bigSizes.insert(size * scale);
                std::set<int> got;
                if (std::string err = art::ReadIconOrCursor(dir + "/" + file, big); !err.empty()) {
                    ck.Fail(r.id, file + ": " + err);
                    continue;
                }
                // Only widths are collected; heights of scaled entries are not compared.
                for (const auto& e : big.entries)
                    got.insert(e.width);
                // For the cursor at scale 3 this asks for one 96-pixel entry with its hot spot at
                // (15, 0).
                if (type == 1) {
                    if (got != bigSizes || big.entries.size() != bigSizes.size())
                        ck.Fail(r.id,
                                file + " is not the icon at " + std::to_string(scale) + " times");
                } else if (big.entries.size() != 1 || big.entries[0].width != 32 * scale ||
                           big.entries[0].hotX != kHotX * scale ||
                           big.entries[0].hotY != kHotY * scale) {
                    ck.Fail(r.id,
                            file + " is not the cursor at " + std::to_string(scale) + " times");
                }
            }
        }
    }
    // The count printed is the catalogue's size, including entries whose checks stopped early.
    std::printf("%zu resources checked, %d problem(s)\n", Catalogue().size(), ck.failures);
    return ck.failures == 0 ? 0 : 1;
}

// ---------------------------------------------------------------- --preview

Image LoadBmp(const std::string& dir, const std::string& file)
{
    // A missing or unreadable bitmap is reported and replaced by a 1 × 1 image, so the preview
    // still completes.
    art::BmpFile bmp;
    if (std::string err = art::ReadBmp(dir + "/" + file, bmp); !err.empty()) {
        std::fprintf(stderr, "%s: %s\n", file.c_str(), err.c_str());
        return Image(1, 1);
    }
    return bmp.image;
}

// Copies a w × h window of the source; pixels past its right or bottom edge become opaque black.
// Callers pass non-negative x and y.
Image Crop(const Image& src, int x, int y, int w, int h)
{
    Image out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out.at(i, j) = (x + i < src.width && y + j < src.height) ? src.at(x + i, y + j)
                                                                     : Rgba{0, 0, 0, 255};
    return out;
}

// Nearest-neighbour resize: target column i reads source column i · src.width / w, clamped to the
// last one; stretching 20 columns to 126, column 63 reads 63 · 20 / 126 = 10.
Image Stretch(const Image& src, int w, int h)
{
    Image out(w, h);
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            out.at(i, j) = src.at(std::min(src.width - 1, i * src.width / w),
                                  std::min(src.height - 1, j * src.height / h));
    return out;
}

// Centres the text in the given rectangle by its measured logical size.
void Caption(Canvas& c, const std::string& text, int x, int y, int w, int h)
{
    const auto [tw, th] = TextSize(c.cr(), text, kUiFont);
    Text(c.cr(), text, kUiFont, x + (w - tw) / 2, y + (h - th) / 2, Grey(60));
}

void PutSlider(Canvas& c, const std::string& dir, int x, int y, double fraction)
{
    const Image channel = LoadBmp(dir, "slider_channel.bmp");
    // Slider fill over the full 146 × 13 first, then the channel one row down: left cap at x,
    // middle 20 columns widened to 126 at x + 10, right cap at x + 136, 146 columns in all.
    FillRect(c.cr(), x, y, 146, 13, kSliderBack);
    c.Put(Crop(channel, 0, 0, 10, 11), x, y + 1);
    c.Put(Stretch(Crop(channel, 10, 0, 20, 11), 126, 11), x + 10, y + 1);
    c.Put(Crop(channel, 120, 0, 10, 11), x + 136, y + 1);
    // The thumb's left edge moves by 130 · fraction, so fraction 1 puts its 16 columns at x + 130
    // to x + 145.
    c.Put(LoadBmp(dir, "slider_thumb.bmp"), x + static_cast<int>(130 * fraction), y + 1);
}

void PutCombo(Canvas& c, const std::string& dir, int x, int y, int h)
{
    const Image face = LoadBmp(dir, "combo_face.bmp");
    // Three slices stretched to height h: the 10-column left edge, columns 10 to 28 widened to
    // 116, and the 20 columns from the divider on at x + 126, 146 wide in all.
    c.Put(Stretch(Crop(face, 0, 0, 10, 20), 10, h), x, y);
    c.Put(Stretch(Crop(face, 10, 0, 19, 20), 116, h), x + 10, y);
    c.Put(Stretch(Crop(face, 94, 0, 20, 20), 20, h), x + 126, y);
}

int Preview(const std::string& dir, const std::string& prefix)
{
    Canvas c(kFaceW, kFaceH);
    cairo_t* cr = c.cr();
    // The face bitmap as written, then the program's live parts drawn over it in the places the
    // face was laid out for.
    c.Put(LoadBmp(dir, "face.bmp"), 0, 0);
    const std::string title = std::string(kProductName) + " V" + kProductVersion;
    // A dark copy one pixel up and left of the light title gives it an edge against the band.
    Text(cr, title, kUiFont, 20, 5, Grey(0));
    Text(cr, title, kUiFont, 21, 6, Rgb(235, 245, 245));
    const struct
    {
        const char* text;
        int y;
    } labels[] = {{"Text", 252},
                  {"Font", 308},
                  {"Font Size", 348},
                  {"Characters Per Line", 383},
                  {"Adjust Aspect Ratio", 418},
                  {"Background Color", 460}};
    for (const auto& l : labels)
        Text(cr, l.text, kUiFont, 550, l.y, Grey(0));
    // The panel's dark frame on columns 544 and 698 and rows 79 and 220, inside the surround the
    // face draws by hand.
    cairo_rectangle(cr, 544.5, 79.5, 154, 141);
    cairo_set_line_width(cr, 1);
    SetColour(cr, kPanelFrame);
    cairo_stroke(cr);
    FillRect(cr, 545, 80, 153, 140, Grey(128));
    FillRect(cr, 560, 95, 123, 110, Hex(0x88A8C8));
    // White preview area 18 to 539 by 80 to 509, the inside of the face's recess.
    FillRect(cr, 18, 80, 522, 430, Grey(255));
    for (int row = 0; row < 40; ++row)
        for (int col = 0; col < 60; ++col) {
            // t = (row + 0.3 · col) / 58 stays below 1 for all 40 × 60 cells, reaching at most (39
            // + 17.7) / 58, about 0.98.
            Colour k = Mix(Hex(0x3070B0), Hex(0xF0A040), (row + col * 0.3) / 58.0);
            // Each cell shows one character of the 20-character sample, advancing through it
            // across columns and rows.
            Text(cr, std::string(1, "TYPE YOUR TEXT HERE "[(row * 60 + col) % 20]),
                 "DejaVu Sans Mono 6", 22 + col * 8.6, 84 + row * 10.5, k);
        }
    c.Put(LoadBmp(dir, "close_normal.bmp"), 694, 5);
    c.Put(LoadBmp(dir, "maximise_inactive.bmp"), 674, 5);
    c.Put(LoadBmp(dir, "minimise_normal.bmp"), 654, 5);
    const Image normal = LoadBmp(dir, "button_normal.bmp"),
                hover = LoadBmp(dir, "button_hover.bmp");
    const struct
    {
        const char* text;
        int x, y;
        bool hot;
    } buttons[] = {{"Load Image", 20, 44, false},
                   {"Crop Image", 130, 44, true},
                   {"Save HTML", 240, 44, false},
                   {"Refresh Page", 590, 234, false}};
    for (const auto& b : buttons) {
        // "Crop Image" is marked hot so the hover bitmap can be judged beside the normal one.
        c.Put(b.hot ? hover : normal, b.x, b.y);
        Caption(c, b.text, b.x, b.y, 104, 24);
    }
    // The text box's white field inside the recess the face draws around 550, 270 .. 695, 299.
    FillRect(cr, 550, 270, 146, 30, Grey(255));
    Text(cr, "TYPE YOUR TEXT HERE ", kUiFont, 552, 272, Grey(0));
    // The font combo; further down the colour picker uses the same face at height 21 with a black
    // swatch.
    PutCombo(c, dir, 550, 322, 20);
    Text(cr, "Arial", kUiFont, 553, 325, Grey(0));
    PutSlider(c, dir, 550, 362, 0.2);
    PutSlider(c, dir, 550, 397, 44 / 120.0);
    PutSlider(c, dir, 550, 432, 0.5);
    PutCombo(c, dir, 550, 474, 21);
    FillRect(cr, 570, 479, 86, 11, Grey(0));
    cairo_surface_write_to_png(c.Surface(), (prefix + "main.png").c_str());

    // The crop dialog at the size its template gives with the usual font.
    const int W = 474, H = 416;
    // The crop skin's three bands placed as the dialog uses them: rows 0-39 at the top, rows 40-99
    // stretched to H - 80 = 336 rows, rows 227-266 at the bottom, each squeezed from 720 to 474
    // columns.
    const Image skin = LoadBmp(dir, "crop_skin.bmp");
    Canvas d(W, H);
    d.Put(Stretch(Crop(skin, 0, 0, 720, 40), W, 40), 0, 0);
    d.Put(Stretch(Crop(skin, 0, 40, 720, 60), W, H - 80), 0, 40);
    d.Put(Stretch(Crop(skin, 0, 227, 720, 40), W, 40), 0, H - 40);
    // A light copy one pixel right and down, with the black title over it.
    Text(d.cr(), "Crop Image", kUiFont, 19, 6, Grey(255));
    Text(d.cr(), "Crop Image", kUiFont, 18, 5, Grey(0));
    FillRect(d.cr(), 10, 40, W - 20, H - 100, Grey(230));
    FillRect(d.cr(), 60, 48, W - 120, H - 116, Hex(0x88A8C8));
    // Cancel 184 pixels from the right edge and Crop 210 further left, both 54 rows from the
    // bottom.
    d.Put(normal, W - 184, H - 54);
    Caption(d, "Cancel", W - 184, H - 54, 104, 24);
    d.Put(hover, W - 394, H - 54);
    Caption(d, "Crop", W - 394, H - 54, 104, 24);
    d.Put(LoadBmp(dir, "close_normal.bmp"), W - 30, 6);
    cairo_surface_write_to_png(d.Surface(), (prefix + "crop.png").c_str());

    // Every small piece, enlarged four times, on the backgrounds they meet.
    Canvas s(640, 224);
    FillRect(s.cr(), 0, 0, 640, 224, kBody);
    // Pieces are laid out at 1× on this 160 × 56 canvas, then painted onto the 640 × 224 one
    // through a scale of 4 with nearest filtering, so each pixel becomes a sharp 4 × 4 block.
    Canvas small(160, 56);
    FillRect(small.cr(), 0, 0, 160, 56, kBody);
    int x = 2;
    for (const char* f :
         {"close_normal.bmp", "close_lighter.bmp", "close_darker.bmp", "minimise_normal.bmp",
          "minimise_hover.bmp", "minimise_pressed.bmp", "maximise_inactive.bmp"}) {
        // Caption glyphs side by side, 18 columns apart, from row 2.
        small.Put(LoadBmp(dir, f), x, 2);
        x += 18;
    }
    x = 2;
    for (const char* f :
         {"scroll_up.bmp", "scroll_track.bmp", "scroll_thumb_top.bmp", "scroll_thumb_middle.bmp",
          "scroll_thumb_bottom.bmp", "scroll_down.bmp"}) {
        const Image im = LoadBmp(dir, f);
        small.Put(im, x, 20);
        // Scroll pieces 19 columns apart, 17 wide plus a gap, from row 20.
        x += 19;
    }
    art::IconFile cur;
    // The cursor's first entry is shown only when hand.cur reads without error and holds an entry.
    if (art::ReadIconOrCursor(dir + "/hand.cur", cur).empty() && !cur.entries.empty())
        small.Put(cur.entries.front().image, 122, 20);
    cairo_scale(s.cr(), 4, 4);
    cairo_set_source_surface(s.cr(), small.Surface(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(s.cr()), CAIRO_FILTER_NEAREST);
    cairo_paint(s.cr());
    cairo_surface_write_to_png(s.Surface(), (prefix + "pieces.png").c_str());

    art::IconFile ico;
    if (art::ReadIconOrCursor(dir + "/app.ico", ico).empty()) {
        // Left half white, right half dark, for judging the icon on light and dark backgrounds.
        Canvas i(240, 110);
        FillRect(i.cr(), 0, 0, 120, 110, Grey(255));
        FillRect(i.cr(), 120, 0, 120, 110, Hex(0x303030));
        int ix = 4;
        for (const auto& e : ico.entries) {
            i.Put(e.image, ix, 4);
            i.Put(e.image, ix, 56);
            // Entries advance by their width plus 4, so 16, 24, 32 and 48 start at 4, 24, 52 and
            // 88, each drawn once at y 4 and again at y 56.
            ix += e.width + 4;
        }
        cairo_surface_write_to_png(i.Surface(), (prefix + "icon.png").c_str());
    }
    std::printf("wrote %smain.png, crop.png, pieces.png, icon.png\n", prefix.c_str());
    return 0;
}

// The desktop's icon theme layout (<out>/<N>x<N>/apps/<name>.png): the
// entries of app.ico as they are, and a 256-pixel one drawn for it.
int IconTheme(const std::string& dir, const std::string& out, const std::string& name)
{
    // The theme reuses the sizes stored in app.ico, so the files must have been written before
    // this mode runs.
    art::IconFile ico;
    if (std::string err = art::ReadIconOrCursor(dir + "/app.ico", ico); !err.empty()) {
        std::fprintf(stderr, "app.ico: %s\n", err.c_str());
        return 1;
    }
    std::vector<Image> images;
    for (const auto& e : ico.entries)
        images.push_back(e.image);
    // The 256-pixel image is drawn here at g_scale 1 from the 48-pixel design.
    images.push_back(DrawIconImage(256));
    for (const Image& image : images) {
        const std::string size = std::to_string(image.width) + "x" + std::to_string(image.height);
        // For example <out>/256x256/apps/<name>.png.
        const std::filesystem::path folder = std::filesystem::path(out) / size / "apps";
        std::error_code ec;
        // Directory errors land in ec and are not reported here; a folder that could not be made
        // shows up as the PNG write failing below.
        std::filesystem::create_directories(folder, ec);
        // Painting onto a fresh canvas premultiplies the image for cairo's PNG writer, which keeps
        // its alpha.
        Canvas c(image.width, image.height);
        c.Put(image, 0, 0);
        const std::string file = (folder / (name + ".png")).string();
        if (cairo_surface_write_to_png(c.Surface(), file.c_str()) != CAIRO_STATUS_SUCCESS) {
            std::fprintf(stderr, "cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // The mode is chosen by argument count and first word; a wrong count for a mode falls through
    // to the usage text.
    if (args.size() == 2 && args[0] == "--check")
        return Check(args[1]);
    if (args.size() == 3 && args[0] == "--preview")
        return Preview(args[1], args[2]);
    if (args.size() == 4 && args[0] == "--icon-theme")
        return IconTheme(args[1], args[2], args[3]);
    // A single argument that does not begin with "--" is the resources directory to write into; a
    // lone option word is refused.
    if (args.size() == 1 && args[0].rfind("--", 0) != 0)
        return Write(args[0]);
    std::fprintf(stderr, "usage: draw_artwork <res dir>\n"
                         "       draw_artwork --check <res dir>\n"
                         "       draw_artwork --preview <res dir> <png prefix>\n"
                         "       draw_artwork --icon-theme <res dir> <out dir> <icon name>\n");
    // Status 2 for bad usage, apart from the 1 that a failed write or check returns.
    return 2;
}
