// The thumbnail panel on the headless display: where the picture lands, the
// redraw timer, crops from the file, and what a bad file shows.

#include "app/ImagePanel.h"

#include "core/picture/CxImage.h"
#include "core/picture/PictureDecoder.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <thread>

namespace {

using fixtures::Picture;
using fixtures::Rgba;
using fixtures::Solid;
using platform::TestHarness;

constexpr COLORREF kGrey = RGB(230, 230, 230);
constexpr Rgba kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kYellow{255, 255, 0};

COLORREF ToColorRef(Rgba c)
{
    return RGB(c.r, c.g, c.b);
}

// Red, blue / green, yellow quarters: any stretch, shift or flip shows.
Picture Quarters(int width, int height)
{
    return fixtures::Painted(width, height, [&](int x, int y) {
        return y < height / 2 ? (x < width / 2 ? kRed : kBlue) : (x < width / 2 ? kGreen : kYellow);
    });
}

class ImagePanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(parent.CreateTopLevel(CRect(100, 100, 400, 400)));
        // The main window's place for it: a 153 × 140 client area.
        ASSERT_TRUE(panel.Create(CRect(20, 20, 173, 160), &parent));
    }

    std::string WritePng(const std::string& name, const Picture& p)
    {
        return dir.Write(name, fixtures::EncodePng(p, fixtures::PngKind::Rgb));
    }

    // Everything outside `r` is the grey ground; inside, four quarters of
    // the given colours (the pixels next to the dividing lines may go either way).
    testing::AssertionResult ShowsQuartersIn(const CRect& r, Rgba tl = kRed, Rgba tr = kBlue,
                                             Rgba bl = kGreen, Rgba br = kYellow)
    {
        CRect client;
        panel.GetClientRect(&client);
        const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
        for (int y = 0; y < client.Height(); ++y) {
            for (int x = 0; x < client.Width(); ++x) {
                COLORREF want;
                if (!r.PtInRect(CPoint(x, y)))
                    want = kGrey;
                else if (std::abs(x - midX) <= 1 || std::abs(y - midY) <= 1)
                    continue;
                else
                    want = ToColorRef(y < midY ? (x < midX ? tl : tr) : (x < midX ? bl : br));
                const COLORREF got = h.Pixel(panel, x, y);
                if (got != want)
                    return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is "
                                                       << std::hex << got << ", expected " << want;
            }
        }
        return testing::AssertionSuccess();
    }

    testing::AssertionResult ShowsOnlyGrey() { return ShowsQuartersIn(CRect(0, 0, 0, 0)); }

    // Handles messages until the worker's decode has been taken, as the
    // program's loop would.
    // What Crop Image does: the picture as the file holds it, decoded on the
    // worker when it must be, then cropped.
    void CropFromFile(int left, int top, int right, int bottom)
    {
        if (!panel.PrepareUncropped())
            WaitForDecode();
        panel.CropPicture(left, top, right, bottom);
    }
    void WaitForDecode()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (panel.Decoding() && std::chrono::steady_clock::now() < deadline) {
            h.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_FALSE(panel.Decoding()) << "the decode never ended";
    }

    TestHarness h;
    fixtures::TempDir dir;
    CRecordingWnd parent;
    CImagePanel panel;
};

TEST_F(ImagePanelTest, StartsAsGreyGround)
{
    EXPECT_EQ(panel.GetPicture(), nullptr);
    EXPECT_TRUE(panel.imagePath.empty());
    EXPECT_TRUE(panel.imageName.empty());
    EXPECT_TRUE(ShowsOnlyGrey());
}

TEST_F(ImagePanelTest, PictureIsFittedAndCentred)
{
    struct Case
    {
        int width, height;
        CRect drawn;
    };
    const Case cases[] = {
        {1000, 500, CRect(0, 32, 153, 108)},
        {500, 1000, CRect(41, 0, 111, 140)},
        {306, 280, CRect(0, 0, 153, 140)},
        {61, 41, CRect(46, 49, 107, 90)}, // odd margins: the halves are truncated
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        panel.LoadPicture(WritePng("q.png", Quarters(c.width, c.height)));
        ASSERT_NE(panel.GetPicture(), nullptr);
        panel.Render();
        EXPECT_TRUE(ShowsQuartersIn(c.drawn));
    }
}

TEST_F(ImagePanelTest, SamplePictureIsDrawnUnscaledOnWhite)
{
    const std::string path = std::string(VARNOLITE_SOURCE_DIR) + "/res/sample.png";
    panel.LoadPicture(path);
    WaitForDecode();
    panel.SetImageName("sample");
    panel.Render();
    ASSERT_NE(panel.GetPicture(), nullptr);
    EXPECT_EQ(panel.imagePath, path);
    EXPECT_EQ(panel.imageName, "sample");

    const CxImage& img = *panel.GetPicture();
    ASSERT_EQ(img.GetWidth(), 128u);
    ASSERT_EQ(img.GetHeight(), 94u);
    const CRect drawn(12, 23, 140, 117);
    int worst = 0;
    for (int y = 0; y < 140; ++y) {
        for (int x = 0; x < 153; ++x) {
            const COLORREF got = h.Pixel(panel, x, y);
            if (!drawn.PtInRect(CPoint(x, y))) {
                ASSERT_EQ(got, kGrey) << x << ", " << y;
                continue;
            }
            // The picture's own pixel, blended over the white ground by its alpha.
            const RGBQUAD q = img.GetPixelColor(x - drawn.left, 93 - (y - drawn.top), true);
            auto over = [&](int c) {
                return (c * q.rgbReserved + 255 * (255 - q.rgbReserved)) / 255;
            };
            worst = std::max({worst, std::abs(GetRValue(got) - over(q.rgbRed)),
                              std::abs(GetGValue(got) - over(q.rgbGreen)),
                              std::abs(GetBValue(got) - over(q.rgbBlue))});
        }
    }
    EXPECT_LE(worst, 1);
}

TEST_F(ImagePanelTest, TimerRedrawsEvery300Milliseconds)
{
    // The thumbnail shows as soon as the decode ends, without a tick.
    panel.LoadPicture(WritePng("q.png", Quarters(1000, 500)));
    WaitForDecode();
    EXPECT_TRUE(ShowsQuartersIn(CRect(0, 32, 153, 108)));

    // A change made to the borrowed picture shows at the next tick: its
    // left half, 500 x 500, red over green.
    panel.GetPicture()->Crop(0, 0, 500, 1000);
    h.AdvanceTime(299);
    EXPECT_TRUE(ShowsQuartersIn(CRect(0, 32, 153, 108)));
    h.AdvanceTime(1);
    EXPECT_TRUE(ShowsQuartersIn(CRect(6, 0, 146, 140), kRed, kRed, kGreen, kGreen));
}

TEST_F(ImagePanelTest, FailedLoadShowsTheKitsTextAndOnlyTheGround)
{
    panel.LoadPicture(WritePng("good.png", Quarters(1000, 500)));
    WaitForDecode();
    ASSERT_TRUE(ShowsQuartersIn(CRect(0, 32, 153, 108)));

    auto truncated = fixtures::EncodePng(Quarters(200, 100), fixtures::PngKind::Rgb);
    truncated.resize(truncated.size() / 2);
    const std::string bad[] = {
        dir.Write("notes.png", std::string("these are not pixels\n")),
        dir.Write("half.png", truncated), dir.path() + "missing.jpg",
        dir.path(), // a folder
    };
    for (const std::string& path : bad) {
        SCOPED_TRACE(path);
        const std::string kitText = CxImage(path, CXIMAGE_FORMAT_JPG).GetLastError();
        ASSERT_FALSE(kitText.empty());
        const size_t boxes = h.MessageBoxes().size();

        panel.LoadPicture(path);
        WaitForDecode();

        ASSERT_EQ(h.MessageBoxes().size(), boxes + 1);
        const auto& box = h.MessageBoxes().back();
        EXPECT_EQ(box.text, kitText);
        EXPECT_EQ(box.buttons, platform::MessageBoxButtons::Ok);
        EXPECT_EQ(panel.GetPicture(), nullptr);
        EXPECT_EQ(panel.imagePath, path); // kept, so Crop and Save still have a file
        h.AdvanceTime(300);
        EXPECT_TRUE(ShowsOnlyGrey());
    }
}

TEST_F(ImagePanelTest, CropStartsFromTheFileEachTime)
{
    const std::string path = WritePng("q.png", Quarters(1000, 500));
    panel.LoadPicture(path);
    panel.SetImageName("q");

    // Rows count from the top: the top right quarter is all blue.
    CropFromFile(500, 0, 1000, 250);
    ASSERT_NE(panel.GetPicture(), nullptr);
    EXPECT_EQ(panel.GetPicture()->GetWidth(), 500u);
    EXPECT_EQ(panel.GetPicture()->GetHeight(), 250u);
    const RGBQUAD corner = panel.GetPicture()->GetPixelColor(0, 0, true);
    EXPECT_EQ(RGB(corner.rgbRed, corner.rgbGreen, corner.rgbBlue), ToColorRef(kBlue));

    // A second crop does not build on the first.
    CropFromFile(0, 250, 500, 500);
    ASSERT_NE(panel.GetPicture(), nullptr);
    EXPECT_EQ(panel.GetPicture()->GetWidth(), 500u);
    EXPECT_EQ(panel.GetPicture()->GetHeight(), 250u);
    const RGBQUAD green = panel.GetPicture()->GetPixelColor(10, 10, true);
    EXPECT_EQ(RGB(green.rgbRed, green.rgbGreen, green.rgbBlue), ToColorRef(kGreen));

    // It reads the file as it is now.
    WritePng("q.png", Solid(300, 200, kYellow));
    CropFromFile(0, 0, 100, 50);
    ASSERT_NE(panel.GetPicture(), nullptr);
    EXPECT_EQ(panel.GetPicture()->GetWidth(), 100u);
    EXPECT_EQ(panel.GetPicture()->GetHeight(), 50u);
    panel.Render();
    EXPECT_EQ(h.Pixel(panel, 76, 70), ToColorRef(kYellow));
    EXPECT_EQ(panel.imageName, "q");
    EXPECT_TRUE(h.MessageBoxes().empty());

    // The file gone: the kit's text, no picture, the path kept.
    std::filesystem::remove(path);
    const std::string kitText = CxImage(path, CXIMAGE_FORMAT_JPG).GetLastError();
    CropFromFile(0, 0, 100, 50);
    ASSERT_EQ(h.MessageBoxes().size(), 1u);
    EXPECT_EQ(h.MessageBoxes()[0].text, kitText);
    EXPECT_EQ(panel.GetPicture(), nullptr);
    EXPECT_EQ(panel.imagePath, path);
}

// While the full decode waits, the first page's pass over the file brings
// the thumbnail: the panel never looks like a failed load for a picture that
// loads, and the decoded picture, when it takes over, changes no pixel.
TEST_F(ImagePanelTest, FirstPagesPassShowsTheThumbnailTheDecodeWillShow)
{
    const fixtures::Picture wide = fixtures::PhotoLike(1000, 500, 3);
    const fixtures::Picture tall = fixtures::PhotoLike(97, 389, 4);
    auto translucent = fixtures::PhotoLike(61, 41, 5);
    for (size_t i = 0; i < translucent.pixels.size(); ++i)
        translucent.pixels[i].a = static_cast<unsigned char>(i * 7 % 256);
    fixtures::JpegOptions turned;
    turned.exifOrientation = 6;
    const std::string files[] = {
        dir.Write("wide.png", fixtures::EncodePng(wide, fixtures::PngKind::Rgb)),
        dir.Write("tall.jpg", fixtures::EncodeJpeg(tall)),
        dir.Write("turned.jpg", fixtures::EncodeJpeg(wide, turned)),
        dir.Write("translucent.png", fixtures::EncodePng(translucent, fixtures::PngKind::Rgba)),
        dir.Write("interlaced.png", fixtures::EncodePng(tall, fixtures::PngKind::Rgba, true)),
        dir.Write("palette.png",
                  fixtures::EncodePng(wide, fixtures::PngKind::PaletteWithTransparency)),
    };
    auto shot = [&] {
        std::vector<COLORREF> pixels;
        for (int y = 0; y < 140; ++y)
            for (int x = 0; x < 153; ++x)
                pixels.push_back(h.Pixel(panel, x, y));
        return pixels;
    };
    for (const std::string& path : files) {
        SCOPED_TRACE(path);
        panel.LoadPicture(path, CPictureLoader::Begin::Held);
        panel.Render();
        ASSERT_TRUE(ShowsOnlyGrey());

        // A page samples a few rows and columns, as the first page does.
        std::string error;
        std::unique_ptr<CRowSource> source = panel.PictureSource(error);
        ASSERT_NE(source, nullptr) << error;
        const DWORD rows[] = {source->GetHeight() - 1, source->GetHeight() / 2};
        const DWORD columns[] = {0, source->GetWidth() / 3};
        ASSERT_TRUE(source->SampleRows(
            rows, columns, [](size_t, const BYTE*) { return true; }, error))
            << error;
        ASSERT_EQ(panel.ReadyPicture(), nullptr) << "the decode did not wait";
        h.Pump(); // the pass posts its thumbnail
        const std::vector<COLORREF> thumbnail = shot();

        panel.StartDecode();
        WaitForDecode();
        ASSERT_NE(panel.ReadyPicture(), nullptr);
        panel.Render();
        const std::vector<COLORREF> decoded = shot();
        ASSERT_NE(decoded[70 * 153 + 76], kGrey) << "the decoded picture is not drawn";
        size_t differing = 0;
        for (size_t i = 0; i < decoded.size(); ++i)
            differing += thumbnail[i] != decoded[i];
        EXPECT_EQ(differing, 0u) << "pixels of the thumbnail that the decoded picture changed";
    }
}

// A copy that keeps the size and modification time of the file it replaces
// (cp -p, rsync -t, a restored backup) is still a new picture for the crop.
TEST_F(ImagePanelTest, CropSeesAFileReplacedUnderTheSameSizeAndTime)
{
    // Uncompressed, so both pictures make files of one size.
    auto bmp = [](Rgba c) {
        constexpr int kSide = 30, kRow = (kSide * 3 + 3) & ~3, kSize = 54 + kRow * kSide;
        std::vector<unsigned char> b(kSize, 0);
        auto put32 = [&](size_t at, std::uint32_t v) {
            for (int i = 0; i < 4; ++i)
                b[at + i] = static_cast<unsigned char>(v >> (8 * i));
        };
        b[0] = 'B';
        b[1] = 'M';
        put32(2, kSize);
        put32(10, 54);
        put32(14, 40);
        put32(18, kSide);
        put32(22, kSide);
        b[26] = 1;
        b[28] = 24;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                unsigned char* p = &b[54 + static_cast<size_t>(y) * kRow + x * 3];
                p[0] = c.b;
                p[1] = c.g;
                p[2] = c.r;
            }
        return b;
    };
    const std::vector<unsigned char> oldBytes = bmp(kBlue);
    const std::vector<unsigned char> newBytes = bmp(kGreen);
    const timespec past{std::time(nullptr) - 3600, 123456789};
    auto setTimes = [&](const std::string& path) {
        const timespec times[2] = {past, past};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    };
    struct Case
    {
        const char* name;
        std::function<void(const std::string& path)> replace;
    };
    const Case cases[] = {
        {"written over in place",
         [&](const std::string& path) {
             dir.Write("pic.bmp", newBytes);
             setTimes(path);
         }},
        {"another file renamed over it",
         [&](const std::string& path) {
             const std::string other = dir.Write("other.bmp", newBytes);
             setTimes(other);
             ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("pic.bmp", oldBytes);
        setTimes(path);
        // Past the clock tick the file was written in, so its times can be trusted.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        panel.LoadPicture(path);
        WaitForDecode();
        ASSERT_NE(panel.GetPicture(), nullptr);

        c.replace(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!panel.PrepareUncropped())
            WaitForDecode();
        const CxImage* uncropped = panel.UncroppedPicture();
        ASSERT_NE(uncropped, nullptr);
        const RGBQUAD q = uncropped->GetPixelColor(15, 15, false);
        EXPECT_EQ(RGB(q.rgbRed, q.rgbGreen, q.rgbBlue), ToColorRef(kGreen));
    }
}

} // namespace

namespace {

// The picture of load `number` once it is there, waiting up to `limit`.
std::unique_ptr<CxImage> TakeWithin(CPictureLoader& loader, unsigned number,
                                    std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        if (std::unique_ptr<CxImage> picture = loader.Take(number))
            return picture;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return nullptr;
}

// A held decode waits for Release, or for the hold limit when nothing
// releases it (no preview to show the first page, say).
TEST(PictureLoader, HeldDecodeBeginsWhenReleasedOrAtTheHoldLimit)
{
    TestHarness h;
    CRecordingWnd window;
    ASSERT_TRUE(window.CreateTopLevel(CRect(0, 0, 50, 50)));
    fixtures::TempDir dir;
    const std::string path =
        dir.Write("small.png", fixtures::EncodePng(Solid(8, 6, kRed), fixtures::PngKind::Rgb));
    CPictureLoader loader;

    const unsigned held =
        loader.Start(path, window.GetSafeHwnd(), WM_APP, CPictureLoader::Begin::Held);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(loader.Take(held), nullptr) << "decoded before it was released";
    loader.Release();
    std::unique_ptr<CxImage> picture = TakeWithin(loader, held, std::chrono::seconds(5));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), 8u);

    const auto start = std::chrono::steady_clock::now();
    const unsigned forgotten =
        loader.Start(path, window.GetSafeHwnd(), WM_APP, CPictureLoader::Begin::Held);
    ASSERT_NE(TakeWithin(loader, forgotten, CPictureLoader::kHoldLimit * 3), nullptr);
    EXPECT_GE(std::chrono::steady_clock::now() - start, CPictureLoader::kHoldLimit);

    // Cancelled while held (here by closing), it winds up at once.
    const auto closed = std::chrono::steady_clock::now();
    {
        CPictureLoader closing;
        closing.Start(path, window.GetSafeHwnd(), WM_APP, CPictureLoader::Begin::Held);
    }
    h.Pump();
    EXPECT_LT(std::chrono::steady_clock::now() - closed, CPictureLoader::kHoldLimit);
}

} // namespace
