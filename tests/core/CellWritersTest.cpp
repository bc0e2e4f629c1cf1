// The output formats over the cell grid, checked against the cells the grid
// gives (the legacy page's cells are the reference).

#include "core/ProductInfo.h"
#include "core/output/CellGrid.h"
#include "core/output/LegacyPageWriter.h"
#include "core/output/ModernPageWriter.h"
#include "core/output/PlainTextWriter.h"
#include "core/output/StringSink.h"
#include "core/page/DataFolder.h"
#include "core/page/PageBuilder.h"
#include "core/picture/CxImage.h"
#include "core/sampling/ImageRowSource.h"
#include "platform/base/Utf8.h"
#include "res/EmbeddedResources.h"
#include "tests/support/ArtSettings.h"
#include "tests/support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <regex>
#include <set>

using namespace fixtures;

namespace {

// One cell of the reference grid: its colour and the text it shows, which can be several bytes or
// code points, such as a line break written as CR LF.
struct Cell
{
    std::string colour; // "#RRGGBB", upper case
    std::string ch;
};

// Turns the four HTML entities back into characters. The search resumes after the text just put
// in, and "&amp;" is undone last, so "&amp;lt;" becomes "&lt;" and not "<".
std::string Unescaped(std::string s)
{
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}};
    for (auto [from, to] : entities) {
        for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += std::strlen(to))
            s.replace(p, std::strlen(from), to);
    }
    return s;
}

// The legacy page's cells, row by row: the reference every format is held to.
std::vector<std::vector<Cell>> LegacyCells(const std::string& page)
{
    std::vector<std::vector<Cell>> rows(1);
    // Each Font element is one cell. `[^]*?` matches any characters, newlines included, up to the
    // nearest closing tag. Each "<br>" followed by a newline opens the next row.
    static const std::regex cell("<Font color=(#[0-9A-F]{6})>([^]*?)</Font>|<br>\n");
    // Only the part before the first "<br><br>" is read, so the footer's text is not counted as
    // cells.
    const size_t footer = page.find("<br><br>");
    for (std::sregex_iterator it(page.begin(), page.begin() + footer, cell), end; it != end; ++it) {
        if ((*it)[1].matched)
            rows.back().push_back({(*it)[1].str(), Unescaped((*it)[2].str())});
        else
            rows.emplace_back();
    }
    // The break after the last row opens an empty row, which is dropped here.
    rows.pop_back();
    return rows;
}

// The style sheet writes colours in lower case and the legacy page in upper case, so both are
// compared in upper case.
std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A line break or tab of the text shows as a space on a line of its own.
std::string OnOneLine(const std::string& ch)
{
    return ch == "\r" || ch == "\n" || ch == "\r\n" || ch == "\t" ? " " : ch;
}

// The picture, its settings and the legacy page made from them, which is the reference for every
// writer.
struct Fixture
{
    CxImage picture;
    ConversionSettings settings;
    std::string legacy;
};

Fixture Make(const std::string& text, std::string face = "DejaVu Sans")
{
    // A photo with a flat band on its right, where runs of one colour form.
    const Picture photo = PhotoLike(90, 60, 3);
    // The left 60 columns copy the photo and the right 30 are a single colour, so the writers must
    // merge long runs there.
    const Picture picture = Painted(90, 60, [&](int x, int y) {
        return x < 60 ? photo.at(x, y) : Rgba{200, 10, 20};
    });
    Fixture f{CxImage(EncodePng(picture, PngKind::Rgb), CXIMAGE_FORMAT_PNG), {}, {}};
    f.settings = ArtSettings(text, std::move(face), 10, RGB(1, 2, 3));
    // If the page cannot be built, legacy is empty and the comparisons against its cells fail.
    f.legacy = BuildPage(f.picture, f.settings, "t", EmbeddedPageTemplate(), kProductWebAddress)
                   .value_or("");
    return f;
}

// Runs the grid through the writer and returns what reached the sink. The writer must have been
// made on this same sink.
std::string Write(Fixture& f, CCellWriter& writer, CStringSink& sink)
{
    CImageRowSource source(f.picture);
    std::string error;
    EXPECT_TRUE(WriteCellGrid(source, f.settings, writer, &error)) << error;
    return sink.Bytes();
}

// Plain text, text full of HTML special characters, and text with non-ASCII UTF-8 sequences, a CR
// LF pair and a tab.
const std::vector<std::string> kTexts = {
    "TYPE YOUR TEXT HERE ",
    "<b>&amp;\"quoted\"</b> ",
    "日本語 e\xCC\x81t\xC3\xA9 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD a\r\nb\tc ",
};

} // namespace

TEST(PlainTextWriter, OneLinePerRowOfTheCells)
{
    for (const std::string& text : kTexts) {
        Fixture f = Make(text);
        CStringSink sink;
        // Every cell as wide as the text's widest character, so rows line up.
        const int columns = TerminalCellColumns(text);
        // Each cell is padded with spaces to `columns` columns by its display width. For example,
        // with columns = 2 an "a" takes one trailing space.
        CPlainTextWriter writer(sink, columns);
        const std::string out = Write(f, writer, sink);
        std::string expected;
        for (const auto& row : LegacyCells(f.legacy)) {
            for (const Cell& c : row) {
                expected += OnOneLine(c.ch);
                expected.append(columns - utf8::ColumnWidth(OnOneLine(c.ch)), ' ');
            }
            expected += '\n';
        }
        EXPECT_EQ(out, expected) << text;
    }
}

TEST(ModernPageWriter, RunsOfOneColourInClassesOfTheStyleSheet)
{
    for (bool fragment : {false, true}) {
        for (const std::string& text : kTexts) {
            Fixture f = Make(text);
            CStringSink sink;
            CModernPageWriter writer(sink, f.settings, "a <title>", fragment);
            const std::string out = Write(f, writer, sink);
            SCOPED_TRACE(text + (fragment ? " (fragment)" : " (page)"));

            // The doctype, body and escaped title appear only in a full page. A fragment has the
            // style sheet and the pre block alone.
            EXPECT_EQ(out.starts_with("<!DOCTYPE html>\n"), !fragment);
            EXPECT_EQ(out.find("<body") != std::string::npos, !fragment);
            EXPECT_EQ(out.find("<title>a &lt;title&gt;</title>") != std::string::npos, !fragment);
            EXPECT_EQ(out.find("<Font"), std::string::npos);
            EXPECT_NE(out.find("font-family:\"DejaVu Sans\";"), std::string::npos);
            EXPECT_NE(out.find("font-size:10px;"), std::string::npos);
            EXPECT_NE(out.find("background:#010203"), std::string::npos);

            // Each class must have exactly one rule, and each colour exactly one class.
            std::map<std::string, std::string> colourOf; // class -> colour
            static const std::regex rule("\\.(v[A-Za-z0-9]+)\\{color:(#[0-9a-f]{6})\\}");
            std::set<std::string> colours;
            for (std::sregex_iterator it(out.begin(), out.end(), rule), end; it != end; ++it) {
                EXPECT_TRUE(colourOf.emplace((*it)[1], Upper((*it)[2])).second);
                EXPECT_TRUE(colours.insert(Upper((*it)[2])).second) << "one class per colour";
            }

            const size_t open = out.find("<pre class=\"varnolite\">");
            const size_t close = out.find("</pre>");
            ASSERT_NE(open, std::string::npos);
            ASSERT_NE(close, std::string::npos);
            // 23 is the length of the opening pre tag searched for above.
            const std::string block = out.substr(open + 23, close - open - 23);
            std::vector<std::vector<Cell>> rows(1);
            std::set<std::string> used;
            // The block may hold only coloured spans and newlines. Each newline starts a row and
            // resets the previous class.
            static const std::regex piece("<span class=(v[A-Za-z0-9]+)>([^<]*)</span>|(\n)");
            std::string previousClass;
            size_t consumed = 0;
            for (std::sregex_iterator it(block.begin(), block.end(), piece), end; it != end; ++it) {
                // Each match must start exactly where the last one ended, so there is no text
                // between spans.
                EXPECT_EQ(static_cast<size_t>(it->position()), consumed) << "nothing between";
                consumed = it->position() + it->length();
                if ((*it)[3].matched) {
                    rows.emplace_back();
                    previousClass.clear();
                    continue;
                }
                const std::string cls = (*it)[1];
                // Two neighbouring spans on one line never share a class. Otherwise they should
                // have been a single run.
                EXPECT_NE(cls, previousClass) << "runs of one colour are merged";
                previousClass = cls;
                used.insert(cls);
                ASSERT_TRUE(colourOf.count(cls));
                rows.back().push_back({colourOf[cls], Unescaped((*it)[2])});
            }
            // Nothing trails the last span or newline.
            EXPECT_EQ(consumed, block.size());
            rows.pop_back();
            EXPECT_EQ(used.size(), colourOf.size()) << "no unused classes";
            EXPECT_NE(block.find("</span>\n"), std::string::npos);
            // 60 columns by 20 rows with a span per cell would give 2 × 1200 = 2400 '<'
            // characters. Merged runs must come to fewer.
            EXPECT_LT(std::count(block.begin(), block.end(), '<'), 2 * 60 * 20) << "runs merged";

            // Same rows, same colours, same characters as the page's cells.
            const auto cells = LegacyCells(f.legacy);
            ASSERT_EQ(rows.size(), cells.size());
            for (size_t r = 0; r < cells.size(); ++r) {
                std::string want, got;
                for (const Cell& c : cells[r])
                    want += c.colour + OnOneLine(c.ch);
                // A run holds one colour's characters; split them back into cells.
                for (const Cell& run : rows[r]) {
                    // TextCells splits a run back into its cells, so runs and the legacy cells
                    // compare colour by colour and cell by cell.
                    for (std::string_view ch : TextCells(run.ch))
                        got += run.colour + std::string(ch);
                }
                EXPECT_EQ(got, want) << "row " << r;
            }
        }
    }
}

TEST(ModernPageWriter, FaceNamesCannotLeaveTheStyleRule)
{
    // A quote, a trailing backslash, a closing style tag and braces: each tries to end the CSS
    // string or the style element.
    for (const std::string face : {"a\"b", "x\\", "</style><script>", "a}b{"}) {
        const std::string css = CModernPageWriter::CssString(face);
        // Without "</" the string cannot close the style element.
        EXPECT_EQ(css.find("</"), std::string::npos) << face;
        // The string ends only at its last character: every quote inside is escaped.
        for (size_t i = 1; i + 1 < css.size(); ++i) {
            if (css[i] == '"') {
                size_t slashes = 0;
                // Counts the backslashes just before a quote. An odd count means the quote itself
                // is escaped: `\"` has one and is escaped, while `\\"` has two, so the backslash
                // is escaped and the quote would end the string.
                for (size_t j = i; j > 0 && css[j - 1] == '\\'; --j)
                    ++slashes;
                EXPECT_EQ(slashes % 2, 1u) << css;
            }
        }
        EXPECT_EQ(css.back(), '"');
    }
}

TEST(LegacyPageWriter, TemplateIsFilledInOnePassAndStreamed)
{
    Fixture f = Make("ab");
    struct Case
    {
        std::string face, tmpl, expectedStart;
    };
    const Case cases[] = {
        // Text put in is never read again as a placeholder.
        {"##ASCII", "<s>##Arial</s>##IMAGE|", "<s>##ASCII</s>t|"},
        {"##IMAGE", "##Arial ##8px ##bgColor ###bgColor", "##IMAGE 10px #010203 ##010203"},
        // The art wherever the template asks for it, even twice.
        {"F", "[##ASCII][##ASCII]", "[<Font color=#"},
    };
    for (const Case& c : cases) {
        ConversionSettings s = f.settings;
        s.fontFace = c.face;
        CImageRowSource source(f.picture);
        // Bytes arrive in pieces: a sink that keeps them apart.
        struct PieceSink : CByteSink
        {
            std::vector<std::string> pieces;
            void Write(std::string_view b) override { pieces.emplace_back(b); }
        } sink;
        CLegacyPageWriter writer(sink, s, "t", c.tmpl, "L");
        std::string error;
        ASSERT_TRUE(WriteCellGrid(source, s, writer, &error)) << error;
        std::string page;
        for (const std::string& p : sink.pieces)
            page += p;
        EXPECT_TRUE(page.starts_with(c.expectedStart)) << page.substr(0, 80);
        if (c.tmpl.find("##ASCII") != std::string::npos) {
            // The art is whatever lies between the first '[' and the first ']'. Both copies must
            // match it exactly.
            const std::string art = page.substr(1, page.find(']') - 1);
            EXPECT_EQ(page, "[" + art + "][" + art + "]");
            EXPECT_TRUE(art.ends_with("</a></font>"));
        }
    }
}

TEST(CellGrid, LimitsAndFailingOutputsAreReported)
{
    Fixture f = Make("ab");
    CImageRowSource source(f.picture);
    CStringSink unused;
    // A plain text writer whose cells are one column wide. Its output is discarded; only the row
    // limit is tested.
    CPlainTextWriter text(unused, 1);
    std::string error;
    // 90 x 60 at 60 characters a line and the start aspect: 60 columns, 20 rows.
    EXPECT_FALSE(WriteCellGrid(source, f.settings, text, &error, 19));
    // At 19 the call fails and says why. At 20 the same picture passes, so the limit is inclusive.
    EXPECT_EQ(error,
              "The picture gives 20 rows of text at these settings, more than the limit of 19.");
    EXPECT_TRUE(WriteCellGrid(source, f.settings, text, &error, 20)) << error;

    // A sink that fails part way: the reason reaches the caller.
    struct FullSink : CByteSink
    {
        // Throwing on the first write stands for a failing output. WriteCellGrid must return false
        // and pass the exception's message on.
        void Write(std::string_view) override { throw OutputError("The disk is full."); }
    } full;
    CLegacyPageWriter page(full, f.settings, "t", "##ASCII", "L");
    EXPECT_FALSE(WriteCellGrid(source, f.settings, page, &error));
    EXPECT_EQ(error, "The disk is full.");
}
