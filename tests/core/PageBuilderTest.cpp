/*
 * Checks how BuildPage turns a picture, conversion settings and a page template into an HTML page
 * of coloured character cells. ComputePageGeometry is tested first on its own: the step between
 * sampled columns, the row step set by the aspect factor, and the column and row indices it picks,
 * enlarged and very large pictures included. Pages are then taken apart with ArtRows, CountCells
 * and CellText to check placeholder filling, escaping, how the text is cut into cells and
 * repeated, and the refusals. Last, pages built from CStreamingRowSource are compared byte for
 * byte with pages from a fully decoded CxImage over many encodings and settings, and so are their
 * error messages.
 */
#include "core/page/PageBuilder.h"
#include "core/ProductInfo.h"
#include "core/page/DataFolder.h"
#include "core/picture/CxImage.h"
#include "core/sampling/StreamingRowSource.h"
#include "res/EmbeddedResources.h"
#include "res/ResourceIds.h"
#include "tests/support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

using namespace fixtures;

namespace {

// Decodes the embedded sample picture; if the resource is missing an empty CxImage comes back,
// which callers catch through IsValid.
CxImage SamplePicture()
{
    auto bytes = res::FindEmbedded(IDR_SAMPLE_PICTURE, kEmbeddedFileType);
    if (!bytes)
        return CxImage();
    return CxImage(*bytes, CXIMAGE_FORMAT_JPG);
}

// A picture of one colour.
CxImage SolidImage(int w, int h, Rgba c)
{
    // An Rgb PNG carries no alpha, so only the colour channels of c reach the page.
    return CxImage(EncodePng(Solid(w, h, c), PngKind::Rgb), CXIMAGE_FORMAT_JPG);
}

// The rows of cells between the body line and "</div>".
std::vector<std::string> ArtRows(const std::string& page)
{
    std::vector<std::string> rows;
    // Both templates used here end their body line with this text; 15 is its length with the
    // newline, so pos lands on the first art row.
    size_t pos = page.find("align =center>\n");
    if (pos == std::string::npos)
        return rows;
    pos += 15;
    for (;;) {
        size_t end = page.find('\n', pos);
        std::string line = page.substr(pos, end - pos);
        // Stops at the first line starting with "<br><br>", where the footer begins, or at the end
        // of the page; a last line with no newline is not added.
        if (line.rfind("<br><br>", 0) == 0 || end == std::string::npos)
            break;
        rows.push_back(line);
        pos = end + 1;
    }
    return rows;
}

size_t CountCells(const std::string& row)
{
    size_t n = 0;
    // Searching on from one past each match's start counts every cell once.
    for (size_t pos = 0; (pos = row.find("<Font color=#", pos)) != std::string::npos; ++pos)
        ++n;
    return n;
}

// The characters of the cells, in order.
std::string CellText(const std::string& page)
{
    // [^] matches any character, newlines included, and the lazy *? stops at the first closing
    // tag, so cells holding "\r" or "\n" are still read; only upper-case hex colours match.
    static const std::regex cell("<Font color=#[0-9A-F]{6}>([^]*?)</Font>");
    std::string out;
    for (std::sregex_iterator it(page.begin(), page.end(), cell), end; it != end; ++it)
        out += (*it)[1].str();
    return out;
}

// Holds each placeholder once, with the body line ArtRows looks for, so the tests see the
// substitutions without the embedded template's other lines.
const char kTemplate[] = "<title>##IMAGE</title>\n<style>##8px ##Arial</style>\n"
                         "<body bgColor=##bgColor><div nowrap class = TS align =center>\n"
                         "##ASCII\n</div>\n";

std::string Build(const CxImage& img, const ConversionSettings& s, const std::string& name = "pic",
                  const std::string& tmpl = kTemplate)
{
    // A refused build yields "<failed>", so later searches find nothing instead of reading an
    // empty result.
    auto page = BuildPage(img, s, name, tmpl, "https://example.org/");
    return page ? *page : std::string("<failed>");
}

} // namespace

TEST(ByteToHex, TwoUpperCaseDigits)
{
    // 10 comes out as "0A": always two digits, upper case.
    const std::pair<int, const char*> cases[] = {
        {0, "00"}, {10, "0A"}, {0x99, "99"}, {0xC3, "C3"}, {255, "FF"}};
    for (auto [v, want] : cases)
        EXPECT_EQ(ByteToHex(v), want);
}

TEST(PageGeometry, SamplePictureAtEverySettingTheFiguresGive)
{
    struct Case
    {
        int charsPos, aspectPos;
        float step, rowStep;
        size_t cells, rows;
    };
    // charsPos + 60 is the line length: 44 gives 104 characters, and 128 / 104 gives step
    // 1.2307693. rowStep is step divided by the aspect factor, and position 50 gives 2.4615386, so
    // 94 pixel rows yield 38. At 180 characters the step stops at 1.0 and each of the 128 pixels
    // gets a cell.
    const Case cases[] = {
        {44, 50, 1.2307693f, 2.4615386f, 105, 38}, // start-up settings
        {44, 0, 1.2307693f, 4.9230771f, 105, 19},  {44, 100, 1.2307693f, 1.6410258f, 105, 57},
        {0, 50, 2.1333334f, 4.2666669f, 61, 22},   {120, 50, 1.0f, 2.0000000f, 128, 47},
    };
    for (const Case& c : cases) {
        PageGeometry g = ComputePageGeometry(128, 94, c.charsPos + 60,
                                             ConversionSettings::AspectFactor(c.aspectPos));
        // step is compared exactly and rowStep with float tolerance.
        EXPECT_EQ(g.step, c.step) << c.charsPos << "/" << c.aspectPos;
        EXPECT_FLOAT_EQ(g.rowStep, c.rowStep) << c.charsPos << "/" << c.aspectPos;
        EXPECT_EQ(g.columns.size(), c.cells) << c.charsPos << "/" << c.aspectPos;
        EXPECT_EQ(g.rows.size(), c.rows) << c.charsPos << "/" << c.aspectPos;
        EXPECT_EQ(g.rows.front(), 93u); // the top row comes first
    }
    PageGeometry start = ComputePageGeometry(128, 94, 104, ConversionSettings::AspectFactor(50));
    EXPECT_EQ(start.minStreamLength, 7942);
    // 7960 is 398 repeats of the 20-character text, the first whole number of repeats that reaches
    // 7942.
    EXPECT_EQ(CharacterStreamLength("TYPE YOUR TEXT HERE ", start.minStreamLength), 7960u);
    EXPECT_EQ(start.rowStep, 2.4615386f);
    EXPECT_EQ(ComputePageGeometry(128, 94, 104, ConversionSettings::AspectFactor(0)).rowStep,
              4.0f * start.step);
    EXPECT_EQ(ConversionSettings::AspectFactor(50), 0.4999999888241291);
}

TEST(PageGeometry, NarrowPictureIsSampledAtEveryPixelOnce)
{
    // 50 pixels fit in a 104-character line, so the step is 1 and each column appears exactly
    // once, in order, with no edge column added.
    PageGeometry g = ComputePageGeometry(50, 40, 104, ConversionSettings::AspectFactor(50));
    ASSERT_EQ(g.columns.size(), 50u);
    for (DWORD x = 0; x < 50; ++x)
        EXPECT_EQ(g.columns[x], x);
}

TEST(PageGeometry, EnlargingGivesEveryPixelTheSameNumberOfCells)
{
    struct Case
    {
        double aspect;
        std::vector<DWORD> rows; // from the bottom
    };
    // With 4 × 2 pixels on 8 characters each column is taken twice, while the rows follow the
    // aspect: 0.5 gives each row once, 1.0 each row twice, and 0.75 gives three rows, with the top
    // row 1 twice.
    const Case cases[] = {{0.5, {1, 0}}, {1.0, {1, 1, 0, 0}}, {0.75, {1, 1, 0}}};
    for (const Case& c : cases) {
        const PageGeometry g = ComputePageGeometry(4, 2, 8, c.aspect, true);
        EXPECT_EQ(g.columns, (std::vector<DWORD>{0, 0, 1, 1, 2, 2, 3, 3})) << c.aspect;
        EXPECT_EQ(g.rows, c.rows) << c.aspect;
    }
    // A picture as wide as the line, or wider, keeps the page's columns, all
    // but the one the page's walk adds at the edge (104 characters: 105).
    const double a = ConversionSettings::AspectFactor(50);
    const std::vector<DWORD> page = ComputePageGeometry(128, 94, 104, a).columns;
    ASSERT_EQ(page.size(), 105u);
    EXPECT_EQ(ComputePageGeometry(128, 94, 104, a, true).columns,
              std::vector<DWORD>(page.begin(), page.begin() + 104));
    EXPECT_EQ(ComputePageGeometry(128, 94, 104, a, true).rows,
              ComputePageGeometry(128, 94, 104, a).rows);
    // Narrower lines than the picture hold exactly as many characters as asked,
    // where the page's walk takes a column more (488 pixels at 30: 31).
    EXPECT_EQ(ComputePageGeometry(488, 342, 30, a).columns.size(), 31u);
    for (int chars = 1; chars <= 488; ++chars)
        EXPECT_EQ(ComputePageGeometry(488, 342, chars, a, true).columns.size(),
                  static_cast<size_t>(chars))
            << chars;
    // A line enlarging a thin picture past any page's rows is refused, not listed.
    EXPECT_TRUE(ComputePageGeometry(1, 1000, 4096, 0.5, true).stalled);
}

TEST(PageGeometry, SamplesStayInsideHugePictures)
{
    struct Case
    {
        DWORD width, height;
        int aspectPos;
    };
    // Past 2^24 a float cannot hold every row or column number.
    const Case cases[] = {
        {1, 16777220, 0}, {2, 16777222, 0}, {16777219, 1, 50}, {16777221, 2, 0}, {128, 94, 50},
    };
    for (const Case& c : cases) {
        // At 120 characters the steps across huge sizes are large, and every sampled index must
        // still stay below the picture's size.
        const PageGeometry g = ComputePageGeometry(c.width, c.height, 120,
                                                   ConversionSettings::AspectFactor(c.aspectPos));
        ASSERT_FALSE(g.rows.empty());
        EXPECT_LT(*std::max_element(g.rows.begin(), g.rows.end()), c.height)
            << c.width << " x " << c.height;
        EXPECT_LT(*std::max_element(g.columns.begin(), g.columns.end()), c.width);
    }
}

TEST(BuildPage, SamplePageAtStartUpSettings)
{
    CxImage sample = SamplePicture();
    ASSERT_TRUE(sample.IsValid()) << sample.GetLastError();
    ASSERT_EQ(sample.GetWidth(), 128u);
    ASSERT_EQ(sample.GetHeight(), 94u);
    const std::string tmpl = EmbeddedPageTemplate();
    // Default ConversionSettings are the start-up settings, so the page must have the 105 cells by
    // 38 rows of the first geometry case.
    auto page = BuildPage(sample, ConversionSettings(), "sample", tmpl, kProductWebAddress);
    ASSERT_TRUE(page);
    std::vector<std::string> rows = ArtRows(*page);
    ASSERT_EQ(rows.size(), 38u);
    for (const std::string& row : rows) {
        EXPECT_EQ(CountCells(row), 105u);
        EXPECT_TRUE(row.ends_with("</Font><br>"));
    }
    // The text runs on from row to row.
    EXPECT_EQ(CellText(*page).substr(105, 10), "YOUR TEXT "); // row 2 starts at cell 105
    // The first cell is the top-left pixel.
    RGBQUAD q = sample.GetPixelColor(0, 93);
    EXPECT_EQ(rows[0].substr(0, 21), "<Font color=#" + ByteToHex(q.rgbRed) + ByteToHex(q.rgbGreen) +
                                         ByteToHex(q.rgbBlue) + ">T");
    EXPECT_NE(page->find("<title>sample</title>\n"), std::string::npos);
    EXPECT_NE(page->find("{FONT-SIZE: 8px; FONT-WEIGHT: normal; FONT-FAMILY: Arial }\n"),
              std::string::npos);
    EXPECT_NE(page->find("<body bgColor=#000000><div"), std::string::npos);
    EXPECT_TRUE(page->ends_with(
        "<br>\n<br><br><br><br><br><br><br><Font color = #2c2c2c>Generated by <a href = "
        "\"https://varnolite.org/\" target = \"_blank\"> Varnolite 1.2.4</a></font>\n</div>\n\n"
        "</body>\n</html>\n"));
    // No placeholder or stray "##" is left in the finished page.
    EXPECT_EQ(page->find("##"), std::string::npos);
}

TEST(BuildPage, SettingsAreSubstituted)
{
    ConversionSettings s;
    // RGB holds red in its low byte, yet the page writes red first: #996633.
    s.backgroundColour = RGB(0x99, 0x66, 0x33);
    s.fontSizePx = 13;
    s.fontFace = "DejaVu Sans";
    std::string page = Build(SolidImage(10, 10, {10, 11, 255, 255}), s, "holiday");
    EXPECT_NE(page.find("bgColor=#996633>"), std::string::npos);
    EXPECT_NE(page.find("<style>13px DejaVu Sans</style>"), std::string::npos);
    EXPECT_NE(page.find("<title>holiday</title>"), std::string::npos);
    // The pixel {10, 11, 255} is written as #0A0BFF.
    EXPECT_NE(page.find("<Font color=#0A0BFF>T</Font>"), std::string::npos);

    s.fontFace.clear(); // a face that matched no list entry
    // The empty face leaves nothing between "13px " and "</style>".
    EXPECT_NE(Build(SolidImage(10, 10, {}), s).find("<style>13px </style>"), std::string::npos);

    // What is put in is never filled again, whatever it looks like.
    s.fontFace = "##ASCII ##IMAGE";
    s.text = "##8px";
    page = Build(SolidImage(10, 10, {}), s, "##bgColor##Arial");
    EXPECT_NE(page.find("<style>13px ##ASCII ##IMAGE</style>"), std::string::npos) << page;
    EXPECT_NE(page.find("<title>##bgColor##Arial</title>"), std::string::npos) << page;
    // The text "##8px" fills cells as plain characters, so the first 10 cell characters hold it
    // twice.
    EXPECT_EQ(CellText(page).substr(0, 10), "##8px##8px");
    EXPECT_EQ(page.find("13px##8px"), std::string::npos);
}

TEST(BuildPage, TextBecomesTheCells)
{
    CxImage img = SolidImage(20, 12, {1, 2, 3, 255});
    ConversionSettings s;
    // A picture 20 pixels wide is narrower than the 60-character line, so every pixel column gets
    // its own cell.
    s.charsPerLine = 60;

    s.text = "#";
    std::string cells = CellText(Build(img, s));
    ASSERT_FALSE(cells.empty());
    // Every cell holds "#" and nothing else.
    EXPECT_EQ(cells.find_first_not_of('#'), std::string::npos);

    // Line breaks typed into the text box are characters of their own.
    s.text = "a\r\nb";
    // The four characters fill four cells, so 8 bytes show the text twice.
    EXPECT_EQ(CellText(Build(img, s)).substr(0, 8), "a\r\nba\r\nb");

    // Markup characters show as typed; so does a title that looks like markup.
    s.text = "<&>\"";
    std::string page = Build(img, s, "<script>x</script>");
    // The four characters escape to 19 bytes; the 23 bytes checked end with the fifth cell, the
    // text's "<" again.
    EXPECT_EQ(CellText(page).substr(0, 23), "&lt;&amp;&gt;&quot;&lt;");
    EXPECT_NE(page.find("<title>&lt;script&gt;x&lt;/script&gt;</title>"), std::string::npos);
    // The title is escaped too, so no literal script tag appears anywhere in the page.
    EXPECT_EQ(page.find("<script>"), std::string::npos);

    // A cell takes one whole UTF-8 character.
    s.text = "é→😀";
    // é, → and 😀 take 2, 3 and 4 bytes, 9 bytes per repeat, so 18 bytes show two repeats.
    EXPECT_EQ(CellText(Build(img, s)).substr(0, 18), "é→😀é→😀");
    // A stray byte becomes U+FFFD rather than half a character.
    s.text = "a\xff";
    // The byte 0xFF becomes the three bytes EF BF BD, so each repeat of the text takes 4 bytes.
    EXPECT_EQ(CellText(Build(img, s)).substr(0, 8), "a\xEF\xBF\xBD"
                                                    "a\xEF\xBF\xBD");
}

TEST(BuildPage, EachCellHoldsOneVisibleCharacter)
{
    CxImage img = SolidImage(20, 12, {1, 2, 3, 255});
    ConversionSettings s;
    s.charsPerLine = 60;
    struct Case
    {
        const char* name;
        std::string text;
        std::vector<std::string> cells; // the first cells, in order
    };
    // A cell holds a whole visible character: a base with its combining mark or modifier, a
    // zero-width-joined sequence, or a pair of regional indicators. CR and LF stay separate cells,
    // and BEL, ESC and U+0085 each become U+FFFD.
    const Case cases[] = {
        {"combining accent", "e\u0301a", {"e\u0301", "a", "e\u0301"}},
        {"skin tone",
         "\U0001F44D\U0001F3FDx",
         {"\U0001F44D\U0001F3FD", "x", "\U0001F44D\U0001F3FD"}},
        {"joined family",
         "\U0001F468\u200D\U0001F469\u200D\U0001F467!",
         {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "!"}},
        {"flags",
         "\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA",
         {"\U0001F1EB\U0001F1F7", "\U0001F1E9\U0001F1EA", "\U0001F1EB\U0001F1F7"}},
        {"line break stays two", "a\r\n", {"a", "\r", "\n", "a"}},
        {"control characters",
         std::string("a\x07\x1b\xC2\x85", 5),
         {"a", "\uFFFD", "\uFFFD", "\uFFFD", "a"}},
    };
    static const std::regex cell("<Font color=#[0-9A-F]{6}>([^]*?)</Font>");
    for (const Case& c : cases) {
        s.text = c.text;
        const std::string page = Build(img, s);
        std::vector<std::string> got;
        // Collection stops once as many cells as expected are gathered, so only the start of the
        // page is compared.
        for (std::sregex_iterator it(page.begin(), page.end(), cell), end;
             it != end && got.size() < c.cells.size(); ++it)
            got.push_back((*it)[1].str());
        EXPECT_EQ(got, c.cells) << c.name;
    }
}

TEST(BuildPage, TitleIsValidTextWithoutControlCharacters)
{
    ConversionSettings s;
    // The invalid byte, the C0 controls, tab, DEL, newline, CR and ESC each become U+FFFD, while
    // printable text such as "[2J" stays.
    const std::string page = Build(SolidImage(8, 8, {}), s,
                                   "a\xff\x01"
                                   "b\tc\x7f\nd\r\x1b[2J");
    EXPECT_NE(page.find("<title>a\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd\uFFFD\uFFFD[2J</title>"),
              std::string::npos)
        << page;
}

TEST(BuildPage, StreamShorterThanTheCellsKeepsRepeating)
{
    // 60 x 1 at aspect position 0: N is 30 but the row has 60 cells.
    ConversionSettings s;
    s.text = "abcdefghijklmnopqrstuvwxyz";
    s.aspectFactor = ConversionSettings::AspectFactor(0);
    PageGeometry g = ComputePageGeometry(60, 1, s.charsPerLine, s.aspectFactor);
    // The 30 reported here is below the 60 cells of the row.
    EXPECT_EQ(g.minStreamLength, 30);
    std::string cells = CellText(Build(SolidImage(60, 1, {}), s));
    ASSERT_EQ(cells.size(), 60u);
    // Cells 26 to 55 show the alphabet from its start again, so text shorter than the cells is
    // repeated, not padded.
    EXPECT_EQ(cells.substr(26, 30), "abcdefghijklmnopqrstuvwxyzabcd");
}

TEST(BuildPage, RefusesWhatItCannotConvert)
{
    std::string error;
    ConversionSettings empty;
    empty.text.clear();
    // Empty text and an empty picture are both refused, and each refusal leaves a message in
    // error.
    EXPECT_FALSE(BuildPage(SolidImage(4, 4, {}), empty, "x", kTemplate, "", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(BuildPage(CxImage(), ConversionSettings(), "x", kTemplate, "", &error));
    EXPECT_FALSE(error.empty());
}

// The command-line converter streams the file and keeps only the samples;
// its pages must be exactly those of a fully decoded picture.
TEST(StreamingRowSource, PagesAreByteIdenticalToFullDecoding)
{
    TempDir dir;
    Picture photo = PhotoLike(301, 203, 7);
    Picture tall = PhotoLike(97, 389, 9);
    struct File
    {
        std::string name;
        std::vector<unsigned char> bytes;
    };
    // JPEGs with several sampling options, progressive, grey and CMYK variants, and PNGs with
    // alpha, interlacing and a palette with transparency.
    std::vector<File> files = {
        {"420.jpg", EncodeJpeg(photo)},
        {"422.jpg", EncodeJpeg(photo, {2, 1})},
        {"440.jpg", EncodeJpeg(tall, {1, 2})},
        {"444.jpg", EncodeJpeg(tall, {1, 1})},
        {"progressive.jpg", EncodeJpeg(photo, {2, 2, true})},
        {"grey.jpg", EncodeJpeg(tall, {1, 1, false, true})},
        {"cmyk.jpg", EncodeJpeg(photo, {1, 1, false, false, true})},
        {"rgba.png", EncodePng(photo, PngKind::Rgba)},
        {"interlaced.png", EncodePng(tall, PngKind::Rgba, true)},
        {"palette.png", EncodePng(photo, PngKind::PaletteWithTransparency, true)},
    };
    // Stored on its side or mirrored: every EXIF orientation, one with CMYK
    // and one progressive.
    for (int o = 1; o <= 8; ++o) {
        JpegOptions options;
        options.exifOrientation = o;
        options.cmyk = o == 6;
        options.progressive = o == 8;
        // Odd orientations use the wide photo and even ones the tall picture, so both shapes meet
        // rotation and mirroring.
        files.push_back(
            {"exif" + std::to_string(o) + ".jpg", EncodeJpeg(o % 2 ? photo : tall, options)});
    }
    // The indices run row by row across 90 columns, and the modulo keeps each one below 200.
    GifFrame frame{3, 2, 90, 150, {}};
    for (int i = 0; i < 90 * 150; ++i)
        frame.indices.push_back(static_cast<std::uint8_t>((i * 7 + i / 90) % 200));
    std::vector<Rgba> palette;
    for (int i = 0; i < 256; ++i)
        palette.push_back({static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i * 5),
                           static_cast<std::uint8_t>(255 - i)});
    files.push_back({"interlaced.gif", EncodeGif(97, 160, palette, {frame}, 4, true)});

    struct Setting
    {
        int chars, aspect;
        std::vector<long> crop; // empty: none
    };
    const Setting settings[] = {
        {104, 50, {}},           {60, 0, {}}, {180, 100, {}}, {75, 37, {10, 200, 90, 20}},
        {120, 80, {0, 0, 0, 5}},
    };
    const std::string tmpl = EmbeddedPageTemplate();
    for (const File& f : files) {
        const std::string path = dir.Write(f.name, f.bytes);
        for (const Setting& st : settings) {
            ConversionSettings s;
            s.text = "Streams & rivers ";
            s.fontSizePx = 9;
            s.charsPerLine = st.chars;
            s.aspectFactor = ConversionSettings::AspectFactor(st.aspect);
            s.backgroundColour = RGB(1, 2, 3);
            // The full picture is decoded again for every setting, because Crop changes it in
            // place.
            CxImage full(path, CXIMAGE_FORMAT_JPG);
            ASSERT_TRUE(full.IsValid()) << f.name << ": " << full.GetLastError();
            CStreamingRowSource stream(path);
            std::string error;
            ASSERT_TRUE(stream.Open(error)) << f.name << ": " << error;
            if (!st.crop.empty()) {
                // Both sources must accept or refuse the same crop; the pages built next are then
                // compared with the crop applied.
                bool a = full.Crop(st.crop[0], st.crop[1], st.crop[2], st.crop[3], nullptr);
                bool b = stream.Crop(st.crop[0], st.crop[1], st.crop[2], st.crop[3]);
                EXPECT_EQ(a, b);
            }
            auto expected = BuildPage(full, s, "p", tmpl, kProductWebAddress);
            auto streamed = BuildPage(stream, s, "p", tmpl, kProductWebAddress, &error);
            ASSERT_TRUE(expected && streamed) << f.name << ": " << error;
            // A plain == comparison means a mismatch reports the file and setting rather than
            // printing two whole pages.
            EXPECT_TRUE(*expected == *streamed) << f.name << " at " << st.chars << "/" << st.aspect;
        }
    }
}

TEST(StreamingRowSource, ReportsTheSameErrorsAsCxImage)
{
    TempDir dir;
    auto jpeg = EncodeJpeg(PhotoLike(64, 64));
    // Half a JPEG is cut away; this file, a file with a .gif name that holds no GIF, and a missing
    // file must each fail.
    jpeg.resize(jpeg.size() / 2);
    for (const std::string& path :
         {dir.Write("cut.jpg", jpeg), dir.Write("text.gif", std::string("GIF? no")),
          dir.path() + "none.png"}) {
        CxImage full(path, CXIMAGE_FORMAT_JPG);
        CStreamingRowSource stream(path);
        std::string error;
        std::vector<BYTE> samples;
        const DWORD row = 0, column = 0;
        // Sample runs only if Open succeeds, so the error comes from whichever step fails first,
        // and both sources must report the same message.
        bool ok = stream.Open(error) && stream.Sample({&row, 1}, {&column, 1}, samples, error);
        EXPECT_FALSE(ok) << path;
        EXPECT_EQ(error, full.GetLastError()) << path;
    }
}
