// The GDI+ subset: tokens, alpha-blended fills and the font test.

#include "platform/gdi/GdiPlus.h"
#include "platform/gdi/internal/FontCatalog.h"
#include "platform/gdi/internal/GdiImpl.h"

#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace Gdiplus {

// Holds only the family name found in the system's font list. The object lives in Fonts(), and its
// address is the handle.
struct GpFont
{
    std::string family;
};

namespace {
// Fonts of the flat API live until GdipDeleteFont.
std::map<const GpFont*, std::unique_ptr<GpFont>>& Fonts()
{
    static std::map<const GpFont*, std::unique_ptr<GpFont>> fonts;
    return fonts;
}

std::set<ULONG_PTR>& Tokens()
{
    static std::set<ULONG_PTR> tokens;
    return tokens;
}
// Each successful start-up takes a new number from g_starts, so tokens never repeat. Font creation
// needs at least one token still in the set.
int g_starts = 0;
} // namespace

Status GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input, GdiplusStartupOutput*)
{
    if (token == nullptr || input == nullptr)
        return InvalidParameter;
    if (input->GdiplusVersion != 1)
        return UnsupportedGdiplusVersion;
    *token = static_cast<ULONG_PTR>(++g_starts);
    Tokens().insert(*token);
    return Ok;
}

// An unknown or repeated token is ignored.
void GdiplusShutdown(ULONG_PTR token)
{
    Tokens().erase(token);
}

// *font is cleared first, so every failure leaves null. The face name is read up to LF_FACESIZE
// characters because it may lack a terminator, and only a known family with outline glyphs gets a
// font.
Status GdipCreateFontFromLogfontA(HDC dc, const LOGFONT* lf, GpFont** font)
{
    if (font != nullptr)
        *font = nullptr;
    if (platform::gdi::AsDc(dc) == nullptr || lf == nullptr || font == nullptr)
        return InvalidParameter;
    if (Tokens().empty())
        return GdiplusNotInitialized;
    const std::string name(lf->lfFaceName, strnlen(lf->lfFaceName, LF_FACESIZE));
    const platform::FontFamilyInfo* family = platform::FindEnumeratedFontFamily(name);
    if (family == nullptr)
        return FontFamilyNotFound;
    if (!family->outline)
        return NotTrueTypeFont;
    auto made = std::make_unique<GpFont>(GpFont{family->name});
    *font = made.get();
    // The map is keyed by the raw pointer and owns the font until GdipDeleteFont erases it.
    Fonts().emplace(made.get(), std::move(made));
    return Ok;
}

// Reads the LOGFONT of the font selected into the DC and passes it through the same checks.
Status GdipCreateFontFromDC(HDC hdc, GpFont** font)
{
    platform::gdi::DcImpl* dc = platform::gdi::AsDc(hdc);
    if (dc == nullptr || font == nullptr)
        return InvalidParameter;
    LOGFONT lf;
    if (::GetObject(dc->state.font, sizeof lf, &lf) == 0)
        return InvalidParameter;
    return GdipCreateFontFromLogfontA(hdc, &lf, font);
}

// A pointer not in Fonts(), including one already deleted, is refused.
Status GdipDeleteFont(GpFont* font)
{
    if (font == nullptr || Fonts().erase(font) == 0)
        return InvalidParameter;
    return Ok;
}

Status GdipGetFamilyName(const GpFont* font, std::string* family)
{
    if (font == nullptr || family == nullptr)
        return InvalidParameter;
    *family = font->family;
    return Ok;
}

Graphics::Graphics(HDC dc) : m_dc(dc)
{
    if (platform::gdi::AsDc(dc) == nullptr)
        m_lastStatus = InvalidParameter;
}

// Non-positive sizes draw nothing but still report Ok. The rectangle is turned into device
// coordinates and cut to the DC's clip. Each covered pixel is then blended with the brush colour
// by its alpha, and the top byte of the result is cleared.
Status Graphics::FillRectangle(const SolidBrush* brush, int x, int y, int width, int height)
{
    platform::gdi::DcImpl* dc = platform::gdi::AsDc(m_dc);
    if (dc == nullptr || brush == nullptr)
        return m_lastStatus = InvalidParameter;
    if (width <= 0 || height <= 0)
        return m_lastStatus = Ok;
    Color c;
    brush->GetColor(&c);
    const std::uint32_t colour = platform::gdi::ToPixel(c.ToCOLORREF());
    const RECT dev = platform::gdi::ToDevice(dc, RECT{x, y, x + width, y + height});
    platform::ClipRegion clip = platform::gdi::DeviceClip(dc);
    clip.Intersect(dev);
    const platform::gdi::PixelView v = dc->Target();
    for (const RECT& r : clip.Rects())
        for (int yy = r.top; yy < r.bottom; ++yy)
            for (int xx = r.left; xx < r.right; ++xx)
                v.At(xx, yy) = platform::gdi::Blend(v.At(xx, yy), colour, c.GetA()) & 0x00FFFFFF;
    return m_lastStatus = Ok;
}

// Fills the whole clip box, turned from logical into device coordinates, with the colour. The
// colour's alpha is dropped on the way through ToCOLORREF.
Status Graphics::Clear(const Color& color)
{
    platform::gdi::DcImpl* dc = platform::gdi::AsDc(m_dc);
    if (dc == nullptr)
        return m_lastStatus = InvalidParameter;
    RECT box;
    ::GetClipBox(m_dc, &box);
    platform::gdi::FillDeviceRect(dc, platform::gdi::ToDevice(dc, box),
                                  platform::gdi::ToPixel(color.ToCOLORREF()));
    return m_lastStatus = Ok;
}

} // namespace Gdiplus
