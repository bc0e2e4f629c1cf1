/*
 * Fills the font box from the system's font enumeration. The callback skips vertical variants and
 * one excluded name, and adds a face only when GDI+ can build a font from it and the name passes
 * the page check. SelectFontName later finds a face by its exact text.
 */
#include "controls/FontComboBox.h"

#include "core/ConversionSettings.h"
#include "platform/afx/ClientDC.h"
#include "platform/afx/Font.h"
#include "platform/gdi/GdiPlus.h"

#include <cstring>
#include <memory>

namespace {

struct GpFontDeleter
{
    // unique_ptr calls this only for a non-null font, so a failed creation deletes nothing.
    void operator()(Gdiplus::GpFont* font) const { Gdiplus::GdipDeleteFont(font); }
};
using GpFontPtr = std::unique_ptr<Gdiplus::GpFont, GpFontDeleter>;

// The vertical-writing variants of a face.
bool IsVerticalVariant(const std::string& face)
{
    return !face.empty() && face[0] == '@';
}

// Whether GDI+ can make a font of the enumerated face: outline faces yes,
// raster faces no.
bool GdiPlusAccepts(const LOGFONT& lf)
{
    CFont font;
    font.CreateFontIndirect(&lf);
    CClientDC screen(nullptr);
    Gdiplus::GpFont* made = nullptr;
    LOGFONT readBack;
    Gdiplus::Status status;
    if (font.GetSafeHandle() != nullptr &&
        font.GetLogFont(&readBack) == static_cast<int>(sizeof readBack))
        status = Gdiplus::GdipCreateFontFromLogfontA(screen.GetSafeHdc(), &readBack, &made);
    else
        status = Gdiplus::GdipCreateFontFromDC(screen.GetSafeHdc(), &made);
    // Takes whatever GDI+ returned, so the test font is freed when this function returns.
    GpFontPtr owned(made);
    return status == Gdiplus::Ok;
}

} // namespace

// Returning nonzero keeps the enumeration going; self is the box that FillFontList passed in.
int CFontComboBox::AddFace(const LOGFONT* lf, const TEXTMETRIC*, DWORD, LPARAM self)
{
    // The name need not end within LF_FACESIZE, so its length is bounded.
    const std::string face(lf->lfFaceName, strnlen(lf->lfFaceName, LF_FACESIZE));
    if (IsVerticalVariant(face) || face == "Aharoni")
        return 1;
    // The name goes into the page's style sheet as it stands.
    if (GdiPlusAccepts(*lf) && IsPageSafeFaceName(face))
        reinterpret_cast<CFontComboBox*>(self)->AddItem(face);
    return 1;
}

void CFontComboBox::FillFontList()
{
    CClientDC dc(this);
    ::EnumFonts(dc.GetSafeHdc(), nullptr, AddFace, reinterpret_cast<LPARAM>(this));
}

void CFontComboBox::SelectFontName(const std::string& name)
{
    const int count = GetItemCount();
    std::string text;
    // A linear scan in which the first exact, case-sensitive match wins.
    for (int i = 0; i < count; ++i) {
        GetItemText(i, text);
        if (text == name) {
            SetCurrentItem(i);
            return;
        }
    }
}
