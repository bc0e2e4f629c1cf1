// The skinned controls on a screen of two and three device pixels per
// logical pixel: drawn from the artwork for the scale, hit where a user
// points in logical pixels, drawn again when the window moves to a screen
// of another scale; and the cursor drawn for the screen.

#include "controls/SkinSlider.h"

#include "platform/gdi/GdiSystem.h"
#include "res/ResourceIds.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/SkinBitmap.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using platform::TestHarness;

// Device pixel (x, y) of the window's top-level surface.
COLORREF DevicePixel(TestHarness& h, const CWnd& wnd, int x, int y)
{
    const platform::Surface& s = h.SurfaceOf(wnd.m_hWnd);
    const std::uint32_t p = s.pixels[static_cast<size_t>(y) * s.PixelWidth() + x];
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

// Pixels of the slider's thumb on the screen that differ from the artwork.
int ThumbMismatches(TestHarness& h, CRecordingWnd& parent, CSkinSlider& slider, int scale)
{
    const Skin thumb = LoadScaledSkin(IDB_SLIDER_THUMB, scale);
    EXPECT_FALSE(thumb.pixels.empty());
    POINT at{slider.ThumbRect().left, slider.ThumbRect().top};
    slider.MapWindowPoints(&parent, &at, 1);
    int differing = 0;
    for (int y = 0; y < thumb.height; ++y)
        for (int x = 0; x < thumb.width; ++x)
            differing +=
                DevicePixel(h, parent, at.x * scale + x, at.y * scale + y) != thumb.At(x, y);
    return differing;
}

TEST(ScaledControls, SliderDrawsItsArtworkForTheScaleAndTakesPressesInLogicalPixels)
{
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        TestHarness h;
        h.Backend().SetScale(scale);
        CRecordingWnd parent;
        ASSERT_TRUE(parent.CreateTopLevel(CRect(100, 100, 400, 200)));
        const platform::Surface& surface = h.SurfaceOf(parent.m_hWnd);
        EXPECT_EQ(surface.width, 300);
        EXPECT_EQ(surface.PixelWidth(), 300 * scale);
        EXPECT_EQ(surface.PixelHeight(), 100 * scale);
        CSkinSlider slider;
        ASSERT_TRUE(slider.Create(CRect(10, 20, 156, 33), &parent, 10205));
        slider.SetRange(0, 120, FALSE);
        slider.SetPosition(44);
        h.Pump();
        if (scale > 1) {
            EXPECT_EQ(ThumbMismatches(h, parent, slider, scale), 0);
        }
        // A press on the track at logical x 73 lands on the same value.
        h.Press(slider, 73, 6);
        h.Release(slider, 73, 6);
        EXPECT_EQ(slider.SendMessage(TBM_GETPOS), 60);
    }
}

TEST(ScaledControls, WindowMovedToAScreenOfAnotherScaleIsDrawnAtIt)
{
    TestHarness h;
    CRecordingWnd parent;
    ASSERT_TRUE(parent.CreateTopLevel(CRect(100, 100, 400, 200)));
    CSkinSlider slider;
    ASSERT_TRUE(slider.Create(CRect(10, 20, 156, 33), &parent, 10205));
    slider.SetRange(0, 120, FALSE);
    slider.SetPosition(100);
    h.Pump();
    h.Backend().SetScale(2);
    h.Pump();
    EXPECT_EQ(h.SurfaceOf(parent.m_hWnd).PixelWidth(), 600);
    EXPECT_EQ(ThumbMismatches(h, parent, slider, 2), 0);
}

} // namespace

TEST(ScaledControls, CursorIsTheImageDrawnForTheScreenUnderThePointer)
{
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << "scale " << scale);
        TestHarness h;
        h.Backend().SetScale(scale);
        CRecordingWnd window;
        ASSERT_TRUE(window.CreateTopLevel(CRect(100, 100, 300, 200)));
        HCURSOR hand = platform::LoadCursorResource(IDC_LINK_HAND);
        window.onMessage = [&](UINT message, WPARAM, LPARAM, bool& handled) -> LRESULT {
            if (message != WM_SETCURSOR)
                return 0;
            ::SetCursor(hand);
            handled = true;
            return TRUE;
        };
        h.MoveTo(window, 50, 40);
        const auto& image = h.Backend().CurrentCursorImage();
        ASSERT_TRUE(image.has_value());
        EXPECT_EQ(image->scale, scale);
        EXPECT_EQ(image->width, 32 * scale);
        // The finger tip stays the hot spot.
        EXPECT_EQ(image->hotX, 5 * scale);
        EXPECT_EQ(image->hotY, 0);
        EXPECT_GT(image->argb[static_cast<size_t>(image->hotY) * image->width + image->hotX] >> 24,
                  127u);
    }
}

TEST(ScaledControls, WindowIconIsTheArtworkDrawnForItsScreen)
{
    // The program's icon holds 16, 24, 32 and 48 pixels; at scale s the
    // display gets them drawn s times larger, and keeps the plain sizes the
    // larger ones do not cover.
    auto widths = [](const std::vector<platform::IconImage>& images) {
        std::vector<int> w;
        for (const auto& i : images)
            w.push_back(i.width);
        std::sort(w.begin(), w.end());
        return w;
    };
    struct Case
    {
        int scale;
        std::vector<int> widths;
    };
    const Case cases[] = {
        {1, {16, 24, 32, 48}},
        {2, {16, 24, 32, 48, 64, 96}},
        {3, {16, 24, 32, 48, 72, 96, 144}},
    };
    HICON icon = platform::LoadIconResource(IDI_APP, 32, 32);
    ASSERT_NE(icon, nullptr);
    {
        TestHarness h;
        CRecordingWnd window;
        ASSERT_TRUE(window.CreateTopLevel(CRect(100, 100, 300, 200)));
        window.SetIcon(icon, TRUE);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "scale " << c.scale);
            h.Backend().SetScale(c.scale);
            h.Pump();
            const auto* top = h.Backend().TopLevel(h.NativeOf(window));
            ASSERT_NE(top, nullptr);
            EXPECT_EQ(widths(top->icons), c.widths);
        }
        // At scale 2 the 32-pixel image is the 16-pixel design drawn twice as
        // large, not the 32-pixel design of scale 1.
        const auto plain = platform::IconImagesOf(icon, 1);
        const auto doubled = platform::IconImagesOf(icon, 2);
        auto find = [](const std::vector<platform::IconImage>& images, int w) {
            return std::find_if(images.begin(), images.end(),
                                [w](const platform::IconImage& i) { return i.width == w; });
        };
        ASSERT_NE(find(plain, 32), plain.end());
        ASSERT_NE(find(doubled, 32), doubled.end());
        EXPECT_NE(find(plain, 32)->argb, find(doubled, 32)->argb);
    }

    // A window made on a scaled screen gets them from the start; one window
    // system at a time, so the first harness is gone by now.
    TestHarness scaled;
    scaled.Backend().SetScale(3);
    CRecordingWnd onScaled;
    ASSERT_TRUE(onScaled.CreateTopLevel(CRect(100, 100, 300, 200)));
    onScaled.SetIcon(icon, TRUE);
    EXPECT_EQ(widths(scaled.Backend().TopLevel(scaled.NativeOf(onScaled))->icons), cases[2].widths);
}
