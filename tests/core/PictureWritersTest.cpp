// The art as PNG and SVG: decoded or parsed back and held to the cells.

#include "core/output/ArtLayout.h"
#include "core/output/CellGrid.h"
#include "core/output/PngWriter.h"
#include "core/output/StringSink.h"
#include "core/output/SvgWriter.h"
#include "core/page/PageBuilder.h"
#include "core/picture/CxImage.h"
#include "core/sampling/ImageRowSource.h"
#include "tests/support/ArtSettings.h"
#include "tests/support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>

using namespace fixtures;

namespace {

// Collects the rows of cells as they are written, the reference for the pictures.
class CRecordingWriter : public CCellWriter
{
public:
    // Owned copies of one cell row: three BGR bytes per cell and each cell's character string.
    struct Recorded
    {
        std::vector<BYTE> bgr;
        std::vector<std::string> chars;
    };
    void Begin(const CellGridSize&) override {}
    void Row(const CellRow& row) override
    {
        // Copies the row's bytes and characters into owned vectors.
        rows.push_back({{row.bgr.begin(), row.bgr.end()}, {row.chars.begin(), row.chars.end()}});
    }
    void End() override {}
    std::vector<Recorded> rows;
};

struct Art
{
    CxImage source;
    ConversionSettings settings;
    std::vector<CRecordingWriter::Recorded> cells;

    // Decodes the picture from an RGB PNG, then runs the grid once into a recorder so cells
    // becomes the reference that the PNG and SVG output is checked against.
    Art(const Picture& p, std::string text, std::string face, int fontPx,
        COLORREF background = RGB(0, 0, 0))
        : source(EncodePng(p, PngKind::Rgb), CXIMAGE_FORMAT_PNG)
    {
        settings = ArtSettings(std::move(text), std::move(face), fontPx, background);
        CRecordingWriter recorder;
        Write(recorder);
        cells = recorder.rows;
    }
    // Each call builds a fresh row source over the same decoded picture, so every writer sees the
    // rows the recorder saw; a failure is reported here and the error also returned.
    std::string Write(CCellWriter& writer)
    {
        CImageRowSource rows(source);
        std::string error;
        EXPECT_TRUE(WriteCellGrid(rows, settings, writer, &error)) << error;
        return error;
    }
};

// Renders the art into memory at the given scale and band size, then decodes the PNG bytes back;
// SIZE_MAX makes one band of the whole picture.
CxImage Png(Art& art, int scale, size_t bandBytes = CPngWriter::kBandBytes)
{
    CStringSink sink;
    CPngWriter writer(sink, art.settings, scale);
    writer.SetBandBytes(bandBytes);
    art.Write(writer);
    std::span<const unsigned char> bytes(
        reinterpret_cast<const unsigned char*>(sink.Bytes().data()), sink.Bytes().size());
    return CxImage(bytes, CXIMAGE_FORMAT_PNG);
}

// Red, green, blue of a pixel counted from the top.
Rgba At(const CxImage& img, int x, int top)
{
    // CxImage counts rows from the bottom, so top 0 is row height-1.
    RGBQUAD q = img.GetPixelColor(x, static_cast<long>(img.GetHeight()) - 1 - top);
    return {q.rgbRed, q.rgbGreen, q.rgbBlue};
}

Rgba CellColour(const CRecordingWriter::Recorded& row, size_t k)
{
    // Blue is stored first: cell 2 uses bytes 6, 7, 8 as blue, green, red.
    return {row.bgr[k * 3 + 2], row.bgr[k * 3 + 1], row.bgr[k * 3]};
}

} // namespace

TEST(PngWriter, CellsOfAMonospaceFaceAreTheirColourAtTheirPlace)
{
    // Full blocks fill their cells, so each cell's middle is its colour.
    Art art(PhotoLike(70, 40, 5), "\xE2\x96\x88", "DejaVu Sans Mono", 12);
    ASSERT_EQ(art.cells.size(), 17u); // 70 x 40 at 60 characters a line
    const size_t columns = art.cells[0].chars.size();
    for (int scale : {1, 3}) {
        CxImage png = Png(art, scale);
        ASSERT_TRUE(png.IsValid()) << png.GetLastError();
        // One line a row; the row as wide as its advances (0.602 em in this
        // face), each at a whole pixel as the preview's browser places them.
        ASSERT_EQ(png.GetHeight() % (art.cells.size() * scale), 0u);
        const int line = static_cast<int>(png.GetHeight() / art.cells.size()) / scale;
        EXPECT_GE(line, 12);
        EXPECT_LE(line, 18);
        // 12 × 0.60205 = 7.22 rounds to 7, so the expected width is columns × 7 × scale.
        const double advance = std::round(12 * 0.60205);
        EXPECT_EQ(png.GetWidth(), columns * advance * scale);
        int wrong = 0;
        for (size_t r = 0; r < art.cells.size(); ++r) {
            for (size_t k = 0; k < columns; ++k) {
                // Cell centres: at scale 3, cell 0 is sampled at x = 0.5 × 7 × 3 = 10.
                const int x = static_cast<int>((k + 0.5) * advance * scale);
                const int y = static_cast<int>((r + 0.5) * line * scale);
                const Rgba want = CellColour(art.cells[r], k), got = At(png, x, y);
                // A total difference above 6 over the three channels counts the cell as wrong.
                if (std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b) >
                    6)
                    ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "scale " << scale;
    }
}

TEST(PngWriter, RowsOfAProportionalFaceAreCentredOnTheBackground)
{
    // Row 0 of narrow letters, row 1 of wide ones, then blanks only.
    const Picture white = Solid(60, 60, {255, 255, 255});
    Art art(white, std::string(60, 'i') + std::string(60, 'W') + std::string(60, ' '),
            "Liberation Sans", 12, RGB(0x20, 0x40, 0x60));
    ASSERT_GE(art.cells.size(), 3u);
    CxImage png = Png(art, 1);
    ASSERT_TRUE(png.IsValid());
    const int line = static_cast<int>(png.GetHeight() / art.cells.size());
    // Inked columns of a row: the first and last.
    auto inked = [&](int row) {
        // Any pixel that differs from the background counts as ink; -1 stays when a row has none.
        int first = -1, last = -1;
        for (int y = row * line; y < (row + 1) * line; ++y) {
            for (int x = 0; x < static_cast<int>(png.GetWidth()); ++x) {
                if (At(png, x, y) != Rgba{0x20, 0x40, 0x60}) {
                    first = first < 0 ? x : std::min(first, x);
                    last = std::max(last, x);
                }
            }
        }
        return std::pair{first, last};
    };
    const auto [i0, i1] = inked(0);
    const auto [w0, w1] = inked(1);
    EXPECT_EQ(inked(2).first, -1) << "a row of blanks is background only";
    // The wide row reaches within a pixel or two of both edges, while the narrow row starts more
    // than 10 pixels in, with left and right margins equal to within 2.
    EXPECT_LE(w0, 1);
    EXPECT_GE(w1, static_cast<int>(png.GetWidth()) - 2) << "the widest row sets the width";
    EXPECT_GT(i0, 10);
    EXPECT_NEAR(i0, static_cast<int>(png.GetWidth()) - 1 - i1, 2) << "centred";
    // The left edge at mid-line shows only the background colour.
    EXPECT_EQ(At(png, 0, line / 2), (Rgba{0x20, 0x40, 0x60}));
}

TEST(PngWriter, BandsJoinWithoutASeam)
{
    // Glyphs that reach past their line (accents, emoji) over bands of one
    // pixel row, of a few rows, and of the whole picture.
    Art art(PhotoLike(50, 30, 4), "\xC3\x89g\xF0\x9F\x91\x8D\xC3\x85j ", "DejaVu Sans", 11);
    for (int scale : {1, 3}) {
        const CxImage whole = Png(art, scale, SIZE_MAX);
        ASSERT_TRUE(whole.IsValid()) << whole.GetLastError();
        for (size_t rows : {1, 7, 40}) {
            // Bytes per band = rows × width × 4, so each band holds exactly that many pixel rows;
            // a width of 300 gives 1200 bytes for one row.
            const CxImage banded = Png(art, scale, rows * whole.GetWidth() * 4);
            ASSERT_EQ(banded.GetWidth(), whole.GetWidth());
            ASSERT_EQ(banded.GetHeight(), whole.GetHeight());
            int differ = 0;
            for (int y = 0; y < static_cast<int>(whole.GetHeight()); ++y)
                for (int x = 0; x < static_cast<int>(whole.GetWidth()); ++x)
                    differ += At(banded, x, y) != At(whole, x, y);
            EXPECT_EQ(differ, 0) << "scale " << scale << ", bands of " << rows << " rows";
        }
    }
}

TEST(PngWriter, PicturesTooLargeToPaintAreRefused)
{
    // Far more rows than a picture side can hold at this scale.
    Art art(Solid(60, 4, {1, 1, 1}), "x", "DejaVu Sans", 12);
    art.settings.aspectFactor = 400; // 1,201 rows, 400 a pixel
    CStringSink sink;
    // Scale 4 multiplies the already oversized row count, so the writer must refuse before any
    // byte reaches the sink.
    CPngWriter writer(sink, art.settings, 4);
    CImageRowSource rows(art.source);
    std::string error;
    EXPECT_FALSE(WriteCellGrid(rows, art.settings, writer, &error));
    EXPECT_NE(error.find("at most 32767 pixels on a side"), std::string::npos) << error;
    EXPECT_TRUE(sink.Bytes().empty());
}

TEST(SvgWriter, TextRunsHoldTheCellsAsTheBrowserShowsThem)
{
    // The first text mixes repeated blanks, a tab, trailing blanks and characters that must be
    // escaped in XML; the second mixes wide characters and multi-byte sequences.
    const std::string texts[] = {
        "a  b\t<&>\"  ",
        "日本語 \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD e\xCC\x81 ",
    };
    for (const std::string& text : texts) {
        Art art(PhotoLike(70, 40, 2), text, "DejaVu Serif", 9, RGB(9, 8, 7));
        CStringSink sink;
        CSvgWriter writer(sink, art.settings);
        art.Write(writer);
        const std::string svg = sink.Bytes();
        // The background RGB(9, 8, 7) must appear as the hex fill #090807.
        EXPECT_NE(svg.find("fill=\"#090807\""), std::string::npos);
        EXPECT_NE(svg.find("font-family=\"&quot;DejaVu Serif&quot;\" font-size=\"9px\""),
                  std::string::npos);

        // One text element per cell row; its y is captured to check that rows move strictly down
        // the page.
        static const std::regex line("<text x=\"[0-9.]+\" y=\"([0-9]+)\">(.*)</text>");
        static const std::regex run("<tspan fill=\"#([0-9a-f]{6})\">([^<]*)</tspan>");
        size_t r = 0;
        int previousY = -1;
        for (std::sregex_iterator it(svg.begin(), svg.end(), line), end; it != end; ++it, ++r) {
            ASSERT_LT(r, art.cells.size());
            const int y = std::stoi((*it)[1]);
            EXPECT_GT(y, previousY);
            previousY = y;
            // Expected: the cells, blanks collapsed to one, none at the ends,
            // colours run together.
            std::vector<std::string_view> chars(art.cells[r].chars.begin(),
                                                art.cells[r].chars.end());
            // The expected runs come from the layout's own collapsing of the recorded cells,
            // written as hex colour and bracketed text, e.g. ff0000[ab].
            const auto runs = CArtLayout::Collapsed(
                {r, art.cells[r].bgr, std::span<const std::string_view>(chars)});
            std::string want, got;
            for (const auto& x : runs) {
                char hex[8];
                std::snprintf(hex, sizeof hex, "%06x", x.rgb);
                want += std::string(hex) + "[" + x.text + "]";
            }
            const std::string body = (*it)[2];
            for (std::sregex_iterator t(body.begin(), body.end(), run); t != end; ++t) {
                std::string s = (*t)[2];
                // &amp; is undone last, so an escaped "&amp;lt;" ends as "&lt;" and not "<";
                // advancing past each replacement stops it from being scanned again.
                for (auto [from, to] :
                     {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
                    for (size_t p = 0; (p = s.find(from, p)) != std::string::npos; ++p)
                        s.replace(p, std::strlen(from), to);
                got += (*t)[1].str() + "[" + s + "]";
            }
            EXPECT_EQ(got, want) << "row " << r;
            // The collapsed text never holds two blanks side by side.
            EXPECT_EQ(want.find("  "), std::string::npos);
        }
        // The number of text elements must equal the number of recorded rows.
        EXPECT_EQ(r, art.cells.size());
    }
}
