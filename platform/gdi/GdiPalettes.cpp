// Palettes: creation, selection, entries and the nearest entry, and how a
// COLORREF (plain, palette-relative or a palette index) becomes a pixel.

#include "platform/gdi/internal/GdiImpl.h"

#include <algorithm>

namespace platform::gdi {

// When the kind bits mark a palette index, the low word picks an entry of the palette selected
// into dc. A null dc, no selected palette or an index past the end all give pixel 0.
std::uint32_t ResolveColor(DcImpl* dc, COLORREF c)
{
    if ((c & kColorKindMask) == kPaletteIndexColor) {
        const PaletteImpl* pal = dc != nullptr ? dc->state.palette : nullptr;
        const size_t i = LOWORD(c);
        if (pal == nullptr || i >= pal->entries.size())
            return 0;
        const PALETTEENTRY& e = pal->entries[i];
        return ToPixel(RGB(e.peRed, e.peGreen, e.peBlue));
    }
    // Plain and palette-relative colours alike are true colours here; any
    // other high byte is ignored rather than refused.
    return ToPixel(c & ~kColorKindMask);
}

} // namespace platform::gdi

using namespace platform::gdi;

HPALETTE CreatePalette(std::span<const PALETTEENTRY> entries)
{
    if (entries.empty())
        return nullptr;
    auto p = std::make_unique<PaletteImpl>();
    p->entries.assign(entries.begin(), entries.end());
    return Register(std::move(p));
}

HPALETTE CreatePalette(const LOGPALETTE* lp)
{
    if (lp == nullptr || lp->palNumEntries == 0)
        return nullptr;
    return CreatePalette(std::span<const PALETTEENTRY>(lp->palPalEntry, lp->palNumEntries));
}

// The third argument is ignored. A bad DC or a bad palette returns null and leaves the selection
// as it was.
HPALETTE SelectPalette(HDC hdc, HPALETTE pal, BOOL)
{
    DcImpl* dc = AsDc(hdc);
    PaletteImpl* p = AsPalette(pal);
    if (dc == nullptr || p == nullptr)
        return nullptr;
    return SwapSelected(dc->state.palette, p);
}

UINT RealizePalette(HDC hdc)
{
    // A true-colour display maps no entries.
    return AsDc(hdc) != nullptr ? 0 : static_cast<UINT>(-1);
}

// A null buffer asks for the entry count. Otherwise the copy is clamped to the end, so 16 entries
// with start 10 and count 20 copy 6.
UINT GetPaletteEntries(HPALETTE pal, UINT start, UINT count, PALETTEENTRY* entries)
{
    PaletteImpl* p = AsPalette(pal);
    if (p == nullptr)
        return 0;
    const UINT total = static_cast<UINT>(p->entries.size());
    if (entries == nullptr)
        return total;
    if (start >= total)
        return 0;
    const UINT n = std::min(count, total - start);
    std::copy_n(p->entries.begin() + start, n, entries);
    return n;
}

// Picks the entry with the smallest squared RGB distance, and the strict comparison keeps the
// first of equal entries. With entries black and white and c = RGB(100,100,100), black scores
// 30000 and white 72075, so 0 is returned. An empty palette also returns 0.
UINT GetNearestPaletteIndex(HPALETTE pal, COLORREF c)
{
    PaletteImpl* p = AsPalette(pal);
    if (p == nullptr)
        return CLR_INVALID;
    UINT best = 0;
    long bestDist = -1;
    for (size_t i = 0; i < p->entries.size(); ++i) {
        const PALETTEENTRY& e = p->entries[i];
        const long dr = e.peRed - GetRValue(c), dg = e.peGreen - GetGValue(c),
                   db = e.peBlue - GetBValue(c);
        const long d = dr * dr + dg * dg + db * db;
        if (bestDist < 0 || d < bestDist) {
            bestDist = d;
            best = static_cast<UINT>(i);
        }
    }
    return best;
}
