// Each output format of the real converter over the same cells: one table of
// texts, faces and backgrounds, each written in every format and held to the
// cells the library samples from the same picture.

#include "core/output/ArtLayout.h"
#include "core/output/CellGrid.h"
#include "core/page/PageBuilder.h"
#include "core/picture/CxImage.h"
#include "core/sampling/ImageRowSource.h"
#include "platform/base/Utf8.h"
#include "tests/support/ArtSettings.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ShellQuote.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sys/wait.h>

using namespace fixtures;

namespace {

// Runs a command line; its exit status, and standard error in *err.
int RunCommand(const std::string& command, std::string* err = nullptr)
{
    TempDir tmp;
    const int raw =
        std::system(("timeout 60 " + command + " 2>" + ShellQuote(tmp.path() + "err")).c_str());
    if (err != nullptr)
        *err = ReadFile(tmp.path() + "err");
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The cells the library gives for the picture, row by row.
class CRecorder : public CCellWriter
{
public:
    struct Kept
    {
        std::vector<BYTE> bgr;
        std::vector<std::string> chars;
        CellRow View(std::vector<std::string_view>& scratch) const
        {
            scratch.assign(chars.begin(), chars.end());
            return {0, bgr, scratch};
        }
    };
    void Begin(const CellGridSize&) override {}
    void Row(const CellRow& row) override
    {
        rows.push_back({{row.bgr.begin(), row.bgr.end()}, {row.chars.begin(), row.chars.end()}});
    }
    void End() override {}
    std::vector<Kept> rows;
};

struct Variant
{
    const char* name;
    std::string text;
    std::string face;
    std::string background; // "#RRGGBB"
    COLORREF backgroundRef;
    bool emoji;
};

const Variant kVariants[] = {
    {"ascii", "Paint it ", "DejaVu Sans", "#000000", RGB(0, 0, 0), false},
    {"graphemes", "日本語の絵 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD e\xCC\x81 ", "DejaVu Sans",
     "#000000", RGB(0, 0, 0), true},
    {"proportional", "Wim iLL ", "Liberation Serif", "#000000", RGB(0, 0, 0), false},
    {"monospace", "Wim iLL ", "DejaVu Sans Mono", "#000000", RGB(0, 0, 0), false},
    {"background", "#@%* ", "DejaVu Sans", "#F0E8D0", RGB(0xF0, 0xE8, 0xD0), false},
};

// Flat bands of colour, so that a glyph's pixels are its cell's colour
// blended only with the background.
Picture Bands()
{
    const Rgba colours[] = {{230, 30, 30}, {30, 200, 60}, {40, 80, 240}, {250, 220, 40}};
    return Painted(120, 80, [&](int x, int y) { return colours[(x / 30 + y / 40) % 4]; });
}

double Distance(Rgba a, Rgba b)
{
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

Rgba PixelAt(const CxImage& img, int x, int top)
{
    RGBQUAD q = img.GetPixelColor(x, static_cast<long>(img.GetHeight()) - 1 - top);
    return {q.rgbRed, q.rgbGreen, q.rgbBlue};
}

std::string Unescaped(std::string s)
{
    for (auto [from, to] :
         {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}}) {
        for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; p += std::strlen(to))
            s.replace(p, std::strlen(from), to);
    }
    return s;
}

} // namespace

TEST(ConverterFormats, EveryFormatHoldsTheCells)
{
    TempDir dir;
    const std::string picture = dir.Write("bands.png", EncodePng(Bands(), PngKind::Rgb));
    for (const Variant& v : kVariants) {
        SCOPED_TRACE(v.name);
        ConversionSettings settings = ArtSettings(v.text, v.face, 12, v.backgroundRef);
        CxImage source(picture, CXIMAGE_FORMAT_PNG);
        CImageRowSource rows(source);
        CRecorder cells;
        ASSERT_TRUE(WriteCellGrid(rows, settings, cells));
        const std::string common = " --text " + ShellQuote(v.text) + " --font " +
                                   ShellQuote(v.face) + " --font-size 12 --chars 60 --background " +
                                   ShellQuote(v.background);
        // `options` as the shell reads them; the output file's name ends in `file`.
        auto convert = [&](const std::string& options, const std::string& file) {
            std::string err;
            const std::string out = dir.path() + v.name + file;
            const int status =
                RunCommand(ShellQuote(VARNOLITE_CONVERT) + " " + ShellQuote(picture) + common +
                               " " + options + " -o " + ShellQuote(out),
                           &err);
            EXPECT_EQ(status, 0) << options << ": " << err;
            return out;
        };

        // Text: the cells, a line a row; in text and ANSI each cell is as wide
        // as the text's widest character, so rows line up in a terminal.
        const int columns = TerminalCellColumns(v.text);
        auto oneLine = [](const std::string& ch) {
            return ch == "\r\n" || ch == "\n" || ch == "\r" || ch == "\t" ? std::string(" ") : ch;
        };
        auto padded = [&](const std::string& ch) {
            const std::string shown = oneLine(ch);
            return shown + std::string(columns - utf8::ColumnWidth(shown), ' ');
        };
        std::string lines, text;
        for (const auto& row : cells.rows) {
            for (const std::string& ch : row.chars) {
                lines += oneLine(ch);
                text += padded(ch);
            }
            lines += '\n';
            text += '\n';
        }
        EXPECT_EQ(ReadFile(convert("--format text", ".out")), text);
        // The extension chooses when --format is not given.
        EXPECT_EQ(ReadFile(convert("", ".txt")), text);

        // ANSI: the background behind each row, each cell its colour (unless the
        // cell before had it), then the character.
        auto rgb = [](int r, int g, int b) {
            return std::to_string(r) + ';' + std::to_string(g) + ';' + std::to_string(b) + 'm';
        };
        const std::string background =
            "\x1b[48;2;" +
            rgb(GetRValue(v.backgroundRef), GetGValue(v.backgroundRef), GetBValue(v.backgroundRef));
        std::string ansi;
        for (const auto& row : cells.rows) {
            ansi += background;
            std::string inForce;
            for (size_t k = 0; k < row.chars.size(); ++k) {
                const std::string ink =
                    "\x1b[38;2;" + rgb(row.bgr[k * 3 + 2], row.bgr[k * 3 + 1], row.bgr[k * 3]);
                if (ink != inForce)
                    ansi += ink;
                inForce = ink;
                ansi += padded(row.chars[k]);
            }
            ansi += "\x1b[0m\n";
        }
        EXPECT_EQ(ReadFile(convert("--format ansi", ".ans")), ansi);

        // Modern HTML: the characters of the cells in order, runs in classes.
        const std::string modern = ReadFile(convert("--html modern", ".html"));
        EXPECT_TRUE(modern.starts_with("<!DOCTYPE html>\n")) << modern.substr(0, 40);
        const size_t open = modern.find("<pre class=\"varnolite\">");
        ASSERT_NE(open, std::string::npos);
        static const std::regex tag("<[^>]*>");
        EXPECT_EQ(Unescaped(std::regex_replace(
                      modern.substr(open, modern.find("</pre>") - open + 6), tag, "")),
                  lines);

        // SVG: a <text> a row, its runs the cells as the browser shows them.
        const std::string svgPath = convert("--format svg", ".picture");
        const std::string svg = ReadFile(svgPath);
        static const std::regex line("<text x=\"[0-9.]+\" y=\"[0-9]+\">(.*)</text>");
        static const std::regex run("<tspan fill=\"#([0-9a-f]{6})\">([^<]*)</tspan>");
        size_t r = 0;
        for (std::sregex_iterator it(svg.begin(), svg.end(), line), end; it != end; ++it, ++r) {
            ASSERT_LT(r, cells.rows.size());
            std::vector<std::string_view> scratch;
            std::string want, got;
            for (const auto& x : CArtLayout::Collapsed(cells.rows[r].View(scratch))) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%06x", x.rgb);
                want += std::string(hex) + "[" + x.text + "]";
            }
            const std::string body = (*it)[1];
            for (std::sregex_iterator t(body.begin(), body.end(), run); t != end; ++t)
                got += (*t)[1].str() + "[" + Unescaped((*t)[2]) + "]";
            EXPECT_EQ(got, want) << "row " << r;
        }
        EXPECT_EQ(r, cells.rows.size());

        // PNG: a line a row, as wide as the widest row; every glyph pixel is
        // its row's cell colour, blended only with the background.
        const std::string pngPath = convert("", ".png");
        EXPECT_EQ(ReadFile(pngPath), ReadFile(convert("--format png", ".image")));
        CxImage png(pngPath, CXIMAGE_FORMAT_PNG);
        ASSERT_TRUE(png.IsValid()) << png.GetLastError();
        ASSERT_EQ(png.GetHeight() % cells.rows.size(), 0u);
        const int lineHeight = static_cast<int>(png.GetHeight() / cells.rows.size());
        EXPECT_GE(lineHeight, 12);
        EXPECT_LE(lineHeight, 24);
        const Rgba bg{GetRValue(v.backgroundRef), GetGValue(v.backgroundRef),
                      GetBValue(v.backgroundRef)};
        int ink = 0, strayed = 0, widestInk = 0;
        for (size_t row = 0; row < cells.rows.size(); ++row) {
            std::vector<Rgba> colours;
            for (size_t k = 0; k < cells.rows[row].chars.size(); ++k)
                colours.push_back({cells.rows[row].bgr[k * 3 + 2], cells.rows[row].bgr[k * 3 + 1],
                                   cells.rows[row].bgr[k * 3]});
            int first = -1, last = -1;
            for (int y = static_cast<int>(row) * lineHeight;
                 y < static_cast<int>(row + 1) * lineHeight; ++y) {
                for (int x = 0; x < static_cast<int>(png.GetWidth()); ++x) {
                    const Rgba p = PixelAt(png, x, y);
                    if (Distance(p, bg) < 40)
                        continue;
                    ++ink;
                    first = first < 0 ? x : std::min(first, x);
                    last = std::max(last, x);
                    bool blend = false;
                    for (const Rgba& c : colours) {
                        // p = bg + t (c - bg) for some t in [0, 1]
                        const double d = Distance(c, bg);
                        const double t = d == 0 ? 0 : Distance(p, bg) / d;
                        const Rgba mix{
                            static_cast<std::uint8_t>(std::lround(bg.r + t * (c.r - bg.r))),
                            static_cast<std::uint8_t>(std::lround(bg.g + t * (c.g - bg.g))),
                            static_cast<std::uint8_t>(std::lround(bg.b + t * (c.b - bg.b)))};
                        if (t <= 1.05 && Distance(mix, p) <= 24) {
                            blend = true;
                            break;
                        }
                    }
                    strayed += blend ? 0 : 1;
                }
            }
            if (first >= 0)
                widestInk = std::max(widestInk, last - first + 1);
        }
        EXPECT_GT(ink, 1000);
        // Colour emoji keep their own colours, in the browser as here.
        if (!v.emoji) {
            EXPECT_EQ(strayed, 0);
        }
        // The widest row's ink nearly fills the picture's width.
        EXPECT_GE(widestInk, static_cast<int>(png.GetWidth()) - 14);
        EXPECT_LE(widestInk, static_cast<int>(png.GetWidth()));

        // The SVG renders as the PNG does, but for where glyphs fall along a
        // row: the PNG puts them at whole pixels as the preview's browser does,
        // an SVG renderer at the face's true advances (a row up to a few per
        // cent wider). So each line's ink, colour by colour, is compared, not
        // its pixels. rsvg-convert paints emoji in their text's colour, where
        // cairo and browsers keep the emoji's own.
        const std::string rendered = dir.path() + v.name + "-svg.png";
        ASSERT_EQ(RunCommand("rsvg-convert -o " + ShellQuote(rendered) + " " + ShellQuote(svgPath)),
                  0);
        CxImage other(rendered, CXIMAGE_FORMAT_PNG);
        ASSERT_TRUE(other.IsValid()) << other.GetLastError();
        ASSERT_EQ(other.GetHeight(), png.GetHeight());
        EXPECT_NEAR(static_cast<double>(other.GetWidth()), png.GetWidth(), png.GetWidth() * 0.04);
        if (!v.emoji) {
            double worst = 0;
            for (size_t row = 0; row < cells.rows.size(); ++row) {
                double sum[2][3] = {};
                int i = 0;
                for (const CxImage* img : {&png, &other}) {
                    for (int y = static_cast<int>(row) * lineHeight;
                         y < static_cast<int>(row + 1) * lineHeight; ++y) {
                        for (int x = 0; x < static_cast<int>(img->GetWidth()); ++x) {
                            const Rgba p = PixelAt(*img, x, y);
                            sum[i][0] += p.r - bg.r;
                            sum[i][1] += p.g - bg.g;
                            sum[i][2] += p.b - bg.b;
                        }
                    }
                    ++i;
                }
                double difference = 0, total = 0;
                for (int c = 0; c < 3; ++c) {
                    difference += std::abs(sum[0][c] - sum[1][c]);
                    total += std::abs(sum[0][c]);
                }
                worst = std::max(worst, difference / std::max(total, 1.0));
            }
            EXPECT_LT(worst, 0.1) << "the most a line's ink differs, of its whole";
        }
    }
}

TEST(ConverterFormats, TallPicturesStreamInBoundedMemory)
{
    TempDir dir;
    // One colour, 104 pixels wide: at the start settings a row of text every
    // second pixel row, so 8,000 and 40,000 rows (25 MB and 120 MB of page).
    struct Run
    {
        int height;
        long peakKiB = 0;
        long long bytes = 0;
    };
    Run runs[] = {{16'000}, {80'000}};
    for (Run& run : runs) {
        const std::string picture =
            dir.Write("tall" + std::to_string(run.height) + ".png",
                      EncodePng(Solid(104, run.height, {10, 20, 30}), PngKind::Rgb));
        const std::string count = dir.path() + "count", peak = dir.path() + "peak";
        std::string err;
        ASSERT_EQ(RunCommand("/usr/bin/time -f %M -o " + ShellQuote(peak) + " " +
                                 ShellQuote(VARNOLITE_CONVERT) + " " + ShellQuote(picture) +
                                 " --max-rows 0 | wc -c > " + ShellQuote(count),
                             &err),
                  0)
            << err;
        run.bytes = std::stoll(ReadFile(count));
        run.peakKiB = std::stol(ReadFile(peak));
    }
    EXPECT_GT(runs[1].bytes, 4 * runs[0].bytes);
    EXPECT_GT(runs[1].bytes, 100'000'000);
    // Five times the page, and the memory stays where it was.
    EXPECT_LT(runs[1].peakKiB, runs[0].peakKiB + 8 * 1024)
        << runs[0].peakKiB << " KiB, then " << runs[1].peakKiB << " KiB";

    // By default such a page is refused, and the message says why.
    std::string err;
    EXPECT_EQ(RunCommand(ShellQuote(VARNOLITE_CONVERT) + " " +
                             ShellQuote(dir.path() + "tall80000.png") + " -o " +
                             ShellQuote(dir.path() + "page.html"),
                         &err),
              1);
    EXPECT_NE(err.find("40000 rows of text at these settings, more than the limit of 20000"),
              std::string::npos)
        << err;
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "page.html"));
}

namespace {

// The file of a library this process has loaded whose name contains `name`;
// empty when none has.
std::string LoadedLibrary(const std::string& name)
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t at = line.find('/');
        if (at != std::string::npos && line.find(name, at) != std::string::npos)
            return line.substr(at);
    }
    return {};
}

} // namespace

TEST(ConverterFormats, FontMatchingStillUnderWayLeavesNothingBehind)
{
    // pango matches and sorts fonts on a thread of its own. Here each sort
    // takes 300 ms, so the page is done long before the thread is; a
    // sanitized build looks for leaks when the program ends, and finds
    // whatever that thread still holds unless the converter waited for it.
    TempDir dir;
    const std::string picture = dir.Write("p.png", EncodePng(PhotoLike(40, 30), PngKind::Rgb));
    std::string preload = SLOW_FONT_SORT;
    // A sanitized program wants its runtime loaded before anything else.
    const std::string runtime = LoadedLibrary("libasan.so");
    if (!runtime.empty())
        preload = runtime + " " + preload;
    for (const char* format : {"png", "svg"}) {
        const std::string out = dir.path() + "page." + format;
        std::string err;
        EXPECT_EQ(
            RunCommand("env LD_PRELOAD=" + ShellQuote(preload) +
                           " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=1\" " +
                           ShellQuote(VARNOLITE_CONVERT) + " " + ShellQuote(picture) +
                           " --format " + format + " -o " + ShellQuote(out),
                       &err),
            0)
            << format << ": " << err;
        EXPECT_EQ(err, "") << format;
        EXPECT_GT(ReadFile(out).size(), 100u) << format;
    }
}

TEST(ConverterFormats, PngPicturesArePaintedInBoundedMemory)
{
    TempDir dir;
    const std::string picture =
        dir.Write("photo.png", EncodePng(PhotoLike(640, 480, 3), PngKind::Rgb));
    // Its peak memory in KiB, its status, its messages.
    auto convert = [&](const std::string& options, const std::string& out, std::string* err) {
        const std::string peak = dir.path() + "peak";
        // A sanitized build's allocator keeps what was freed in quarantine;
        // what is measured here is what the converter itself holds.
        const int status =
            RunCommand("env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=0\" "
                       "/usr/bin/time -f %M -o " +
                           ShellQuote(peak) + " " + ShellQuote(VARNOLITE_CONVERT) + " " +
                           ShellQuote(picture) + " " + options + " -o " + ShellQuote(out),
                       err);
        // time's last line; a failed command's status comes before it.
        std::string report = ReadFile(peak);
        while (!report.empty() && report.back() == '\n')
            report.pop_back();
        return std::pair{status, std::stol(report.substr(report.rfind('\n') + 1))};
    };

    // What the run itself costs (code, libraries, fonts, the picture's
    // rows; more in a sanitized build): a small PNG of the same picture.
    std::string err;
    const auto [smallStatus, baseKiB] =
        convert("-w 60 --font-size 16 --format png", dir.path() + "small.png", &err);
    ASSERT_EQ(smallStatus, 0) << err;

    // An A1 poster at 300 dpi, 7016 x 9933 pixels or a little more.
    const std::string poster = dir.path() + "poster.png";
    const auto [status, peakKiB] =
        convert("-w 730 -H 552 --font-size 16 --max-rows 0 --format png", poster, &err);
    ASSERT_EQ(status, 0) << err;
    const std::string png = ReadFile(poster);
    ASSERT_GT(png.size(), 24u);
    auto be32 = [&](size_t at) {
        return (std::uint32_t{static_cast<unsigned char>(png[at])} << 24) |
               (std::uint32_t{static_cast<unsigned char>(png[at + 1])} << 16) |
               (std::uint32_t{static_cast<unsigned char>(png[at + 2])} << 8) |
               static_cast<unsigned char>(png[at + 3]);
    };
    EXPECT_GE(be32(16), 7016u);
    EXPECT_GE(be32(20), 9933u);
    // About 200 MB in all: 16 MB of run and 184 MB of poster at most.
    EXPECT_LT(peakKiB, baseKiB + 184 * 1024)
        << "KiB at its peak, " << baseKiB << " for a small PNG";

    // Too wide a picture is refused at its first row, before any is painted.
    const std::string wide = dir.path() + "wide.png";
    const auto [wideStatus, widePeakKiB] =
        convert("-w 3400 -H 1700 --font-size 16 --max-rows 0 --format png", wide, &err);
    EXPECT_EQ(wideStatus, 1);
    EXPECT_NE(err.find("at most 32767 pixels on a side"), std::string::npos) << err;
    EXPECT_LT(widePeakKiB, baseKiB + 48 * 1024)
        << "KiB at its peak, " << baseKiB << " for a small PNG";
    EXPECT_FALSE(std::filesystem::exists(wide));
}
