// Stock objects (brushes, pens, fonts, the default palette and the default
// bitmap of memory device contexts) and the system colours and their
// brushes.

#include "platform/gdi/GdiSystem.h"
#include "platform/gdi/internal/GdiImpl.h"

#include <array>
#include <cstring>

namespace platform::gdi {
namespace {

GdiObject* RegisterStock(std::unique_ptr<GdiObject> obj)
{
    // The raw pointer is taken before the move, because obj no longer holds the object afterwards.
    GdiObject* raw = obj.get();
    RegisterObject(std::move(obj), true);
    return raw;
}

std::unique_ptr<FontImpl> MakeFont(const LOGFONT& lf)
{
    auto f = std::make_unique<FontImpl>();
    f->lf = lf;
    return f;
}

LOGFONT FixedLogFont()
{
    LOGFONT lf;
    lf.lfHeight = -13;
    lf.lfWeight = FW_NORMAL;
    lf.lfPitchAndFamily = FIXED_PITCH | FF_MODERN;
    std::strcpy(lf.lfFaceName, "monospace");
    return lf;
}

// The twenty colours of the default palette.
constexpr std::array<COLORREF, 20> kDefaultPalette = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),
    RGB(0, 0, 128),     RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192),
    RGB(192, 220, 192), RGB(166, 202, 240), RGB(255, 251, 240), RGB(160, 160, 164),
    RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),     RGB(255, 255, 0),
    RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255)};

struct StockObjects
{
    // Indexed by the stock constants; slots that the constructor never assigns stay null.
    std::array<GdiObject*, 20> objects{};
    // The default bitmap is kept outside objects, so Stock cannot return it.
    BitmapImpl* defaultBitmap = nullptr;

    StockObjects()
    {
        objects[WHITE_BRUSH] = RegisterStock(MakeSolidBrush(RGB(255, 255, 255)));
        objects[LTGRAY_BRUSH] = RegisterStock(MakeSolidBrush(RGB(192, 192, 192)));
        objects[GRAY_BRUSH] = RegisterStock(MakeSolidBrush(RGB(128, 128, 128)));
        objects[DKGRAY_BRUSH] = RegisterStock(MakeSolidBrush(RGB(64, 64, 64)));
        objects[BLACK_BRUSH] = RegisterStock(MakeSolidBrush(RGB(0, 0, 0)));
        auto nullBrush = std::make_unique<BrushImpl>();
        nullBrush->style = BS_NULL;
        objects[NULL_BRUSH] = RegisterStock(std::move(nullBrush));
        objects[WHITE_PEN] = RegisterStock(MakePen(PS_SOLID, 1, RGB(255, 255, 255)));
        objects[BLACK_PEN] = RegisterStock(MakePen(PS_SOLID, 1, RGB(0, 0, 0)));
        objects[NULL_PEN] = RegisterStock(MakePen(PS_NULL, 1, 0));
        // The system font copies the GUI font but forces height -13 and bold weight.
        const LOGFONT gui = platform::DefaultGuiLogFont();
        LOGFONT system = gui;
        system.lfHeight = -13;
        system.lfWeight = FW_BOLD;
        objects[OEM_FIXED_FONT] = RegisterStock(MakeFont(FixedLogFont()));
        objects[ANSI_FIXED_FONT] = RegisterStock(MakeFont(FixedLogFont()));
        objects[ANSI_VAR_FONT] = RegisterStock(MakeFont(gui));
        objects[SYSTEM_FONT] = RegisterStock(MakeFont(system));
        objects[DEVICE_DEFAULT_FONT] = RegisterStock(MakeFont(system));
        objects[SYSTEM_FIXED_FONT] = RegisterStock(MakeFont(FixedLogFont()));
        objects[DEFAULT_GUI_FONT] = RegisterStock(MakeFont(gui));
        auto pal = std::make_unique<PaletteImpl>();
        for (COLORREF c : kDefaultPalette)
            pal->entries.push_back(PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0});
        objects[DEFAULT_PALETTE] = RegisterStock(std::move(pal));
        // The DC brush and DC pen are flagged so that drawing takes their colour from the DC
        // state; PenColour shows this for the pen.
        auto dcBrush = MakeSolidBrush(RGB(255, 255, 255));
        dcBrush->dcBrush = true;
        objects[DC_BRUSH] = RegisterStock(std::move(dcBrush));
        auto dcPen = MakePen(PS_SOLID, 1, 0);
        dcPen->dcPen = true;
        objects[DC_PEN] = RegisterStock(std::move(dcPen));
        // A 1x1, 1-bit bitmap holding one zero pixel. SelectBitmap never records which DC it is
        // in, so any number of memory DCs can share it.
        auto bmp = std::make_unique<BitmapImpl>();
        bmp->width = 1;
        bmp->height = 1;
        bmp->bitsPixel = 1;
        bmp->pixels.assign(1, 0);
        defaultBitmap = bmp.get();
        RegisterStock(std::move(bmp));
    }
};

StockObjects& TheStock()
{
    // Built on first use, and C++ makes that initialisation thread-safe; Stock and DefaultBitmap
    // both reach it through here.
    static StockObjects stock;
    return stock;
}

// Windows 7-like system colours, matched to the program's greys.
constexpr std::array<COLORREF, 31> kSysColors = {
    RGB(200, 200, 200), // scroll bar
    RGB(58, 110, 165),  // desktop
    RGB(153, 180, 209), // active caption
    RGB(191, 205, 219), // inactive caption
    RGB(240, 240, 240), // menu
    RGB(255, 255, 255), // window
    RGB(100, 100, 100), // window frame
    RGB(0, 0, 0),       // menu text
    RGB(0, 0, 0),       // window text
    RGB(0, 0, 0),       // caption text
    RGB(180, 180, 180), // active border
    RGB(244, 247, 252), // inactive border
    RGB(171, 171, 171), // app workspace
    RGB(51, 153, 255),  // highlight
    RGB(255, 255, 255), // highlight text
    RGB(240, 240, 240), // button face
    RGB(160, 160, 160), // button shadow
    RGB(109, 109, 109), // grey text
    RGB(0, 0, 0),       // button text
    RGB(67, 78, 84),    // inactive caption text
    RGB(255, 255, 255), // button highlight
    RGB(105, 105, 105), // 3-D dark shadow
    RGB(227, 227, 227), // 3-D light
    RGB(0, 0, 0),       // info text
    RGB(255, 255, 225), // info background
    RGB(0, 0, 0),       // (unused)
    RGB(0, 102, 204),   // hot light
    RGB(185, 209, 234), // gradient active caption
    RGB(215, 228, 242), // gradient inactive caption
    RGB(51, 153, 255),  // menu highlight
    RGB(240, 240, 240), // menu bar
};

} // namespace

GdiObject* Stock(int index)
{
    // An index outside the array gives nullptr, and an in-range slot that was never filled also
    // gives nullptr.
    if (index < 0 || index >= static_cast<int>(TheStock().objects.size()))
        return nullptr;
    return TheStock().objects[static_cast<size_t>(index)];
}

BitmapImpl* DefaultBitmap()
{
    return TheStock().defaultBitmap;
}

} // namespace platform::gdi

using namespace platform::gdi;

DWORD GetSysColor(int index)
{
    // An out-of-range index returns 0, the same value as black.
    if (index < 0 || index >= static_cast<int>(kSysColors.size()))
        return 0;
    return kSysColors[static_cast<size_t>(index)];
}

HBRUSH GetSysColorBrush(int index)
{
    // Caches one brush per colour index across calls. A slot is created on first request, and
    // created again if IsLive reports that the cached brush has gone.
    static std::array<BrushImpl*, kSysColors.size()> brushes{};
    if (index < 0 || index >= static_cast<int>(brushes.size()))
        return nullptr;
    BrushImpl*& b = brushes[static_cast<size_t>(index)];
    if (b == nullptr || !IsLive(b)) {
        auto made = MakeSolidBrush(GetSysColor(index));
        b = made.get();
        RegisterObject(std::move(made), true);
    }
    return b;
}

HGDIOBJ GetStockObject(int index)
{
    // Behaves exactly like Stock, including nullptr for bad or unfilled indices.
    return Stock(index);
}
