// The font box filled from a private fontconfig configuration of known font
// files, so the list does not depend on the fonts a machine happens to have.
// Families are renamed as fontconfig scans them; the bitmap-only face is a
// BDF font written here. Built three times: the second fixture holds
// "aharoni", which fontconfig would take for the same family as "Aharoni";
// the third a family whose name is longer than a face name holds.

#include "controls/FontComboBox.h"

#include "platform/afx/ClientDC.h"
#include "platform/gdi/GdiPlus.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu";
const fs::path kLiberation = "/usr/share/fonts/truetype/liberation";

// A font file in the fixture, under the family name fontconfig gives it.
struct FixtureFont
{
    fs::path source;
    const char* file;
    const char* family; // null: the file's own family
};

// 40 bytes, and the 31 of them a face name holds.
constexpr const char kLongFamily[] = "Fixture Family Named At Forty Bytes Long";
constexpr const char kLongFamilyFace[] = "Fixture Family Named At Forty B";

#if defined(VARNOLITE_LONG_NAME_FIXTURE)
const FixtureFont kFonts[] = {
    {kDejaVu / "DejaVuSans.ttf", "sans.ttf", nullptr},
    {kDejaVu / "DejaVuSerif.ttf", "long.ttf", kLongFamily},
};
#elif !defined(VARNOLITE_LOWERCASE_FIXTURE)
const FixtureFont kFonts[] = {
    {kDejaVu / "DejaVuSans.ttf", "sans.ttf", nullptr},                  // DejaVu Sans
    {kLiberation / "LiberationSans-Regular.ttf", "lsans.ttf", nullptr}, // Liberation Sans
    {kDejaVu / "DejaVuSerif.ttf", "vertical.ttf", "@Fixture Vertical"},
    {kDejaVu / "DejaVuSansMono.ttf", "aharoni.ttf", "Aharoni"},
    {kLiberation / "LiberationMono-Regular.ttf", "aharonibold.ttf", "Aharoni Bold"},
    {kDejaVu / "DejaVuSans-Bold.ttf", "unsafe.ttf", "Bad;Face"},
};
#else
const FixtureFont kFonts[] = {
    {kDejaVu / "DejaVuSans.ttf", "sans.ttf", nullptr},
    {kDejaVu / "DejaVuSansMono.ttf", "aharoni.ttf", "aharoni"},
};
#endif

// A bitmap-only face: one 8 x 8 glyph.
constexpr const char kBitmapFont[] = R"(STARTFONT 2.1
FONT -fixture-Fixture Bitmap-medium-r-normal--8-80-75-75-c-80-iso10646-1
SIZE 8 75 75
FONTBOUNDINGBOX 8 8 0 0
STARTPROPERTIES 5
FAMILY_NAME "Fixture Bitmap"
FONT_ASCENT 8
FONT_DESCENT 0
CHARSET_REGISTRY "ISO10646"
CHARSET_ENCODING "1"
ENDPROPERTIES
CHARS 1
STARTCHAR A
ENCODING 65
SWIDTH 500 0
DWIDTH 8 0
BBX 8 8 0 0
BITMAP
18
24
42
42
7E
42
42
00
ENDCHAR
ENDFONT
)";

// Writes the fixture and points fontconfig at it; before anything in this
// process has asked fontconfig for a font.
fs::path MakeFixture()
{
    std::string pattern = (fs::temp_directory_path() / "varnolite-fonts.XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    const fs::path root = pattern;
    fs::create_directories(root / "fonts");
    std::ofstream conf(root / "fonts.conf");
    conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
         << "<fontconfig>\n  <dir>" << (root / "fonts").string() << "</dir>\n  <cachedir>"
         << (root / "cache").string() << "</cachedir>\n";
    for (const FixtureFont& f : kFonts) {
        fs::copy_file(f.source, root / "fonts" / f.file);
        if (f.family != nullptr)
            conf << "  <match target=\"scan\"><test name=\"file\"><string>"
                 << (root / "fonts" / f.file).string()
                 << "</string></test><edit name=\"family\" mode=\"assign_replace\"><string>"
                 << f.family << "</string></edit></match>\n";
    }
    std::ofstream(root / "fonts" / "bitmap.bdf") << kBitmapFont;
    // Arial stands for Liberation Sans with the same metrics; Times New Roman
    // would stand for a family that is not here; Courier New only falls back
    // to whatever monospace face there is, which is no stand-in.
    conf << "  <alias binding=\"same\"><family>Arial</family><accept><family>Liberation "
            "Sans</family></accept></alias>\n"
         << "  <alias binding=\"same\"><family>Times New Roman</family><accept><family>"
            "Liberation Serif</family></accept></alias>\n"
         << "  <alias><family>Courier New</family><default><family>monospace</family>"
            "</default></alias>\n"
         << "  <alias><family>monospace</family><prefer><family>DejaVu Sans</family>"
            "</prefer></alias>\n"
         << "</fontconfig>\n";
    ::setenv("FONTCONFIG_FILE", (root / "fonts.conf").c_str(), 1);
    return root;
}

class FontComboBoxTest : public testing::Test
{
protected:
    void SetUp() override
    {
        Gdiplus::GdiplusStartupInput input;
        ASSERT_EQ(Gdiplus::GdiplusStartup(&m_token, &input, nullptr), Gdiplus::Ok);
        ASSERT_TRUE(parent.CreateTopLevel(CRect(100, 100, 400, 300)));
        ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 156, 30),
                                 &parent, 10201));
    }
    void TearDown() override { Gdiplus::GdiplusShutdown(m_token); }

    std::vector<std::string> Items() const
    {
        std::vector<std::string> items;
        std::string text;
        for (int i = 0; i < combo.GetItemCount(); ++i) {
            combo.GetItemText(i, text);
            items.push_back(text);
        }
        return items;
    }
    std::string Current() const
    {
        std::string text;
        combo.GetItemText(combo.GetCurrentItem(), text);
        return text;
    }

    platform::TestHarness h;
    CRecordingWnd parent;
    CFontComboBox combo;
    ULONG_PTR m_token = 0;
};

#if defined(VARNOLITE_LONG_NAME_FIXTURE)

// Listed under the face name enumeration gives it, and that name makes a font
// of the family, for drawing and for GDI+.
TEST_F(FontComboBoxTest, LongFamilyIsListedAndDrawnUnderItsCutName)
{
    combo.FillFontList();
    EXPECT_EQ(Items(), (std::vector<std::string>{"DejaVu Sans", kLongFamilyFace}));
    combo.SelectFontName(kLongFamilyFace);
    EXPECT_EQ(Current(), kLongFamilyFace);

    LOGFONT lf;
    lf.lfHeight = 16;
    std::strcpy(lf.lfFaceName, kLongFamilyFace);
    CFont font;
    ASSERT_TRUE(font.CreateFontIndirect(&lf));
    CClientDC dc(&combo);
    CFont* old = dc.SelectObject(&font);
    char face[64] = {};
    ::GetTextFace(dc.GetSafeHdc(), sizeof face, face);
    dc.SelectObject(old);
    EXPECT_STREQ(face, kLongFamily);

    Gdiplus::GpFont* made = nullptr;
    ASSERT_EQ(Gdiplus::GdipCreateFontFromLogfontA(dc.GetSafeHdc(), &lf, &made), Gdiplus::Ok);
    std::string family;
    Gdiplus::GdipGetFamilyName(made, &family);
    Gdiplus::GdipDeleteFont(made);
    EXPECT_EQ(family, kLongFamily);
}

#elif !defined(VARNOLITE_LOWERCASE_FIXTURE)

TEST_F(FontComboBoxTest, ListsOutlineFacesSortedWithStandInsAndWithoutExcludedNames)
{
    combo.FillFontList();
    // Left out: "@Fixture Vertical" (vertical variant), "Aharoni" (by name),
    // "Fixture Bitmap" (no outlines), "Bad;Face" (could end the page's style
    // rule), "Times New Roman" (its stand-in is missing), "Courier New"
    // (only a generic fallback).
    EXPECT_EQ(Items(), (std::vector<std::string>{"Aharoni Bold", "Arial", "DejaVu Sans",
                                                 "Liberation Sans"}));
}

// The faces the list leaves out are there to be left out: the enumeration
// reports each of them, the bitmap face as a raster font.
TEST_F(FontComboBoxTest, EnumerationReportsEveryFixtureFamilyOnceInOrder)
{
    std::vector<std::pair<std::string, DWORD>> seen;
    auto collect = [](const LOGFONT* lf, const TEXTMETRIC*, DWORD type, LPARAM data) -> int {
        reinterpret_cast<std::vector<std::pair<std::string, DWORD>>*>(data)->emplace_back(
            lf->lfFaceName, type);
        return 1;
    };
    CClientDC dc(&combo);
    ::EnumFonts(dc.GetSafeHdc(), nullptr, collect, reinterpret_cast<LPARAM>(&seen));
    const std::vector<std::pair<std::string, DWORD>> expected = {
        {"@Fixture Vertical", TRUETYPE_FONTTYPE}, {"Aharoni", TRUETYPE_FONTTYPE},
        {"Aharoni Bold", TRUETYPE_FONTTYPE},      {"Arial", TRUETYPE_FONTTYPE},
        {"Bad;Face", TRUETYPE_FONTTYPE},          {"DejaVu Sans", TRUETYPE_FONTTYPE},
        {"Fixture Bitmap", RASTER_FONTTYPE},      {"Liberation Sans", TRUETYPE_FONTTYPE},
    };
    EXPECT_EQ(seen, expected);
}

TEST_F(FontComboBoxTest, SelectFontNameMakesTheExactNameCurrent)
{
    combo.FillFontList();
    combo.SelectFontName("Arial");
    EXPECT_EQ(Current(), "Arial");
    combo.SelectFontName("arial");
    EXPECT_EQ(Current(), "Arial") << "a name in other letter case matches nothing";
    combo.SelectFontName("DejaVu");
    EXPECT_EQ(Current(), "Arial") << "nor does a prefix";
}

TEST_F(FontComboBoxTest, SelectFontNameTakesTheFirstOfTwins)
{
    combo.AddItem("DejaVu Sans");
    combo.AddItem("Twin");
    combo.AddItem("Twin");
    combo.SelectFontName("Twin");
    EXPECT_EQ(combo.GetCurrentItem(), 1);
}

TEST_F(FontComboBoxTest, WithoutTheFaceNothingIsCurrent)
{
    combo.FillFontList();
    combo.SelectFontName("Times New Roman");
    EXPECT_EQ(combo.GetCurrentItem(), -1);
    EXPECT_EQ(Current(), "");
}

#else

TEST_F(FontComboBoxTest, AharoniInOtherLetterCaseIsListed)
{
    combo.FillFontList();
    EXPECT_EQ(Items(), (std::vector<std::string>{"aharoni", "DejaVu Sans"}));
}

#endif

} // namespace

int main(int argc, char** argv)
{
    const fs::path fixture = MakeFixture();
    if (fixture.empty()) {
        std::fprintf(stderr, "cannot make the font fixture\n");
        return 1;
    }
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    std::error_code ec;
    fs::remove_all(fixture, ec);
    return result;
}
