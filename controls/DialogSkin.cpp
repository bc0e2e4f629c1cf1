#include "controls/DialogSkin.h"

#include "controls/ThreeSliceSkin.h"
#include "platform/afx/Bitmap.h"
#include "platform/winsys/DialogTemplate.h"
#include "res/ResourceIds.h"

namespace {

constexpr COLORREF kFaceColour = RGB(214, 214, 214);
constexpr COLORREF kTitleHighlight = RGB(255, 255, 255);
constexpr COLORREF kTitleColour = RGB(0, 0, 0);

// The skin bitmap's three bands: the title strip, the body (stretched to
// the height between the other two) and the bottom strip.
constexpr int kSkinWidth = 720;
constexpr int kSkinTitleRows = 40;
constexpr int kSkinBodyTop = 40, kSkinBodyRows = 60;
constexpr int kSkinBottomTop = 227, kSkinBottomRows = 40;

} // namespace

void PaintDialogSkin(CDC& dc, int width, int height, const std::string& title)
{
    const CRect all(0, 0, width, height);
    dc.FillSolidRect(&all, kFaceColour);
    CBitmap face;
    face.LoadBitmap(IDB_CROP_FACE);
    const ThreeSliceSkin skin{
        .axis = ThreeSliceSkin::Axis::Vertical,
        .start = {&face, CRect(0, 0, kSkinWidth, kSkinTitleRows)},
        .middle = {&face, CRect(0, kSkinBodyTop, kSkinWidth, kSkinBodyTop + kSkinBodyRows)},
        .end = {&face, CRect(0, kSkinBottomTop, kSkinWidth, kSkinBottomTop + kSkinBottomRows)},
        .stretchMode = HALFTONE};
    skin.Draw(dc, all);

    // The title twice: a white copy a pixel right and down shows as a
    // highlight under the black one.
    HGDIOBJ oldFont = dc.SelectObject(::GetStockObject(DEFAULT_GUI_FONT));
    dc.SetBkMode(TRANSPARENT);
    CRect highlightRect(19, 6, width + 1, 26);
    dc.SetTextColor(kTitleHighlight);
    dc.DrawText(title, &highlightRect, DT_LEFT | DT_TOP);
    CRect titleRect(18, 5, width, 25);
    dc.SetTextColor(kTitleColour);
    dc.DrawText(title, &titleRect, DT_LEFT | DT_TOP);
    dc.SelectObject(oldFont);
}

void RegisterSkinDialogTemplate(UINT id, int cx, int cy)
{
    DialogTemplate tpl;
    tpl.style = WS_POPUP | WS_VISIBLE | DS_SETFONT;
    tpl.cx = cx;
    tpl.cy = cy;
    tpl.fontFace = "Microsoft Sans Serif";
    tpl.pointSize = 8;
    RegisterDialogTemplate(id, tpl);
}
