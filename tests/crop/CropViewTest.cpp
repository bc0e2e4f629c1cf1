// The crop selection view on the headless display, driven with the pointer:
// where the picture and the first selection land, moving and resizing by
// every handle with and without the aspect lock, the cursors, what it draws
// and the selection in picture pixels.

#include "crop/CropView.h"

#include "controls/BackBuffer.h"
#include "core/picture/CxImage.h"
#include "platform/afx/ClientDC.h"
#include "platform/afx/DC.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>

// Rectangles print as (left, top, right, bottom) in failures.
inline std::ostream& operator<<(std::ostream& out, const RECT& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using fixtures::Rgba;
using platform::SystemCursor;
using platform::TestHarness;

// The ground outside the picture, the handle fill and the picture's own colour differ from one
// another, so a sampled pixel tells which part was drawn there.
constexpr COLORREF kGround = RGB(230, 230, 230);
constexpr COLORREF kHandleFill = RGB(150, 200, 255);
constexpr Rgba kPictureColour{0, 128, 255};

// Goes through PNG encoding and CxImage decoding, the load path the program uses. EXPECT_TRUE is
// used because gtest's ASSERT macros can only be used in functions returning void.
std::unique_ptr<CxImage> Decode(const fixtures::Picture& picture,
                                fixtures::PngKind kind = fixtures::PngKind::Rgb)
{
    const std::vector<unsigned char> png = fixtures::EncodePng(picture, kind);
    auto image = std::make_unique<CxImage>(png, CXIMAGE_FORMAT_PNG);
    EXPECT_TRUE(image->IsValid()) << image->GetLastError();
    return image;
}

// GetImageRect reports through out-parameters; wrapping them in a CRect lets EXPECT_EQ compare and
// print them whole.
CRect ImageRectOf(const CCropView& view)
{
    int l = 0, t = 0, r = 0, b = 0;
    view.GetImageRect(l, t, r, b);
    return CRect(l, t, r, b);
}

// The centre of a handle square.
CPoint Centre(const CRect& handle)
{
    // Integer halves: an 8-wide handle starting at 52 has its centre at 56.
    return CPoint(handle.left + handle.Width() / 2, handle.top + handle.Height() / 2);
}

bool Near(COLORREF got, COLORREF want, int tolerance = 1)
{
    // A per-channel tolerance absorbs rounding in the blending.
    return std::abs(GetRValue(got) - GetRValue(want)) <= tolerance &&
           std::abs(GetGValue(got) - GetGValue(want)) <= tolerance &&
           std::abs(GetBValue(got) - GetBValue(want)) <= tolerance;
}

// RGB(50, 50, 50) at 120 of 255 over `under`.
COLORREF Dimmed(COLORREF under)
{
    // Integer blend of grey 50 at weight 120 over the channel, with +127 rounding to nearest. A
    // channel of 255 gives (255 × 135 + 6000 + 127) / 255 = 159, one of 0 gives 24, and one of 128
    // gives 91.
    auto mix = [](int c) { return static_cast<BYTE>((c * (255 - 120) + 50 * 120 + 127) / 255); };
    return RGB(mix(GetRValue(under)), mix(GetGValue(under)), mix(GetBValue(under)));
}

class CropViewTest : public testing::Test
{
protected:
    // The parent is a top-level recording window, so any messages the view sends it can be
    // counted.
    void SetUp() override { ASSERT_TRUE(parent.CreateTopLevel(CRect(50, 50, 650, 550))); }

    // The view with a client area of `width` x `height` at (20, 30) of the
    // parent, showing `image`, fitted; locked to its proportions if `lock`.
    void Show(const CxImage& image, int width, int height, bool lock)
    {
        // The image and its size are set before the window exists. Fitting comes before the lock,
        // so the lock replaces the fitted selection. Render and Pump then make the harness's
        // pixels show the drawn view.
        view.SetImage(&image, image.GetWidth(), image.GetHeight());
        ASSERT_TRUE(view.Create(CRect(20, 30, 20 + width, 30 + height), &parent, 0));
        view.FitImage();
        if (lock)
            view.SetAspect(static_cast<float>(image.GetWidth()),
                           static_cast<float>(image.GetHeight()));
        view.Render();
        h.Pump();
    }

    // A 400 x 300 picture in a 420 x 320 view: shown at its own size at
    // (10, 10, 410, 310); the first selection is (60, 47, 360, 273).
    void ShowStandard(bool lock)
    {
        picture = Decode(fixtures::Solid(400, 300, kPictureColour));
        Show(*picture, 420, 320, lock);
    }

    void Drag(CPoint from, CPoint to)
    {
        // Moving before pressing gives the view a hover position first. The midpoint move makes it
        // handle an intermediate position, not only the end point.
        h.MoveTo(view, from.x, from.y);
        h.Press(view, from.x, from.y);
        h.MoveTo(view, (from.x + to.x) / 2, (from.y + to.y) / 2);
        h.MoveTo(view, to.x, to.y);
        h.Release(view, to.x, to.y);
    }

    std::optional<SystemCursor> CursorAt(int x, int y)
    {
        // The cursor reported is the one the view set in response to this move.
        h.MoveTo(view, x, y);
        return h.Cursor();
    }

    // Declared first, the harness is constructed before the windows and, since members are
    // destroyed in reverse order, destroyed after them.
    TestHarness h;
    CRecordingWnd parent;
    CCropView view;
    std::unique_ptr<CxImage> picture;
};

// ---- fitting and the first selection -------------------------------------------------

TEST_F(CropViewTest, FitsCentresAndStartsTheSelections)
{
    // A picture size, then the expected shown rectangle, the first unlocked selection and the
    // selection once locked to the picture's proportions.
    struct Case
    {
        const char* what;
        int iw, ih;
        CRect shown, first, locked;
    };
    // All in a 400 x 300 view.
    const Case cases[] = {
        {"small: never enlarged",
         100,
         50,
         {150, 125, 250, 175},
         {162, 131, 238, 169},
         {166, 133, 234, 167}},
        {"wide: fitted to the width",
         1000,
         500,
         {0, 50, 400, 250},
         {50, 75, 350, 225},
         {16, 58, 384, 242}},
        {"tall: fitted to the height",
         500,
         1000,
         {125, 0, 275, 300},
         {143, 37, 257, 263},
         {133, 16, 267, 284}},
        {"tied: fitted to the height",
         800,
         600,
         {0, 0, 400, 300},
         {50, 37, 350, 263},
         {10, 8, 390, 292}},
    };
    // In every case the first selection is the shown rectangle inset by an eighth of its width and
    // height, truncated. For 100 × 50 at (150, 125) the insets are 12 and 6, giving (162, 131,
    // 238, 169). The locked selection stays centred at (200, 150).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto image = Decode(fixtures::Solid(c.iw, c.ih, kPictureColour));
        CCropView v;
        v.SetImage(image.get(), image->GetWidth(), image->GetHeight());
        ASSERT_TRUE(v.Create(CRect(20, 30, 420, 330), &parent, 0));
        v.FitImage();
        EXPECT_EQ(v.GetPictureRect(), c.shown);
        EXPECT_EQ(v.GetSelection(), c.first);
        EXPECT_FALSE(v.IsAspectLocked());

        v.SetAspect(static_cast<float>(c.iw), static_cast<float>(c.ih));
        EXPECT_TRUE(v.IsAspectLocked());
        EXPECT_EQ(v.GetSelection(), c.locked);
        EXPECT_EQ(v.GetPictureRect(), c.shown) << "the lock leaves the picture where it is";
        // The picture's proportions, up to truncation.
        const CRect s = v.GetSelection();
        // For the tied case 380 / 284 ≈ 1.338 against 800 / 600 ≈ 1.333, inside 0.01.
        EXPECT_NEAR(static_cast<double>(s.Width()) / s.Height(), static_cast<double>(c.iw) / c.ih,
                    0.01);
        // Each case's view is destroyed before the next one is created in the same parent.
        v.DestroyWindow();
    }
}

TEST_F(CropViewTest, ClearingTheLockKeepsTheSelection)
{
    ShowStandard(true);
    const CRect locked = view.GetSelection();
    // A zero width clears the lock, yet the locked selection stays as it was.
    view.SetAspect(0.0f, 3.0f);
    EXPECT_FALSE(view.IsAspectLocked());
    EXPECT_EQ(view.GetSelection(), locked);
    // Unlocked, the mid-edge handles work again.
    const auto handles = CCropView::LayOutHandles(locked);
    // The handles run counter-clockwise from top-left: 0 top-left, 1 left, 2 bottom-left, 3
    // bottom, 4 bottom-right, 5 right, 6 top-right, 7 top. Dragging handle 5 moves only the right
    // edge.
    Drag(Centre(handles[5]), CPoint(300, 150));
    EXPECT_EQ(view.GetSelection(), CRect(locked.left, locked.top, 300, locked.bottom));
}

// ---- picture pixels ---------------------------------------------------------------------

TEST(CropViewPicturePixels, WorkedFigures)
{
    struct Case
    {
        const char* what;
        CRect selection, shown;
        DWORD iw, ih;
        CRect expected;
    };
    // At a scale of 2, (110 − 10) × 2 = 200 and (310 − 10) × 2 = 600. In the second case the
    // product is taken before dividing: 332 × 1000 / 333 = 996 after truncation. The inverted
    // selection keeps its left past its right after conversion.
    const Case cases[] = {
        {"800 x 600 shown at (10, 20, 410, 320)",
         {110, 70, 310, 220},
         {10, 20, 410, 320},
         800,
         600,
         {200, 100, 600, 400}},
        {"1000 in 333: truncated, product first",
         {1, 0, 332, 250},
         {0, 0, 333, 250},
         1000,
         750,
         {3, 0, 996, 750}},
        {"the whole shown picture is the whole picture",
         {7, 9, 340, 259},
         {7, 9, 340, 259},
         1000,
         750,
         {0, 0, 1000, 750}},
        {"an inverted selection stays inverted",
         {30, 40, 20, 10},
         {0, 0, 100, 100},
         200,
         200,
         {60, 80, 40, 20}},
        {"shown 0 wide: the whole picture",
         {200, 37, 200, 263},
         {200, 0, 200, 300},
         1,
         1000,
         {0, 0, 1, 1000}},
        {"shown 0 high: the whole picture",
         {37, 20, 263, 20},
         {0, 20, 300, 20},
         1000,
         1,
         {0, 0, 1000, 1}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CCropView::ViewToPicture(c.selection, c.shown, c.iw, c.ih), c.expected) << c.what;
}

TEST_F(CropViewTest, GetImageRectConvertsTheSelection)
{
    // 1000 × 750 fits 400 × 300 exactly, at 2.5 picture pixels per view pixel. The selection (50,
    // 37, 350, 263) converts to 125, 37 × 2.5 = 92.5 truncated to 92, 875, and 657.5 truncated to
    // 657.
    auto image = Decode(fixtures::Solid(1000, 750, kPictureColour));
    Show(*image, 400, 300, false);
    // Shown 400 x 300 at (0, 0): 2.5 picture pixels a view pixel.
    EXPECT_EQ(view.GetPictureRect(), CRect(0, 0, 400, 300));
    EXPECT_EQ(view.GetSelection(), CRect(50, 37, 350, 263));
    EXPECT_EQ(ImageRectOf(view), CRect(125, 92, 875, 657));
}

// ---- moving ------------------------------------------------------------------------------

TEST_F(CropViewTest, MovingStopsAtEachEdgeWithItsSizeKept)
{
    ShowStandard(false);
    ASSERT_EQ(view.GetSelection(), CRect(60, 47, 360, 273));
    struct Case
    {
        const char* what;
        CPoint by;
        CRect expected;
    };
    // The selection is 300 × 226 in a picture at (10, 10, 410, 310). A move therefore stops at a
    // left of 410 − 300 = 110 and a top of 310 − 226 = 84, with the size unchanged.
    const Case cases[] = {
        {"a small move", {10, 5}, {70, 52, 370, 278}},
        {"against the left edge", {-200, 0}, {10, 47, 310, 273}},
        {"against the right edge", {200, 0}, {110, 47, 410, 273}},
        {"against the top edge", {0, -200}, {60, 10, 360, 236}},
        {"against the bottom edge", {0, 200}, {60, 84, 360, 310}},
        {"into the top-left corner", {-500, -500}, {10, 10, 310, 236}},
        {"into the bottom-right corner", {500, 500}, {110, 84, 410, 310}},
    };
    for (const Case& c : cases) {
        // Each move starts from the first selection again.
        view.FitImage();
        view.Render();
        // (200, 150) lies inside the selection, away from every handle.
        const CPoint from(200, 150);
        Drag(from, CPoint(from.x + c.by.x, from.y + c.by.y));
        EXPECT_EQ(view.GetSelection(), c.expected) << c.what;
        // The mouse capture taken on the press must end with the release.
        EXPECT_EQ(CWnd::GetCapture(), nullptr) << c.what << ": the capture is released";
    }
    EXPECT_EQ(parent.Count(WM_COMMAND), 0) << "the view tells its parent nothing";
}

TEST_F(CropViewTest, PressOutsideTheSelectionStartsNothing)
{
    ShowStandard(false);
    const CRect before = view.GetSelection();
    // (30, 25) lies on the picture but left of and above both the selection and handle 0's square
    // at (52, 39).
    Drag(CPoint(30, 25), CPoint(200, 150)); // on the picture, off the selection and the handles
    EXPECT_EQ(view.GetSelection(), before);
    Drag(CPoint(3, 3), CPoint(100, 100)); // on the ground beside the picture
    EXPECT_EQ(view.GetSelection(), before);
}

// ---- resizing ----------------------------------------------------------------------------

TEST_F(CropViewTest, EveryHandleResizesFromItsAnchor)
{
    ShowStandard(false);
    struct Case
    {
        const char* what;
        int handle;
        CPoint to;
        CRect expected;
    };
    // From (60, 47, 360, 273) in a picture shown at (10, 10, 410, 310).
    const Case cases[] = {
        {"top-left", 0, {100, 80}, {100, 80, 360, 273}},
        {"left", 1, {100, 80}, {100, 47, 360, 273}},
        {"bottom-left", 2, {100, 200}, {100, 47, 360, 200}},
        {"bottom", 3, {100, 200}, {60, 47, 360, 200}},
        {"bottom-right", 4, {300, 200}, {60, 47, 300, 200}},
        {"right", 5, {300, 200}, {60, 47, 300, 273}},
        {"top-right", 6, {300, 80}, {60, 80, 300, 273}},
        {"top", 7, {300, 80}, {60, 80, 360, 273}},
        {"top-left past the bottom-right: flipped", 0, {400, 290}, {360, 273, 400, 290}},
        {"left past the right: flipped", 1, {380, 80}, {360, 47, 380, 273}},
        {"top past the bottom: flipped", 7, {100, 300}, {60, 273, 360, 300}},
        {"top-left beyond the picture: clamped", 0, {-50, -50}, {10, 10, 360, 273}},
        {"bottom-right beyond the picture: clamped", 4, {600, 500}, {60, 47, 410, 310}},
        {"top-right onto the left edge: 0 wide", 6, {60, 100}, {60, 100, 60, 273}},
        {"bottom onto the top edge: 0 high", 3, {200, 47}, {60, 47, 360, 47}},
    };
    // The handle being dragged moves only its own edges, so the opposite corner or edge is the
    // fixed anchor. Dragged past the anchor, the rectangle flips to lie beyond it. The edges are
    // clamped to the picture, and a zero width or height is kept.
    for (const Case& c : cases) {
        view.FitImage();
        view.Render();
        const auto handles = CCropView::LayOutHandles(view.GetSelection());
        // The handles are laid out again from the reset selection for each case.
        Drag(Centre(handles[static_cast<size_t>(c.handle)]), c.to);
        EXPECT_EQ(view.GetSelection(), c.expected) << c.what;
        EXPECT_EQ(CWnd::GetCapture(), nullptr) << c.what;
    }
}

TEST_F(CropViewTest, LockedCornersKeepTheProportionsAndTheAnchor)
{
    ShowStandard(true);
    // Locked to 4 : 3, the first selection is 380 × 284, centred.
    ASSERT_EQ(view.GetSelection(), CRect(20, 18, 400, 302));
    struct Case
    {
        const char* what;
        int handle;
        CPoint to;
        CRect expected;
    };
    // Bottom-right to (300, 200) from the anchor (20, 18) spans 280 × 182. A height of 182 allows
    // a width of 242.67, so the selection is narrowed to right 262. Top-left to (100, 100) from
    // (400, 302) spans 300 × 202; 202 × 4 / 3 = 269, giving left 131. Out of bounds, (600, 600) is
    // clamped to (410, 310), spanning 390 × 292, so the width becomes 292 × 4 / 3 = 389 and the
    // right edge 409.
    const Case cases[] = {
        {"bottom-right in: too wide, narrowed", 4, {300, 200}, {20, 18, 262, 200}},
        {"top-left in: too wide, narrowed", 0, {100, 100}, {131, 100, 400, 302}},
        {"top-right in: too wide, narrowed", 6, {200, 250}, {20, 250, 89, 302}},
        {"bottom-left in: too tall, shortened", 2, {300, 100}, {300, 18, 400, 93}},
        {"top-left past the anchor: flipped", 0, {405, 305}, {400, 302, 404, 305}},
        {"bottom-right out: clamped, then fitted", 4, {600, 600}, {20, 18, 409, 310}},
        {"bottom-right onto the anchor row: nothing left", 4, {300, 18}, {20, 18, 20, 18}},
    };
    for (const Case& c : cases) {
        view.FitImage();
        view.SetAspect(400.0f, 300.0f);
        const auto handles = CCropView::LayOutHandles(view.GetSelection());
        Drag(Centre(handles[static_cast<size_t>(c.handle)]), c.to);
        const CRect s = view.GetSelection();
        EXPECT_EQ(s, c.expected) << c.what;
        // A zero-height selection has no ratio to check. The tolerance of 4 allows for one side
        // being truncated.
        if (s.Height() > 0) {
            // 4 : 3 up to the truncation of one side.
            EXPECT_LE(std::abs(s.Width() * 3 - s.Height() * 4), 4) << c.what;
        }
    }
}

TEST_F(CropViewTest, LockedMidEdgeHandlesAreNotThere)
{
    ShowStandard(true);
    const CRect locked = view.GetSelection();
    const auto handles = CCropView::LayOutHandles(locked);
    // Locked, the mid-edge squares show the arrow cursor, are not drawn, and ignore a drag.
    for (int i : {1, 3, 5, 7}) {
        const CPoint at = Centre(handles[static_cast<size_t>(i)]);
        SCOPED_TRACE(testing::Message() << "handle " << i);
        EXPECT_EQ(CursorAt(at.x, at.y), SystemCursor::Arrow);
        EXPECT_NE(h.Pixel(view, at.x, at.y), kHandleFill) << "not drawn";
        Drag(at, CPoint(at.x + 30, at.y + 30));
        EXPECT_EQ(view.GetSelection(), locked) << "not grabbable";
    }
    for (int i : {0, 2, 4, 6}) {
        const CPoint at = Centre(handles[static_cast<size_t>(i)]);
        EXPECT_EQ(h.Pixel(view, at.x, at.y), kHandleFill) << "corner " << i << " is drawn";
    }
}

// ---- cursors -----------------------------------------------------------------------------

TEST_F(CropViewTest, CursorsShowWhatAPressWouldDo)
{
    ShowStandard(false);
    const auto handles = CCropView::LayOutHandles(view.GetSelection());
    // Each cursor follows the handle's index order. The NWSE cursor serves top-left and
    // bottom-right, NESW serves the other corners, and the edges get WE or NS.
    const SystemCursor sizing[8] = {
        SystemCursor::SizeNWSE, SystemCursor::SizeWE, SystemCursor::SizeNESW, SystemCursor::SizeNS,
        SystemCursor::SizeNWSE, SystemCursor::SizeWE, SystemCursor::SizeNESW, SystemCursor::SizeNS};
    for (int i = 0; i < 8; ++i) {
        const CPoint at = Centre(handles[static_cast<size_t>(i)]);
        EXPECT_EQ(CursorAt(at.x, at.y), sizing[i]) << "handle " << i;
        // Checked again after each handle, this shows the cursor goes back to the move cursor
        // inside the selection.
        EXPECT_EQ(CursorAt(200, 150), SystemCursor::SizeAll) << "inside, after handle " << i;
    }
    EXPECT_EQ(CursorAt(30, 25), SystemCursor::Arrow) << "on the picture outside the selection";
    EXPECT_EQ(CursorAt(3, 3), SystemCursor::Arrow) << "on the ground";
    // The move cursor stays through a move, wherever the pointer goes.
    h.MoveTo(view, 200, 150);
    h.Press(view, 200, 150);
    h.MoveTo(view, 215, 150);
    EXPECT_EQ(h.Cursor(), SystemCursor::SizeAll);
    h.Release(view, 215, 150);
}

// ---- drawing -----------------------------------------------------------------------------

TEST_F(CropViewTest, DrawsGroundDimmingFrameAndHandles)
{
    ShowStandard(false);
    const COLORREF colour = RGB(kPictureColour.r, kPictureColour.g, kPictureColour.b);
    const CRect s = view.GetSelection(); // (60, 47, 360, 273)
    // Both corners of the view lie outside the picture at (10, 10, 410, 310), so they show the
    // ground.
    EXPECT_EQ(h.Pixel(view, 5, 5), kGround);
    EXPECT_EQ(h.Pixel(view, 415, 315), kGround);
    EXPECT_EQ(h.Pixel(view, 200, 150), colour) << "inside the selection: the picture as it is";
    // These points lie on the picture outside the selection, including two picture corners, and
    // each is dimmed.
    for (const CPoint p : {CPoint(30, 150), CPoint(380, 150), CPoint(200, 30), CPoint(200, 290),
                           CPoint(15, 15), CPoint(405, 305)})
        EXPECT_TRUE(Near(h.Pixel(view, p.x, p.y), Dimmed(colour)))
            << "dimmed at (" << p.x << ", " << p.y << "): " << std::hex << h.Pixel(view, p.x, p.y);
    // The white frame lies just inside the selection.
    for (const CPoint p : {CPoint(s.left, 150), CPoint(s.right - 1, 150), CPoint(200, s.top),
                           CPoint(200, s.bottom - 1)})
        EXPECT_EQ(h.Pixel(view, p.x, p.y), RGB(255, 255, 255)) << p.x << ", " << p.y;
    // One pixel further in, the frame is gone and the picture shows undimmed.
    EXPECT_EQ(h.Pixel(view, s.left + 1, 150), colour);
    // Handles: 8 x 8 just outside, blue with a black edge.
    const auto handles = CCropView::LayOutHandles(s);
    // The handles are 8 × 8 squares touching the selection from outside. The bottom handle centres
    // on x = 210, and the right handle on y = 160.
    EXPECT_EQ(handles[0], CRect(52, 39, 60, 47));
    EXPECT_EQ(handles[3], CRect(206, 273, 214, 281));
    EXPECT_EQ(handles[5], CRect(360, 156, 368, 164));
    for (const CRect& handle : handles) {
        EXPECT_EQ(h.Pixel(view, handle.left + 3, handle.top + 3), kHandleFill);
        EXPECT_EQ(h.Pixel(view, handle.left, handle.top + 3), RGB(0, 0, 0));
        EXPECT_EQ(h.Pixel(view, handle.right - 1, handle.bottom - 1), RGB(0, 0, 0));
    }
}

// What the view shows of the picture is what drawing it straight into the
// view would give, also after the selection changed: the scaled picture it
// keeps between frames is never stale or shifted.
TEST_F(CropViewTest, PictureMatchesADirectDrawingAfterChanges)
{
    struct Case
    {
        const char* what;
        fixtures::PngKind kind;
    };
    for (const Case& c : {Case{"opaque", fixtures::PngKind::Rgb},
                          Case{"with transparency", fixtures::PngKind::Rgba}}) {
        SCOPED_TRACE(c.what);
        // The alpha varies across the picture, so the transparent case blends differently at each
        // pixel.
        fixtures::Picture source = fixtures::PhotoLike(1234, 777, 3);
        for (int y = 0; y < source.height; ++y)
            for (int x = 0; x < source.width; ++x)
                source.at(x, y).a = static_cast<std::uint8_t>((x * 7 + y * 3) % 256);
        auto image = Decode(source, c.kind);
        CCropView v;
        v.SetImage(image.get(), image->GetWidth(), image->GetHeight());
        ASSERT_TRUE(v.Create(CRect(20, 30, 474, 346), &parent, 0));
        v.FitImage();
        v.SetAspect(1234.0f, 777.0f);
        v.Render();
        const CRect shown = v.GetPictureRect();

        // The reference: the picture drawn over the ground at the same place.
        CRect client;
        v.GetClientRect(&client);
        CClientDC windowDC(&v);
        CBackBuffer reference;
        reference.Create(&windowDC, client.Width(), client.Height());
        reference.DC().FillSolidRect(&client, kGround);
        // The reference is drawn once and must stay right after the selection changes.
        image->Draw(reference.DC(), shown, nullptr, false);

        auto check = [&](const char* when) {
            const CRect s = v.GetSelection();
            int mismatches = 0;
            // The selection's outermost pixel ring is skipped because the white frame covers it.
            for (int y = s.top + 1; y < s.bottom - 1; ++y)
                for (int x = s.left + 1; x < s.right - 1; ++x)
                    if (h.Pixel(v, x, y) != reference.DC().GetPixel(x, y))
                        ++mismatches;
            EXPECT_EQ(mismatches, 0) << when;
        };
        check("at first");
        const CPoint corner = Centre(CCropView::LayOutHandles(v.GetSelection())[0]);
        h.MoveTo(v, corner.x, corner.y);
        h.Press(v, corner.x, corner.y);
        h.MoveTo(v, corner.x + 60, corner.y + 40);
        h.Release(v, corner.x + 60, corner.y + 40);
        check("after a resize");
        const CPoint inside = v.GetSelection().CenterPoint();
        h.MoveTo(v, inside.x, inside.y);
        h.Press(v, inside.x, inside.y);
        h.MoveTo(v, inside.x - 45, inside.y + 20);
        h.Release(v, inside.x - 45, inside.y + 20);
        check("after a move");
        v.DestroyWindow();
    }
}

// ---- very small pictures -------------------------------------------------------------------

TEST_F(CropViewTest, TinyPicturesStartInvertedAndNeverFail)
{
    // Locked, the selection is the shown picture less 8 pixels on each side across its width, with
    // the height following the proportions. For 12 × 6 that is 12 − 16 = −4 wide and −2 high,
    // centred to (202, 151, 198, 149).
    struct Case
    {
        int iw, ih;
        CRect shown, locked, pixels;
    };
    // In a 400 x 300 view; 8 pixels off each side leave nothing, or less.
    const Case cases[] = {
        {12, 6, {194, 147, 206, 153}, {202, 151, 198, 149}, {8, 4, 4, 2}},
        {16, 16, {192, 142, 208, 158}, {200, 150, 200, 150}, {8, 8, 8, 8}},
        {1, 1, {199, 149, 200, 150}, {207, 157, 192, 142}, {8, 8, -7, -7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.iw << "x" << c.ih);
        auto image = Decode(fixtures::Solid(c.iw, c.ih, kPictureColour));
        CCropView v;
        v.SetImage(image.get(), image->GetWidth(), image->GetHeight());
        ASSERT_TRUE(v.Create(CRect(20, 30, 420, 330), &parent, 0));
        v.FitImage();
        v.SetAspect(static_cast<float>(c.iw), static_cast<float>(c.ih));
        h.Pump();
        EXPECT_EQ(v.GetPictureRect(), c.shown);
        EXPECT_EQ(v.GetSelection(), c.locked);
        int l = 0, t = 0, r = 0, b = 0;
        v.GetImageRect(l, t, r, b);
        // For 1 × 1 at (199, 149) and one pixel per view pixel: 207 − 199 = 8, 157 − 149 = 8, 192
        // − 199 = −7 and 142 − 149 = −7.
        EXPECT_EQ(CRect(l, t, r, b), c.pixels);
        EXPECT_TRUE(r <= l || b <= t) << "returned as it is, not put in order";

        // Pressing and dragging all over it changes nothing for the worse.
        for (const CRect& handle : CCropView::LayOutHandles(v.GetSelection())) {
            h.MoveTo(v, Centre(handle).x, Centre(handle).y);
            h.Press(v, Centre(handle).x, Centre(handle).y);
            // Each handle is dragged across to the view's opposite corners, and after every handle
            // no capture may remain.
            h.MoveTo(v, 0, 0);
            h.MoveTo(v, 399, 299);
            h.Release(v, 399, 299);
        }
        EXPECT_EQ(CWnd::GetCapture(), nullptr);
        v.DestroyWindow();
    }
}

TEST_F(CropViewTest, PictureShownZeroWideCropsToTheWholePicture)
{
    // 1000 rows fitted into 300 leaves a width of 0.3, which truncates to 0. The crop is then the
    // whole picture.
    auto image = Decode(fixtures::Solid(1, 1000, kPictureColour));
    Show(*image, 400, 300, true);
    EXPECT_EQ(view.GetPictureRect().Width(), 0);
    EXPECT_EQ(ImageRectOf(view), CRect(0, 0, 1, 1000));
}

} // namespace
