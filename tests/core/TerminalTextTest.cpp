// Colours, sizes and cells of the converter's terminal text.

#include "core/page/PageBuilder.h"
#include "core/picture/CxImage.h"
#include "core/sampling/GridFit.h"
#include "core/sampling/ImageRowSource.h"
#include "core/terminal/ColourName.h"
#include "core/terminal/TerminalInfo.h"
#include "core/terminal/TerminalPalette.h"
#include "platform/base/Utf8.h"
#include "tests/support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <regex>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace fixtures;

namespace {

struct ColourCase
{
    const char* text;
    std::optional<COLORREF> expected;
};

// Every valid form must parse to its colour and every rejected form must give nullopt. Three-digit
// hex doubles each digit, so "#0a9" gives 0x00, 0xaa, 0x99. Names match regardless of case, and
// grey is spelled both ways. The rejections show that only an exact whole string parses: a
// trailing space or a name prefix fails, as do hex without '#', a wrong digit count and non-hex
// digits.
TEST(ParseColourName, HexFormsAndCssNames)
{
    const ColourCase cases[] = {
        {"#fff", RGB(255, 255, 255)},
        {"#0a9", RGB(0x00, 0xaa, 0x99)},
        {"#102030", RGB(0x10, 0x20, 0x30)},
        {"#A0b0C0", RGB(0xa0, 0xb0, 0xc0)},
        {"white", RGB(255, 255, 255)},
        {"Black", RGB(0, 0, 0)},
        {"rebeccapurple", RGB(0x66, 0x33, 0x99)},
        {"aliceblue", RGB(0xf0, 0xf8, 0xff)}, // first and last of the table
        {"yellowgreen", RGB(0x9a, 0xcd, 0x32)},
        {"grey", RGB(0x80, 0x80, 0x80)},
        {"GRAY", RGB(0x80, 0x80, 0x80)},
        {"", std::nullopt},
        {"#", std::nullopt},
        {"#ff", std::nullopt},
        {"#ffff", std::nullopt},
        {"#fffffff", std::nullopt},
        {"#ggg", std::nullopt},
        {"fff", std::nullopt},
        {"whit", std::nullopt},
        {"white ", std::nullopt},
        {"zzz", std::nullopt},
    };
    for (const ColourCase& c : cases)
        EXPECT_EQ(ParseColourName(c.text), c.expected) << '"' << c.text << '"';
}

TEST(TerminalPalette, PaletteColoursMapToThemselves)
{
    // Round trip: each palette colour must come back as its own index. In 256-colour mode only
    // indices from 16 upward are expected back; the first sixteen are checked at the
    // sixteen-colour depth.
    for (int i = 16; i < 256; ++i)
        EXPECT_EQ(NearestPaletteIndex(XtermPaletteColour(i), ColourDepth::Palette256), i);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(NearestPaletteIndex(XtermPaletteColour(i), ColourDepth::Sixteen), i);
    // Cube corners and the grey ramp as xterm draws them.
    EXPECT_EQ(XtermPaletteColour(16), RGB(0, 0, 0));
    // Cube index 196 is 16 + 5 × 36: red at its top level, with green and blue at zero.
    EXPECT_EQ(XtermPaletteColour(196), RGB(255, 0, 0));
    EXPECT_EQ(XtermPaletteColour(231), RGB(255, 255, 255));
    // The grey ramp starts at 8 and rises by 10 per step, so index 255 is 8 + 23 × 10 = 238.
    EXPECT_EQ(XtermPaletteColour(232), RGB(8, 8, 8));
    EXPECT_EQ(XtermPaletteColour(255), RGB(238, 238, 238));
}

TEST(TerminalPalette, NearestIsPerceptualNotRgbDistance)
{
    // By RGB distance a dark blue is nearest to black; it looks blue.
    EXPECT_EQ(NearestPaletteIndex(RGB(0, 0, 0x60), ColourDepth::Sixteen), 4);
    // A dull blue with some red and green still maps to blue, index 4, rather than to black.
    EXPECT_EQ(NearestPaletteIndex(RGB(0x20, 0x20, 0x60), ColourDepth::Sixteen), 4);
    // A mid grey between two cube levels keeps to the grey ramp.
    const int grey = NearestPaletteIndex(RGB(0x76, 0x76, 0x76), ColourDepth::Palette256);
    // 0x76 is 118. That lies between the xterm cube levels 95 and 135, while the ramp has 118
    // exactly, so the result must be a ramp index.
    EXPECT_GE(grey, 232);
    // Never one of the themed sixteen in 256-colour mode.
    EXPECT_GE(NearestPaletteIndex(RGB(0xcd, 0, 0), ColourDepth::Palette256), 16);
}

TEST(TerminalPalette, EscapesAtEachDepth)
{
    // One call of AppendColourEscape: the depth, whether the colour is for the background, and the
    // whole escape expected.
    struct Case
    {
        ColourDepth depth;
        bool background;
        const char* expected;
    } cases[] = {
        {ColourDepth::TrueColour, false, "\x1b[38;2;1;2;3m"},
        {ColourDepth::TrueColour, true, "\x1b[48;2;1;2;3m"},
        {ColourDepth::Palette256, false, "\x1b[38;5;232m"}, // the darkest grey, not black
        {ColourDepth::Palette256, true, "\x1b[48;5;232m"},
        {ColourDepth::Sixteen, false, "\x1b[30m"},
        {ColourDepth::Sixteen, true, "\x1b[40m"},
        {ColourDepth::None, false, ""},
    };
    // A fresh string per case means the escape is compared alone. At ColourDepth::None nothing is
    // appended.
    for (const Case& c : cases) {
        std::string out;
        AppendColourEscape(out, RGB(1, 2, 3), c.depth, c.background);
        EXPECT_EQ(out, c.expected);
    }
    // Both calls append to one string, which shows that AppendColourEscape adds to its output
    // rather than replacing it. White at sixteen colours takes the bright codes 97 and 107, not 37
    // and 47.
    std::string bright;
    AppendColourEscape(bright, RGB(255, 255, 255), ColourDepth::Sixteen, false);
    AppendColourEscape(bright, RGB(255, 255, 255), ColourDepth::Sixteen, true);
    EXPECT_EQ(bright, "\x1b[97m\x1b[107m");
}

TEST(AutoColourDepth, EnvironmentRules)
{
    using D = ColourDepth;
    // Naming nullopt "unset" keeps an absent variable apart from an empty one in the table below.
    const std::nullopt_t unset = std::nullopt;
    struct Case
    {
        // The NO_COLOR, COLORTERM and TERM values in that order; nullopt means the variable is
        // absent. toTerminal says whether output goes to a terminal.
        std::optional<std::string> noColor, colorTerm, term;
        bool toTerminal;
        ColourDepth expected;
    } cases[] = {
        {unset, "truecolor", "xterm-256color", true, D::TrueColour},
        {unset, "24bit", "xterm", true, D::TrueColour},
        {unset, unset, "xterm-256color", true, D::Palette256},
        {unset, "", "screen-256color", true, D::Palette256},
        {unset, unset, "xterm", true, D::Sixteen},
        {unset, unset, "linux", true, D::Sixteen},
        {unset, unset, unset, true, D::Sixteen},
        {unset, "truecolor", "dumb", true, D::None},
        {"1", "truecolor", "xterm-256color", true, D::None},
        {"", unset, "xterm-256color", true, D::Palette256}, // an empty NO_COLOR is no request
        // A file or pipe keeps 24-bit colour unless colour is refused.
        {unset, unset, "xterm", false, D::TrueColour},
        {unset, unset, "dumb", false, D::None},
        {"yes", unset, unset, false, D::None},
    };
    // The failure message prints "-" for an absent variable so that it reads differently from an
    // empty one.
    for (const Case& c : cases)
        EXPECT_EQ(AutoColourDepth({c.noColor, c.colorTerm, c.term}, c.toTerminal), c.expected)
            << c.noColor.value_or("-") << ' ' << c.colorTerm.value_or("-") << ' '
            << c.term.value_or("-") << ' ' << c.toTerminal;
}

TEST(QueryTerminalSize, TerminalThenColumnsThenEighty)
{
    // A pseudo-terminal pair gives a real terminal whose window size the code can set. O_NOCTTY
    // keeps it from becoming the process's controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    const int pty = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(pty, 0);
    struct winsize ws = {};
    ws.ws_col = 132;
    ws.ws_row = 43;
    ws.ws_xpixel = 132 * 9;
    ws.ws_ypixel = 43 * 18;
    // The size is 132 × 43 cells at 9 × 18 pixels per cell.
    ASSERT_EQ(::ioctl(pty, TIOCSWINSZ, &ws), 0);
    // The terminal's own size wins over the "100" and "50" passed as column and line values.
    const TerminalSize t = QueryTerminalSize(pty, "100", "50");
    EXPECT_EQ(t.columns, 132);
    EXPECT_EQ(t.rows, 43);
    // Cell width over cell height: (1188 / 132) / (774 / 43) = 9 / 18 = 0.5.
    EXPECT_DOUBLE_EQ(t.cellAspect, 0.5);
    ::close(pty);
    ::close(master);

    // A pipe is not a terminal, so only the passed strings decide the size.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    struct Case
    {
        const char* columns;
        const char* lines;
        int expectedColumns, expectedRows;
    } cases[] = {
        {"100", "50", 100, 50}, {nullptr, nullptr, 80, 24}, {"0", "-3", 80, 24},
        {"abc", "12x", 80, 24}, {"", "", 80, 24},           {"99999", "7", 80, 7},
    };
    for (const Case& c : cases) {
        // Each value is judged on its own. A zero, negative, non-numeric, empty or absent value
        // falls back to 80 columns or 24 rows, and "99999" columns is refused while "7" lines is
        // kept.
        const TerminalSize s = QueryTerminalSize(pipeFds[1], c.columns, c.lines);
        EXPECT_EQ(s.columns, c.expectedColumns) << (c.columns ? c.columns : "unset");
        EXPECT_EQ(s.rows, c.expectedRows) << (c.lines ? c.lines : "unset");
        // Without a terminal's pixel size, the cell aspect is reported as 0.
        EXPECT_EQ(s.cellAspect, 0);
    }
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
}

TEST(ColumnWidth, TerminalColumnsOfACharacter)
{
    // A combining sequence, a variation selector and a skin-tone modifier each join their base
    // into one character. Wide, fullwidth and emoji characters take two columns, and a lone
    // combining mark takes none.
    const std::pair<const char*, int> cases[] = {
        {"a", 1},
        {"\xC3\xA9", 1},                         // é
        {"e\xCC\x81", 1},                        // e + combining acute
        {"\xE4\xB8\xAD", 2},                     // 中
        {"\xEF\xBC\xA1", 2},                     // fullwidth A
        {"\xF0\x9F\x98\x80", 2},                 // 😀
        {"\xE2\x9D\xA4\xEF\xB8\x8F", 2},         // ❤ asked to show as an emoji
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 2}, // 👍🏽
        {"\xCC\x81", 0},                         // a combining mark alone
    };
    for (const auto& [text, width] : cases)
        EXPECT_EQ(utf8::ColumnWidth(text), width) << text;
}

// The visible columns of each line of terminal text.
std::vector<int> LineColumns(const std::string& text)
{
    // Removes colour escapes of the form ESC [ digits-and-semicolons m, so only printed characters
    // are measured.
    static const std::regex escape("\x1b\\[[0-9;]*m");
    const std::string plain = std::regex_replace(text, escape, "");
    std::vector<int> widths;
    size_t start = 0;
    // Only text ended by a newline is counted as a line; anything after the last newline is
    // ignored.
    for (size_t nl; (nl = plain.find('\n', start)) != std::string::npos; start = nl + 1) {
        int w = 0;
        const std::string line = plain.substr(start, nl - start);
        // Widths are summed per grapheme cluster, so "e" plus a combining acute counts once, as 1.
        for (std::string_view ch : utf8::SplitGraphemes(line))
            w += utf8::ColumnWidth(ch);
        widths.push_back(w);
    }
    return widths;
}

TEST(BuildTerminalText, EveryRowTakesTheSameColumns)
{
    CxImage image(EncodePng(PhotoLike(90, 60), PngKind::Rgb), CXIMAGE_FORMAT_PNG);
    ConversionSettings s;
    s.charsPerLine = 61; // odd, so the text's wide characters fall in different places per row
    // The texts mix wide characters, an emoji, CR LF, a tab, a combining mark and an emoji
    // variation selector.
    const char* texts[] = {"ab\xE4\xB8\xAD", "\xF0\x9F\x98\x80x\r\ny", "plain text\t",
                           "e\xCC\x81\xE2\x9D\xA4\xEF\xB8\x8F"};
    for (const char* text : texts) {
        s.text = text;
        CImageRowSource source(image);
        std::optional<std::string> out = BuildTerminalText(source, s);
        ASSERT_TRUE(out);
        // Each of the 61 cells spans this many columns. "ab中" holds a wide character, so each line
        // must measure 61 × 2 = 122 columns.
        const int cell = TerminalCellColumns(s.text);
        const std::vector<int> widths = LineColumns(*out);
        // Guards against an empty output passing the loop below vacuously.
        ASSERT_FALSE(widths.empty());
        for (int w : widths)
            EXPECT_EQ(w, 61 * cell) << text;
    }
    EXPECT_EQ(TerminalCellColumns("abc"), 1);
    EXPECT_EQ(TerminalCellColumns("ab\xE4\xB8\xAD"), 2);
}

TEST(BuildTerminalText, DepthAndBackground)
{
    // Solid RGB(0, 0, 96): 96 appears in the 24-bit escape, index 17 is expected in 256 colours,
    // and blue (34) at sixteen colours.
    CxImage image(EncodePng(Solid(8, 8, {0, 0, 0x60}), PngKind::Rgb), CXIMAGE_FORMAT_PNG);
    ConversionSettings s;
    s.text = "x";
    s.charsPerLine = 60;
    struct Case
    {
        TerminalTextStyle style;
        const char* line; // each of the picture's lines, whole
    } cases[] = {
        {{ColourDepth::TrueColour, std::nullopt}, "(\x1b\\[38;2;0;0;96mx){8}\x1b\\[0m"},
        {{ColourDepth::Palette256, std::nullopt}, "(\x1b\\[38;5;17mx){8}\x1b\\[0m"},
        {{ColourDepth::Sixteen, RGB(255, 255, 255)}, "\x1b\\[107m(\x1b\\[34mx){8}\x1b\\[0m"},
        {{ColourDepth::TrueColour, RGB(1, 2, 3)},
         "\x1b\\[48;2;1;2;3m(\x1b\\[38;2;0;0;96mx){8}\x1b\\[0m"},
        {{ColourDepth::None, RGB(1, 2, 3)}, "x{8}"},
    };
    for (const Case& c : cases) {
        CImageRowSource source(image);
        std::optional<std::string> out = BuildTerminalText(source, s, nullptr, c.style);
        ASSERT_TRUE(out);
        // The whole output must be one or more copies of the line, each ended by a newline. The
        // line holds eight cells for the 8-pixel-wide picture, although 60 are allowed. A
        // background, when given, is set once at the line's start, and a reset ends the line.
        // ColourDepth::None drops the background as well.
        const std::string all = std::string("(") + c.line + "\n)+";
        EXPECT_TRUE(std::regex_match(*out, std::regex(all))) << *out;
    }
}

TEST(GridFit, RowsAndStretch)
{
    // 200 x 100 at the usual factor: rows are about chars / 4.
    const int chars = CharsPerLineForRows(200, 100, 0.5, 4096, 20);
    // Counts the rows that ComputePageGeometry lays out for a picture, a line width and an aspect
    // factor.
    auto rows = [](DWORD w, DWORD h, int c, double a) {
        return ComputePageGeometry(w, h, c, a).rows.size();
    };
    // chars is the largest width whose rows fit into 20: one more character per line already gives
    // more than 20.
    EXPECT_LE(rows(200, 100, chars, 0.5), 20u);
    EXPECT_GT(rows(200, 100, chars + 1, 0.5), 20u);
    EXPECT_EQ(CharsPerLineForRows(200, 100, 0.5, 30, 20), 30); // the width limit holds
    EXPECT_EQ(CharsPerLineForRows(200, 100, 0.5, 4096, 0), 1); // never below one
    // AspectFactorForRows inverts the layout: the factor it returns must give exactly `want` rows
    // at 80 characters per line.
    for (int want : {1, 7, 40, 100}) {
        const double a = AspectFactorForRows(200, 100, 80, want);
        EXPECT_EQ(rows(200, 100, 80, a), static_cast<size_t>(want)) << want;
    }
    // A picture shorter than the rows asked for repeats its pixel rows.
    EXPECT_EQ(rows(200, 3, 80, AspectFactorForRows(200, 3, 80, 10)), 10u);
    // Enlarged, a line may hold more characters than the picture has pixels.
    EXPECT_EQ(CharsPerLineForRows(10, 10, 0.5, 4096, 20, true), 40);
    // Without enlarging, more characters per line than the picture's 10 pixels give no more rows,
    // so 20 rows are never reached and the 4096 limit comes back. Enlarged, 40 × (10 / 10) × 0.5 =
    // 20 rows.
    EXPECT_EQ(CharsPerLineForRows(10, 10, 0.5, 4096, 20), 4096); // one per pixel: never more rows
    // Enlarged, the factor must produce 60 rows from only 10 pixel rows at 40 characters per line.
    const double tall = AspectFactorForRows(10, 10, 40, 60, true);
    EXPECT_EQ(ComputePageGeometry(10, 10, 40, tall, true).rows.size(), 60u);
}

} // namespace
