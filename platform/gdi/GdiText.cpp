// Fonts and text: creation, metrics, TextOut, ExtTextOut, DrawText and the
// enumeration of the system's families.

#include "platform/base/Utf8.h"
#include "platform/gdi/GdiSystem.h"
#include "platform/gdi/internal/FontCatalog.h"
#include "platform/gdi/internal/FontFace.h"
#include "platform/gdi/internal/GdiImpl.h"

#include <algorithm>
#include <cstring>

namespace platform {

LOGFONT DefaultGuiLogFont()
{
    LOGFONT lf;
    lf.lfHeight = -11; // 8 points at 96 pixels per inch
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, "MS Shell Dlg");
    return lf;
}

LOGFONT MessageLogFont()
{
    LOGFONT lf;
    lf.lfHeight = -12; // 9 points
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    std::strcpy(lf.lfFaceName, "Segoe UI");
    return lf;
}

} // namespace platform

namespace platform::gdi {
namespace {

// Falls back to the stock SYSTEM_FONT when none is selected, and builds the FontFace from the
// font's LOGFONT the first time it is asked for. The face is then cached on the FontImpl, so every
// device context using that font shares it.
FontFace& FaceOf(DcImpl* dc)
{
    FontImpl* font = dc->state.font != nullptr ? dc->state.font : AsFont(Stock(SYSTEM_FONT));
    if (!font->face)
        font->face = FontFace::ForLogFont(font->lf);
    return *font->face;
}

// The font drawn at `scale` times its size: glyphs rasterised and hinted
// for the device's own pixels.
FontFace& InkFaceOf(DcImpl* dc, int scale)
{
    if (scale <= 1)
        return FaceOf(dc);
    FontImpl* font = dc->state.font != nullptr ? dc->state.font : AsFont(Stock(SYSTEM_FONT));
    // Scale 2 uses slot 0; scale 3 and anything larger use slot 1. So a scale-4 device draws with
    // the triple-size face.
    std::shared_ptr<FontFace>& face = font->scaledFaces[std::min(scale, 3) - 2];
    if (!face) {
        LOGFONT lf = font->lf;
        // Multiplying a zero height would leave it zero, so the default cell is made explicit
        // first. For example, -11 at scale 2 becomes -22. A zero lfWidth stays zero and keeps
        // meaning "by the height".
        lf.lfHeight = (lf.lfHeight != 0 ? lf.lfHeight : 16) * scale; // 0: the default cell
        lf.lfWidth *= scale;
        face = FontFace::ForLogFont(lf);
    }
    return *face;
}

// Blends one line of glyphs with its left end at device x and its baseline
// at device y. The pen advances by the logical font's widths, so a line
// takes the same room at every scale; `ink` draws the glyphs.
void RenderRun(DcImpl* dc, FontFace& face, FontFace& ink, int scale, int x, int baseline,
               std::u32string_view text, std::uint32_t colour, const ClipRegion& clip,
               const int* dx = nullptr)
{
    // x and baseline are in device pixels, but pen counts logical pixels and is multiplied by
    // scale at each glyph. The glyph offsets g.left and g.top come from the ink face and are
    // already device pixels. For example, at scale 2 a 7-pixel logical advance moves the next
    // glyph 14 device pixels.
    const PixelView v = dc->Target();
    int pen = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const GlyphImage& g = ink.Glyph(text[i]);
        const int gx = x + pen * scale + g.left, gy = baseline - g.top;
        // The pen advances before empty glyphs are skipped, so a space still takes its width. At
        // scale 1 the ink face is the logical face, so its own advance serves. dx, when given,
        // must hold one logical advance per character.
        pen += dx != nullptr ? dx[i] : (scale > 1 ? face.Advance(text[i]) : g.advance);
        if (g.width == 0 || g.height == 0)
            continue;
        const RECT box{gx, gy, gx + g.width, gy + g.height};
        // Each clip rectangle is intersected with the glyph box. An empty intersection leaves
        // r.top >= r.bottom or r.left >= r.right, so its loops do not run. Because r lies inside
        // the box, yy - gy and xx - gx always index inside the coverage map.
        for (const RECT& c : clip.Rects()) {
            const RECT r{std::max(box.left, c.left), std::max(box.top, c.top),
                         std::min(box.right, c.right), std::min(box.bottom, c.bottom)};
            for (int yy = r.top; yy < r.bottom; ++yy) {
                const std::uint8_t* cov =
                    g.coverage.data() + static_cast<std::ptrdiff_t>(yy - gy) * g.width;
                std::uint32_t* row = v.Row(yy);
                for (int xx = r.left; xx < r.right; ++xx)
                    if (const unsigned a = cov[xx - gx]; a != 0)
                        row[xx] = Blend(row[xx], colour, a) & 0x00FFFFFF;
            }
        }
    }
}

// Logical width of the run: the sum of dx when advances are given, otherwise the face's own
// measure.
int RunWidth(FontFace& face, std::u32string_view text, const int* dx = nullptr)
{
    if (dx == nullptr)
        return face.TextWidth(text);
    int w = 0;
    for (size_t i = 0; i < text.size(); ++i)
        w += dx[i];
    return w;
}

// A line under (or through) logical width of text whose top-left is at
// device (x, y).
void Underline(DcImpl* dc, FontFace& face, int x, int y, int width, std::uint32_t colour,
               const ClipRegion& clip, bool strike)
{
    // width is logical and is scaled here, while x and y are device pixels. Thickness is one
    // fourteenth of the em, at least one logical pixel. For example, an 11-pixel em gives 0,
    // raised to 1, which is 2 device pixels at scale 2. The underline sits max(1, descent/2) below
    // the baseline. The strike line sits three tenths of the em above it: ascent 11 and em 11 put
    // it 8 pixels below the top.
    const int scale = dc->Scale();
    const int thickness = std::max(1, face.EmPixels() / 14) * scale;
    const int top = y + scale * (strike ? face.Ascent() - face.EmPixels() * 3 / 10
                                        : face.Ascent() + std::max(1, face.Descent() / 2));
    // The line is clipped on a copy, so the caller's clip is not narrowed for the drawing that
    // follows.
    ClipRegion c = clip;
    c.Intersect(RECT{x, top, x + width * scale, top + thickness});
    const PixelView v = dc->Target();
    for (const RECT& r : c.Rects())
        for (int yy = r.top; yy < r.bottom; ++yy)
            std::fill(v.Row(yy) + r.left, v.Row(yy) + r.right, colour & 0x00FFFFFF);
}

const LOGFONT& LogFontOf(DcImpl* dc)
{
    FontImpl* font = dc->state.font != nullptr ? dc->state.font : AsFont(Stock(SYSTEM_FONT));
    return font->lf;
}

// Draws a line at logical (x, y) (its top-left), background and decorations
// included, within the clip (device coordinates).
void DrawRun(DcImpl* dc, int x, int y, std::u32string_view text, const ClipRegion& clip,
             const int* dx = nullptr)
{
    FontFace& face = FaceOf(dc);
    const int scale = dc->Scale();
    const int width = RunWidth(face, text, dx);
    // Logical to device: add the origin, then multiply by the scale. For example, x 10 with origin
    // 5 at scale 2 gives device x 30.
    const int devX = (x + dc->origin.x) * scale, devY = (y + dc->origin.y) * scale;
    // The background box, logical width by the face's height, is filled before the glyphs so that
    // they blend over it. In TRANSPARENT mode the pixels beneath show through.
    if (dc->state.bkMode == OPAQUE) {
        ClipRegion c = clip;
        c.Intersect(RECT{devX, devY, devX + width * scale, devY + face.Height() * scale});
        const PixelView v = dc->Target();
        const std::uint32_t bk = ResolveColor(dc, dc->state.bkColor) & 0x00FFFFFF;
        for (const RECT& r : c.Rects())
            for (int yy = r.top; yy < r.bottom; ++yy)
                std::fill(v.Row(yy) + r.left, v.Row(yy) + r.right, bk);
    }
    const std::uint32_t colour = ResolveColor(dc, dc->state.textColor);
    // The baseline lies one scaled ascent below the top of the line.
    RenderRun(dc, face, InkFaceOf(dc, scale), scale, devX, devY + face.Ascent() * scale, text,
              colour, clip, dx);
    // Decorations are drawn after the glyphs in the text colour, over the same logical width as
    // the background.
    const LOGFONT& lf = LogFontOf(dc);
    if (lf.lfUnderline)
        Underline(dc, face, devX, devY, width, colour, clip, false);
    if (lf.lfStrikeOut)
        Underline(dc, face, devX, devY, width, colour, clip, true);
}

// Where TextOut puts the top-left of its text, by the alignment flags.
POINT AlignedOrigin(DcImpl* dc, int x, int y, int width)
{
    // Returns the top-left in logical coordinates for DrawRun. With TA_UPDATECP, the given x and y
    // are ignored and the current position is used.
    FontFace& face = FaceOf(dc);
    const UINT a = dc->state.textAlign;
    if (a & TA_UPDATECP) {
        x = dc->state.position.x;
        y = dc->state.position.y;
    }
    // In the Win32 values, TA_CENTER includes TA_RIGHT's bit, and TA_BASELINE includes
    // TA_BOTTOM's, so each is tested as a whole first. For example, TA_CENTER with width 40 moves
    // x from 100 to 80, and TA_BASELINE lifts y by the ascent.
    if ((a & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (a & TA_RIGHT)
        x -= width;
    if ((a & TA_BASELINE) == TA_BASELINE)
        y -= face.Ascent();
    else if (a & TA_BOTTOM)
        y -= face.Height();
    return POINT{x, y};
}

// One laid-out line of DrawText. text has tabs expanded and prefixes removed; width is its logical
// width in the face.
struct Line
{
    std::u32string text;
    int prefixIndex = -1; // the character to underline, -1 for none
    int width = 0;
};

// Strips '&' prefixes: "&&" is one '&', "&x" underlines x (the last one counts).
std::u32string StripPrefixes(std::u32string_view in, int& underline)
{
    std::u32string out;
    underline = -1;
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] == U'&' && i + 1 < in.size()) {
            ++i;
            if (in[i] != U'&')
                underline = static_cast<int>(out.size());
        } else if (in[i] == U'&') {
            continue;
        }
        out.push_back(in[i]);
    }
    return out;
}

std::u32string ExpandTabs(std::u32string_view in, FontFace& face)
{
    if (in.find(U'\t') == std::u32string_view::npos)
        return std::u32string(in);
    // Tab stops fall every eight average character widths, and a tab is filled with spaces until
    // the next stop is reached or passed. For example, with an average of 6 and a space of 3, x =
    // 10 gets 13 spaces and ends at 49. An x already on a stop moves a full stop on.
    const int stop = std::max(1, 8 * face.AveCharWidth());
    const int space = std::max(1, face.Advance(U' '));
    std::u32string out;
    int x = 0;
    for (char32_t c : in) {
        if (c == U'\t') {
            const int next = (x / stop + 1) * stop;
            while (x < next) {
                out.push_back(U' ');
                x += space;
            }
        } else {
            out.push_back(c);
            x += face.Advance(c);
        }
    }
    return out;
}

// Cuts the line so that it and "..." fit in maxWidth.
void AddEllipsis(Line& line, FontFace& face, int maxWidth)
{
    // Lines that fit are returned untouched. Otherwise characters are dropped from the end until
    // text plus "..." fits; if nothing fits, the line becomes "..." alone even when that is wider.
    // An underline prefix on a dropped character is cleared.
    if (line.width <= maxWidth)
        return;
    const std::u32string dots = U"...";
    const int dotsWidth = face.TextWidth(dots);
    while (!line.text.empty() && face.TextWidth(line.text) + dotsWidth > maxWidth)
        line.text.pop_back();
    if (line.prefixIndex >= static_cast<int>(line.text.size()))
        line.prefixIndex = -1;
    line.text += dots;
    line.width = face.TextWidth(line.text);
}

std::vector<Line> LayOut(FontFace& face, std::u32string_view all, UINT format, int maxWidth)
{
    std::vector<std::u32string> paragraphs;
    // A single line removes CR and LF outright rather than turning them into spaces. Otherwise CR,
    // LF and CRLF each end a paragraph, so a trailing newline adds an empty last line.
    if (format & DT_SINGLELINE) {
        std::u32string one;
        for (char32_t c : all)
            if (c != U'\r' && c != U'\n')
                one.push_back(c);
        paragraphs.push_back(std::move(one));
    } else {
        std::u32string cur;
        for (size_t i = 0; i < all.size(); ++i) {
            if (all[i] == U'\r' || all[i] == U'\n') {
                paragraphs.push_back(std::move(cur));
                cur.clear();
                if (all[i] == U'\r' && i + 1 < all.size() && all[i + 1] == U'\n')
                    ++i;
            } else {
                cur.push_back(all[i]);
            }
        }
        paragraphs.push_back(std::move(cur));
    }

    std::vector<Line> lines;
    for (std::u32string& p : paragraphs) {
        // Tabs are expanded before prefixes are stripped, so prefix indices refer to the expanded
        // text.
        if (format & DT_EXPANDTABS)
            p = ExpandTabs(p, face);
        int prefix = -1;
        if (!(format & DT_NOPREFIX))
            p = StripPrefixes(p, prefix);
        // Wrapping needs DT_WORDBREAK, no DT_SINGLELINE and a positive width; each unwrapped
        // paragraph becomes exactly one line.
        const bool wrap = (format & DT_WORDBREAK) && !(format & DT_SINGLELINE) && maxWidth > 0;
        if (!wrap) {
            Line l{p, prefix, face.TextWidth(p)};
            lines.push_back(std::move(l));
            continue;
        }
        // Break at spaces; a word longer than the width stands alone.
        size_t start = 0;
        while (true) {
            size_t end = start, lastBreak = std::u32string::npos;
            int width = 0;
            while (end < p.size()) {
                const int w = face.Advance(p[end]);
                if (p[end] == U' ')
                    lastBreak = end;
                // Only a non-space character can end the scan, and only after at least one
                // character has been taken, so trailing spaces may run past the width. For
                // example, "aa bb cc" with advances of 5 and width 20 yields "aa", "bb" and "cc".
                if (width + w > maxWidth && end > start && p[end] != U' ')
                    break;
                width += w;
                ++end;
            }
            size_t cut = end;
            size_t next = end;
            // When a space was seen after start, the line is cut there and the next one starts
            // after it. When no space was seen, the word runs on to its end even past the width.
            if (end < p.size() && lastBreak != std::u32string::npos && lastBreak > start) {
                cut = lastBreak;
                next = lastBreak + 1;
            } else if (end < p.size() && lastBreak == std::u32string::npos) {
                // One long word: take it to its end.
                while (cut < p.size() && p[cut] != U' ')
                    ++cut;
                next = cut < p.size() ? cut + 1 : cut;
            }
            Line l;
            l.text = p.substr(start, cut - start);
            while (!l.text.empty() && l.text.back() == U' ')
                l.text.pop_back();
            // A prefix on a character of this line is rebased to the line's start. One on a space
            // dropped between lines is lost.
            if (prefix >= static_cast<int>(start) && prefix < static_cast<int>(cut))
                l.prefixIndex = prefix - static_cast<int>(start);
            l.width = face.TextWidth(l.text);
            lines.push_back(std::move(l));
            if (next >= p.size())
                break;
            start = next;
            // Spaces at a break are skipped, so no line but a paragraph's first begins with a
            // space.
            while (start < p.size() && p[start] == U' ')
                ++start;
            if (start >= p.size())
                break;
        }
    }
    // The three ellipsis flags all cut at the end of each line, against the rectangle's width.
    if (format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS))
        for (Line& l : lines)
            AddEllipsis(l, face, maxWidth);
    return lines;
}

} // namespace
} // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;
using platform::ClipRegion;

// ---------------------------------------------------------------------------

HFONT CreateFontIndirect(const LOGFONT* lf)
{
    // A null LOGFONT gives a null handle. The copied face name is cut to LF_FACESIZE - 1
    // characters whatever the caller left in its last byte. The registry owns the FontImpl, and
    // its FontFace is built only when first drawn or measured.
    if (lf == nullptr)
        return nullptr;
    auto f = std::make_unique<FontImpl>();
    f->lf = *lf;
    f->lf.lfFaceName[LF_FACESIZE - 1] = '\0';
    return Register(std::move(f));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                 DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                 DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, const char* face)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Each flag becomes 0 or 1, and the byte fields keep only the low eight bits of their
    // arguments.
    lf.lfItalic = static_cast<BYTE>(italic != 0);
    lf.lfUnderline = static_cast<BYTE>(underline != 0);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    if (face != nullptr)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr || tm == nullptr)
        return FALSE;
    FontFace& face = FaceOf(dc);
    const LOGFONT& lf = LogFontOf(dc);
    *tm = TEXTMETRIC{};
    tm->tmAscent = face.Ascent();
    tm->tmDescent = face.Descent();
    tm->tmHeight = face.Height();
    // Internal leading is the cell height less the em, never negative. For example, a height of 13
    // and an em of 11 give 2.
    tm->tmInternalLeading = std::max(0, face.Height() - face.EmPixels());
    tm->tmExternalLeading = face.ExternalLeading();
    tm->tmAveCharWidth = face.AveCharWidth();
    tm->tmMaxCharWidth = face.MaxCharWidth();
    tm->tmWeight = face.Weight();
    tm->tmItalic = static_cast<BYTE>(face.Italic());
    tm->tmUnderlined = lf.lfUnderline;
    tm->tmStruckOut = lf.lfStrikeOut;
    // The platform's flag is set for variable pitch, despite its name.
    tm->tmPitchAndFamily = static_cast<BYTE>((face.FixedPitch() ? 0 : TMPF_FIXED_PITCH) |
                                             (face.Scalable() ? TMPF_VECTOR | TMPF_TRUETYPE : 0) |
                                             (lf.lfPitchAndFamily & kFamilyMask));
    tm->tmCharSet = lf.lfCharSet;
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC hdc, std::string_view text, SIZE* size)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr || size == nullptr)
        return FALSE;
    FontFace& face = FaceOf(dc);
    // The text is decoded from UTF-8 first, so the width is per character, not per byte. cy is the
    // font height even for empty text.
    size->cx = face.TextWidth(utf8::Decode(text));
    size->cy = face.Height();
    return TRUE;
}

BOOL GetTextExtentPoint32(HDC hdc, const char* text, int length, SIZE* size)
{
    // A negative length counts as zero here, not as a terminated string. Null text is accepted
    // only with length 0.
    if (text == nullptr && length != 0)
        return FALSE;
    return GetTextExtentPoint32(
        hdc,
        std::string_view(text != nullptr ? text : "", static_cast<size_t>(std::max(0, length))),
        size);
}

int GetTextFace(HDC hdc, int size, char* name)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return 0;
    const std::string& family = FaceOf(dc).Family();
    // With no buffer, returns the room needed including the terminator. Otherwise at most size - 1
    // characters are copied and their count is returned without the terminator: a 5-character
    // family with size 4 copies 3 and returns 3.
    if (name == nullptr)
        return static_cast<int>(family.size()) + 1;
    if (size <= 0)
        return 0;
    const size_t n = std::min(family.size(), static_cast<size_t>(size - 1));
    std::memcpy(name, family.data(), n);
    name[n] = '\0';
    return static_cast<int>(n);
}

BOOL TextOut(HDC hdc, int x, int y, std::string_view text)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return FALSE;
    const std::u32string u = utf8::Decode(text);
    FontFace& face = FaceOf(dc);
    // The width is measured once and serves both alignment and the advance of the current
    // position. Only x moves; y stays where it was.
    const int width = face.TextWidth(u);
    const POINT at = AlignedOrigin(dc, x, y, width);
    DrawRun(dc, at.x, at.y, u, DeviceClip(dc));
    if (dc->state.textAlign & TA_UPDATECP)
        dc->state.position.x += width;
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, const char* text, int length)
{
    if (text == nullptr && length != 0)
        return FALSE;
    return TextOut(
        hdc, x, y,
        std::string_view(text != nullptr ? text : "", static_cast<size_t>(std::max(0, length))));
}

BOOL ExtTextOut(HDC hdc, int x, int y, UINT options, const RECT* rc, const char* text, UINT length,
                const int* dx)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr || (text == nullptr && length != 0))
        return FALSE;
    const std::u32string u = utf8::Decode(std::string_view(text != nullptr ? text : "", length));
    // Advances are given per byte of the string; with UTF-8 they are taken
    // per character only when the counts match.
    const int* advances = (dx != nullptr && u.size() == length) ? dx : nullptr;
    // The opaque rectangle is filled even when there is no text to draw; ETO_CLIPPED then limits
    // the glyphs to that same rectangle.
    if (rc != nullptr && (options & ETO_OPAQUE))
        FillDeviceRect(dc, ToDevice(dc, *rc), ResolveColor(dc, dc->state.bkColor));
    ClipRegion clip = DeviceClip(dc);
    if (rc != nullptr && (options & ETO_CLIPPED))
        clip.Intersect(ToDevice(dc, *rc));
    if (u.empty())
        return TRUE;
    FontFace& face = FaceOf(dc);
    const int width = RunWidth(face, u, advances);
    const POINT at = AlignedOrigin(dc, x, y, width);
    // The opaque rectangle already is the background.
    const int mode = dc->state.bkMode;
    if (rc != nullptr && (options & ETO_OPAQUE))
        dc->state.bkMode = TRANSPARENT;
    DrawRun(dc, at.x, at.y, u, clip, advances);
    // The caller's background mode is put back, so the switch to TRANSPARENT lasts for this call
    // only.
    dc->state.bkMode = mode;
    if (dc->state.textAlign & TA_UPDATECP)
        dc->state.position.x += width;
    return TRUE;
}

int DrawText(HDC hdc, std::string_view text, RECT* rc, UINT format)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr || rc == nullptr)
        return 0;
    FontFace& face = FaceOf(dc);
    // The rectangle's width drives wrapping, ellipses and centring alike.
    const int maxWidth = rc->right - rc->left;
    const std::vector<Line> lines = LayOut(face, utf8::Decode(text), format, maxWidth);
    int lineHeight = face.Height();
    if (format & DT_EXTERNALLEADING)
        lineHeight += face.ExternalLeading();
    const int total = lineHeight * static_cast<int>(lines.size());

    // DT_CALCRECT only measures: it widens or narrows right and bottom to the laid-out text, draws
    // nothing, and returns the total height.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, l.width);
        rc->right = rc->left + widest;
        rc->bottom = rc->top + total;
        return total;
    }

    int y = rc->top;
    if (format & DT_SINGLELINE) {
        // Vertical placement applies to single lines only. For example, a 30-pixel rectangle and a
        // 13-pixel line put the top at top + 8.
        if (format & DT_VCENTER)
            y = rc->top + (rc->bottom - rc->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rc->bottom - lineHeight;
    }
    ClipRegion clip = DeviceClip(dc);
    if (!(format & DT_NOCLIP))
        clip.Intersect(ToDevice(dc, *rc));
    const std::uint32_t colour = ResolveColor(dc, dc->state.textColor);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& l = lines[i];
        const int ly = y + static_cast<int>(i) * lineHeight;
        int x = rc->left;
        if (format & DT_CENTER)
            x = rc->left + (maxWidth - l.width) / 2;
        else if (format & DT_RIGHT)
            x = rc->right - l.width;
        // DT_PREFIXONLY skips the glyphs but still draws the prefix underline below.
        if (!(format & DT_PREFIXONLY))
            DrawRun(dc, x, ly, l.text, clip);
        if (l.prefixIndex >= 0 && !(format & DT_HIDEPREFIX)) {
            // The underline starts after the width of the characters before the prefix and spans
            // that character's advance, in the text colour.
            const int before = face.TextWidth(
                std::u32string_view(l.text).substr(0, static_cast<size_t>(l.prefixIndex)));
            const int w = face.Advance(l.text[static_cast<size_t>(l.prefixIndex)]);
            const int devX = (x + before + dc->origin.x) * dc->Scale();
            const int devY = (ly + dc->origin.y) * dc->Scale();
            Underline(dc, face, devX, devY, w, colour, clip, false);
        }
    }
    // Returns the distance from the rectangle's top to the bottom of the line: 8 + 13 = 21 in the
    // example above. Otherwise it returns the number of lines times the line height.
    if (format & DT_SINGLELINE && (format & (DT_VCENTER | DT_BOTTOM)))
        return y - rc->top + lineHeight;
    return total;
}

int DrawText(HDC hdc, const char* text, int length, RECT* rc, UINT format)
{
    if (text == nullptr)
        return 0;
    // Unlike TextOut, a negative length here means a terminated string measured with strlen.
    const size_t n = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    return DrawText(hdc, std::string_view(text, n), rc, format);
}

// ---------------------------------------------------------------------------
// Enumeration

namespace {
void SetFaceName(LOGFONT& lf, const std::string& name)
{
    const std::string face = EnumeratedFaceName(name);
    std::memcpy(lf.lfFaceName, face.data(), face.size());
    lf.lfFaceName[face.size()] = '\0';
}

// Each family is reported with the same fixed metrics, a 16-pixel normal weight. Fixed-pitch
// families are described as modern and others as Swiss; outline families count as TrueType and the
// rest as raster. The callback's result is returned as is.
int EnumOne(const FontFamilyInfo& family, FONTENUMPROC proc, LPARAM data)
{
    LOGFONT lf;
    lf.lfHeight = 16;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = family.outline ? OUT_STROKE_PRECIS : OUT_DEFAULT_PRECIS;
    lf.lfClipPrecision = CLIP_STROKE_PRECIS;
    lf.lfQuality = DEFAULT_QUALITY;
    lf.lfPitchAndFamily = static_cast<BYTE>(
        (family.fixedPitch ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS));
    SetFaceName(lf, family.name);
    TEXTMETRIC tm;
    tm.tmHeight = 16;
    tm.tmWeight = FW_NORMAL;
    // The pitch bit follows the same inverted convention as GetTextMetrics.
    tm.tmPitchAndFamily = static_cast<BYTE>((family.fixedPitch ? 0 : TMPF_FIXED_PITCH) |
                                            (family.outline ? TMPF_VECTOR | TMPF_TRUETYPE : 0));
    const DWORD type = family.outline ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE;
    return proc(&lf, &tm, type, data);
}
} // namespace

int EnumFonts(HDC hdc, const char* face, FONTENUMPROC proc, LPARAM data)
{
    if (AsDc(hdc) == nullptr || proc == nullptr)
        return 0;
    // With no families at all, the result stays 1.
    int last = 1;
    if (face != nullptr && *face != '\0') {
        const FontFamilyInfo* f = FindEnumeratedFontFamily(face);
        // A named face calls back once when it is found. An unknown name returns 1 without calling
        // back.
        return f != nullptr ? EnumOne(*f, proc, data) : 1;
    }
    for (const FontFamilyInfo& f : EnumeratedFontFamilies()) {
        last = EnumOne(f, proc, data);
        // A zero from the callback stops the walk; the last callback result is returned.
        if (last == 0)
            break;
    }
    return last;
}

int EnumFontFamilies(HDC hdc, const char* face, FONTENUMPROC proc, LPARAM data)
{
    // Behaves exactly as EnumFonts: the same families, metrics and stopping rule.
    return EnumFonts(hdc, face, proc, data);
}
