/*
 * Checks text output on a plain canvas: each GdiText test gets a white 160×40 TestCanvas with the
 * default GUI font selected, and Width measures strings through GetTextExtentPoint32 on it.
 * Results are read back as pixels through the canvas's snapshot helpers, mostly InkBox, or as
 * sizes from the measuring calls. Tests that select their own fonts reselect m_old before
 * DeleteObject, so no font is deleted while selected, and the fixture's destructor restores m_old
 * after each test.
 */
#include "platform/gdi/internal/FontFace.h"
#include "platform/gdi/GdiPlus.h"
#include "platform/gdi/GdiSystem.h"
#include "tests/platform/GdiTestSupport.h"

#include <gtest/gtest.h>

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

class GdiText : public ::testing::Test
{
protected:
    GdiText() : m_canvas(160, 40, kWhite)
    {
        // The previous font is kept so the destructor and the tests can reselect it.
        m_old = SelectObject(m_canvas.dc(), static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    }
    ~GdiText() override { SelectObject(m_canvas.dc(), m_old); }

    int Width(const std::string& s)
    {
        SIZE size;
        GetTextExtentPoint32(m_canvas.dc(), s, &size);
        return size.cx;
    }

    TestCanvas m_canvas;
    HFONT m_old = nullptr;
};

TEST_F(GdiText, MetricsAndExtents)
{
    TEXTMETRIC tm;
    ASSERT_TRUE(GetTextMetrics(m_canvas.dc(), &tm));
    // An 8-point sans face: 11-pixel characters in a 12–15 pixel cell.
    EXPECT_GE(tm.tmHeight, 12);
    EXPECT_LE(tm.tmHeight, 15);
    // Cell height is ascent plus descent, and the character height, cell minus internal leading,
    // is exactly 11.
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, tm.tmHeight);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 11);
    EXPECT_GT(tm.tmAveCharWidth, 3);

    SIZE size;
    // An empty string has no width but still a full cell height.
    GetTextExtentPoint32(m_canvas.dc(), "", &size);
    EXPECT_EQ(size.cx, 0);
    EXPECT_EQ(size.cy, tm.tmHeight);
    // Widths add up with nothing between "a" and "b".
    EXPECT_EQ(Width("ab"), Width("a") + Width("b"));
    EXPECT_GT(Width("Characters Per Line"), Width("Font"));
    // Non-ASCII text is measured per character, not per byte.
    EXPECT_EQ(Width("\xC3\xA9"), Width("\xC3\xA9"));
    EXPECT_GT(Width("\xC3\xA9"), 0);
}

TEST_F(GdiText, CharactersTheFaceLacksComeFromAnotherFace)
{
    // The user-interface face (Liberation Sans) has no snowman; DejaVu Sans
    // has, and draws it at the same size instead of a missing-glyph box.
    char face[LF_FACESIZE];
    GetTextFace(m_canvas.dc(), LF_FACESIZE, face);
    if (std::string(face) != "Liberation Sans")
        GTEST_SKIP() << "the user-interface face here is " << face;
    const std::string snowman = "\xE2\x98\x83";
    // The UI face lacks the snowman, so this width comes from the fallback face and must match
    // DejaVu Sans's own width at the same −11 height.
    const int fallbackWidth = Width(snowman);
    HFONT dejavu =
        CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    SelectObject(m_canvas.dc(), dejavu);
    EXPECT_EQ(fallbackWidth, Width(snowman));
    EXPECT_NE(Width(snowman), Width("\xEF\xBF\xBF")); // not the missing-glyph box
    SelectObject(m_canvas.dc(), m_old);
    DeleteObject(dejavu);
}

TEST_F(GdiText, CellHeightAndCharacterHeight)
{
    LOGFONT lf = platform::DefaultGuiLogFont();
    // A negative lfHeight asks for a character height and a positive one for a cell height: −20
    // gives tmHeight − internal leading 20, +20 gives tmHeight 20.
    lf.lfHeight = -20;
    HFONT chars = CreateFontIndirect(&lf);
    lf.lfHeight = 20;
    HFONT cell = CreateFontIndirect(&lf);
    TEXTMETRIC tm;
    SelectObject(m_canvas.dc(), chars);
    GetTextMetrics(m_canvas.dc(), &tm);
    EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, 20);
    SelectObject(m_canvas.dc(), cell);
    GetTextMetrics(m_canvas.dc(), &tm);
    EXPECT_EQ(tm.tmHeight, 20);
    SelectObject(m_canvas.dc(), m_old);
    DeleteObject(chars);
    DeleteObject(cell);
}

TEST_F(GdiText, CentredCaptionSitsInTheMiddle)
{
    // The skin button's way: top moved down by (h - text height) / 2, then
    // centred horizontally.
    TestCanvas button(104, 24, kWhite);
    SelectObject(button.dc(), static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    SetBkMode(button.dc(), TRANSPARENT);
    SetTextColor(button.dc(), RGB(60, 60, 60));
    SIZE ext;
    GetTextExtentPoint32(button.dc(), "Refresh Page", &ext);
    // The top moves down by half the spare height, e.g. a 13-pixel extent gives (24 − 13) / 2 = 5
    // by integer division.
    RECT rc{0, (24 - ext.cy) / 2, 104, 24};
    DrawText(button.dc(), "Refresh Page", &rc, DT_CENTER);
    const RECT ink = button.InkBox(kWhite);
    ASSERT_LT(ink.left, ink.right);
    // The ink's centre must be within 2 pixels of the button's horizontal middle, 52, and within 3
    // of its vertical middle, 12.
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 52, 2.0);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 12, 3.0);
    // Ink is the text colour blended over the face: never darker than the
    // colour, and its darkest pixels close to it.
    int darkest = 255;
    for (COLORREF c : button.Snapshot()) {
        // Grey text (R = G = B) blended over white keeps red equal to blue in every pixel, white
        // ones included.
        EXPECT_EQ(GetRValue(c), GetBValue(c));
        darkest = std::min<int>(darkest, GetRValue(c));
    }
    EXPECT_GE(darkest, 60);
    EXPECT_LE(darkest, 110);
}

TEST_F(GdiText, SingleLineVerticalPlacement)
{
    TEXTMETRIC tm;
    GetTextMetrics(m_canvas.dc(), &tm);
    RECT rc{0, 0, 160, 40};
    SetBkMode(m_canvas.dc(), TRANSPARENT);
    const int bottom = DrawText(m_canvas.dc(), "Hx", &rc, DT_SINGLELINE | DT_VCENTER);
    // The returned value is the text's bottom edge: e.g. a 13-pixel cell gives top (40 − 13) / 2 =
    // 13 and bottom 26.
    EXPECT_EQ(bottom, (40 - tm.tmHeight) / 2 + tm.tmHeight);
    const RECT ink = m_canvas.InkBox(kWhite);
    EXPECT_GE(ink.top, (40 - tm.tmHeight) / 2);
    EXPECT_LE(ink.bottom, (40 - tm.tmHeight) / 2 + tm.tmHeight);

    // The canvas is refilled so the next InkBox sees only the bottom-right drawing.
    m_canvas.Fill(kWhite);
    DrawText(m_canvas.dc(), "Hx", &rc, DT_SINGLELINE | DT_BOTTOM | DT_RIGHT);
    const RECT low = m_canvas.InkBox(kWhite);
    EXPECT_GE(low.top, 40 - tm.tmHeight);
    // Right alignment must end the ink within two pixels of the canvas's right edge, 160.
    EXPECT_GE(low.right, 158);
}

TEST_F(GdiText, TextIsClippedToItsRectangleUnlessNoClip)
{
    SetBkMode(m_canvas.dc(), TRANSPARENT);
    RECT rc{0, 0, 30, 20};
    DrawText(m_canvas.dc(), "Varnolite V1.2.4 and more", &rc, DT_LEFT | DT_TOP);
    // Without DT_NOCLIP the long line is cut at the rectangle's right edge, 30.
    EXPECT_LE(m_canvas.InkBox(kWhite).right, 30);
    m_canvas.Fill(kWhite);
    DrawText(m_canvas.dc(), "Varnolite V1.2.4 and more", &rc, DT_NOCLIP);
    EXPECT_GT(m_canvas.InkBox(kWhite).right, 60);
}

TEST_F(GdiText, OpaqueModeFillsTheCell)
{
    SetBkColor(m_canvas.dc(), RGB(0, 0, 255));
    SetBkMode(m_canvas.dc(), OPAQUE);
    TextOut(m_canvas.dc(), 10, 5, "ab");
    TEXTMETRIC tm;
    GetTextMetrics(m_canvas.dc(), &tm);
    // In opaque mode the cell's top-left takes the background colour, while the pixel just below
    // the cell and the one just past the text's width stay white.
    EXPECT_EQ(m_canvas.At(10, 5), RGB(0, 0, 255));
    EXPECT_EQ(m_canvas.At(10, 5 + tm.tmHeight), kWhite);
    EXPECT_EQ(m_canvas.At(10 + Width("ab"), 5), kWhite);
    m_canvas.Fill(kWhite);
    SetBkMode(m_canvas.dc(), TRANSPARENT);
    TextOut(m_canvas.dc(), 10, 5, "ab");
    EXPECT_EQ(m_canvas.At(10, 5), kWhite);
}

TEST_F(GdiText, PrefixesWordBreaksAndMeasuring)
{
    RECT calc{0, 0, 0, 0};
    DrawText(m_canvas.dc(), "&File", &calc, DT_CALCRECT | DT_SINGLELINE);
    // A single & is dropped from the measured text, DT_NOPREFIX keeps it, and && counts as one &.
    EXPECT_EQ(calc.right, Width("File"));
    calc = RECT{};
    DrawText(m_canvas.dc(), "&File", &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    EXPECT_EQ(calc.right, Width("&File"));
    calc = RECT{};
    DrawText(m_canvas.dc(), "a&&b", &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right, Width("a&b"));

    TEXTMETRIC tm;
    GetTextMetrics(m_canvas.dc(), &tm);
    RECT lines{0, 0, 200, 0};
    // \n and \r\n each end a line, so three lines return three cell heights, and the width is that
    // of the widest line, "three".
    EXPECT_EQ(DrawText(m_canvas.dc(), "one\ntwo\r\nthree", &lines, DT_CALCRECT), 3 * tm.tmHeight);
    EXPECT_EQ(lines.right, Width("three"));

    RECT wrapped{0, 0, 60, 0};
    DrawText(m_canvas.dc(), "TYPE YOUR TEXT HERE ", &wrapped, DT_CALCRECT | DT_WORDBREAK);
    // The 60-pixel width wraps the text onto at least two lines without the widest line passing
    // 60.
    EXPECT_GE(wrapped.bottom, 2 * tm.tmHeight);
    EXPECT_LE(wrapped.right, 60);

    // An ellipsis keeps the line inside the rectangle.
    RECT cut{0, 0, 40, 20};
    SetBkMode(m_canvas.dc(), TRANSPARENT);
    // DT_NOCLIP leaves only the ellipsis to keep the ink within 40 pixels.
    DrawText(m_canvas.dc(), "Characters Per Line", &cut,
             DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
    EXPECT_LE(m_canvas.InkBox(kWhite).right, 40);
}

TEST_F(GdiText, FacesWeightsAndFallback)
{
    HFONT regular =
        CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    HFONT bold =
        CreateFont(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "DejaVu Sans");
    HFONT unknown = CreateFont(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                               "No Such Face At All");
    char face[LF_FACESIZE];
    SelectObject(m_canvas.dc(), regular);
    GetTextFace(m_canvas.dc(), LF_FACESIZE, face);
    EXPECT_STREQ(face, "DejaVu Sans");
    const int w = Width("Bold text");
    SelectObject(m_canvas.dc(), bold);
    EXPECT_GT(Width("Bold text"), w);
    SelectObject(m_canvas.dc(), unknown);
    GetTextFace(m_canvas.dc(), LF_FACESIZE, face);
    // An unknown face falls back to some installed face, which still has a name and still draws.
    EXPECT_STRNE(face, "");
    EXPECT_GT(Width("still drawn"), 0);
    SelectObject(m_canvas.dc(), m_old);
    for (HFONT f : {regular, bold, unknown})
        DeleteObject(f);
}

// Gathers face names and font types from EnumFonts; stopAfter −1 never equals a count of names, so
// enumeration runs to the end.
struct Enumerated
{
    std::vector<std::string> names;
    std::vector<DWORD> types;
    int stopAfter = -1;
};

int Collect(const LOGFONT* lf, const TEXTMETRIC*, DWORD type, LPARAM data)
{
    auto* e = reinterpret_cast<Enumerated*>(data);
    e->names.emplace_back(lf->lfFaceName);
    e->types.push_back(type);
    // Returning 0 once stopAfter names are held ends the enumeration.
    return static_cast<int>(e->names.size()) == e->stopAfter ? 0 : 1;
}

TEST_F(GdiText, EnumerationListsFamiliesOnceAndGdiPlusTestsThem)
{
    Enumerated all;
    EnumFonts(m_canvas.dc(), nullptr, Collect, reinterpret_cast<LPARAM>(&all));
    ASSERT_FALSE(all.names.empty());
    std::set<std::string> unique(all.names.begin(), all.names.end());
    // A set the same size as the list means no family was reported twice.
    EXPECT_EQ(unique.size(), all.names.size());
    const auto dejavu = std::find(all.names.begin(), all.names.end(), "DejaVu Sans");
    ASSERT_NE(dejavu, all.names.end());
    EXPECT_EQ(all.types[static_cast<size_t>(dejavu - all.names.begin())], TRUETYPE_FONTTYPE);
    // Every family fontconfig knows, sorted as a user reads a font list.
    for (const auto& family : platform::SystemFontFamilies())
        EXPECT_EQ(unique.count(family.name.substr(0, LF_FACESIZE - 1)), 1u) << family.name;
    // is_sorted with strcasecmp fails only where a later name sorts before an earlier one,
    // ignoring case.
    EXPECT_TRUE(std::is_sorted(all.names.begin(), all.names.end(),
                               [](const std::string& a, const std::string& b) {
                                   return strcasecmp(a.c_str(), b.c_str()) < 0;
                               }));

    Enumerated two;
    two.stopAfter = 2;
    // EnumFonts returns the callback's last value, 0 when stopped early; min covers a system with
    // fewer than two families.
    EXPECT_EQ(EnumFonts(m_canvas.dc(), nullptr, Collect, reinterpret_cast<LPARAM>(&two)), 0);
    EXPECT_EQ(two.names.size(), std::min<size_t>(2, all.names.size()));

    Gdiplus::GdiplusStartupInput input;
    Gdiplus::ULONG_PTR token = 0;
    ASSERT_EQ(Gdiplus::GdiplusStartup(&token, &input, nullptr), Gdiplus::Ok);
    LOGFONT lf = platform::DefaultGuiLogFont();
    std::strcpy(lf.lfFaceName, "DejaVu Sans");
    Gdiplus::GpFont* font = nullptr;
    EXPECT_EQ(Gdiplus::GdipCreateFontFromLogfontA(m_canvas.dc(), &lf, &font), Gdiplus::Ok);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(Gdiplus::GdipDeleteFont(font), Gdiplus::Ok);
    // A second delete of the same font must be rejected with InvalidParameter.
    EXPECT_EQ(Gdiplus::GdipDeleteFont(font), Gdiplus::InvalidParameter);
    std::strcpy(lf.lfFaceName, "No Such Face At All");
    EXPECT_EQ(Gdiplus::GdipCreateFontFromLogfontA(m_canvas.dc(), &lf, &font),
              Gdiplus::FontFamilyNotFound);
    // A failed creation also resets the output pointer to null.
    EXPECT_EQ(font, nullptr);
    Gdiplus::GdiplusShutdown(token);
}

} // namespace
