// Bitmaps and the copies between device contexts: BitBlt with raster
// operations, StretchBlt with its stretch modes, transparent and alpha
// blits, and device-independent bitmaps.

#include "platform/gdi/internal/GdiImpl.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

namespace platform::gdi {
namespace {

// Upper bound on a bitmap's pixel count, 2^28; at four bytes a pixel that caps one pixel buffer at
// 1 GiB.
constexpr long long kMaxPixels = 1LL << 28;

// Allocates width × height × scale² zeroed pixels, so a new bitmap is black with alpha 0; 100 × 50
// at scale 2 holds 20,000 pixels while width and height stay 100 and 50. The unique_ptr moves into
// Register, so the bitmap outlives this call, and the pointer Register returns is what the Create
// functions hand back as the handle.
BitmapImpl* MakeBitmap(int width, int height, int bitsPixel, int scale = 1)
{
    auto b = std::make_unique<BitmapImpl>();
    b->width = width;
    b->height = height;
    b->bitsPixel = bitsPixel;
    b->scale = scale;
    b->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) *
                         static_cast<size_t>(scale * scale),
                     0);
    return Register(std::move(b));
}

// Rejects zero or negative sizes and any area above kMaxPixels; the product is taken in 64 bits,
// so 65536 × 65536 gives 2^32 and is refused instead of wrapping around in int.
bool SizeOk(int width, int height)
{
    return width > 0 && height > 0 && static_cast<long long>(width) * height <= kMaxPixels;
}

// The middle byte of a ternary raster operation is its truth table: SRCCOPY (0x00CC0020) gives
// 0xCC, PATCOPY gives 0xF0.
unsigned RopIndex(DWORD rop)
{
    return (rop >> 16) & 0xFF;
}
// Bit p·4 + s·2 + d of the index is the result for pattern p, source s and destination d. Shifting
// by 2 lines the s = 1 entries up with the s = 0 ones, whose positions the mask 0x33 keeps; if
// they match, the source never changes the result. For 0xCC the halves are 0x33 and 0x00, so
// SRCCOPY reads the source; for 0xF0 both are 0x30, so PATCOPY does not.
bool RopUsesSource(DWORD rop)
{
    const unsigned i = RopIndex(rop);
    return ((i >> 2) & 0x33) != (i & 0x33);
}
// The same test on the pattern bit: the high nibble is the table for p = 1, the low one for p = 0.
// SRCCOPY's 0xCC and SRCINVERT's 0x66 have equal nibbles, so neither fetches a brush pixel.
bool RopUsesPattern(DWORD rop)
{
    const unsigned i = RopIndex(rop);
    return ((i >> 4) & 0x0F) != (i & 0x0F);
}

// The raster operation applied bitwise to pattern, source and destination.
std::uint32_t ApplyRop(unsigned index, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    // Builds the result as a sum of products: each set bit of the index adds the AND of p, s and
    // d, each taken plain or inverted by that bit's position, over all 32 bits at once. For 0xCC
    // the set bits 2, 3, 6 and 7 all have s plain and cover every p and d, so the result is s.
    std::uint32_t r = 0;
    for (unsigned bit = 0; bit < 8; ++bit) {
        if ((index & (1u << bit)) == 0)
            continue;
        const std::uint32_t pp = (bit & 4) ? p : ~p;
        const std::uint32_t ss = (bit & 2) ? s : ~s;
        const std::uint32_t dd = (bit & 1) ? d : ~d;
        r |= pp & ss & dd;
    }
    // The top byte is cleared, so every raster result other than a plain copy leaves alpha 0.
    return r & 0x00FFFFFF;
}

// The brush's colour at a device pixel.
std::uint32_t BrushPixel(DcImpl* dc, BrushImpl* brush, int x, int y)
{
    // A missing or null brush paints black. Solid and hatched brushes, and pattern brushes without
    // pixels, give one resolved colour, taken from the DC's brush colour when the brush is the DC
    // brush.
    if (brush == nullptr || brush->style == BS_NULL)
        return 0;
    if (brush->style != BS_PATTERN || brush->pattern.empty())
        return ResolveColor(dc, brush->dcBrush ? dc->state.dcBrushColor : brush->color);
    // wrap keeps the remainder in [0, n) for negative offsets: wrap(-1, 8) is 7, where -1 % 8
    // alone gives -1.
    auto wrap = [](int a, int n) { return ((a % n) + n) % n; };
    const int scale = dc->Scale();
    // Dividing by the scale and subtracting the origin turns the device pixel back into a logical
    // one, so each pattern pixel covers scale × scale device pixels and the pattern's top-left
    // lands on the brush origin.
    const int px = wrap(x / scale - dc->state.brushOrg.x - dc->origin.x, brush->patternWidth);
    const int py = wrap(y / scale - dc->state.brushOrg.y - dc->origin.y, brush->patternHeight);
    std::uint32_t p = brush->pattern[static_cast<size_t>(py) * brush->patternWidth + px];
    // A monochrome pattern maps 0 to the text colour and anything else to the background colour,
    // both read from the DC at draw time.
    if (brush->monoPattern)
        p = p == 0 ? ResolveColor(dc, dc->state.textColor) : ResolveColor(dc, dc->state.bkColor);
    return p;
}

// One axis of an area-averaging resample: for each destination index, the
// source indices it covers and how much of each (summing to `total`).
struct Tap
{
    // index is a source pixel already clamped inside the source; weight is an overlap length in
    // units where one source pixel is dstLen long.
    int index;
    int weight;
};
struct Taps
{
    // taps[start[i]] up to taps[start[i + 1]] are destination i's taps; the trailing entry gives
    // the last destination the same kind of bound.
    std::vector<int> start; // into taps, size n + 1
    std::vector<Tap> taps;
    // The sum of each destination's weights, used to normalise; AreaTaps sets it to srcLen.
    int total = 1;
};

// Worked example, srcLen 3 into dstLen 2: destination 0 takes source 0 with weight 2 and source 1
// with weight 1; destination 1 takes source 1 with weight 1 and source 2 with weight 2. Both sum
// to the total, 3.
Taps AreaTaps(int srcStart, int srcLen, int dstLen, int srcLimit)
{
    // Source pixel k spans [k·dstLen, (k+1)·dstLen); destination pixel i
    // spans [i·srcLen, (i+1)·srcLen): integer overlaps, exact weights.
    Taps t;
    t.total = srcLen;
    t.start.reserve(static_cast<size_t>(dstLen) + 1);
    for (int i = 0; i < dstLen; ++i) {
        t.start.push_back(static_cast<int>(t.taps.size()));
        const long long a = static_cast<long long>(i) * srcLen;
        const long long b = a + srcLen;
        // k0 and k1 are the first and last source pixels overlapping [a, b); using b - 1 keeps a
        // pixel that only touches b from being counted.
        const int k0 = static_cast<int>(a / dstLen);
        const int k1 = static_cast<int>((b - 1) / dstLen);
        for (int k = k0; k <= k1; ++k) {
            const long long lo = std::max<long long>(a, static_cast<long long>(k) * dstLen);
            const long long hi = std::min<long long>(b, static_cast<long long>(k + 1) * dstLen);
            if (hi <= lo)
                continue;
            // Indices outside the source are clamped, so a rectangle that runs past the edge
            // repeats the edge pixel.
            const int idx = std::clamp(srcStart + k, 0, srcLimit - 1);
            t.taps.push_back(Tap{idx, static_cast<int>(hi - lo)});
        }
    }
    t.start.push_back(static_cast<int>(t.taps.size()));
    return t;
}

// A separable box filter: a horizontal pass into float channels per source row, then a vertical
// pass over those rows, with all four channels, alpha included, averaged alike. Resample has
// already checked that every size is positive.
std::vector<std::uint32_t> ResampleArea(const PixelView& src, int xSrc, int ySrc, int wSrc,
                                        int hSrc, int width, int height)
{
    const Taps tx = AreaTaps(xSrc, wSrc, width, src.width);
    const Taps ty = AreaTaps(ySrc, hSrc, height, src.height);
    // Horizontal pass over the source rows the vertical taps use.
    const int rowFirst = std::clamp(ySrc, 0, src.height - 1);
    const int rowLast = std::clamp(ySrc + hSrc - 1, 0, src.height - 1);
    // The vertical taps only reach clamp(ySrc + k), which lies between rowFirst and rowLast
    // because clamping keeps order, so mid holds just those rows and index - rowFirst below is
    // always in range.
    const int rows = rowLast - rowFirst + 1;
    std::vector<float> mid(static_cast<size_t>(rows) * width * 4);
    // Dividing by the total here leaves each mid value an average in the range 0 to 255.
    const float invX = 1.0f / static_cast<float>(tx.total);
    for (int r = 0; r < rows; ++r) {
        const std::uint32_t* row = src.Row(rowFirst + r);
        float* out = &mid[static_cast<size_t>(r) * width * 4];
        for (int i = 0; i < width; ++i) {
            float a = 0, rr = 0, g = 0, b = 0;
            for (int k = tx.start[i]; k < tx.start[i + 1]; ++k) {
                const std::uint32_t p = row[tx.taps[k].index];
                const float w = static_cast<float>(tx.taps[k].weight);
                a += w * static_cast<float>(p >> 24);
                rr += w * static_cast<float>((p >> 16) & 0xFF);
                g += w * static_cast<float>((p >> 8) & 0xFF);
                b += w * static_cast<float>(p & 0xFF);
            }
            out[i * 4 + 0] = a * invX;
            out[i * 4 + 1] = rr * invX;
            out[i * 4 + 2] = g * invX;
            out[i * 4 + 3] = b * invX;
        }
    }
    std::vector<std::uint32_t> result(static_cast<size_t>(width) * height);
    const float invY = 1.0f / static_cast<float>(ty.total);
    // Rounds to the nearest integer and clamps to 0 to 255, which absorbs float error at the ends.
    auto channel = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(std::lround(v), 0L, 255L));
    };
    for (int j = 0; j < height; ++j) {
        std::uint32_t* out = &result[static_cast<size_t>(j) * width];
        for (int i = 0; i < width; ++i) {
            float acc[4] = {0, 0, 0, 0};
            for (int k = ty.start[j]; k < ty.start[j + 1]; ++k) {
                const float* m = &mid[static_cast<size_t>(ty.taps[k].index - rowFirst) * width * 4 +
                                      static_cast<size_t>(i) * 4];
                const float w = static_cast<float>(ty.taps[k].weight);
                for (int c = 0; c < 4; ++c)
                    acc[c] += w * m[c];
            }
            out[i] = (channel(acc[0] * invY) << 24) | (channel(acc[1] * invY) << 16) |
                     (channel(acc[2] * invY) << 8) | channel(acc[3] * invY);
        }
    }
    return result;
}

// The source pixels one destination index stands for: the centre one, or
// for the AND/OR modes every source pixel of its span.
void SpanOf(int i, int srcStart, int srcLen, int dstLen, int limit, int& first, int& last,
            bool span)
{
    // When shrinking in the AND/OR modes, destination i stands for source pixels
    // floor(i·srcLen/dstLen) through floor(((i+1)·srcLen − 1)/dstLen): 4 into 2 gives 0 to 1 and 2
    // to 3. Enlarging, or any other mode, falls to the single pixel under the destination centre.
    if (span && srcLen > dstLen) {
        first = srcStart + static_cast<int>(static_cast<long long>(i) * srcLen / dstLen);
        last = srcStart + static_cast<int>((static_cast<long long>(i + 1) * srcLen - 1) / dstLen);
    } else {
        // (2i + 1)·srcLen / (2·dstLen) is the source index at destination pixel i's centre: 4 into
        // 2 picks 1 and 3; 2 into 4 picks 0, 0, 1, 1.
        first = last = srcStart + static_cast<int>((2LL * i + 1) * srcLen / (2LL * dstLen));
    }
    // Clamping repeats the edge pixel for spans outside the source.
    first = std::clamp(first, 0, limit - 1);
    last = std::clamp(last, 0, limit - 1);
}

std::vector<std::uint32_t> ResamplePick(const PixelView& src, int xSrc, int ySrc, int wSrc,
                                        int hSrc, int width, int height, int mode)
{
    // BLACKONWHITE ANDs every pixel of a span, so dark pixels win; WHITEONBLACK ORs them, so light
    // ones win; every other mode picks one pixel. The AND starts from all ones and the OR from
    // zero, so the first pixel passes unchanged.
    const bool span = mode == BLACKONWHITE || mode == WHITEONBLACK;
    const bool useAnd = mode == BLACKONWHITE;
    // Column spans are worked out once and reused for every row.
    std::vector<int> x0(static_cast<size_t>(width)), x1(static_cast<size_t>(width));
    for (int i = 0; i < width; ++i)
        SpanOf(i, xSrc, wSrc, width, src.width, x0[i], x1[i], span);
    std::vector<std::uint32_t> out(static_cast<size_t>(width) * height);
    for (int j = 0; j < height; ++j) {
        int y0, y1;
        SpanOf(j, ySrc, hSrc, height, src.height, y0, y1, span);
        for (int i = 0; i < width; ++i) {
            std::uint32_t v = useAnd ? 0xFFFFFFFFu : 0u;
            if (!span) {
                v = src.At(x0[i], y0);
            } else {
                for (int y = y0; y <= y1; ++y)
                    for (int x = x0[i]; x <= x1[i]; ++x)
                        v = useAnd ? (v & src.At(x, y)) : (v | src.At(x, y));
            }
            out[static_cast<size_t>(j) * width + i] = v;
        }
    }
    return out;
}

// A source rectangle of a DC in device pixels, its pixels, their scale and
// whether it is usable.
struct SourceArea
{
    // view is the source's pixels, possibly high-scale artwork in place of the bitmap; x and y are
    // the requested top-left in device pixels of that view; scale is its device pixels per logical
    // pixel.
    PixelView view;
    int x = 0, y = 0;
    int scale = 1;
};

// A resource bitmap is read from its artwork for `want` (the nearest scale
// at or above it) when the destination is drawn at more than one pixel per
// logical pixel.
bool GetSource(HDC hsrc, int xs, int ys, int want, SourceArea& out)
{
    // Fails for a handle that is not a DC, or a view without pixels. Only a memory DC's selected
    // bitmap can be swapped for artwork, and only one stored at scale 1 with a nonzero resourceId;
    // when ResourceArt gives nothing, the bitmap itself is read.
    DcImpl* src = AsDc(hsrc);
    if (src == nullptr)
        return false;
    out.view = src->Target();
    out.scale = src->Scale();
    BitmapImpl* bitmap = src->kind == DcKind::Memory ? src->state.bitmap : nullptr;
    if (want > 1 && bitmap != nullptr && bitmap->resourceId != 0 && bitmap->scale == 1) {
        if (const ScaledArt* art = ResourceArt(bitmap->resourceId, want)) {
            out.view = PixelView{const_cast<std::uint32_t*>(art->pixels.data()), art->width,
                                 art->height, art->width};
            out.scale = art->scale;
        }
    }
    // The position uses the scale of whichever pixels were chosen: logical x 5 with origin 0 is
    // device x 10 in scale-2 artwork.
    out.x = (xs + src->origin.x) * out.scale;
    out.y = (ys + src->origin.y) * out.scale;
    return out.view.base != nullptr;
}

// Whether two views lie in one buffer, so that writing one may change the other.
bool SharePixels(const PixelView& a, const PixelView& b)
{
    // std::less gives a total order even for pointers into unrelated buffers, where the built-in <
    // has no guaranteed result. Each view counts as the addresses from its base to base + height ×
    // stride, and two such ranges overlap when each starts before the other ends.
    const std::less<const std::uint32_t*> before;
    const std::uint32_t* aEnd = a.base + a.height * a.stride;
    const std::uint32_t* bEnd = b.base + b.height * b.stride;
    return before(a.base, bEnd) && before(b.base, aEnd);
}

// The scale of artwork a stretch at `scale` needs to lose nothing: the
// scale times the smaller enlargement, at 1 for an unscaled destination.
int WantedScale(int scale, int width, int height, int ws, int hs)
{
    // Unscaled destinations get scale 1. Otherwise, scale 2 with 100 × 100 drawn at 200 × 100 has
    // ratio min(2, 1) = 1 and asks for 2; at 300 × 300 the ratio is 3, giving 6, clamped to 3; a
    // halving stretch gives 1. The 1e-9 keeps an exact product such as 2.0 computed as
    // 2.0000000001 from rounding up to 3.
    if (scale <= 1)
        return 1;
    const double ratio =
        std::min(static_cast<double>(width) / ws, static_cast<double>(height) / hs);
    return std::clamp(static_cast<int>(std::ceil(scale * ratio - 1e-9)), 1, 3);
}

// Mirrors in place: flipX reverses each row and flipY swaps row j with row height − 1 − j, so the
// middle row of an odd height stays put.
void Mirror(std::vector<std::uint32_t>& px, int width, int height, bool flipX, bool flipY)
{
    if (flipX)
        for (int j = 0; j < height; ++j)
            std::reverse(px.begin() + static_cast<std::ptrdiff_t>(j) * width,
                         px.begin() + static_cast<std::ptrdiff_t>(j + 1) * width);
    if (flipY)
        for (int j = 0; j < height / 2; ++j)
            std::swap_ranges(px.begin() + static_cast<std::ptrdiff_t>(j) * width,
                             px.begin() + static_cast<std::ptrdiff_t>(j + 1) * width,
                             px.begin() + static_cast<std::ptrdiff_t>(height - 1 - j) * width);
}

// A span given with a negative length covers the same pixels from its other end.
void NormaliseSpan(int& start, int& length)
{
    // Start 10 with length −4 becomes start 6, length 4.
    if (length < 0) {
        start += length;
        length = -length;
    }
}

// Normalises a possibly negative extent pair: the start and length of the
// destination and source spans, and whether the copy mirrors.
void Normalise(int& d, int& dl, int& s, int& sl, bool& flip)
{
    // Only a sign mismatch mirrors: with both lengths negative the spans move but the copy keeps
    // its direction.
    flip = (dl < 0) != (sl < 0);
    NormaliseSpan(d, dl);
    NormaliseSpan(s, sl);
}

} // namespace

// Width and height are in device pixels, the logical size times the scale. An empty pixel buffer
// gives a view with a null base, which GetSource and Resample treat as nothing to read.
PixelView BitmapImpl::View()
{
    PixelView v;
    v.width = width * scale;
    v.height = height * scale;
    if (pixels.empty())
        return v;
    // A bottom-up DIB keeps its bottom row first in memory, so the view starts at the last stored
    // row and steps backwards; Row(0) is then the top of the image in both layouts.
    if (bottomUp) {
        v.base = pixels.data() + static_cast<std::ptrdiff_t>(v.height - 1) * v.width;
        v.stride = -v.width;
    } else {
        v.base = pixels.data();
        v.stride = v.width;
    }
    return v;
}

// Returns width × height device pixels, or an empty vector when the source has no pixels or any
// size is not positive; callers take empty as nothing to draw. HALFTONE averages areas; any other
// mode picks pixels.
std::vector<std::uint32_t> Resample(const PixelView& src, int xSrc, int ySrc, int wSrc, int hSrc,
                                    int width, int height, int mode)
{
    if (src.base == nullptr || src.width <= 0 || src.height <= 0 || wSrc <= 0 || hSrc <= 0 ||
        width <= 0 || height <= 0)
        return {};
    if (mode == HALFTONE)
        return ResampleArea(src, xSrc, ySrc, wSrc, hSrc, width, height);
    return ResamplePick(src, xSrc, ySrc, wSrc, hSrc, width, height, mode);
}

// Writes a width × height block at device (x, y) through the destination's clip; src[0] is the
// pixel for (x, y), and srcStride may be negative for a bottom-up source. A null src reads as 0,
// which PatBlt relies on; SRCCOPY always comes with a source, since PatBlt rejects rops that read
// one.
void ComposeToDevice(DcImpl* dst, int x, int y, int width, int height, const std::uint32_t* src,
                     std::ptrdiff_t srcStride, DWORD rop)
{
    const PixelView v = dst->Target();
    ClipRegion clip = DeviceClip(dst);
    clip.Intersect(RECT{x, y, x + width, y + height});
    const unsigned index = RopIndex(rop);
    const bool copy = rop == SRCCOPY;
    // A plain copy into a memory DC keeps the source alpha, so a bitmap built with alpha can later
    // go through AlphaBlend; a copy to any other DC clears alpha.
    const bool keepSourceAlpha = copy && dst->kind == DcKind::Memory;
    for (const RECT& r : clip.Rects()) {
        for (int yy = r.top; yy < r.bottom; ++yy) {
            const std::uint32_t* s = src != nullptr ? src + (yy - y) * srcStride : nullptr;
            std::uint32_t* d = v.Row(yy);
            if (keepSourceAlpha) {
                std::copy(s + (r.left - x), s + (r.right - x), d + r.left);
                continue;
            }
            for (int xx = r.left; xx < r.right; ++xx) {
                const std::uint32_t sp = s != nullptr ? s[xx - x] : 0;
                if (copy) {
                    d[xx] = sp & 0x00FFFFFF;
                } else {
                    // The brush is sampled only when the rop reads the pattern, so source-only
                    // rops never touch it.
                    const std::uint32_t pp =
                        RopUsesPattern(rop) ? BrushPixel(dst, dst->state.brush, xx, yy) : 0;
                    d[xx] = ApplyRop(index, pp, sp, d[xx]);
                }
            }
        }
    }
}

// Premultiplied source-over: each channel is src × constantAlpha/255 + dst × (255 − sa)/255, where
// sa is the source alpha scaled by constantAlpha, each division rounded. A source with alpha 128
// and red 128 at constant 255 over red 200 gives red 128 + 100 = 228.
void BlendToDevice(DcImpl* dst, int x, int y, int width, int height, const std::uint32_t* src,
                   std::ptrdiff_t srcStride, unsigned constantAlpha)
{
    const PixelView v = dst->Target();
    ClipRegion clip = DeviceClip(dst);
    clip.Intersect(RECT{x, y, x + width, y + height});
    const bool keepAlpha = dst->kind == DcKind::Memory;
    for (const RECT& r : clip.Rects()) {
        for (int yy = r.top; yy < r.bottom; ++yy) {
            const std::uint32_t* s = src + (yy - y) * srcStride;
            std::uint32_t* d = v.Row(yy);
            for (int xx = r.left; xx < r.right; ++xx) {
                const std::uint32_t sp = s[xx - x];
                const unsigned sa = ((sp >> 24) * constantAlpha + 127) / 255;
                // A fully transparent black pixel at full constant alpha cannot change the
                // destination, so it is skipped, which also leaves the destination's alpha byte as
                // it was.
                if (sa == 0 && constantAlpha == 255 && (sp & 0x00FFFFFF) == 0)
                    continue;
                const std::uint32_t dp = d[xx];
                auto ch = [&](int shift) {
                    const unsigned sc = (((sp >> shift) & 0xFF) * constantAlpha + 127) / 255;
                    const unsigned dc = (dp >> shift) & 0xFF;
                    return std::min(255u, sc + (dc * (255 - sa) + 127) / 255);
                };
                std::uint32_t out = (ch(16) << 16) | (ch(8) << 8) | ch(0);
                // Only memory DCs carry alpha, composed as sa + da × (255 − sa)/255; other targets
                // get alpha 0.
                if (keepAlpha) {
                    const unsigned da = dp >> 24;
                    out |= std::min(255u, sa + (da * (255 - sa) + 127) / 255) << 24;
                }
                d[xx] = out;
            }
        }
    }
}

// Turns one stored DIB row into width 0xAARRGGBB pixels. Indexed depths read the colour table,
// with an index past its end or a missing table giving opaque black; 24-bit pixels are stored
// blue, green, red and come out opaque; 32-bit pixels keep their fourth byte as alpha. Any other
// depth fills the row with opaque black.
void DecodeDibRow(const std::uint8_t* row, int bpp, const RGBQUAD* table, int tableSize, int width,
                  std::uint32_t* out)
{
    auto fromTable = [&](unsigned i) -> std::uint32_t {
        if (table == nullptr || static_cast<int>(i) >= tableSize)
            return 0xFF000000u;
        const RGBQUAD& q = table[i];
        return 0xFF000000u | (static_cast<std::uint32_t>(q.rgbRed) << 16) |
               (static_cast<std::uint32_t>(q.rgbGreen) << 8) | q.rgbBlue;
    };
    switch (bpp) {
    case 1:
        // One bit per pixel, most significant bit first: pixel 9 is bit 6 of byte 1.
        for (int x = 0; x < width; ++x)
            out[x] = fromTable((row[x >> 3] >> (7 - (x & 7))) & 1);
        break;
    case 4:
        // Two pixels per byte, the high nibble first.
        for (int x = 0; x < width; ++x)
            out[x] = fromTable((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4));
        break;
    case 8:
        for (int x = 0; x < width; ++x)
            out[x] = fromTable(row[x]);
        break;
    case 24:
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row + x * 3;
            out[x] = 0xFF000000u | (static_cast<std::uint32_t>(p[2]) << 16) |
                     (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
        }
        break;
    case 32:
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row + x * 4;
            out[x] = (static_cast<std::uint32_t>(p[3]) << 24) |
                     (static_cast<std::uint32_t>(p[2]) << 16) |
                     (static_cast<std::uint32_t>(p[1]) << 8) | p[0];
        }
        break;
    default:
        std::fill(out, out + width, 0xFF000000u);
        break;
    }
}

} // namespace platform::gdi

using namespace platform::gdi;
using platform::ClipRegion;

// ---------------------------------------------------------------------------
// Bitmaps

HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height)
{
    // A non-null handle that is not a DC fails; a null one gives a bitmap at scale 1. Negative
    // sizes fail in SizeOk.
    DcImpl* reference = AsDc(hdc);
    if (hdc != nullptr && reference == nullptr)
        return nullptr;
    if (width == 0 || height == 0)
        return MakeBitmap(1, 1, 32); // as the platform does for an empty size
    // The bitmap takes the reference's scale, so a back buffer holds as many
    // pixels as the window it is copied to.
    const int scale = reference != nullptr ? reference->Scale() : 1;
    // The size limit is checked on device pixels: 100 × 50 under scale 2 is checked as 200 × 100,
    // while the bitmap still reports 100 × 50.
    if (!SizeOk(width * scale, height * scale))
        return nullptr;
    return MakeBitmap(width, height, 32, scale);
}

// Only one plane and depths 1, 24 and 32 are accepted; pixels are stored top-down at scale 1.
HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits)
{
    if (!SizeOk(width, height) || planes != 1 || (bpp != 1 && bpp != 24 && bpp != 32))
        return nullptr;
    BitmapImpl* b = MakeBitmap(width, height, static_cast<int>(bpp));
    if (bits == nullptr)
        return b;
    const auto* in = static_cast<const std::uint8_t*>(bits);
    // Rows are padded to whole 16-bit words: 10 pixels at 1 bit take (10 + 15)/16 × 2 = 2 bytes; 3
    // pixels at 24 bits take 72 bits, so (72 + 15)/16 × 2 = 10 bytes.
    const size_t stride = ((static_cast<size_t>(width) * bpp + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = in + stride * static_cast<size_t>(y);
        std::uint32_t* out = &b->pixels[static_cast<size_t>(y) * width];
        // A set bit becomes white and a clear bit black, both with alpha 0.
        if (bpp == 1) {
            for (int x = 0; x < width; ++x)
                out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 0x00FFFFFF : 0;
        } else {
            DecodeDibRow(row, static_cast<int>(bpp), nullptr, 0, width, out);
            // 24-bit input has no alpha, so the opaque byte DecodeDibRow adds is cleared to alpha
            // 0, as for the other depths without alpha; 32-bit input keeps its alpha.
            if (bpp == 24)
                for (int x = 0; x < width; ++x)
                    out[x] &= 0x00FFFFFF;
        }
    }
    return b;
}

// The usage, section and offset arguments are ignored; *bits is cleared first so every failure
// leaves it null.
HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO* info, UINT, void** bits, void*, DWORD)
{
    if (bits != nullptr)
        *bits = nullptr;
    if ((hdc != nullptr && AsDc(hdc) == nullptr) || info == nullptr)
        return nullptr;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int width = h.biWidth;
    const int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    // Only uncompressed 32-bit DIBs are made here; a negative height gives a top-down layout.
    if (h.biBitCount != 32 || h.biCompression != BI_RGB || !SizeOk(width, height))
        return nullptr;
    BitmapImpl* b = MakeBitmap(width, height, 32);
    b->dibSection = true;
    b->bottomUp = h.biHeight > 0;
    // The pointer is the bitmap's own pixel buffer at scale 1, with rows of width × 4 bytes and no
    // padding, so writes through it appear in the next blit from the bitmap, read in the row order
    // bottomUp gives View.
    if (bits != nullptr)
        *bits = b->pixels.data();
    return b;
}

// Reports the logical size, not the scaled pixel count.
BOOL GetBitmapDimensionEx(HBITMAP hbmp, SIZE* size)
{
    BitmapImpl* b = AsBitmap(hbmp);
    if (b == nullptr || size == nullptr)
        return FALSE;
    *size = SIZE{b->width, b->height};
    return TRUE;
}

// Reads the table of the bitmap selected into the DC; a start past its end gives 0. With 16
// entries, start 10 and count 10 copy 6 and return 6.
UINT GetDIBColorTable(HDC hdc, UINT start, UINT count, RGBQUAD* colors)
{
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr || dc->state.bitmap == nullptr || colors == nullptr)
        return 0;
    const auto& table = dc->state.bitmap->colorTable;
    if (start >= table.size())
        return 0;
    const UINT n = std::min<UINT>(count, static_cast<UINT>(table.size()) - start);
    std::copy_n(table.begin() + start, n, colors);
    return n;
}

// With null bits only the header is filled (32-bit, uncompressed, positive height, biSizeImage
// from DibStride) and 1 returned, so a caller can size its buffer. Otherwise the caller's
// biBitCount, 24 or 32, and biHeight sign choose the layout, and startScan counts DIB rows, from
// the bottom for a positive height.
int GetDIBits(HDC hdc, HBITMAP hbmp, UINT startScan, UINT scanLines, void* bits, BITMAPINFO* info,
              UINT)
{
    BitmapImpl* b = AsBitmap(hbmp);
    if (AsDc(hdc) == nullptr || b == nullptr || info == nullptr)
        return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (bits == nullptr) {
        h.biWidth = b->width;
        h.biHeight = b->height;
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(DibStride(b->width, 32) * b->height);
        return 1;
    }
    if (h.biBitCount != 24 && h.biBitCount != 32)
        return 0;
    const bool bottomUp = h.biHeight > 0;
    const size_t stride = DibStride(b->width, h.biBitCount);
    const PixelView v = b->View();
    UINT done = 0;
    for (UINT i = 0; i < scanLines; ++i) {
        const int dibRow = static_cast<int>(startScan + i);
        if (dibRow >= b->height)
            break;
        // DIB row 0 of a bottom-up layout is the bitmap's last row: for height 50, dibRow 0 is row
        // 49.
        const int y = bottomUp ? b->height - 1 - dibRow : dibRow;
        auto* out = static_cast<std::uint8_t*>(bits) + stride * i;
        // A scaled bitmap yields one pixel per logical pixel, the top-left of its scale × scale
        // block: at scale 2, logical (3, 1) reads device (6, 2).
        const std::uint32_t* row = v.Row(y * b->scale);
        for (int x = 0; x < b->width; ++x) {
            const std::uint32_t p = row[x * b->scale];
            std::uint8_t* o = out + x * (h.biBitCount / 8);
            o[0] = static_cast<std::uint8_t>(p);
            o[1] = static_cast<std::uint8_t>(p >> 8);
            o[2] = static_cast<std::uint8_t>(p >> 16);
            // 24-bit output drops alpha; 32-bit output writes it as the fourth byte.
            if (h.biBitCount == 32)
                o[3] = static_cast<std::uint8_t>(p >> 24);
        }
        ++done;
    }
    // Rows past the bitmap's height stop the loop, so the count may be below scanLines.
    return static_cast<int>(done);
}

namespace {

// The pixel at logical (x, y), or null when there is no such context or the
// point lies outside its clip.
std::uint32_t* ClippedPixel(HDC hdc, int x, int y)
{
    // Logical to device is (x + origin) × scale; only the top-left device pixel of a scaled
    // logical pixel is tested and returned.
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr)
        return nullptr;
    const int dx = (x + dc->origin.x) * dc->Scale(), dy = (y + dc->origin.y) * dc->Scale();
    if (!DeviceClip(dc).Contains(dx, dy))
        return nullptr;
    return &dc->Target().At(dx, dy);
}

} // namespace

COLORREF GetPixel(HDC hdc, int x, int y)
{
    const std::uint32_t* pixel = ClippedPixel(hdc, x, y);
    // Outside the clip, or with a bad handle, the result is CLR_INVALID.
    return pixel != nullptr ? FromPixel(*pixel) : CLR_INVALID;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF c)
{
    std::uint32_t* pixel = ClippedPixel(hdc, x, y);
    if (pixel == nullptr)
        return CLR_INVALID;
    DcImpl* dc = AsDc(hdc);
    // Fills the whole scale × scale block of the logical pixel, not just the one ClippedPixel
    // found; the colour read back afterwards is what was stored, which may differ from c after
    // ResolveColor.
    FillDeviceRect(dc, ToDevice(dc, RECT{x, y, x + 1, y + 1}), ResolveColor(dc, c));
    return FromPixel(*pixel);
}

// ---------------------------------------------------------------------------
// Blits

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    // Rops that read a source fail here. Negative extents are turned around first, so x 10 with
    // width −4 paints 6 to 9.
    DcImpl* dc = AsDc(hdc);
    if (dc == nullptr || RopUsesSource(rop))
        return FALSE;
    NormaliseSpan(x, width);
    NormaliseSpan(y, height);
    const RECT dev = ToDevice(dc, RECT{x, y, x + width, y + height});
    // PATCOPY goes through the brush fill; any other rop reads the destination through
    // ComposeToDevice with a null source: WHITENESS's 0xFF yields white, BLACKNESS's 0x00 black
    // and DSTINVERT's 0x55 the inverted destination.
    if (rop == PATCOPY) {
        FillDeviceRectWithBrush(dc, dev, dc->state.brush);
        return TRUE;
    }
    ComposeToDevice(dc, dev.left, dev.top, dev.right - dev.left, dev.bottom - dev.top, nullptr, 0,
                    rop);
    return TRUE;
}

BOOL BitBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int xs, int ys, DWORD rop)
{
    DcImpl* dst = AsDc(hdst);
    if (dst == nullptr)
        return FALSE;
    // A rop that ignores the source never looks at hsrc.
    if (!RopUsesSource(rop))
        return PatBlt(hdst, x, y, width, height, rop);
    // Negative extents go to StretchBlt with both extent pairs equal; Normalise there sees
    // matching signs, so the copy moves its start but does not mirror.
    if (width < 0 || height < 0)
        return StretchBlt(hdst, x, y, width, height, hsrc, xs, ys, width, height, rop);
    const int scale = dst->Scale();
    SourceArea src;
    if (!GetSource(hsrc, xs, ys, scale, src))
        return FALSE;
    const RECT dev = ToDevice(dst, RECT{x, y, x + width, y + height});
    // The source may have pixels of another size, such as a scale-1 bitmap drawn into a scale-2
    // window or scale-3 artwork into scale 2. Larger source pixels are picked and repeated;
    // smaller ones are averaged.
    if (src.scale != scale) {
        // Pixels of another size: each destination pixel takes the source
        // pixel under it, or the average of those it covers.
        const int dw = dev.right - dev.left, dh = dev.bottom - dev.top;
        std::vector<std::uint32_t> px =
            Resample(src.view, src.x, src.y, width * src.scale, height * src.scale, dw, dh,
                     src.scale > scale ? HALFTONE : COLORONCOLOR);
        if (!px.empty())
            ComposeToDevice(dst, dev.left, dev.top, dw, dh, px.data(), dw, rop);
        return TRUE;
    }
    // Only the part whose source lies inside the source's pixels is copied.
    RECT part{std::max<LONG>(dev.left, dev.left + (0 - src.x)),
              std::max<LONG>(dev.top, dev.top + (0 - src.y)),
              std::min<LONG>(dev.right, dev.left + (src.view.width - src.x)),
              std::min<LONG>(dev.bottom, dev.top + (src.view.height - src.y))};
    // With src.x = −3 the part starts 3 pixels right of dev.left and sx becomes 0; a part left
    // empty copies nothing but still succeeds.
    if (part.right <= part.left || part.bottom <= part.top)
        return TRUE;
    const int sx = src.x + (part.left - dev.left), sy = src.y + (part.top - dev.top);
    const int w = part.right - part.left, h = part.bottom - part.top;
    // Separate buffers are read in place, with the row pointer and stride taken straight from the
    // view.
    if (!SharePixels(src.view, dst->Target())) {
        ComposeToDevice(dst, part.left, part.top, w, h, src.view.Row(sy) + sx, src.view.stride,
                        rop);
        return TRUE;
    }
    // Copy out first: source and destination are the same pixels.
    std::vector<std::uint32_t> tmp(static_cast<size_t>(w) * h);
    // Composing straight from a shared buffer could read rows already overwritten when source and
    // destination overlap, as in a scroll within one bitmap.
    for (int j = 0; j < h; ++j)
        std::copy_n(src.view.Row(sy + j) + sx, w, &tmp[static_cast<size_t>(j) * w]);
    ComposeToDevice(dst, part.left, part.top, w, h, tmp.data(), w, rop);
    return TRUE;
}

// Rops that ignore the source go to PatBlt, equal positive extents go to BitBlt, and any zero
// extent fails. Otherwise the source rectangle is resampled into width × scale by height × scale
// device pixels with the destination's stretch mode, mirrored when one extent of a pair is
// negative, and composed with the rop.
BOOL StretchBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int xs, int ys, int ws,
                int hs, DWORD rop)
{
    DcImpl* dst = AsDc(hdst);
    if (dst == nullptr)
        return FALSE;
    if (!RopUsesSource(rop))
        return PatBlt(hdst, x, y, width, height, rop);
    if (width == ws && height == hs && width > 0 && height > 0)
        return BitBlt(hdst, x, y, width, height, hsrc, xs, ys, rop);
    if (width == 0 || height == 0 || ws == 0 || hs == 0)
        return FALSE;
    bool flipX = false, flipY = false;
    Normalise(x, width, xs, ws, flipX);
    Normalise(y, height, ys, hs, flipY);
    const int scale = dst->Scale();
    SourceArea src;
    // Artwork is asked for at WantedScale, so enlarging a resource bitmap on a scaled screen
    // samples finer pixels.
    if (!GetSource(hsrc, xs, ys, WantedScale(scale, width, height, ws, hs), src))
        return FALSE;
    const int dw = width * scale, dh = height * scale;
    // Source extents are multiplied by the chosen pixels' scale, as GetSource already did for the
    // position.
    std::vector<std::uint32_t> px = Resample(src.view, src.x, src.y, ws * src.scale, hs * src.scale,
                                             dw, dh, dst->state.stretchMode);
    if (px.empty())
        return FALSE;
    Mirror(px, dw, dh, flipX, flipY);
    const RECT dev = ToDevice(dst, RECT{x, y, x + width, y + height});
    ComposeToDevice(dst, dev.left, dev.top, dw, dh, px.data(), dw, rop);
    return TRUE;
}

// Picks pixels whatever the stretch mode and writes straight into the target inside the clip. The
// key comparison drops alpha, and written pixels get alpha 0. Non-positive extents fail, so
// nothing mirrors.
BOOL TransparentBlt(HDC hdst, int x, int y, int width, int height, HDC hsrc, int xs, int ys, int ws,
                    int hs, UINT transparent)
{
    DcImpl* dst = AsDc(hdst);
    if (dst == nullptr || width <= 0 || height <= 0 || ws <= 0 || hs <= 0)
        return FALSE;
    const int scale = dst->Scale();
    SourceArea src;
    if (!GetSource(hsrc, xs, ys, WantedScale(scale, width, height, ws, hs), src))
        return FALSE;
    std::vector<std::uint32_t> px = Resample(src.view, src.x, src.y, ws * src.scale, hs * src.scale,
                                             width * scale, height * scale, COLORONCOLOR);
    const std::uint32_t key = ToPixel(transparent);
    const RECT dev = ToDevice(dst, RECT{x, y, x + width, y + height});
    // width now counts device pixels and serves as px's row length.
    width *= scale;
    const PixelView v = dst->Target();
    ClipRegion clip = DeviceClip(dst);
    clip.Intersect(dev);
    for (const RECT& r : clip.Rects())
        for (int yy = r.top; yy < r.bottom; ++yy)
            for (int xx = r.left; xx < r.right; ++xx) {
                const std::uint32_t p =
                    px[static_cast<size_t>(yy - dev.top) * width + (xx - dev.left)] & 0x00FFFFFF;
                if (p != key)
                    v.At(xx, yy) = p;
            }
    return TRUE;
}

// Only AC_SRC_OVER is accepted, and every extent must be positive.
BOOL AlphaBlend(HDC hdst, int x, int y, int width, int height, HDC hsrc, int xs, int ys, int ws,
                int hs, BLENDFUNCTION blend)
{
    DcImpl* dst = AsDc(hdst);
    if (dst == nullptr || width <= 0 || height <= 0 || ws <= 0 || hs <= 0 ||
        blend.BlendOp != AC_SRC_OVER)
        return FALSE;
    const int scale = dst->Scale();
    SourceArea src;
    if (!GetSource(hsrc, xs, ys, WantedScale(scale, width, height, ws, hs), src))
        return FALSE;
    std::vector<std::uint32_t> px;
    const RECT dev = ToDevice(dst, RECT{x, y, x + width, y + height});
    // From here ws and hs count source pixels and width and height device pixels: a 16 × 16 icon
    // at scale 2 with scale-2 artwork gives 32 on both sides and takes the copying branch.
    ws *= src.scale;
    hs *= src.scale;
    width *= scale;
    height *= scale;
    if (width == ws && height == hs) {
        px.resize(static_cast<size_t>(width) * height);
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) {
                // Copies pixel for pixel, clamping so an area past the edge repeats the edge.
                const int sx = std::clamp(src.x + i, 0, src.view.width - 1);
                const int sy = std::clamp(src.y + j, 0, src.view.height - 1);
                px[static_cast<size_t>(j) * width + i] = src.view.At(sx, sy);
            }
    } else {
        // The AND and OR modes are not used here: anything but HALFTONE picks pixels.
        const int mode = dst->state.stretchMode == HALFTONE ? HALFTONE : COLORONCOLOR;
        px = Resample(src.view, src.x, src.y, ws, hs, width, height, mode);
    }
    // Without AC_SRC_ALPHA the source counts as opaque, so BlendToDevice mixes it by the constant
    // alpha alone.
    if ((blend.AlphaFormat & AC_SRC_ALPHA) == 0)
        for (std::uint32_t& p : px)
            p |= 0xFF000000u;
    BlendToDevice(dst, dev.left, dev.top, width, height, px.data(), width,
                  blend.SourceConstantAlpha);
    return TRUE;
}

namespace {
// Rows of the DIB's source rectangle, top row first, as 0xAARRGGBB.
bool DibRows(const void* bits, const BITMAPINFO* info, int xs, int ysBottom, int ws, int hs,
             std::vector<std::uint32_t>& out, bool& hasAlpha)
{
    // Fails without bits or header, for a non-positive size, for compression, or for a depth other
    // than 1, 4, 8, 24 or 32. Indexed depths use biClrUsed table entries, or 2^bpp when it is 0.
    if (bits == nullptr || info == nullptr)
        return false;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    const int width = h.biWidth;
    const bool bottomUp = h.biHeight > 0;
    const int height = bottomUp ? h.biHeight : -h.biHeight;
    const int bpp = h.biBitCount;
    if (width <= 0 || height <= 0 || h.biCompression != BI_RGB ||
        (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32))
        return false;
    const int tableSize =
        bpp <= 8 ? (h.biClrUsed != 0 ? static_cast<int>(h.biClrUsed) : 1 << bpp) : 0;
    const size_t stride = DibStride(width, bpp);
    // The source rectangle's origin counts from the bottom of a bottom-up DIB.
    const int topRow = bottomUp ? height - ysBottom - hs : ysBottom;
    std::vector<std::uint32_t> row(static_cast<size_t>(width));
    out.assign(static_cast<size_t>(ws) * hs, 0);
    hasAlpha = false;
    // A bottom-up DIB of height 100 with ys 10 and hs 20 gives topRow 70: image rows 70 to 89,
    // stored at memory rows 29 down to 10. Rows and columns outside the DIB are clamped, repeating
    // its edge.
    for (int j = 0; j < hs; ++j) {
        const int t = std::clamp(topRow + j, 0, height - 1);
        const int memRow = bottomUp ? height - 1 - t : t;
        DecodeDibRow(static_cast<const std::uint8_t*>(bits) + stride * static_cast<size_t>(memRow),
                     bpp, tableSize > 0 ? info->bmiColors : nullptr, tableSize, width, row.data());
        for (int i = 0; i < ws; ++i)
            out[static_cast<size_t>(j) * ws + i] = row[std::clamp(xs + i, 0, width - 1)];
    }
    return true;
}
} // namespace

// Returns 0 on failure, else the absolute destination height. The DIB is read at its own
// resolution and resampled straight to device pixels; when they match, as with 200 × 100 drawn at
// 100 × 50 on scale 2, the rows are used unchanged. Only the destination's sign can mirror, since
// ws and hs must be positive.
int StretchDIBits(HDC hdc, int x, int y, int width, int height, int xs, int ys, int ws, int hs,
                  const void* bits, const BITMAPINFO* info, UINT, DWORD rop)
{
    DcImpl* dst = AsDc(hdc);
    if (dst == nullptr || width == 0 || height == 0 || ws <= 0 || hs <= 0)
        return 0;
    bool flipX = false, flipY = false;
    int sxs = xs, sws = ws, sys = ys, shs = hs;
    Normalise(x, width, sxs, sws, flipX);
    Normalise(y, height, sys, shs, flipY);
    std::vector<std::uint32_t> rows;
    bool alpha = false;
    if (!DibRows(bits, info, sxs, sys, sws, shs, rows, alpha))
        return 0;
    // The bits are the program's own: they are drawn into device pixels,
    // so a large picture stays sharp on a scaled screen.
    const int scale = dst->Scale();
    const int dw = width * scale, dh = height * scale;
    // The decoded rows form a top-down view of sws × shs pixels for Resample.
    PixelView view{rows.data(), sws, shs, sws};
    std::vector<std::uint32_t> px =
        (dw == sws && dh == shs) ? rows
                                 : Resample(view, 0, 0, sws, shs, dw, dh, dst->state.stretchMode);
    Mirror(px, dw, dh, flipX, flipY);
    const RECT dev = ToDevice(dst, RECT{x, y, x + width, y + height});
    ComposeToDevice(dst, dev.left, dev.top, dw, dh, px.data(), dw, rop);
    return height;
}

// Draws the DIB at its own size with SRCCOPY; startScan is ignored and scanLines returned on
// success.
int SetDIBitsToDevice(HDC hdc, int x, int y, DWORD width, DWORD height, int xs, int ys, UINT,
                      UINT scanLines, const void* bits, const BITMAPINFO* info, UINT usage)
{
    const int w = static_cast<int>(width), h = static_cast<int>(height);
    if (StretchDIBits(hdc, x, y, w, h, xs, ys, w, h, bits, info, usage, SRCCOPY) == 0)
        return 0;
    return static_cast<int>(scanLines);
}
