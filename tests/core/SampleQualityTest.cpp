// Area sampling and alpha blending of the streaming row source, and the
// JPEG decoder's reduced sizes that area sampling relies on.

#include "core/picture/PictureDecoder.h"
#include "core/sampling/CellAverager.h"
#include "core/sampling/ImageRowSource.h"
#include "core/sampling/StreamingRowSource.h"
#include "tests/support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <numeric>

using namespace fixtures;

namespace {

struct Bgr
{
    int b = 0, g = 0, r = 0;
    bool operator==(const Bgr&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Bgr& c)
{
    return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// Samples at `columns` and at `tops` (counted from the top, as people count
// rows; the row source counts them from the bottom).
std::vector<Bgr> Sampled(const std::vector<unsigned char>& file, const SampleQuality& quality,
                         std::vector<DWORD> tops, std::vector<DWORD> columns)
{
    CStreamingRowSource source(file);
    std::string error;
    EXPECT_TRUE(source.Open(error)) << error;
    source.SetQuality(quality);
    std::vector<DWORD> rows;
    for (DWORD top : tops)
        rows.push_back(source.GetHeight() - 1 - top);
    std::vector<BYTE> bgr;
    EXPECT_TRUE(source.Sample(rows, columns, bgr, error)) << error;
    std::vector<Bgr> out;
    for (size_t i = 0; i + 2 < bgr.size(); i += 3)
        out.push_back({bgr[i], bgr[i + 1], bgr[i + 2]});
    return out;
}

std::vector<DWORD> Every(DWORD step, DWORD size)
{
    std::vector<DWORD> v;
    for (DWORD p = 0; p < size; p += step)
        v.push_back(p);
    return v;
}

const SampleQuality kArea{SampleMode::Area, std::nullopt};

TEST(AreaSampling, CheckerboardAveragesToItsMeanInLinearLight)
{
    struct Case
    {
        Rgba a, b;
        Bgr mean; // the mean of the stored values would be darker: 128 where this is 188
    };
    const Case cases[] = {
        {{255, 255, 255}, {0, 0, 0}, {188, 188, 188}},
        {{255, 0, 0}, {0, 0, 255}, {188, 0, 188}},
        {{200, 100, 0}, {0, 100, 200}, {146, 100, 146}},
    };
    for (const Case& c : cases) {
        const Picture board =
            Painted(16, 12, [&](int x, int y) { return (x + y) % 2 == 0 ? c.a : c.b; });
        const std::vector<Bgr> cells =
            Sampled(EncodePng(board, PngKind::Rgb), kArea, Every(4, 12), Every(4, 16));
        ASSERT_EQ(cells.size(), 12u);
        for (const Bgr& cell : cells)
            EXPECT_EQ(cell, c.mean);
    }
}

TEST(AreaSampling, CellOfOneColourKeepsItExactly)
{
    // Every level, in two-pixel cells: the trip through linear light and
    // back must not move any of them.
    const Picture greys = Painted(512, 3, [](int x, int) {
        const auto v = static_cast<std::uint8_t>(x / 2);
        return Rgba{v, static_cast<std::uint8_t>(255 - v), v};
    });
    const std::vector<Bgr> cells =
        Sampled(EncodePng(greys, PngKind::Rgb), kArea, {0}, Every(2, 512));
    ASSERT_EQ(cells.size(), 256u);
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(cells[v], (Bgr{v, 255 - v, v})) << "level " << v;
}

TEST(AreaSampling, CellsEndAtTheNextSampleOrTheEdge)
{
    // Columns 0-3 black, 4-5 red; rows 0-1 as they are, row 2 green.
    const Picture p = Painted(6, 3, [](int x, int top) {
        if (top == 2)
            return Rgba{0, 255, 0};
        return x < 4 ? Rgba{0, 0, 0} : Rgba{255, 0, 0};
    });
    // The last column cell holds only the picture's two red columns, the
    // last row cell only the green row; the rows come in any order, and a
    // sample given twice shares its cell.
    const std::vector<Bgr> cells = Sampled(EncodePng(p, PngKind::Rgb), kArea, {2, 0, 0}, {0, 4});
    const std::vector<Bgr> expected = {
        {0, 255, 0}, {0, 255, 0}, // row 2
        {0, 0, 0},   {0, 0, 255}, // rows 0-1
        {0, 0, 0},   {0, 0, 255},
    };
    EXPECT_EQ(cells, expected);
}

TEST(AreaSampling, CropsAreAveragedInsideTheirRectangle)
{
    // A white frame one pixel wide around a black picture: cropped away, it
    // must not lighten the edge cells.
    const Picture p = Painted(10, 10, [](int x, int y) {
        const bool frame = x == 0 || y == 0 || x == 9 || y == 9;
        return frame ? Rgba{255, 255, 255} : Rgba{0, 0, 0};
    });
    const std::vector<unsigned char> png = EncodePng(p, PngKind::Rgb);
    CStreamingRowSource source(png);
    std::string error;
    ASSERT_TRUE(source.Open(error)) << error;
    ASSERT_TRUE(source.Crop(1, 1, 9, 9));
    source.SetQuality(kArea);
    std::vector<BYTE> bgr;
    const std::vector<DWORD> at = {7, 3};
    ASSERT_TRUE(source.Sample(at, std::vector<DWORD>{0, 4}, bgr, error)) << error;
    EXPECT_EQ(bgr, std::vector<BYTE>(12, 0));
}

TEST(AreaSampling, RowsArriveInOrderAndTheReceiverCanStop)
{
    // Stored on its side, the picture's shown rows are complete only at the end.
    JpegOptions sideways;
    sideways.exifOrientation = 6;
    for (const auto& file :
         {EncodePng(PhotoLike(40, 30), PngKind::Rgb), EncodeJpeg(PhotoLike(40, 30), sideways)}) {
        CStreamingRowSource source(file);
        std::string error;
        ASSERT_TRUE(source.Open(error)) << error;
        source.SetQuality(kArea);
        std::vector<DWORD> rows;
        for (DWORD y = source.GetHeight(); y >= 4; y -= 4)
            rows.push_back(y - 1);
        const std::vector<DWORD> columns = Every(4, source.GetWidth());
        std::vector<BYTE> all;
        ASSERT_TRUE(source.Sample(rows, columns, all, error)) << error;

        std::vector<size_t> order;
        std::vector<BYTE> streamed;
        ASSERT_TRUE(source.SampleRows(
            rows, columns,
            [&](size_t i, const BYTE* bgr) {
                order.push_back(i);
                streamed.insert(streamed.end(), bgr, bgr + columns.size() * 3);
                return true;
            },
            error));
        EXPECT_EQ(streamed, all);
        EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
        EXPECT_EQ(order.size(), rows.size());

        size_t calls = 0;
        error = "untouched";
        EXPECT_FALSE(source.SampleRows(
            rows, columns, [&](size_t, const BYTE*) { return ++calls < 2; }, error));
        EXPECT_EQ(calls, 2u);
        EXPECT_EQ(error, "untouched");
    }
}

// Pixels of the picture as the decoder shows them, decoded in full.
Picture FullDecode(const std::vector<unsigned char>& file)
{
    CStreamingRowSource source(file);
    std::string error;
    EXPECT_TRUE(source.Open(error)) << error;
    const DWORD w = source.GetWidth(), h = source.GetHeight();
    std::vector<DWORD> rows(h), columns(w);
    std::iota(rows.begin(), rows.end(), 0);
    std::iota(columns.begin(), columns.end(), 0);
    std::vector<BYTE> bgr;
    EXPECT_TRUE(source.Sample(rows, columns, bgr, error)) << error;
    return Painted(static_cast<int>(w), static_cast<int>(h), [&](int x, int top) {
        const BYTE* p = bgr.data() + ((static_cast<size_t>(h) - 1 - top) * w + x) * 3;
        return Rgba{p[2], p[1], p[0]};
    });
}

TEST(AreaSampling, JpegDecodedSmallerAgreesWithItsFullDecode)
{
    // Cells of 8 to 24 pixels let the decoder shrink the picture by up to
    // eight; the averages must agree with those of every decoded pixel,
    // upright pictures and pictures stored on their side alike.
    const Picture photo = PhotoLike(192, 128, 5);
    for (int orientation : {1, 3, 6, 8}) {
        JpegOptions options;
        options.exifOrientation = orientation;
        const std::vector<unsigned char> jpeg = EncodeJpeg(photo, options);
        const Picture shown = FullDecode(jpeg);
        const std::vector<unsigned char> png = EncodePng(shown, PngKind::Rgb);
        for (DWORD step : {8u, 13u, 24u}) {
            const auto tops = Every(step, static_cast<DWORD>(shown.height));
            const auto columns = Every(step, static_cast<DWORD>(shown.width));
            const std::vector<Bgr> reduced = Sampled(jpeg, kArea, tops, columns);
            const std::vector<Bgr> full = Sampled(png, kArea, tops, columns);
            ASSERT_EQ(reduced.size(), full.size());
            int worst = 0;
            for (size_t i = 0; i < full.size(); ++i) {
                worst = std::max({worst, std::abs(reduced[i].b - full[i].b),
                                  std::abs(reduced[i].g - full[i].g),
                                  std::abs(reduced[i].r - full[i].r)});
            }
            EXPECT_LE(worst, 5) << "orientation " << orientation << ", cells of " << step;
        }
    }
}

// Records the size the decoder gives the sink.
class SizeSink : public CPictureSink
{
public:
    DWORD width = 0, height = 0;
    bool Begin(DWORD w, DWORD h, bool, bool, std::string&) override
    {
        width = w;
        height = h;
        return true;
    }
    bool WantsRow(DWORD) const override { return false; }
    RowBuffers Row(DWORD) override { return {}; }
    void RowDone(DWORD) override {}
};

TEST(JpegReduction, TheSinkGetsTheSmallestSizeWithinTheReductionAllowed)
{
    struct Case
    {
        int orientation;
        double maxReduction;
        DWORD width, height; // as the sink sees them
    };
    const Case cases[] = {
        {1, 1.0, 200, 120}, {1, 8.0, 25, 15}, {1, 100.0, 25, 15},
        {1, 4.0, 50, 30},   {1, 3.0, 75, 45}, // 3/8, the largest reduction not above 3
        {1, 1.5, 150, 90},  {6, 8.0, 15, 25}, {8, 2.0, 60, 100},
    };
    const std::vector<unsigned char> plain = EncodeJpeg(PhotoLike(200, 120, 2));
    for (const Case& c : cases) {
        JpegOptions options;
        options.exifOrientation = c.orientation;
        const std::vector<unsigned char> jpeg =
            c.orientation == 1 ? plain : EncodeJpeg(PhotoLike(200, 120, 2), options);
        CPictureDecoder::Options decode;
        decode.maxReduction = c.maxReduction;
        SizeSink sink;
        const CPictureDecoder::Result result = CPictureDecoder::DecodeMemory(jpeg, sink, decode);
        EXPECT_TRUE(result.ok) << result.error;
        EXPECT_EQ(sink.width, c.width) << c.orientation << " " << c.maxReduction;
        EXPECT_EQ(sink.height, c.height) << c.orientation << " " << c.maxReduction;
        // The picture's own size is what the caller learns.
        EXPECT_EQ(result.width, c.orientation >= 5 ? 120u : 200u);
    }
}

TEST(AlphaBlend, PartlyTransparentPixelsAreLaidOverTheBackground)
{
    // Columns: opaque red, half-transparent red, fully transparent red.
    const Picture p = Painted(3, 1, [](int x, int) {
        return Rgba{255, 0, 0, static_cast<std::uint8_t>(x == 0 ? 255 : x == 1 ? 128 : 0)};
    });
    struct Case
    {
        const char* what;
        SampleQuality quality;
        std::vector<Bgr> expected;
    };
    const COLORREF blue = RGB(0, 0, 255);
    const std::vector<Bgr> blended = {{0, 0, 255}, {127, 0, 128}, {255, 0, 0}};
    const Case cases[] = {
        {"point", {SampleMode::Point, blue}, blended},
        {"area", {SampleMode::Area, blue}, blended},
        // Without blending a pixel's stored colour is taken whatever its alpha.
        {"none", {SampleMode::Point, std::nullopt}, {{0, 0, 255}, {0, 0, 255}, {0, 0, 255}}},
    };
    const std::vector<unsigned char> png = EncodePng(p, PngKind::Rgba);
    for (const Case& c : cases)
        EXPECT_EQ(Sampled(png, c.quality, {0}, {0, 1, 2}), c.expected) << c.what;
}

// An uncompressed 8-bit RGBA TIFF of one row; `associated` says the colours
// are stored multiplied by their alpha.
std::vector<unsigned char> RgbaTiff(const std::vector<Rgba>& row, bool associated)
{
    std::vector<unsigned char> t = {'I', 'I', 42, 0, 0, 0, 0, 0}; // the directory's place follows
    for (const Rgba& p : row)
        t.insert(t.end(), {p.r, p.g, p.b, p.a});
    const auto bits = static_cast<std::uint32_t>(t.size());
    t.insert(t.end(), {8, 0, 8, 0, 8, 0, 8, 0});
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            t.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    const std::uint32_t width = static_cast<std::uint32_t>(row.size());
    const std::uint32_t entries[][3] = {
        {256, 3, width},
        {257, 3, 1},
        {258, 3, bits},
        {259, 3, 1},
        {262, 3, 2},
        {273, 4, 8},
        {277, 3, 4},
        {278, 3, 1},
        {279, 4, width * 4},
        {284, 3, 1},
        {338, 3, associated ? 1u : 2u},
    };
    const auto ifd = static_cast<std::uint32_t>(t.size());
    for (int i = 0; i < 4; ++i)
        t[4 + i] = static_cast<unsigned char>(ifd >> (8 * i));
    put(static_cast<std::uint32_t>(std::size(entries)), 2);
    for (const auto& e : entries) {
        put(e[0], 2);
        put(e[1], 2);
        put(e[0] == 258 ? 4 : 1, 4);
        put(e[2], 4);
    }
    put(0, 4);
    return t;
}

TEST(AlphaBlend, PremultipliedColoursAreNotDarkenedTwice)
{
    // Half-transparent red stored both ways blends to the same colour.
    const Bgr blended{127, 0, 128};
    for (const SampleMode mode : {SampleMode::Point, SampleMode::Area}) {
        const SampleQuality quality{mode, RGB(0, 0, 255)};
        EXPECT_EQ(Sampled(RgbaTiff({{255, 0, 0, 128}}, false), quality, {0}, {0}),
                  std::vector<Bgr>{blended});
        EXPECT_EQ(Sampled(RgbaTiff({{128, 0, 0, 128}}, true), quality, {0}, {0}),
                  std::vector<Bgr>{blended});
    }
}

TEST(AlphaBlend, BlendsBeforeAveraging)
{
    // A transparent black pixel shows the white background; beside it an
    // opaque black one: the cell is their mean, not black.
    const Picture p = Painted(2, 1, [](int x, int) {
        return Rgba{0, 0, 0, static_cast<std::uint8_t>(x == 0 ? 0 : 255)};
    });
    const std::vector<Bgr> cells =
        Sampled(EncodePng(p, PngKind::Rgba), {SampleMode::Area, RGB(255, 255, 255)}, {0}, {0});
    EXPECT_EQ(cells, (std::vector<Bgr>{{188, 188, 188}}));
}

} // namespace

TEST(AreaSampling, DecodedPictureAveragesAsItsFileDoes)
{
    // The window samples its decoded picture; the converter streams the
    // file. Both must give the same cells, whatever order the rows come in.
    const Picture p = Painted(37, 23, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(x * 7 + y), static_cast<std::uint8_t>(y * 11),
                    static_cast<std::uint8_t>((x * y) % 256)};
    });
    const std::vector<unsigned char> png = EncodePng(p, PngKind::Rgb);
    const CxImage image(png, 0);
    ASSERT_TRUE(image.IsValid());
    struct Grid
    {
        std::vector<DWORD> rows, columns; // rows counted from the bottom
    };
    const Grid grids[] = {
        {{22, 17, 12, 7, 2}, {0, 5, 10, 15, 20, 25, 30, 35}},
        {{0, 22, 22, 11}, {36, 3, 3}},
        {{22}, {0}},
    };
    for (const Grid& g : grids) {
        CStreamingRowSource streamed(png);
        std::string error;
        ASSERT_TRUE(streamed.Open(error)) << error;
        streamed.SetQuality(kArea);
        std::vector<BYTE> fromFile, fromPicture;
        ASSERT_TRUE(streamed.Sample(g.rows, g.columns, fromFile, error)) << error;
        CImageRowSource decoded(image, SampleMode::Area);
        ASSERT_TRUE(decoded.Sample(g.rows, g.columns, fromPicture, error)) << error;
        EXPECT_EQ(fromPicture, fromFile);
        // and area samples are not the points
        CImageRowSource points(image);
        std::vector<BYTE> atPoints;
        ASSERT_TRUE(points.Sample(g.rows, g.columns, atPoints, error));
        if (g.columns.size() > 1) {
            EXPECT_NE(atPoints, fromPicture);
        }
    }
}
