// The look of the art through the real converter: the classic style keeps
// every byte it had, and the other styles, tints, weights, grids, tones and
// backgrounds do what the manual page says of them.

#include "core/picture/CxImage.h"
#include "core/terminal/TerminalPalette.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ShellQuote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <sstream>
#include <sys/wait.h>

using namespace fixtures;

namespace {

struct Result
{
    // Stays -1 unless the shell exited normally, for instance when it was ended by a signal, so a
    // crash never looks like an exit status.
    int status = -1;
    std::string out; // the output file, or standard output
    // The converter's standard error, shown in failure messages after a non-zero status.
    std::string err;
};

// Runs the converter on `picture` with `options` (as the shell reads them),
// writing to a file named `file` when one is given.
Result Convert(const std::string& picture, const std::string& options, const std::string& file = "")
{
    // Output and error go to a scratch directory of their own and are read back before return,
    // while tmp is still in scope.
    TempDir tmp;
    // Without a file name, standard output is captured into a file called stdout; with one, the
    // name (for example a.png) is passed to -o, so its extension reaches the converter.
    const std::string out = tmp.path() + (file.empty() ? "stdout" : file);
    // Options are pasted unquoted, so a caller can give several options with their own shell
    // quoting; timeout 60 bounds a run that hangs.
    std::string command =
        "timeout 60 " + ShellQuote(VARNOLITE_CONVERT) + " " + ShellQuote(picture) + " " + options;
    command += file.empty() ? " >" + ShellQuote(out) : " -o " + ShellQuote(out);
    // Standard input comes from /dev/null, so the converter can never wait on the terminal.
    command += " 2>" + ShellQuote(tmp.path() + "err") + " </dev/null";
    // std::system returns a wait status, not an exit code; WIFEXITED and WEXITSTATUS turn it into
    // one.
    const int raw = std::system(command.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(tmp.path() + "err");
    return r;
}

// Turns an 8-bit sRGB channel into linear light: channels up to 10 (c at most 0.04045) use the
// straight segment; 64 gives ((0.251 + 0.055) / 1.055)^2.4, about 0.0513.
double Linear(int v)
{
    const double c = v / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Summary of a rendered PNG, filled in by Measure.
struct PngStats
{
    int width = 0, height = 0;
    double luminance = 0;  // mean, linear
    double background = 0; // share of pixels exactly the page background
    int cornerAlpha = 0;   // the largest of the four corners' alpha
};

// Decodes the PNG from a scratch file and walks every pixel once; page, black by default, is the
// colour counted as untouched page, and alpha plays no part in luminance or background share.
PngStats Measure(const std::string& png, Rgba page = {0, 0, 0})
{
    TempDir tmp;
    const std::string path = tmp.Write("art.png", png);
    CxImage img(path, CXIMAGE_FORMAT_PNG);
    PngStats s;
    // A failed decode records a non-fatal failure and returns zeros, so the caller's bounds fail
    // rather than dividing by a zero area.
    if (!img.IsValid()) {
        ADD_FAILURE() << "not a PNG picture: " << img.GetLastError();
        return s;
    }
    s.width = static_cast<int>(img.GetWidth());
    s.height = static_cast<int>(img.GetHeight());
    double sum = 0;
    size_t plain = 0;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const RGBQUAD q = img.GetPixelColor(x, y);
            // The Rec. 709 weights are applied to linear channels, so the mean is in linear light
            // and comparable with Linear() values.
            sum += 0.2126 * Linear(q.rgbRed) + 0.7152 * Linear(q.rgbGreen) +
                   0.0722 * Linear(q.rgbBlue);
            // Only exact matches count, so antialiased letter edges are not page.
            plain += q.rgbRed == page.r && q.rgbGreen == page.g && q.rgbBlue == page.b;
        }
    }
    const double area = static_cast<double>(s.width) * s.height;
    s.luminance = sum / area;
    s.background = static_cast<double>(plain) / area;
    // All four corners are read and the largest alpha kept, so any opaque corner makes cornerAlpha
    // non-zero.
    for (auto [x, y] :
         {std::pair{0, 0}, {s.width - 1, 0}, {0, s.height - 1}, {s.width - 1, s.height - 1}})
        s.cornerAlpha = std::max<int>(s.cornerAlpha, img.GetPixelColor(x, y).rgbReserved);
    return s;
}

// A PNG picture's pixels, top row first, with alpha.
std::vector<std::uint32_t> Pixels(const std::string& png)
{
    TempDir tmp;
    CxImage img(tmp.Write("p.png", png), CXIMAGE_FORMAT_PNG);
    std::vector<std::uint32_t> pixels;
    // CxImage counts rows from the bottom, so starting at GetHeight() - 1 puts the top row first.
    for (long y = static_cast<long>(img.GetHeight()) - 1; y >= 0; --y) {
        for (long x = 0; x < static_cast<long>(img.GetWidth()); ++x) {
            const RGBQUAD q = img.GetPixelColor(x, y);
            // Packed as alpha, red, green, blue from high byte to low, so two pictures compare
            // equal only if transparency matches too.
            pixels.push_back(std::uint32_t{q.rgbReserved} << 24 | std::uint32_t{q.rgbRed} << 16 |
                             std::uint32_t{q.rgbGreen} << 8 | q.rgbBlue);
        }
    }
    // Two pictures that both failed to decode would give two empty, equal vectors; this keeps such
    // a comparison from passing silently.
    EXPECT_FALSE(pixels.empty());
    return pixels;
}

// Terminal text as its cells: the text colour in force and the character.
std::vector<std::string> AnsiCells(const std::string& ansi)
{
    // Matches an SGR escape (capturing its parameters), a newline, or any single other byte, so a
    // multi-byte UTF-8 character becomes several cells with the same ink.
    static const std::regex token("\x1b\\[([0-9;]*)m|\n|[^\x1b\n]");
    std::vector<std::string> cells;
    std::string ink;
    for (std::sregex_iterator it(ansi.begin(), ansi.end(), token), end; it != end; ++it) {
        const std::string t = it->str();
        // Escapes change the ink in force but make no cell of their own.
        if (t[0] == '\x1b') {
            const std::string code = (*it)[1];
            // Only foreground codes (38;…) set the ink and only 0 clears it; bold, background and
            // other codes are ignored, so cells compare on text colour and character alone.
            if (code.starts_with("38;"))
                ink = code;
            else if (code == "0")
                ink.clear();
        } else {
            // A cell reads like "38;2;10;20;30 #"; newlines are kept as cells so row breaks must
            // line up too.
            cells.push_back(t == "\n" ? "\n" : ink + " " + t);
        }
    }
    return cells;
}

size_t Count(const std::string& s, const std::string& what)
{
    size_t n = 0;
    // Counts non-overlapping matches, stepping past each one: Count("aaa", "aa") is 1.
    for (size_t p = 0; (p = s.find(what, p)) != std::string::npos; p += what.size())
        ++n;
    return n;
}

const std::string kGoldens = std::string(VARNOLITE_SOURCE_DIR) + "/tests/core/classic/";

// A page setup shared by the tests: name prefixes the golden files and traces, options start every
// run, and page is the background colour measured against.
struct Look
{
    const char* name;
    std::string options;
    // Must agree with any --background in options; the dark look gives none and is measured
    // against black.
    Rgba page;
};

// A dark page in a proportional face with ASCII text, and a light one in a
// monospace face with CJK text.
const Look kLooks[] = {
    {"dark", "--font 'DejaVu Sans' --chars 60", {0, 0, 0}},
    {"light",
     "--font 'DejaVu Sans Mono' --chars 60 --background '#F0E8D0' --text "
     "'\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE7\xB5\xB5 '",
     {0xF0, 0xE8, 0xD0}},
};

} // namespace

// The files in tests/core/classic/ were written by the converter before it
// had styles, with the same options.
TEST(ConverterLook, ClassicKeepsEveryByte)
{
    // The picture the golden outputs were made from lives beside them.
    const std::string picture = kGoldens + "picture.png";
    // Each row pairs a golden file's suffix with extra options and the output file name; an empty
    // name sends output to standard output.
    const struct
    {
        const char* output;
        std::string options;
        std::string file;
    } outputs[] = {
        {"page.html", "", "a.html"},
        {"modern.html", "--html modern", "a.html"},
        {"fragment.html", "--fragment", "a.html"},
        {"art.png", "", "a.png"},
        {"art.svg", "", "a.svg"},
        {"art.txt", "", "a.txt"},
        {"art.ans", "--format ansi --colors 24bit", ""},
    };
    // Every look, every output, and both no style and an explicit classic style, so the default
    // must be the classic look.
    for (const Look& look : kLooks) {
        for (const auto& o : outputs) {
            for (const char* style : {"", " --style classic"}) {
                SCOPED_TRACE(std::string(look.name) + "." + o.output + style);
                const Result r = Convert(picture, look.options + " " + o.options + style, o.file);
                ASSERT_EQ(r.status, 0) << r.err;
                // Golden files are named look.output, such as light.art.svg.
                const std::string golden = ReadFile(kGoldens + look.name + "." + o.output);
                // An empty golden would make the comparison prove nothing.
                ASSERT_FALSE(golden.empty());
                // Terminal text no longer repeats a colour already in force;
                // every cell keeps its colour and character.
                if (std::string(o.output) == "art.ans")
                    EXPECT_EQ(AnsiCells(r.out), AnsiCells(golden));
                // The PNG's encoder has changed since; its pixels have not.
                else if (std::string(o.output) == "art.png")
                    EXPECT_TRUE(Pixels(r.out) == Pixels(golden));
                else
                    EXPECT_TRUE(r.out == golden) << "the output differs from " << golden.size()
                                                 << " bytes of the classic one";
            }
        }
    }
}

TEST(ConverterLook, StylesCarryWhatTheyPromise)
{
    TempDir dir;
    // A synthetic 96×64 photo-like RGB picture stands in for real art.
    const std::string picture = dir.Write("photo.png", EncodePng(PhotoLike(96, 64), PngKind::Rgb));
    for (const Look& look : kLooks) {
        for (const char* style : {"vivid", "mosaic"}) {
            const bool mosaic = std::string(style) == "mosaic";
            const std::string options = look.options + " --style " + style;
            SCOPED_TRACE(std::string(look.name) + " " + style);

            const Result png = Convert(picture, options, "a.png");
            ASSERT_EQ(png.status, 0) << png.err;
            // The background share is measured against this look's own page colour.
            const PngStats s = Measure(png.out, look.page);
            // Tinted cells leave next to nothing of the page; letters alone leave most of it.
            if (mosaic) {
                EXPECT_LT(s.background, 0.05);
                // The fixed grid keeps the picture's proportions.
                EXPECT_NEAR(double(s.width) / s.height, 96.0 / 64.0, 0.02 * 96.0 / 64.0);
            } else {
                // Vivid letters without cell tints must leave over a quarter of the pixels exactly
                // page-coloured.
                EXPECT_GT(s.background, 0.25);
            }

            const Result svg = Convert(picture, options, "a.svg");
            ASSERT_EQ(svg.status, 0) << svg.err;
            // Both styles draw bold letters in SVG.
            EXPECT_NE(svg.out.find("font-weight=\"bold\""), std::string::npos);
            // Cell rectangles appear in SVG only for mosaic.
            EXPECT_EQ(svg.out.find("<rect x=") != std::string::npos, mosaic);

            const Result modern = Convert(picture, options + " --html modern", "a.html");
            ASSERT_EQ(modern.status, 0) << modern.err;
            EXPECT_NE(modern.out.find("font-weight:bold"), std::string::npos);
            // Only mosaic gives class rules with both a colour and a background, such as
            // .vab{color:#112233;background:#445566}.
            EXPECT_EQ(std::regex_search(
                          modern.out,
                          std::regex(R"(\.v\w+\{color:#[0-9a-f]{6};background:#[0-9a-f]{6}\})")),
                      mosaic);
            // A fixed inline-block width for each span means fixed mosaic cells; vivid must not
            // have it.
            EXPECT_EQ(modern.out.find(".varnolite span{display:inline-block;width:") !=
                          std::string::npos,
                      mosaic);

            const Result ansi = Convert(picture, options + " --format ansi --colors 24bit");
            ASSERT_EQ(ansi.status, 0) << ansi.err;
            // Each row of terminal text ends in a newline, so newlines count rows.
            const size_t rows = Count(ansi.out, "\n");
            // Exactly one bold escape a row, in either style.
            EXPECT_EQ(Count(ansi.out, "\x1b[1m"), rows);
            if (mosaic) {
                // Mosaic needs more than four 24-bit background escapes a row on average; vivid
                // writes at most one a row.
                EXPECT_GT(Count(ansi.out, "\x1b[48;2;"), 4 * rows);
            } else {
                EXPECT_LE(Count(ansi.out, "\x1b[48;2;"), rows);
            }
        }
    }
}

// Over a flat picture a letter's ink, made up for its coverage, brings the
// cell's mean to the picture's own; classic ink falls far short of it.
TEST(ConverterLook, ExactInkReachesTheTargetMean)
{
    TempDir dir;
    // Flat pictures make the expected mean known: every cell should come out at the picture's own
    // luminance.
    const std::string grey =
        dir.Write("grey.png", EncodePng(Solid(120, 90, {64, 64, 64}), PngKind::Rgb));
    const std::string white =
        dir.Write("white.png", EncodePng(Solid(120, 90, {255, 255, 255}), PngKind::Rgb));

    // The text and width 40 are shared by every case; each case's options follow them.
    const std::string text = " --text 'HAPPY BIRTHDAY GRANDMA WE LOVE YOU ' -w 40 ";
    const struct
    {
        const std::string* picture;
        std::string options;
        // For grey 64 the band is Linear(64) ± 5 %, about 0.0487 to 0.0539; the classic case must
        // stay under half of 0.0513.
        double low, high; // the mean linear luminance of the PNG
    } cases[] = {
        {&grey, "--style vivid --skip-spaces --grid fixed --font 'DejaVu Sans'", Linear(64) * 0.95,
         Linear(64) * 1.05},
        {&grey, "--style vivid --skip-spaces --grid fixed --font 'DejaVu Sans Mono'",
         Linear(64) * 0.95, Linear(64) * 1.05},
        {&grey, "--style mosaic --font 'DejaVu Serif'", Linear(64) * 0.95, Linear(64) * 1.05},
        {&grey, "--skip-spaces --grid fixed --font 'DejaVu Sans'", 0, Linear(64) * 0.5},
        {&grey, "--style mosaic --font 'DejaVu Sans'", Linear(64) * 0.95, Linear(64) * 1.05},
        {&white, "--tint 100 --grid fixed --font 'DejaVu Sans'", 0.9, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const Result r = Convert(*c.picture, text + c.options, "a.png");
        ASSERT_EQ(r.status, 0) << r.err;
        // Only luminance is read here, so the default black page does not matter.
        const PngStats s = Measure(r.out);
        EXPECT_GE(s.luminance, c.low);
        EXPECT_LE(s.luminance, c.high);
    }
    // On grey 64 a 45 % tint would leave the letters hard to read (about
    // 2.5:1); the cells are darkened until each letter stands out 3:1.
    const Result svg = Convert(grey, text + "--style mosaic --font 'DejaVu Sans'", "a.svg");
    ASSERT_EQ(svg.status, 0) << svg.err;
    // Captures a rect's x, width and fill colour.
    static const std::regex cell(
        "<rect x=\"([0-9]+)\" y=\"[0-9]+\" width=\"([0-9]+)\"[^>]*fill=\"#([0-9a-f]{6})\"/>");
    // Captures a letter's x and its fill colour.
    static const std::regex letter("<tspan x=\"([0-9.]+)\" fill=\"#([0-9a-f]{6})\">");
    // Hex colour to linear luminance: "404040" has each channel at 64, giving about 0.0513.
    auto luminance = [](const std::string& hex) {
        const int v = std::stoi(hex, nullptr, 16);
        return 0.2126 * Linear(v >> 16) + 0.7152 * Linear((v >> 8) & 0xFF) +
               0.0722 * Linear(v & 0xFF);
    };
    // A line of the SVG is a row: its cells' rects, then its letters.
    size_t letters = 0, readable = 0;
    // Rows are read one SVG line at a time, since each line holds one row's rects and then its
    // letters.
    std::istringstream rows(svg.out);
    for (std::string row; std::getline(rows, row);) {
        struct Cell
        {
            double left, right, luminance;
        };
        std::vector<Cell> cells;
        // Each cell spans from x to x + width, left edge included and right edge excluded.
        for (std::sregex_iterator it(row.begin(), row.end(), cell), end; it != end; ++it)
            cells.push_back({std::stod((*it)[1]), std::stod((*it)[1]) + std::stod((*it)[2]),
                             luminance((*it)[3])});
        for (std::sregex_iterator it(row.begin(), row.end(), letter), end; it != end; ++it) {
            ++letters;
            const double x = std::stod((*it)[1]), ink = luminance((*it)[2]);
            // A letter counts once for each cell that covers its x and gives a contrast (lighter +
            // 0.05) / (darker + 0.05) of at least 3; white ink on 0.0513 gives 1.05 / 0.1013,
            // about 10.4.
            for (const Cell& c : cells) {
                if (c.left <= x && x < c.right &&
                    (std::max(ink, c.luminance) + 0.05) / (std::min(ink, c.luminance) + 0.05) >= 3)
                    ++readable;
            }
        }
    }
    // Over a hundred letters, so the equality below is not vacuous.
    EXPECT_GT(letters, 100u);
    // A letter over no rectangle, or one below 3:1, adds nothing and breaks the equality.
    EXPECT_EQ(readable, letters);
}

TEST(ConverterLook, FixedGridKeepsTheProportionsOfAnyText)
{
    TempDir dir;
    // A square, nearly white picture: any text on the fixed grid must give a square PNG.
    const std::string picture =
        dir.Write("square.png", EncodePng(Solid(90, 90, {250, 250, 250}), PngKind::Rgb));
    // Narrow, wide, mixed-case and CJK texts, each with very different glyph widths.
    for (const char* text :
         {"illuminati iii ", "MMMMMMMM", "TYPE YOUR TEXT HERE ", "happy birthday grandma ",
          "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE7\xB5\xB5"}) {
        for (const char* face : {"DejaVu Sans", "DejaVu Serif", "DejaVu Sans Mono"}) {
            SCOPED_TRACE(std::string(text) + " in " + face);
            const Result r = Convert(
                picture, "--grid fixed --text " + ShellQuote(text) + " --font " + ShellQuote(face),
                "a.png");
            ASSERT_EQ(r.status, 0) << r.err;
            const PngStats s = Measure(r.out, {250, 250, 250});
            // Only the size is checked; the ratio must be within 0.02 of 1.
            EXPECT_NEAR(double(s.width) / s.height, 1.0, 0.02);
        }
    }
}

// Each tone option on a flat colour, read from the first cell of 24-bit text.
TEST(ConverterLook, ToneMovesColoursAsDocumented)
{
    TempDir dir;
    // A flat colour makes every cell's ink the same, so the first one stands for all.
    const std::string flat =
        dir.Write("flat.png", EncodePng(Solid(40, 30, {200, 100, 50}), PngKind::Rgb));
    // A grey ramp from 40 at x = 0 to 190 at x = 255 (integer division), so its ends sit well
    // inside black and white.
    const std::string ramp =
        dir.Write("ramp.png", EncodePng(Painted(256, 8,
                                                [](int x, int) {
                                                    const auto v = static_cast<std::uint8_t>(
                                                        40 + x * 150 / 255);
                                                    return Rgba{v, v, v};
                                                }),
                                        PngKind::Rgb));
    // Runs the converter for 24-bit terminal text, 32 columns wide, and returns every foreground
    // colour in the order written.
    auto cells = [](const std::string& picture, const std::string& options) {
        std::vector<Rgba> out;
        const Result r = Convert(picture, options + " --format ansi --colors 24bit -w 32");
        EXPECT_EQ(r.status, 0) << r.err;
        // Only 24-bit foreground escapes are read; background escapes are skipped.
        static const std::regex ink("\x1b\\[38;2;([0-9]+);([0-9]+);([0-9]+)m");
        for (std::sregex_iterator it(r.out.begin(), r.out.end(), ink), end; it != end; ++it)
            out.push_back({static_cast<std::uint8_t>(std::stoi((*it)[1])),
                           static_cast<std::uint8_t>(std::stoi((*it)[2])),
                           static_cast<std::uint8_t>(std::stoi((*it)[3]))});
        return out;
    };
    const struct
    {
        std::string options;
        Rgba want;
    } cases[] = {
        {"", {200, 100, 50}},
        {"--brightness 20", {251, 151, 101}},
        {"--brightness -100", {0, 0, 0}},
        {"--invert", {55, 155, 205}},
        {"--contrast -100", {128, 128, 128}},
        {"--gamma 2", {226, 160, 113}},
        // Luminance kept: 0.2126 R + 0.7152 G + 0.0722 B in linear light is
        // 0.2162, sRGB 128.
        {"--saturation 0", {128, 128, 128}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const std::vector<Rgba> got = cells(flat, c.options);
        ASSERT_FALSE(got.empty());
        // Each channel may be off by one from the expected value.
        EXPECT_NEAR(got[0].r, c.want.r, 1);
        EXPECT_NEAR(got[0].g, c.want.g, 1);
        EXPECT_NEAR(got[0].b, c.want.b, 1);
    }
    // Levels stretch the ramp's own ends to black and white.
    const std::vector<Rgba> before = cells(ramp, "");
    const std::vector<Rgba> after = cells(ramp, "--levels auto");
    ASSERT_FALSE(after.empty());
    // Returns the lowest and highest green channel; on a grey ramp, green stands for all three.
    auto range = [](const std::vector<Rgba>& v) {
        int lo = 255, hi = 0;
        for (const Rgba& c : v) {
            lo = std::min<int>(lo, c.g);
            hi = std::max<int>(hi, c.g);
        }
        return std::pair{lo, hi};
    };
    // Untouched, the darkest ink stays near the ramp's own dark end of 40.
    EXPECT_GE(range(before).first, 40);
    EXPECT_LE(range(after).first, 2);
    EXPECT_GE(range(after).second, 253);
}

TEST(ConverterLook, TransparentBackgroundAndTheLegacyPage)
{
    TempDir dir;
    const std::string picture = dir.Write("photo.png", EncodePng(PhotoLike(64, 48), PngKind::Rgb));
    // The page is transparent, and a one-letter text keeps the runs small.
    const std::string options = "--background none --text 'o ' --font 'DejaVu Sans'";
    for (const char* style : {"classic", "vivid"}) {
        SCOPED_TRACE(style);
        const Result png = Convert(picture, options + " --style " + style, "a.png");
        ASSERT_EQ(png.status, 0) << png.err;
        // A transparent page leaves every corner fully transparent.
        EXPECT_EQ(Measure(png.out).cornerAlpha, 0);
        const Result svg = Convert(picture, options + " --style " + style, "a.svg");
        // With no page colour, neither style draws any rectangle in SVG.
        EXPECT_EQ(svg.out.find("<rect"), std::string::npos);
        const Result modern =
            Convert(picture, options + " --style " + style + " --html modern", "a.html");
        EXPECT_NE(modern.out.find("body{margin:8px;background:transparent;"), std::string::npos);
    }
    // The program's own page has no cell backgrounds and needs a colour: each
    // is refused in one sentence that says what to use.
    for (const char* refused : {"--tint 30", "--style mosaic", "--background none"}) {
        SCOPED_TRACE(refused);
        const Result r = Convert(picture, refused, "a.html");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--html modern"), std::string::npos) << r.err;
        // One newline in standard error means a single sentence.
        EXPECT_EQ(Count(r.err, "\n"), 1u) << r.err;
    }
}

// A meadow's green stays green in sixteen and 256 colours, and a colour
// already in force is not written again.
TEST(ConverterLook, TerminalPalettesKeepHue)
{
    TempDir dir;
    // A flat green with green as its strongest channel, so every mapped colour can be checked for
    // hue.
    const std::string meadow =
        dir.Write("meadow.png", EncodePng(Solid(40, 20, {75, 117, 43}), PngKind::Rgb));
    // Captures any SGR escape's parameters, both 256-colour and sixteen-colour forms.
    static const std::regex escape("\x1b\\[([0-9;]+)m");
    for (const char* options : {"--colors 16", "--colors 256", "--colors 16 --style mosaic",
                                "--colors 256 --style mosaic"}) {
        SCOPED_TRACE(options);
        const Result r = Convert(meadow, std::string(options) + " --format ansi -w 20");
        ASSERT_EQ(r.status, 0) << r.err;
        const bool mosaic = std::string(options).find("mosaic") != std::string::npos;
        std::istringstream lines(r.out);
        size_t rows = 0;
        for (std::string line; std::getline(lines, line); ++rows) {
            std::vector<int> inks, backgrounds;
            for (std::sregex_iterator it(line.begin(), line.end(), escape), end; it != end; ++it) {
                const std::string code = (*it)[1];
                int index = -1;
                bool background = false;
                // 256-colour codes carry the palette index after their first five characters:
                // "48;5;22" gives 22, as a background.
                if (code.starts_with("38;5;") || code.starts_with("48;5;")) {
                    index = std::stoi(code.substr(5));
                    background = code[0] == '4';
                } else if (const int n = std::stoi(code);
                           (n >= 30 && n <= 37) || (n >= 90 && n <= 97)) {
                    index = n >= 90 ? n - 90 + 8 : n - 30;
                } else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) {
                    index = n >= 100 ? n - 100 + 8 : n - 40;
                    background = true;
                }
                if (index < 0)
                    continue;
                std::vector<int>& seen = background ? backgrounds : inks;
                // Inks and backgrounds are checked apart: within a line, the same index twice in a
                // row means a colour in force was written again.
                EXPECT_TRUE(seen.empty() || seen.back() != index) << "repeated: " << code;
                seen.push_back(index);
                // Green, or no hue at all; never another hue.
                const COLORREF c = XtermPaletteColour(index);
                // Green at least matches red and blue, so the colour is green or grey.
                EXPECT_GE(GetGValue(c), GetRValue(c)) << code;
                EXPECT_GE(GetGValue(c), GetBValue(c)) << code;
                if (!background) {
                    // Inks must be strictly greener than red, so a grey ink fails; backgrounds may
                    // be grey.
                    EXPECT_GT(GetGValue(c), GetRValue(c)) << code;
                }
            }
            // A flat picture in letters alone takes one ink a line.
            if (!mosaic) {
                // Letters alone over a flat picture need exactly one ink a line.
                EXPECT_EQ(inks.size(), 1u) << line;
            }
            // Background escapes appear in a line exactly when the style is mosaic.
            EXPECT_EQ(backgrounds.empty(), !mosaic) << line;
        }
        // More than three lines, so the checks above ran on real rows.
        EXPECT_GT(rows, 3u);
    }
}
