// The colour picker and its popup on the headless display, driven with the
// pointer and the keys: what the picker's parent hears (in order, with the
// colour and the id), the popup's place and entries, and the swatch.

#include "controls/ColourGridWnd.h"
#include "controls/VelColourPicker.h"

#include "platform/afx/ClientDC.h"
#include "res/ResourceIds.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/SkinBitmap.h"
#include "tests/support/TestHarness.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using platform::TestHarness;

// The picker's control id; every colour message the parent records must carry it in lParam.
constexpr UINT kId = 10203;
// The popup's spacing and cell size, from which the layout checks rebuild the expected rectangles:
// an 8 x 5 grid makes the popup 8 * 18 + 2 * 2 = 148 pixels wide.
constexpr int kMargin = 2;
constexpr int kCell = 18;
constexpr COLORREF kRed = RGB(0xFF, 0, 0);         // cell 16
constexpr COLORREF kGreen = RGB(0x00, 0x93, 0x00); // cell 11

// The popup's text entries are as high as the message font's text, plus
// their margins.
int TextEntryHeight()
{
    // Measures both entry labels with the system message font in a memory DC and takes the taller,
    // so the expected popup height follows the platform's font; the labels match those
    // CreatePicker sets.
    NONCLIENTMETRICS metrics;
    ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    CFont font;
    font.CreateFontIndirect(&metrics.lfMessageFont);
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    // The old font goes back before returning, so the font object is not left selected in the DC
    // when both are destroyed at scope end.
    CFont* old = dc.SelectObject(&font);
    const int height = std::max(dc.GetTextExtent("Color").cy, dc.GetTextExtent("Custom Color").cy);
    dc.SelectObject(old);
    // For a text 13 pixels high this gives 13 + 8 + 2 = 23.
    return height + 4 * kMargin + 2;
}

// Each test gets a fresh top-level parent that records what it receives, with the picker at (50,
// 50) of it; the harness drives the pointer, keys and time.
class ColourPickerTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The parent is 400 x 300 at (100, 100) of the screen until a test moves it.
        ASSERT_TRUE(parent.CreateTopLevel(CRect(100, 100, 500, 400)));
        CreatePicker(CRect(50, 50, 196, 70));
    }

    // Sets both entry labels and a black colour, and clears the parent's record last, so messages
    // caused by the setup never count in a test's expectations.
    void CreatePicker(const CRect& rect)
    {
        ASSERT_TRUE(picker.Create("Border Color", WS_CHILD | WS_VISIBLE, rect, &parent, kId));
        picker.SetAutoEntryText("Color");
        picker.SetDialogEntryText("Custom Color");
        picker.SetCurrentColour(RGB(0, 0, 0));
        parent.Clear();
    }

    // Clicks the picker; the popup that opened (it holds the capture).
    CColourGridWnd* Open()
    {
        // (60, 10) lies inside the 146 x 21 picker; the result is null when no popup took the
        // capture, which each test checks with ASSERT_NE before using it.
        h.Click(picker, 60, 10);
        return dynamic_cast<CColourGridWnd*>(CWnd::GetCapture());
    }
    // The middle of an entry, in the popup's client coordinates.
    void MoveOver(CColourGridWnd& popup, int entry)
    {
        // CellRect takes grid indices and the text entries' constants alike, so the same helper
        // hovers cells and text entries.
        const CPoint p = popup.CellRect(entry).CenterPoint();
        h.MoveTo(popup, p.x, p.y);
    }
    void ClickOver(CColourGridWnd& popup, int entry)
    {
        const CPoint p = popup.CellRect(entry).CenterPoint();
        // Moving first gives the entry a hover before the press and release, as a real pointer
        // would.
        h.MoveTo(popup, p.x, p.y);
        h.Click(popup, p.x, p.y);
    }
    // Keeps only the five colour notifications, in the order the parent received them, dropping
    // everything else the recording window saw.
    std::vector<RecordedMessage> ColourMessages() const
    {
        std::vector<RecordedMessage> out;
        for (const RecordedMessage& m : parent.messages) {
            if (m.message == WM_COLOUR_HOVER || m.message == WM_COLOUR_CLOSED ||
                m.message == WM_COLOUR_ACCEPT || m.message == WM_COLOUR_CANCEL ||
                m.message == WM_COLOUR_CHANGED)
                out.push_back(m);
        }
        return out;
    }
    // The messages after the hovers, as (message, colour); each carries the id.
    std::vector<std::pair<UINT, COLORREF>> Ending() const
    {
        std::vector<std::pair<UINT, COLORREF>> out;
        for (const RecordedMessage& m : ColourMessages()) {
            // The id is checked on every colour message, hovers included, while only the others
            // are collected, with wParam read as the colour.
            EXPECT_EQ(m.lParam, kId);
            if (m.message != WM_COLOUR_HOVER)
                out.emplace_back(m.message, static_cast<COLORREF>(m.wParam));
        }
        return out;
    }
    // (40, 10) lies inside the swatch, which spans (20, 5) to (105, 15) of the 146 x 21 picker.
    COLORREF Swatch() { return h.Pixel(picker, 40, 10); }

    // Declared before the windows, so the harness is destroyed after them: members are destroyed
    // in reverse order.
    TestHarness h;
    CRecordingWnd parent;
    CVelColourPicker picker;
};

using Ends = std::vector<std::pair<UINT, COLORREF>>;

// A 146 x 20 request keeps its width and gets a height of 21, and a 10 x 10 request grows to 38 x
// 21; the class must also be creatable by name and be a CButton.
TEST_F(ColourPickerTest, IsOwnerDrawnSizedToAScrollThumbAndMadeFromItsClassInformation)
{
    EXPECT_EQ(picker.GetButtonStyle(), static_cast<UINT>(BS_OWNERDRAW));
    CRect rc;
    picker.GetWindowRect(&rc);
    parent.ScreenToClient(&rc);
    EXPECT_EQ(rc, CRect(50, 50, 196, 71)) << "146 x 20 grows to 146 x 21";

    CVelColourPicker small;
    ASSERT_TRUE(small.Create("", WS_CHILD | WS_VISIBLE, CRect(5, 5, 15, 15), &parent, 1));
    small.GetWindowRect(&rc);
    EXPECT_EQ(rc.Width(), 38);
    EXPECT_EQ(rc.Height(), 21);

    // CreateObject's result is held by the unique_ptr, so it is deleted even when an expectation
    // after it fails.
    CRuntimeClass* cls = CRuntimeClass::FromName("CVelColourPicker");
    ASSERT_NE(cls, nullptr);
    std::unique_ptr<CCmdTarget> made(cls->CreateObject());
    EXPECT_NE(dynamic_cast<CVelColourPicker*>(made.get()), nullptr);
    EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CButton)));
}

TEST_F(ColourPickerTest, FaceIsTheSkinWithASwatchOfTheColour)
{
    const Skin face = LoadSkin(IDB_COMBO_FACE);
    ASSERT_FALSE(face.pixels.empty());
    // Column 3 matches the skin's column 3, and column 136 (146 - 20 + 10) matches the skin's 104
    // (94 + 10): the picker's right 20 pixels are the skin's columns 94 to 113.
    for (int y = 0; y < 20; ++y) {
        ASSERT_EQ(h.Pixel(picker, 3, y), face.At(3, y)) << "left part, row " << y;
        ASSERT_EQ(h.Pixel(picker, 146 - 20 + 10, y), face.At(94 + 10, y)) << "arrow, row " << y;
    }
    // The picker is a row taller than its face: the ends repeat the face's
    // last row there, leaving no notch at either bottom corner.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(h.Pixel(picker, x, 20), face.At(x, 19)) << "left end, bottom row, x " << x;
    // 126 is 146 - 20, the first column of the right end.
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(h.Pixel(picker, 126 + x, 20), face.At(94 + x, 19))
            << "right end, bottom row, x " << 126 + x;
    // (30, 2) lies above the swatch, so its colour must stay the same whichever colour is set.
    const COLORREF plain = h.Pixel(picker, 30, 2);
    struct Case
    {
        COLORREF set;
        COLORREF shown;
    };
    // The top entry's value shows as black: its low 24 bits.
    const Case cases[] = {{kRed, kRed}, {RGB(1, 2, 3), RGB(1, 2, 3)}, {0xFF000000, 0}};
    // CurrentColour returns the value exactly as set, top byte included, while the swatch draws
    // only the low 24 bits; (106, 10), (19, 10) and (50, 4) are one pixel outside the swatch's
    // right, left and top edges.
    for (const Case& c : cases) {
        picker.SetCurrentColour(c.set);
        EXPECT_EQ(picker.CurrentColour(), c.set);
        // The swatch spans (20, 5) to (width - 40, height - 5).
        EXPECT_EQ(h.Pixel(picker, 20, 5), c.shown);
        EXPECT_EQ(h.Pixel(picker, 105, 15), c.shown);
        EXPECT_NE(h.Pixel(picker, 106, 10), c.shown);
        EXPECT_NE(h.Pixel(picker, 19, 10), c.shown);
        EXPECT_NE(h.Pixel(picker, 50, 4), c.shown);
        EXPECT_EQ(h.Pixel(picker, 30, 2), plain);
    }
}

// With kCell 18 and kMargin 2 the popup is 148 wide and 5 * 18 + 2 * textHeight + 16 high; the top
// entry sits above the grid and the custom entry below it.
TEST_F(ColourPickerTest, PopupOpensBelowThePickerWithTheTextEntriesAroundTheGrid)
{
    CColourGridWnd* popup = Open();
    ASSERT_NE(popup, nullptr);
    CRect pickerRect, popupRect;
    picker.GetWindowRect(&pickerRect);
    popup->GetWindowRect(&popupRect);
    const int textHeight = TextEntryHeight();
    // With room on the screen it opens at the picker's bottom-left corner, in screen coordinates.
    EXPECT_EQ(popupRect.TopLeft(), CPoint(pickerRect.left, pickerRect.bottom));
    EXPECT_EQ(popupRect.Width(), 8 * kCell + 2 * kMargin);
    EXPECT_EQ(popupRect.Height(), 5 * kCell + 2 * textHeight + 8 * kMargin);
    EXPECT_EQ(popup->CellRect(0).TopLeft(), CPoint(kMargin, textHeight + 3 * kMargin));
    // Cell 0's top-left and cell 39's bottom-right bound the whole 8 x 5 grid of 40 cells.
    EXPECT_EQ(popup->CellRect(39).BottomRight(),
              CPoint(8 * kCell + kMargin, 5 * kCell + textHeight + 3 * kMargin));
    EXPECT_EQ(popup->CellRect(CColourGridWnd::kTopEntry),
              CRect(kMargin, kMargin, popupRect.Width() - kMargin, textHeight + 2 * kMargin));

    // Drawn: the frame, a cell's outline and colour, the text entries' face.
    EXPECT_EQ(h.Pixel(*popup, 0, 0), RGB(180, 180, 190));
    const CRect red = popup->CellRect(16);
    // From the cell's edge inwards: one pixel in is the popup's face colour, three pixels in the
    // shadow outline, nine pixels in the cell's own colour.
    EXPECT_EQ(h.Pixel(*popup, red.left + kMargin + 1, red.top + 9), GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(h.Pixel(*popup, red.left + 9, red.top + 9), kRed);
    EXPECT_EQ(h.Pixel(*popup, red.left + 1, red.top + 9), RGB(200, 200, 210));
    const CRect custom = popup->CellRect(CColourGridWnd::kCustomEntry);
    EXPECT_EQ(h.Pixel(*popup, custom.left + 3, custom.bottom - 3), RGB(180, 180, 190));
}

// Near the right the popup's right edge is put at x 1280 instead of its left at the picker's left;
// near the bottom it opens above, its bottom at the picker's top.
TEST_F(ColourPickerTest, PopupStaysOnTheScreen)
{
    struct Case
    {
        CRect parentRect;
        bool right;
        bool above;
    };
    // The picker sits at (50, 50) of its parent.
    const Case cases[] = {
        {CRect(1200, 100, 1400, 300), true, false},
        {CRect(100, 950, 400, 1024), false, true},
        {CRect(1200, 950, 1400, 1024), true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "parent at " << c.parentRect.left << ", " << c.parentRect.top);
        // MoveWindow takes screen coordinates for a top-level window, so each case puts the picker
        // near a different corner.
        parent.MoveWindow(&c.parentRect);
        CColourGridWnd* popup = Open();
        ASSERT_NE(popup, nullptr);
        CRect pickerRect, popupRect;
        picker.GetWindowRect(&pickerRect);
        popup->GetWindowRect(&popupRect);
        // A popup 148 wide that has to move left starts at 1280 - 148 = 1132.
        EXPECT_EQ(popupRect.left, c.right ? 1280 - popupRect.Width() : pickerRect.left);
        if (c.above)
            EXPECT_EQ(popupRect.bottom, pickerRect.top);
        else
            EXPECT_EQ(popupRect.top, pickerRect.bottom);
        // Escape closes each popup and must release the capture before the next case opens
        // another.
        h.Key(VK_ESCAPE);
        ASSERT_EQ(CWnd::GetCapture(), nullptr);
    }
}

// Black is grid cell 0 and white cell 39; the top entry's value chooses the top entry, and a
// colour in no cell, such as RGB(1, 2, 3), chooses the custom entry.
TEST_F(ColourPickerTest, OpeningColourDecidesTheChosenEntry)
{
    struct Case
    {
        COLORREF opening;
        int chosen;
    };
    const Case cases[] = {
        {RGB(0, 0, 0), 0},
        {0xFF000000, CColourGridWnd::kTopEntry},
        {RGB(1, 2, 3), CColourGridWnd::kCustomEntry},
        {RGB(0xFF, 0x68, 0x20), 9},
        {RGB(0xFF, 0xFF, 0xFF), 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.opening);
        picker.SetCurrentColour(c.opening);
        CColourGridWnd* popup = Open();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->Chosen(), c.chosen);
        // Opening marks the chosen entry but highlights nothing until the pointer or a key moves.
        EXPECT_EQ(popup->Highlighted(), CColourGridWnd::kNoEntry);
        // Sunken: the edge's shadow on the entry's top-left.
        const CRect rect = popup->CellRect(c.chosen);
        // Grid cells are the non-negative entries; for the others, the text entries here, the
        // shadow is looked for one pixel further in.
        const int inset = c.chosen >= 0 ? 0 : 1;
        EXPECT_EQ(h.Pixel(*popup, rect.left + inset, rect.top + inset + 4),
                  GetSysColor(COLOR_BTNSHADOW));
        h.Key(VK_ESCAPE);
    }
}

// Each hover reports in wParam the colour under the pointer, the top entry its value unchanged,
// while the stored colour and the swatch stay black.
TEST_F(ColourPickerTest, HoverIsRelayedWithoutChangingTheColour)
{
    CColourGridWnd* popup = Open();
    ASSERT_NE(popup, nullptr);
    MoveOver(*popup, 11);
    MoveOver(*popup, CColourGridWnd::kTopEntry);
    MoveOver(*popup, 16);
    MoveOver(*popup, CColourGridWnd::kCustomEntry);
    const auto messages = ColourMessages();
    ASSERT_EQ(messages.size(), 4u);
    const COLORREF expected[] = {kGreen, 0xFF000000, kRed, RGB(0, 0, 0)};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(messages[i].message, WM_COLOUR_HOVER);
        EXPECT_EQ(messages[i].wParam, expected[i]) << "hover " << i;
        EXPECT_EQ(messages[i].lParam, kId);
    }
    EXPECT_EQ(picker.CurrentColour(), RGB(0, 0, 0));
    EXPECT_EQ(Swatch(), RGB(0, 0, 0));
    // The highlighted cell is drawn raised: a light top-left edge.
    MoveOver(*popup, 16);
    const CRect red = popup->CellRect(16);
    EXPECT_EQ(h.Pixel(*popup, red.left, red.top + 4), GetSysColor(COLOR_BTNHIGHLIGHT));
}

TEST_F(ColourPickerTest, PointerMapsThroughTheOffsetHitAreas)
{
    CColourGridWnd* popup = Open();
    ASSERT_NE(popup, nullptr);
    const int firstRowTop = popup->CellRect(0).top;
    struct Case
    {
        int x, y;
        int entry;
    };
    // Columns and rows have different hit areas: x 2 to 19 is column 0 and 20 starts column 1,
    // while a row's area runs kMargin above its drawing, so firstRowTop + 15 is still cell 0 and
    // firstRowTop + 16 is already cell 8.
    const Case cases[] = {
        {kMargin, firstRowTop + 5, 0},
        {kMargin + kCell - 1, firstRowTop + 5, 0},
        {kMargin + kCell, firstRowTop + 5, 1},
        {-10, firstRowTop + kCell + 5, 8},       // left of the popup: column 0
        {kMargin + 1, firstRowTop - kMargin, 0}, // a row's area starts m above it
        {kMargin + 1, firstRowTop + kCell - kMargin - 1, 0},
        {kMargin + 1, firstRowTop + kCell - kMargin, 8},
        {2 * kMargin, 2 * kMargin, CColourGridWnd::kTopEntry}, // m right of and below its drawing
        {kMargin + 1, kMargin + 1, 39},                        // its drawn corner is not in it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        // Each case starts with cell 39 highlighted; a point in no entry, such as the top entry's
        // drawn corner at (3, 3), leaves that highlight in place, hence the expected 39.
        MoveOver(*popup, 39);
        h.MoveTo(*popup, c.x, c.y);
        EXPECT_EQ(popup->Highlighted(), c.entry);
    }
}

TEST_F(ColourPickerTest, ReleaseInsideAcceptsAndTheParentHearsClosedAcceptChanged)
{
    CColourGridWnd* popup = Open();
    ASSERT_NE(popup, nullptr);
    // The handle is kept so the window's destruction can be tested without going through the popup
    // pointer.
    const HWND popupWindow = popup->m_hWnd;
    ClickOver(*popup, 16);
    // The release sends closed, accept and changed in that order, all with red, then the popup is
    // destroyed and the capture freed.
    EXPECT_EQ(
        Ending(),
        (Ends{{WM_COLOUR_CLOSED, kRed}, {WM_COLOUR_ACCEPT, kRed}, {WM_COLOUR_CHANGED, kRed}}));
    EXPECT_EQ(picker.CurrentColour(), kRed);
    EXPECT_EQ(Swatch(), kRed);
    EXPECT_FALSE(::IsWindow(popupWindow));
    EXPECT_EQ(CWnd::GetCapture(), nullptr);

    // Accepting the top entry stores its value as it is.
    popup = Open();
    ASSERT_NE(popup, nullptr);
    parent.Clear();
    ClickOver(*popup, CColourGridWnd::kTopEntry);
    // The stored value keeps the top byte while the swatch draws black, as in the swatch test.
    EXPECT_EQ(picker.CurrentColour(), 0xFF000000);
    EXPECT_EQ(Swatch(), RGB(0, 0, 0));
}

TEST_F(ColourPickerTest, ReleaseOnNoEntryAcceptsTheLastHighlightOrTheOpeningColour)
{
    // Green is cell 11, a grid colour; the release on the frame accepts it unchanged and still
    // reports changed.
    picker.SetCurrentColour(kGreen);
    CColourGridWnd* popup = Open();
    ASSERT_NE(popup, nullptr);
    h.Click(*popup, 0, 0); // the frame, nothing highlighted yet
    EXPECT_EQ(Ending(), (Ends{{WM_COLOUR_CLOSED, kGreen},
                              {WM_COLOUR_ACCEPT, kGreen},
                              {WM_COLOUR_CHANGED, kGreen}}));

    popup = Open();
    ASSERT_NE(popup, nullptr);
    parent.Clear();
    MoveOver(*popup, 16);
    // The hover changes nothing by itself, but a release on no entry accepts it.
    h.Click(*popup, 0, 0);
    EXPECT_EQ(picker.CurrentColour(), kRed);
}

// Each way starts from a green picker with cell 16 hovered, so a cancel that took the hover would
// show red; the parent hears only closed then cancel, both with green.
TEST_F(ColourPickerTest, EveryWayOfCancellingKeepsTheColourAndReportsNoChange)
{
    struct Way
    {
        const char* name;
        std::function<void(TestHarness&, CColourGridWnd&)> cancel;
    };
    const Way ways[] = {
        {"escape", [](TestHarness& h, CColourGridWnd&) { h.Key(VK_ESCAPE); }},
        {"release outside", [](TestHarness& h, CColourGridWnd&) { h.Click(900, 800); }},
        {"release outside on its own program",
         [this](TestHarness& h, CColourGridWnd&) { h.Click(parent, 350, 250); }},
        {"switching program", [](TestHarness& h, CColourGridWnd&) { h.DeactivateApp(); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        // Activating first gives the switching-program case an active program to leave, whatever
        // the previous case did.
        h.ActivateApp();
        picker.SetCurrentColour(kGreen);
        CColourGridWnd* popup = Open();
        ASSERT_NE(popup, nullptr);
        MoveOver(*popup, 16);
        // Cleared right before cancelling, so Ending sees only what the cancel sends.
        parent.Clear();
        const HWND popupWindow = popup->m_hWnd;
        way.cancel(h, *popup);
        EXPECT_EQ(Ending(), (Ends{{WM_COLOUR_CLOSED, kGreen}, {WM_COLOUR_CANCEL, kGreen}}));
        EXPECT_EQ(picker.CurrentColour(), kGreen);
        EXPECT_FALSE(::IsWindow(popupWindow));
    }
}

// Right and Left step through one ring: cells 0 to 39, the custom entry, the top entry, back to
// cell 0. Down and Up move by a row of 8, Down from the last row reaching the custom entry and Up
// from the first the top entry; a fresh popup goes to the custom entry on Down or Right and to the
// top entry on Left or Up.
TEST_F(ColourPickerTest, ArrowKeysWalkTheGridAndWrapThroughTheTextEntries)
{
    struct Case
    {
        int from; // kNoEntry: fresh popup
        UINT key;
        int to;
    };
    using G = CColourGridWnd;
    const Case cases[] = {
        {G::kNoEntry, VK_DOWN, G::kCustomEntry},
        {G::kNoEntry, VK_RIGHT, G::kCustomEntry},
        {G::kNoEntry, VK_LEFT, G::kTopEntry},
        {G::kNoEntry, VK_UP, G::kTopEntry},
        {39, VK_RIGHT, G::kCustomEntry},
        {G::kCustomEntry, VK_RIGHT, G::kTopEntry},
        {G::kTopEntry, VK_RIGHT, 0},
        {0, VK_LEFT, G::kTopEntry},
        {G::kTopEntry, VK_LEFT, G::kCustomEntry},
        {G::kCustomEntry, VK_LEFT, 39},
        {7, VK_RIGHT, 8},
        {8, VK_LEFT, 7},
        {3, VK_DOWN, 11},
        {35, VK_DOWN, G::kCustomEntry},
        {G::kCustomEntry, VK_DOWN, G::kTopEntry},
        {G::kTopEntry, VK_DOWN, 0},
        {11, VK_UP, 3},
        {3, VK_UP, G::kTopEntry},
        {G::kTopEntry, VK_UP, G::kCustomEntry},
        {G::kCustomEntry, VK_UP, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << " key " << c.key);
        CColourGridWnd* popup = Open();
        ASSERT_NE(popup, nullptr);
        if (c.from != G::kNoEntry)
            MoveOver(*popup, c.from);
        ASSERT_EQ(popup->Highlighted(), c.from);
        parent.Clear();
        h.Key(c.key);
        EXPECT_EQ(popup->Highlighted(), c.to);
        // Exactly one hover per key, so each move is relayed to the parent as well as drawn.
        EXPECT_EQ(parent.Count(WM_COLOUR_HOVER), 1);
        h.Key(VK_ESCAPE);
    }

    // Enter accepts the highlighted cell; so does Space.
    for (UINT key : {VK_RETURN, VK_SPACE}) {
        CColourGridWnd* popup = Open();
        ASSERT_NE(popup, nullptr);
        h.Key(VK_LEFT);  // top entry
        h.Key(VK_RIGHT); // cell 0
        h.Key(VK_RIGHT); // cell 1
        parent.Clear();
        h.Key(key);
        // kColours[1] is the table entry for grid cell 1, the cell two Rights reach from the top
        // entry.
        EXPECT_EQ(picker.CurrentColour(), CColourGridWnd::kColours[1].colour);
        EXPECT_EQ(parent.Count(WM_COLOUR_CHANGED), 1);
    }
}

// The custom entry opens the colour dialog once, starting from the picker's colour with the editor
// shown; its answer is accepted like a cell, and the next popup chooses the custom entry because
// that colour is in no cell.
TEST_F(ColourPickerTest, CustomEntryAsksTheColourDialogWithTheEditorOpen)
{
    picker.SetCurrentColour(kGreen);
    CColourGridWnd* popup = Open();
    ASSERT_NE(popup, nullptr);
    MoveOver(*popup, CColourGridWnd::kCustomEntry);
    // The answer is set before Enter, the key that brings up the dialog.
    h.AnswerColourDialog(RGB(1, 2, 3));
    parent.Clear();
    h.Key(VK_RETURN);
    ASSERT_EQ(h.ColourDialogs().size(), 1u);
    EXPECT_EQ(h.ColourDialogs()[0].initial, kGreen);
    EXPECT_TRUE(h.ColourDialogs()[0].showEditor);
    EXPECT_EQ(Ending(), (Ends{{WM_COLOUR_CLOSED, RGB(1, 2, 3)},
                              {WM_COLOUR_ACCEPT, RGB(1, 2, 3)},
                              {WM_COLOUR_CHANGED, RGB(1, 2, 3)}}));
    EXPECT_EQ(Swatch(), RGB(1, 2, 3));

    // The next popup shows that colour as the custom entry's.
    popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Chosen(), CColourGridWnd::kCustomEntry);
}

// After one dialog is shown and cancelled, the popup ends as a cancel of the opening black; here
// the custom entry is chosen with a click instead of Enter.
TEST_F(ColourPickerTest, CancelledColourDialogIsACancel)
{
    CColourGridWnd* popup = Open();
    ASSERT_NE(popup, nullptr);
    MoveOver(*popup, CColourGridWnd::kCustomEntry);
    h.CancelColourDialog();
    parent.Clear();
    h.Click(*popup, popup->CellRect(CColourGridWnd::kCustomEntry).CenterPoint().x,
            popup->CellRect(CColourGridWnd::kCustomEntry).CenterPoint().y);
    EXPECT_EQ(h.ColourDialogs().size(), 1u);
    EXPECT_EQ(Ending(), (Ends{{WM_COLOUR_CLOSED, 0}, {WM_COLOUR_CANCEL, 0}}));
}

// Any message the popup handles takes the capture back from another window; after AdvanceTime(700)
// over a cell, a tip is found among the visible windows the popup owns.
TEST_F(ColourPickerTest, PopupTakesTheCaptureBackAndShowsColourNamesAsTips)
{
    CColourGridWnd* popup = Open();
    ASSERT_NE(popup, nullptr);
    parent.SetCapture();
    h.Key(VK_RIGHT);
    EXPECT_EQ(CWnd::GetCapture(), popup) << "any message through the popup recaptures";

    h.MoveTo(*popup, popup->CellRect(35).CenterPoint().x + 1, popup->CellRect(35).CenterPoint().y);
    h.AdvanceTime(700);
    // The tip window is owned by the popup.
    CWnd* tip = nullptr;
    for (HWND w = ::GetWindow(popup->m_hWnd, GW_HWNDFIRST); w != nullptr;
         w = ::GetWindow(w, GW_HWNDNEXT)) {
        if (::GetWindow(w, GW_OWNER) == popup->m_hWnd && ::IsWindowVisible(w))
            tip = CWnd::FromHandle(w);
    }
    ASSERT_NE(tip, nullptr) << "no tip shown over the cell";
    TOOLINFO info;
    info.hwnd = popup->m_hWnd;
    // Cell 35 is asked for as tool 36; the tool count of 40 matches the grid's cells.
    info.uId = 36;
    ASSERT_TRUE(tip->SendMessage(TTM_GETTEXT, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_STREQ(info.lpszText, "Pale green ");
    EXPECT_EQ(tip->SendMessage(TTM_GETTOOLCOUNT), 40);
}

} // namespace
