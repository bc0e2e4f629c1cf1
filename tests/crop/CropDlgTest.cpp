// The crop dialog on the headless display: its size from the dialog font,
// its place over the main window, its children, its skin and title, the
// ways it ends and what it hands back, the close button's looks and the
// title band that drags it.

#include "crop/CropDlg.h"

#include "core/picture/CxImage.h"
#include "platform/afx/WinApp.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/SkinBitmap.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

using fixtures::Rgba;
using platform::TestHarness;

// The main window's place on the screen, and the dialog's size there.
const CRect kOwnerRect(100, 80, 820, 620);
constexpr int kW = 474, kH = 416;

// Gives the dialog access to its children, as a user sees them.
class CTestCropDlg : public CCropDlg
{
public:
    CCropView& View() { return m_view; }
    CSkinButton& CropButton() { return m_cropButton; }
    CSkinButton& CancelButton() { return m_cancelButton; }
    CSkinButton& CloseButton() { return m_closeButton; }
};

// Whether the button shows bitmap `id` in its first `columns` columns (all
// of them by default; a caption covers the middle).
testing::AssertionResult ShowsBitmap(const TestHarness& h, const CWnd& button, UINT id,
                                     int columns = 0)
{
    const Skin skin = LoadSkin(id);
    if (skin.pixels.empty())
        return testing::AssertionFailure() << "bitmap " << id << " did not load";
    for (int y = 0; y < skin.height; ++y)
        for (int x = 0; x < (columns > 0 ? columns : skin.width); ++x)
            if (h.Pixel(button, x, y) != skin.At(x, y))
                return testing::AssertionFailure() << "pixel (" << x << ", " << y << ") differs";
    return testing::AssertionSuccess();
}

class CropDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(owner.CreateTopLevel(kOwnerRect));
        // The dialog has no parent: like the program's, it finds the main window.
        app.m_pMainWnd = &owner;
        // 800 x 600 shows as 421 x 316 at (16, 0) of the 454 x 316 view.
        image = std::make_unique<CxImage>(
            fixtures::EncodePng(fixtures::PhotoLike(800, 600), fixtures::PngKind::Rgb),
            CXIMAGE_FORMAT_PNG);
        ASSERT_TRUE(image->IsValid());
        dialog.SetImage(image.get());
        dialog.SetAspect(800.0f, 600.0f);
    }

    // Runs the dialog modally, doing `action` once it is up.
    INT_PTR Run(std::function<void()> action)
    {
        h.WhenIdle(std::move(action));
        return dialog.DoModal();
    }

    void ClickCentre(const CWnd& wnd)
    {
        CRect rc;
        wnd.GetClientRect(&rc);
        h.Click(wnd, rc.Width() / 2, rc.Height() / 2);
    }

    TestHarness h;
    CWinApp app{"crop test"};
    CRecordingWnd owner;
    std::unique_ptr<CxImage> image;
    CTestCropDlg dialog;
};

TEST_F(CropDlgTest, SizedByItsFontCentredOverTheMainWindowWithItsChildren)
{
    ASSERT_TRUE(dialog.Create(CCropDlg::IDD));
    h.Pump();
    CRect window;
    dialog.GetWindowRect(&window);
    // 316 x 256 dialog units in the 8-point dialog font.
    EXPECT_EQ(window, CRect(223, 142, 223 + kW, 142 + kH));
    CRect client;
    dialog.GetClientRect(&client);
    EXPECT_EQ(client, CRect(0, 0, kW, kH));
    EXPECT_EQ(dialog.GetWindowText(), "Crop Image");
    EXPECT_EQ(dialog.GetStyle() & WS_CAPTION, 0u);
    EXPECT_NE(dialog.GetStyle() & WS_MINIMIZEBOX, 0u);

    struct Child
    {
        const char* what;
        CWnd& wnd;
        CRect rect; // dialog client coordinates
        int id;
    };
    const Child children[] = {
        {"view", dialog.View(), {10, 40, 464, 356}, 0},
        {"Cancel", dialog.CancelButton(), {290, 362, 394, 386}, IDCANCEL},
        {"Crop", dialog.CropButton(), {80, 362, 184, 386}, IDOK},
        {"close", dialog.CloseButton(), {444, 6, 460, 22}, CCropDlg::IDC_CLOSE},
    };
    for (const Child& c : children) {
        CRect rc;
        c.wnd.GetWindowRect(&rc);
        dialog.ScreenToClient(&rc);
        EXPECT_EQ(rc, c.rect) << c.what;
        EXPECT_EQ(c.wnd.GetDlgCtrlID(), c.id) << c.what;
    }
    EXPECT_EQ(dialog.CancelButton().GetText(), "Cancel");
    EXPECT_EQ(dialog.CropButton().GetText(), "Crop");
    EXPECT_EQ(dialog.CloseButton().GetText(), "");
    for (CSkinButton* b : {&dialog.CancelButton(), &dialog.CropButton(), &dialog.CloseButton()})
        EXPECT_FALSE(b->threeSlice);
    EXPECT_TRUE(ShowsBitmap(h, dialog.CropButton(), IDB_BAR_BUTTON_NORMAL, 20));
    EXPECT_TRUE(ShowsBitmap(h, dialog.CancelButton(), IDB_BAR_BUTTON_NORMAL, 20));
    EXPECT_TRUE(ShowsBitmap(h, dialog.CloseButton(), IDB_CLOSE_NORMAL));

    // The view: fitted, and locked to the picture's proportions.
    EXPECT_EQ(dialog.View().GetPictureRect(), CRect(16, 0, 437, 316));
    EXPECT_TRUE(dialog.View().IsAspectLocked());
    EXPECT_EQ(dialog.View().GetSelection(), CRect(26, 8, 427, 308));
}

TEST_F(CropDlgTest, SkinBandsAndTheDoubleTitle)
{
    ASSERT_TRUE(dialog.Create(CCropDlg::IDD));
    h.Pump();
    const Skin skin = LoadSkin(IDB_CROP_FACE);
    ASSERT_EQ(skin.width, 720);
    ASSERT_EQ(skin.height, 267);
    // The skin is the same across its width inside the border, so every
    // stretched row shows its source row's colour; the middle band's rows
    // all have the body's colour.
    const int x = 230; // clear of the title, the buttons and the view
    for (int y = 0; y < 40; ++y)
        EXPECT_EQ(h.Pixel(dialog, x, y), skin.At(360, y)) << "title band row " << y;
    for (int y = 40; y < kH - 40; ++y)
        EXPECT_EQ(h.Pixel(dialog, 5, y), skin.At(360, 70)) << "body row " << y;
    for (int y = kH - 40; y < kH; ++y)
        EXPECT_EQ(h.Pixel(dialog, x, y), skin.At(360, 227 + y - (kH - 40))) << "bottom row " << y;

    // The title: black from (18, 5), and a white copy a pixel right and down
    // that shows only below and right of the black strokes.
    auto luma = [](COLORREF c) { return (GetRValue(c) + GetGValue(c) + GetBValue(c)) / 3; };
    CRect dark(kW, kH, 0, 0), light(kW, kH, 0, 0);
    auto grow = [](CRect& box, int px, int py) {
        box.SetRect(std::min<int>(box.left, px), std::min<int>(box.top, py),
                    std::max<int>(box.right, px + 1), std::max<int>(box.bottom, py + 1));
    };
    // Inside the skin's border and above its accent line.
    for (int y = 3; y < 28; ++y) {
        for (int px = 3; px < 200; ++px) {
            const int l = luma(h.Pixel(dialog, px, y));
            if (l < 100)
                grow(dark, px, y);
            else if (l >= 250 && luma(skin.At(360, y)) < 245)
                grow(light, px, y);
        }
    }
    ASSERT_FALSE(dark.IsRectEmpty()) << "no black title";
    ASSERT_FALSE(light.IsRectEmpty()) << "no white title";
    EXPECT_GE(dark.left, 18);
    EXPECT_LE(dark.left, 20);
    EXPECT_GE(dark.top, 5);
    EXPECT_LE(dark.bottom, 25);
    EXPECT_GT(dark.Width(), 30) << "\"Crop Image\" is more than a letter";
    EXPECT_GE(light.left, dark.left + 1);
    EXPECT_GE(light.top, dark.top + 1);
    EXPECT_LE(light.right, dark.right + 1);
    EXPECT_LE(light.bottom, dark.bottom + 1);
}

TEST_F(CropDlgTest, EveryWayOutEndsWithItsResult)
{
    struct Case
    {
        const char* what;
        std::function<void(CTestCropDlg&)> action;
        INT_PTR result;
    };
    const Case cases[] = {
        {"Crop", [&](CTestCropDlg& d) { ClickCentre(d.CropButton()); }, IDOK},
        {"Enter", [&](CTestCropDlg&) { h.Key(VK_RETURN); }, IDOK},
        {"Cancel", [&](CTestCropDlg& d) { ClickCentre(d.CancelButton()); }, IDCANCEL},
        {"Escape", [&](CTestCropDlg&) { h.Key(VK_ESCAPE); }, IDCANCEL},
        {"close", [&](CTestCropDlg& d) { ClickCentre(d.CloseButton()); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        CTestCropDlg d;
        d.SetImage(image.get());
        d.SetAspect(800.0f, 600.0f);
        h.WhenIdle([&] { c.action(d); });
        EXPECT_EQ(d.DoModal(), c.result) << c.what;
        EXPECT_EQ(d.m_hWnd, nullptr) << c.what << ": the window is gone";
        // Accepted untouched: the first locked selection (26, 8, 427, 308) of
        // the view, in picture pixels. Cancelled: nothing.
        const CRect expected = c.result == IDOK ? CRect(19, 15, 780, 584) : CRect(0, 0, 0, 0);
        EXPECT_EQ(d.GetCropRect(), expected) << c.what;
        EXPECT_TRUE(::IsWindowEnabled(owner.m_hWnd)) << c.what << ": the owner is back";
    }
}

TEST_F(CropDlgTest, CropHandsBackTheDraggedSelection)
{
    EXPECT_EQ(Run([&] {
                  // The bottom-right handle is at (427, 308, 435, 316) of the view;
                  // pulled in to (227, 158), then narrowed to the picture's 4 : 3.
                  CCropView& view = dialog.View();
                  h.MoveTo(view, 431, 312);
                  h.Press(view, 431, 312);
                  h.MoveTo(view, 227, 158);
                  h.Release(view, 227, 158);
                  h.WhenIdle([&] { ClickCentre(dialog.CropButton()); });
              }),
              IDOK);
    EXPECT_EQ(dialog.View().GetSelection(), CRect(26, 8, 226, 158));
    // That of the picture shown at (16, 0, 437, 316).
    EXPECT_EQ(dialog.GetCropRect(), CRect(19, 15, 399, 300));
}

TEST_F(CropDlgTest, WithoutProportionsTheSelectionIsSquare)
{
    CTestCropDlg d;
    d.SetImage(image.get());
    ASSERT_TRUE(d.Create(CCropDlg::IDD));
    const CRect s = d.View().GetSelection();
    EXPECT_LE(std::abs(s.Width() - s.Height()), 1) << "10 : 10 up to truncation";
}

TEST_F(CropDlgTest, CloseButtonDarkensUnderThePointerAndLightensWhenPressed)
{
    ASSERT_TRUE(dialog.Create(CCropDlg::IDD));
    CSkinButton& close = dialog.CloseButton();
    h.MoveTo(close, 8, 8);
    EXPECT_TRUE(ShowsBitmap(h, close, IDB_CLOSE_DARKER));
    h.Press(close, 8, 8);
    EXPECT_TRUE(ShowsBitmap(h, close, IDB_CLOSE_LIGHTER));
}

TEST_F(CropDlgTest, TitleBandDragsTheDialog)
{
    ASSERT_TRUE(dialog.Create(CCropDlg::IDD));
    h.Pump();
    CRect before;
    dialog.GetWindowRect(&before);
    // Just below the band, clear of the children: nothing moves.
    const POINT below = h.ScreenPoint(dialog, 200, 25);
    h.Drag(below.x, below.y, below.x + 40, below.y + 30);
    CRect rc;
    dialog.GetWindowRect(&rc);
    EXPECT_EQ(rc, before);

    const POINT band = h.ScreenPoint(dialog, 200, 24);
    h.Drag(band.x, band.y, band.x + 40, band.y + 30);
    dialog.GetWindowRect(&rc);
    before.OffsetRect(40, 30);
    EXPECT_EQ(rc, before);
}

} // namespace

// Dragged to a screen of another scale while open, the dialog (its face and
// the picture in its view) is drawn as one opened there is, not the 1×
// drawing enlarged.
TEST_F(CropDlgTest, MovedToAScreenOfAnotherScaleIsDrawnAsIfOpenedThere)
{
    ASSERT_TRUE(dialog.Create(CCropDlg::IDD));
    h.Pump();
    h.Backend().SetScale(2);
    h.Pump();

    CTestCropDlg openedThere;
    openedThere.SetImage(image.get());
    openedThere.SetAspect(800.0f, 600.0f);
    ASSERT_TRUE(openedThere.Create(CCropDlg::IDD));
    h.Pump();

    const platform::Surface& moved = h.SurfaceOf(dialog.m_hWnd);
    const platform::Surface& fresh = h.SurfaceOf(openedThere.m_hWnd);
    ASSERT_EQ(moved.PixelWidth(), 2 * kW);
    ASSERT_EQ(fresh.PixelWidth(), 2 * kW);
    ASSERT_EQ(moved.pixels.size(), fresh.pixels.size());
    size_t differing = 0;
    for (size_t i = 0; i < moved.pixels.size(); ++i)
        differing += moved.pixels[i] != fresh.pixels[i];
    EXPECT_EQ(differing, 0u);
    openedThere.DestroyWindow();
}
