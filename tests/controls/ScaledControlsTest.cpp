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
