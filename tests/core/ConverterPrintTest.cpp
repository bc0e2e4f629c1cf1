// The converter's output for print, read back with poppler's tools: the
// sheet's size in the PDF and the PNG, the PDF's text and its ink against
// the PNG's, and output names that are no format.

#include "core/picture/CxImage.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ShellQuote.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <sys/wait.h>

using namespace fixtures;

namespace {

struct RunResult
{
    int status = -1;
    std::string out;
    std::string err;
};

RunResult RunShell(const std::string& command)
{
    TempDir tmp;
    const int raw = std::system(("timeout 120 " + command + " >" + ShellQuote(tmp.path() + "out") +
                                 " 2>" + ShellQuote(tmp.path() + "err") + " </dev/null")
                                    .c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, ReadFile(tmp.path() + "out"),
            ReadFile(tmp.path() + "err")};
}

RunResult Convert(const std::vector<std::string>& args)
{
    std::string command = ShellQuote(VARNOLITE_CONVERT);
    for (const std::string& a : args)
        command += " " + ShellQuote(a);
    return RunShell(command);
}

// Flat bands of colour, each a quarter of the picture.
std::string WriteBands(const TempDir& dir)
{
    const Rgba colours[] = {{230, 30, 30}, {30, 200, 60}, {40, 80, 240}, {250, 220, 40}};
    return dir.Write(
        "bands.png",
        EncodePng(Painted(160, 120, [&](int x, int y) { return colours[(x / 80) + 2 * (y / 60)]; }),
                  PngKind::Rgb));
}

struct PdfPage
{
    double width = 0, height = 0; // points
};

PdfPage PageOf(const std::string& pdf)
{
    const RunResult info = RunShell("pdfinfo " + ShellQuote(pdf));
    std::smatch m;
    PdfPage page;
    if (std::regex_search(info.out, m, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)")))
        page = {std::stod(m[1]), std::stod(m[2])};
    return page;
}

struct PngHeader
{
    std::uint32_t width = 0, height = 0;
    std::uint32_t perMetreX = 0, perMetreY = 0; // 0: no pHYs
    int unit = -1;
};

std::uint32_t BigEndian(const std::string& s, size_t at)
{
    return (std::uint32_t(std::uint8_t(s[at])) << 24) |
           (std::uint32_t(std::uint8_t(s[at + 1])) << 16) |
           (std::uint32_t(std::uint8_t(s[at + 2])) << 8) | std::uint8_t(s[at + 3]);
}

// The size and resolution a PNG's chunks before its pixels say.
PngHeader HeaderOf(const std::string& png)
{
    PngHeader h;
    for (size_t at = 8; at + 8 <= png.size();) {
        const std::uint32_t length = BigEndian(png, at);
        const std::string type = png.substr(at + 4, 4);
        if (type == "IHDR") {
            h.width = BigEndian(png, at + 8);
            h.height = BigEndian(png, at + 12);
        } else if (type == "pHYs") {
            h.perMetreX = BigEndian(png, at + 8);
            h.perMetreY = BigEndian(png, at + 12);
            h.unit = std::uint8_t(png[at + 16]);
        } else if (type == "IDAT") {
            break;
        }
        at += 12 + length;
    }
    return h;
}

// The part of a picture that is not white paper: its left, top, right and
// bottom, pixels.
std::array<long, 4> InkedBox(const CxImage& img)
{
    const long w = img.GetWidth(), h = img.GetHeight();
    std::array<long, 4> box{w, h, -1, -1};
    for (long top = 0; top < h; ++top) {
        for (long x = 0; x < w; ++x) {
            const RGBQUAD q = img.GetPixelColor(x, h - 1 - top);
            if (q.rgbRed > 240 && q.rgbGreen > 240 && q.rgbBlue > 240)
                continue;
            box = {std::min(box[0], x), std::min(box[1], top), std::max(box[2], x),
                   std::max(box[3], top)};
        }
    }
    return box;
}

CxImage Load(const std::string& path)
{
    const std::string bytes = ReadFile(path);
    return CxImage(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()),
                   CXIMAGE_FORMAT_PNG);
}

std::string WithoutBlanks(const std::string& s)
{
    std::string out;
    for (char c : s) {
        if (c != ' ' && c != '\n' && c != '\f' && c != '\t')
            out += c;
    }
    return out;
}

} // namespace

// Any extension that names no format is refused before the picture is read
// (the picture here does not exist: reading it would fail with 1); a name
// without one is a page, as it always was.
TEST(ConverterPrint, OutputNamesThatAreNoFormatAreRefused)
{
    TempDir dir;
    const std::string missing = dir.path() + "missing.png";
    for (const std::string name : {"art.jpg", "art.JPEG", "page.html.bak", "a.b/c.bmp"}) {
        const RunResult r = Convert({missing, "-o", dir.path() + name});
        EXPECT_EQ(r.status, 2) << name << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_NE(r.err.find(".pdf"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(".html"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path() + name)) << name;
    }
    // Nor may a folder's pages be named so.
    for (const std::string pattern : {"{stem}.jpg", "{file}.bmp"}) {
        const RunResult r = Convert({missing, "-O", dir.path() + "pages", "--name", pattern});
        EXPECT_EQ(r.status, 2) << pattern << ": " << r.err;
        EXPECT_NE(r.err.find(".pdf"), std::string::npos) << r.err;
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "pages")) << pattern;
    }
    // The missing picture is what fails for a name the format follows from.
    EXPECT_EQ(Convert({missing, "-o", dir.path() + "art.PDF"}).status, 1);

    const std::string bands = WriteBands(dir);
    struct Case
    {
        std::vector<std::string> args;
        std::string starts;
    };
    const Case kept[] = {
        {{"-o", dir.path() + "page"}, "<html>"},
        {{"-o", dir.path() + ".hidden"}, "<html>"},
        {{"-o", dir.path() + "art.ans", "--colors", "16"}, "\x1b["},
        {{"-o", dir.path() + "art.dat", "--format", "pdf"}, "%PDF-"},
        {{"-o", dir.path() + "art.Pdf"}, "%PDF-"},
    };
    for (const Case& c : kept) {
        std::vector<std::string> args = {bands, "-w", "20"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = Convert(args);
        ASSERT_EQ(r.status, 0) << c.args[1] << ": " << r.err;
        const std::string written = ReadFile(c.args[1]);
        EXPECT_TRUE(written.starts_with(c.starts)) << c.args[1] << ": " << written.substr(0, 12);
    }
}

TEST(ConverterPrint, PaperOptionsAreCheckedBeforeReading)
{
    TempDir dir;
    const std::string missing = dir.path() + "missing.png";
    const std::vector<std::vector<std::string>> wrong = {
        {"--paper", "B5", "-o", dir.path() + "a.pdf"},
        {"--paper", "A4", "-o", dir.path() + "a.html"},
        {"--paper", "A4", "--format", "svg"},
        {"--landscape", "-o", dir.path() + "a.pdf"},
        {"--dpi", "300", "-o", dir.path() + "a.png"},
        {"--paper", "A4", "--dpi", "29", "-o", dir.path() + "a.png"},
        {"--paper", "A4", "--dpi", "601", "-o", dir.path() + "a.png"},
        {"--paper", "A4", "--scale", "2", "-o", dir.path() + "a.png"},
    };
    for (std::vector<std::string> args : wrong) {
        args.insert(args.begin(), missing);
        const RunResult r = Convert(args);
        EXPECT_EQ(r.status, 2) << args[1] << " " << args[2] << ": " << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// Each sheet, either way up: the PDF's page is the sheet, the PNG the sheet
// at its resolution with that resolution in it, and the art fills the room
// inside the margin one way and is centred the other.
TEST(ConverterPrint, EverySheetEitherWayUp)
{
    TempDir dir;
    const std::string bands = WriteBands(dir);
    struct Sheet
    {
        const char* name;
        double widthMm, heightMm;
    };
    const Sheet sheets[] = {{"A4", 210, 297},         {"A3", 297, 420},  {"A2", 420, 594},
                            {"A1", 594, 841},         {"A0", 841, 1189}, {"letter", 215.9, 279.4},
                            {"tabloid", 279.4, 431.8}};
    constexpr double kPoints = 72 / 25.4;
    constexpr int kDpi = 40; // small pictures: the size rule is the same at any resolution
    for (const Sheet& sheet : sheets) {
        for (const bool landscape : {false, true}) {
            const std::string label = std::string(sheet.name) + (landscape ? " landscape" : "");
            const double w = landscape ? sheet.heightMm : sheet.widthMm;
            const double h = landscape ? sheet.widthMm : sheet.heightMm;
            std::vector<std::string> common = {bands, "--paper", sheet.name};
            if (landscape)
                common.push_back("--landscape");

            std::vector<std::string> args = common;
            args.insert(args.end(), {"-o", dir.path() + "art.pdf"});
            RunResult r = Convert(args);
            ASSERT_EQ(r.status, 0) << label << ": " << r.err;
            const PdfPage page = PageOf(dir.path() + "art.pdf");
            EXPECT_NEAR(page.width, w * kPoints, 0.01) << label;
            EXPECT_NEAR(page.height, h * kPoints, 0.01) << label;

            args = common;
            args.insert(args.end(), {"--dpi", std::to_string(kDpi), "-o", dir.path() + "art.png"});
            r = Convert(args);
            ASSERT_EQ(r.status, 0) << label << ": " << r.err;
            const PngHeader png = HeaderOf(ReadFile(dir.path() + "art.png"));
            EXPECT_EQ(png.width, std::lround(w / 25.4 * kDpi)) << label;
            EXPECT_EQ(png.height, std::lround(h / 25.4 * kDpi)) << label;
            EXPECT_EQ(png.unit, 1) << label << ": pixels a metre";
            EXPECT_EQ(png.perMetreX, std::lround(kDpi / 0.0254)) << label;
            EXPECT_EQ(png.perMetreY, png.perMetreX) << label;

            // The margin is 10 mm: the art reaches it on one axis, within a
            // pixel, and leaves as much on either side of the other.
            const CxImage img = Load(dir.path() + "art.png");
            ASSERT_TRUE(img.IsValid()) << label;
            const auto [left, top, right, bottom] = InkedBox(img);
            const double margin = 10 / 25.4 * kDpi;
            const long width = img.GetWidth(), height = img.GetHeight();
            const double sideGap = std::abs(left - (width - 1 - right));
            const double topGap = std::abs(top - (height - 1 - bottom));
            EXPECT_LE(sideGap, 2) << label << " is centred";
            EXPECT_LE(topGap, 2) << label << " is centred";
            const bool fillsWidth = std::abs(left - margin) <= 1.5;
            const bool fillsHeight = std::abs(top - margin) <= 1.5;
            EXPECT_TRUE(fillsWidth || fillsHeight)
                << label << ": art from " << left << "," << top << " to " << right << "," << bottom
                << " in " << width << " x " << height;
            EXPECT_GE(std::min(left, top), std::floor(margin) - 1) << label;
        }
    }
}

// The PDF's letters are text, in the order of the art's rows, with the face
// embedded as a subset.
TEST(ConverterPrint, PdfTextIsTheArtsCharactersInOrder)
{
    TempDir dir;
    const std::string bands = WriteBands(dir);
    // A photo of 400 characters a line has a run a letter, far more than the
    // PDF draws at a time: its bands must come out as one page, in order.
    const std::string photo = dir.Write("photo.png", EncodePng(PhotoLike(200, 150), PngKind::Rgb));
    struct Case
    {
        std::string picture, grid, width;
    };
    for (const Case& c :
         {Case{bands, "flow", "36"}, Case{bands, "fixed", "36"}, Case{photo, "flow", "400"}}) {
        const std::string& grid = c.grid;
        const std::vector<std::string> common = {c.picture, "--text", "Paint it \xC3\xA9t\xC3\xA9 ",
                                                 "-w", c.width, "--grid", grid,
                                                 // the text's grid, which is always flow
                                                 "--aspect", "50"};
        std::vector<std::string> args = common;
        args.insert(args.end(), {"-o", dir.path() + "art.pdf"});
        ASSERT_EQ(Convert(args).status, 0);
        args = common;
        args.insert(args.end(), {"-o", dir.path() + "art.txt"});
        ASSERT_EQ(Convert(args).status, 0);
        const RunResult text = RunShell("pdftotext " + ShellQuote(dir.path() + "art.pdf") + " -");
        ASSERT_EQ(text.status, 0) << text.err;
        const std::string expected = WithoutBlanks(ReadFile(dir.path() + "art.txt"));
        ASSERT_GT(expected.size(), 200u);
        EXPECT_EQ(WithoutBlanks(text.out), expected) << grid << " " << c.width;
        const RunResult info = RunShell("pdfinfo " + ShellQuote(dir.path() + "art.pdf"));
        EXPECT_NE(info.out.find("Pages:           1\n"), std::string::npos) << info.out;

        const RunResult fonts = RunShell("pdffonts " + ShellQuote(dir.path() + "art.pdf"));
        std::istringstream lines(fonts.out);
        std::string line;
        int faces = 0;
        while (std::getline(lines, line)) {
            // "ABCDEF+DejaVuSans TrueType WinAnsi yes yes yes 5 0": embedded, subset, unicode.
            if (std::regex_search(line, std::regex(R"(^[A-Z]{6}\+\S+ .* yes\s+yes\s+yes\s)")))
                ++faces;
        }
        EXPECT_GE(faces, 1) << fonts.out;
    }
}

// The PDF drawn by poppler carries the ink of the PNG, region by region,
// in every style: a wrong colour, a lost tint or art out of place moves a
// region's average far beyond the renderers' differences in smoothing.
TEST(ConverterPrint, PdfCarriesThePngsInk)
{
    TempDir dir;
    // Many colours: a run a letter, so the PDF is drawn in bands.
    const std::string bands = dir.Write("photo.png", EncodePng(PhotoLike(160, 120), PngKind::Rgb));
    constexpr int kDpi = 96;
    constexpr int kRegions = 12;
    for (const std::string style : {"classic", "vivid", "mosaic"}) {
        std::vector<std::string> args = {bands,     "--paper", "A4",           "--landscape",
                                         "--style", style,     "--background", "#202020"};
        std::vector<std::string> pdf = args, png = args;
        pdf.insert(pdf.end(), {"-o", dir.path() + "art.pdf"});
        png.insert(png.end(), {"--dpi", std::to_string(kDpi), "-o", dir.path() + "art.png"});
        ASSERT_EQ(Convert(pdf).status, 0) << style;
        ASSERT_EQ(Convert(png).status, 0) << style;
        const RunResult drawn =
            RunShell("pdftoppm -singlefile -png -r " + std::to_string(kDpi) + " " +
                     ShellQuote(dir.path() + "art.pdf") + " " + ShellQuote(dir.path() + "drawn"));
        ASSERT_EQ(drawn.status, 0) << drawn.err;
        const CxImage a = Load(dir.path() + "art.png"), b = Load(dir.path() + "drawn.png");
        ASSERT_TRUE(a.IsValid() && b.IsValid());
        ASSERT_NEAR(double(a.GetWidth()), double(b.GetWidth()), 1);
        ASSERT_NEAR(double(a.GetHeight()), double(b.GetHeight()), 1);
        auto mean = [](const CxImage& img, int rx, int ry) {
            const long w = img.GetWidth(), h = img.GetHeight();
            std::array<double, 3> sum{};
            long count = 0;
            for (long top = ry * h / kRegions; top < (ry + 1) * h / kRegions; ++top) {
                for (long x = rx * w / kRegions; x < (rx + 1) * w / kRegions; ++x) {
                    const RGBQUAD q = img.GetPixelColor(x, h - 1 - top);
                    sum[0] += q.rgbRed;
                    sum[1] += q.rgbGreen;
                    sum[2] += q.rgbBlue;
                    ++count;
                }
            }
            for (double& s : sum)
                s /= double(count);
            return sum;
        };
        double worst = 0;
        for (int ry = 0; ry < kRegions; ++ry) {
            for (int rx = 0; rx < kRegions; ++rx) {
                const auto ma = mean(a, rx, ry), mb = mean(b, rx, ry);
                for (int c = 0; c < 3; ++c)
                    worst = std::max(worst, std::abs(ma[c] - mb[c]));
            }
        }
        // poppler draws stems a little fuller than cairo's hinted PNG: up to
        // 10 levels on bold letters; a lost tint or a wrong ink is 60 and more.
        EXPECT_LT(worst, 14) << style << ": the largest difference of a region's average";
    }
}
