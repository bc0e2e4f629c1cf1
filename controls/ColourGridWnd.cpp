/*
 * A self-deleting drop-down colour picker: Open builds the object, then Create sizes the window,
 * adds one tooltip per cell, finds the entry matching the opening colour and grabs the mouse.
 * Mouse moves and arrow keys go through ChangeHighlight, which redraws the old and new entries and
 * sends WM_COLOUR_HOVER to the owner. Enter, Space or a mouse release end in EndSelection, which
 * can first run the colour dialog for the custom entry. EndSelection then sends accept or cancel
 * and destroys the window. PostNcDestroy deletes the object, but only after Open has handed
 * ownership to the window.
 */
#include "controls/ColourGridWnd.h"

#include "platform/afx/Brush.h"
#include "platform/afx/ClientDC.h"
#include "platform/afx/ColorDialog.h"
#include "platform/afx/PaintDC.h"
#include "platform/afx/Pen.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr COLORREF kBackground = RGB(200, 200, 210);
constexpr COLORREF kEntryFace = RGB(180, 180, 190);

} // namespace

// The name of "Pale green " keeps its trailing space: it is what the tip shows.
const std::array<CColourGridWnd::NamedColour, 40> CColourGridWnd::kColours{{
    {"Black", RGB(0x00, 0x00, 0x00)},
    {"Brown", RGB(0xA5, 0x2A, 0x00)},
    {"Dark Olive Green", RGB(0x00, 0x40, 0x40)},
    {"Dark Green", RGB(0x00, 0x55, 0x00)},
    {"Dark Teal", RGB(0x00, 0x00, 0x5E)},
    {"Dark blue", RGB(0x00, 0x00, 0x8B)},
    {"Indigo", RGB(0x4B, 0x00, 0x82)},
    {"Dark grey", RGB(0x28, 0x28, 0x28)},
    {"Dark red", RGB(0x8B, 0x00, 0x00)},
    {"Orange", RGB(0xFF, 0x68, 0x20)},
    {"Dark yellow", RGB(0x8B, 0x8B, 0x00)},
    {"Green", RGB(0x00, 0x93, 0x00)},
    {"Teal", RGB(0x38, 0x8E, 0x8E)},
    {"Blue", RGB(0x00, 0x00, 0xFF)},
    {"Blue-grey", RGB(0x7B, 0x7B, 0xC0)},
    {"Grey - 40", RGB(0x66, 0x66, 0x66)},
    {"Red", RGB(0xFF, 0x00, 0x00)},
    {"Light orange", RGB(0xFF, 0xAD, 0x5B)},
    {"Lime", RGB(0x32, 0xCD, 0x32)},
    {"Sea green", RGB(0x3C, 0xB3, 0x71)},
    {"Aqua", RGB(0x7F, 0xFF, 0xD4)},
    {"Light blue", RGB(0x7D, 0x9E, 0xC0)},
    {"Violet", RGB(0x80, 0x00, 0x80)},
    {"Grey - 50", RGB(0x7F, 0x7F, 0x7F)},
    {"Pink", RGB(0xFF, 0xC0, 0xCB)},
    {"Gold", RGB(0xFF, 0xD7, 0x00)},
    {"Yellow", RGB(0xFF, 0xFF, 0x00)},
    {"Bright green", RGB(0x00, 0xFF, 0x00)},
    {"Turquoise", RGB(0x40, 0xE0, 0xD0)},
    {"Skyblue", RGB(0xC0, 0xFF, 0xFF)},
    {"Plum", RGB(0x48, 0x00, 0x48)},
    {"Light grey", RGB(0xC0, 0xC0, 0xC0)},
    {"Rose", RGB(0xFF, 0xE4, 0xE1)},
    {"Tan", RGB(0xD2, 0xB4, 0x8C)},
    {"Light yellow", RGB(0xFF, 0xFF, 0xE0)},
    {"Pale green ", RGB(0x98, 0xFB, 0x98)},
    {"Pale turquoise", RGB(0xAF, 0xEE, 0xEE)},
    {"Pale blue", RGB(0x68, 0x83, 0x8B)},
    {"Lavender", RGB(0xE6, 0xE6, 0xFA)},
    {"White", RGB(0xFF, 0xFF, 0xFF)},
}};

BEGIN_MESSAGE_MAP(CColourGridWnd, CWnd)
ON_WM_LBUTTONUP()
ON_WM_PAINT()
ON_WM_MOUSEMOVE()
ON_WM_KEYDOWN()
ON_WM_QUERYNEWPALETTE()
ON_WM_PALETTECHANGED()
ON_WM_KILLFOCUS()
ON_WM_ACTIVATEAPP()
END_MESSAGE_MAP()

CColourGridWnd* CColourGridWnd::Open(CPoint screen, COLORREF opening, CWnd* owner,
                                     const std::string& topText, const std::string& customText)
{
    // If Create fails, m_ownsSelf is still false, so PostNcDestroy does not delete, and the
    // unique_ptr frees the object on return.
    std::unique_ptr<CColourGridWnd> popup(new CColourGridWnd(opening, owner, topText, customText));
    if (!popup->Create(screen))
        return nullptr;
    // From here the window's end deletes the object.
    popup->m_ownsSelf = true;
    return popup.release();
}

// m_owner keeps only the HWND, so a null owner leaves every later SendMessage and GetWindowRect
// aimed at a null handle.
CColourGridWnd::CColourGridWnd(COLORREF opening, CWnd* owner, const std::string& topText,
                               const std::string& customText)
    : m_margin(::GetSystemMetrics(SM_CXEDGE)), m_topText(topText), m_customText(customText),
      m_opening(opening), m_current(opening), m_owner(owner ? owner->GetSafeHwnd() : nullptr)
{
    // A cell must keep room for its swatch inside the margins.
    if (m_cellSize - 2 * m_margin - 2 < 5)
        m_cellSize = 2 * m_margin + 7;

    // The entries' text uses the system message font, which is read here once for the popup's
    // lifetime.
    NONCLIENTMETRICS metrics;
    ::SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    m_font.CreateFontIndirect(&metrics.lfMessageFont);

    // The palette lists the 40 colours in kColours order, so DrawCell's PALETTERGB brushes can map
    // to exact entries on a palette display.
    std::vector<PALETTEENTRY> entries;
    for (const NamedColour& c : kColours)
        entries.push_back(
            PALETTEENTRY{GetRValue(c.colour), GetGValue(c.colour), GetBValue(c.colour), 0});
    m_palette.CreatePalette(entries);
}

BOOL CColourGridWnd::Create(CPoint screen)
{
    // The 100 by 100 size in CreateEx is only a placeholder; SetWindowSize replaces it at once.
    const char* cls = AfxRegisterWndClass(CS_SAVEBITS | CS_CLASSDC | CS_HREDRAW | CS_VREDRAW,
                                          nullptr, ::GetSysColorBrush(COLOR_BTNFACE), nullptr);
    if (!CreateEx(0, cls, "", WS_VISIBLE | WS_POPUP, screen.x, screen.y, 100, 100, m_owner, 0))
        return FALSE;
    // Order matters: SetWindowSize sets m_topRect, which CellRect uses to offset the grid, so
    // tooltips made earlier would have wrong rectangles.
    SetWindowSize(screen);
    CreateToolTips();
    FindChosenEntry();
    SetCapture();
    return TRUE;
}

// Computes the window rectangle and the two text-entry rectangles, then keeps the window on
// screen. Example with m 2, cell 18, no top text and a custom text 16 high: textHeight is 16+8+2 =
// 26 and the grid is 148 by 94. m_customRect becomes (2,94,146,122), and the window grows by 4+28
// to 126 high.
void CColourGridWnd::SetWindowSize(CPoint screen)
{
    const int m = m_margin;
    const int s = m_cellSize;
    int textWidth = 0, textHeight = 0;
    // The text is measured only when an entry has text, and the widest of the two sets one width
    // shared by both entries.
    if (!m_topText.empty() || !m_customText.empty()) {
        CClientDC dc(this);
        CFont* old = dc.SelectObject(&m_font);
        CSize widest(0, 0);
        for (const std::string* text : {&m_topText, &m_customText}) {
            if (text->empty())
                continue;
            const CSize extent = dc.GetTextExtent(*text);
            widest.cx = std::max(widest.cx, extent.cx);
            widest.cy = std::max(widest.cy, extent.cy);
        }
        dc.SelectObject(old);
        textWidth = widest.cx + 2 * m;
        textHeight = widest.cy + 4 * m + 2;
    }

    // With kRows 5 and kColumns 8 the grid alone is 8s+2m wide and 5s+2m high.
    m_windowRect.SetRect(screen.x, screen.y, screen.x + kColumns * s + 2 * m,
                         screen.y + kRows * s + 2 * m);
    if (!m_topText.empty()) {
        if (m_windowRect.Width() < textWidth)
            m_windowRect.right = m_windowRect.left + textWidth;
        const int width = m_windowRect.Width();
        // The top entry spans textHeight+m in height, from y = m; the window grows by that plus
        // 2m.
        m_topRect.SetRect(m, m, width - m, textHeight + 2 * m);
        m_windowRect.bottom += 2 * m + m_topRect.Height();
    }
    if (!m_customText.empty()) {
        if (m_windowRect.Width() < textWidth)
            m_windowRect.right = m_windowRect.left + textWidth;
        const int width = m_windowRect.Width();
        const int height = m_windowRect.Height();
        // The custom rectangle starts at the current window height, so it lies below the top entry
        // and the grid.
        m_customRect.SetRect(m, height, width - m, height + m + textHeight);
        m_windowRect.bottom += 2 * m + m_customRect.Height();
    }

    // On the screen: shifted left at the right edge, and above the picker
    // when there is no room below it.
    const int screenWidth = ::GetSystemMetrics(SM_CXSCREEN);
    const int screenHeight = ::GetSystemMetrics(SM_CYSCREEN);
    if (m_windowRect.right > screenWidth)
        m_windowRect.OffsetRect(screenWidth - m_windowRect.right, 0);
    if (m_windowRect.left < 0)
        m_windowRect.OffsetRect(-m_windowRect.left, 0);
    // The flip moves the window up by its own height plus the owner's height, so it sits above the
    // owner rather than below it.
    if (m_windowRect.bottom > screenHeight) {
        CRect picker;
        if (m_owner != nullptr)
            ::GetWindowRect(m_owner, &picker);
        m_windowRect.OffsetRect(0, -(m_windowRect.Height() + picker.Height()));
    }
    MoveWindow(&m_windowRect, TRUE);
}

// Picks the entry shown sunken as the current choice. The top entry's value is checked first, and
// it can never equal an RGB colour because RGB leaves the high byte zero. Next comes the first
// grid cell with the same colour. Any other colour falls to the custom entry, or to none when that
// entry is left out.
void CColourGridWnd::FindChosenEntry()
{
    if (m_opening == kTopEntryColour && !m_topText.empty()) {
        m_chosen = kTopEntry;
        return;
    }
    for (int i = 0; i < kCount; ++i) {
        if (kColours[static_cast<size_t>(i)].colour == m_opening) {
            m_chosen = i;
            return;
        }
    }
    m_chosen = m_customText.empty() ? kNoEntry : kCustomEntry;
}

void CColourGridWnd::CreateToolTips()
{
    // Without a tooltip control the popup still works; cells just show no names.
    if (!m_toolTip.Create(this))
        return;
    for (int i = 0; i < kCount; ++i) {
        const CRect rect = CellRect(i);
        // Tool ids run 1 to 40, one per cell, and the rectangles are fixed at creation.
        m_toolTip.AddTool(this, kColours[static_cast<size_t>(i)].name, &rect,
                          static_cast<UINT_PTR>(i) + 1);
    }
}

// Example: entry 13 is in column 5, row 1, so left = 90+m and top = 18+m. A top entry then adds
// its height plus m to top.
CRect CColourGridWnd::CellRect(int entry) const
{
    if (entry == kTopEntry)
        return m_topRect;
    if (entry == kCustomEntry)
        return m_customRect;
    if (entry < 0 || entry >= kCount)
        return CRect(0, 0, 0, 0);
    const int left = (entry % kColumns) * m_cellSize + m_margin;
    int top = (entry / kColumns) * m_cellSize + m_margin;
    if (!m_topText.empty())
        top += m_topRect.Height() + m_margin;
    return CRect(left, top, left + m_cellSize, top + m_cellSize);
}

int CColourGridWnd::CellAt(int row, int column) const
{
    // A negative row or column stands for a text entry, which lets EntryAfterKey and OnMouseMove
    // pass the same values through.
    if ((row == kCustomEntry || column == kCustomEntry) && !m_customText.empty())
        return kCustomEntry;
    if ((row == kTopEntry || column == kTopEntry) && !m_topText.empty())
        return kTopEntry;
    // The kCount check also rejects a cell in the last row past the 40th; with 40 the last row is
    // full.
    if (row >= 0 && row < kRows && column >= 0 && column < kColumns &&
        row * kColumns + column < kCount)
        return row * kColumns + column;
    return kNoEntry;
}

// RowOf and ColumnOf pass negative entries through unchanged, so a text entry keeps its own code.
int CColourGridWnd::RowOf(int entry) const
{
    return entry >= 0 ? entry / kColumns : entry;
}

int CColourGridWnd::ColumnOf(int entry) const
{
    return entry >= 0 ? entry % kColumns : entry;
}

// ---- drawing --------------------------------------------------------------------

void CColourGridWnd::OnPaint()
{
    // The background and frame are drawn first, then the entries on top of them.
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, kBackground);
    dc.Draw3dRect(&client, kEntryFace, kEntryFace);
    if (!m_topText.empty())
        DrawEntry(dc, kTopEntry);
    for (int i = 0; i < kCount; ++i)
        DrawEntry(dc, i);
    if (!m_customText.empty())
        DrawEntry(dc, kCustomEntry);
}

// kNoEntry draws nothing, so callers may pass any entry code.
void CColourGridWnd::DrawEntry(CDC& dc, int entry)
{
    if (entry >= 0)
        DrawCell(dc, entry);
    else if (entry == kTopEntry || entry == kCustomEntry)
        DrawTextEntry(dc, entry);
}

void CColourGridWnd::DrawCell(CDC& dc, int cell)
{
    CPalette* oldPalette = nullptr;
    // A palette is selected and realized only on palette devices; elsewhere PALETTERGB gives a
    // plain colour.
    const bool paletteDisplay = (dc.GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    if (paletteDisplay) {
        oldPalette = dc.SelectPalette(&m_palette, FALSE);
        dc.RealizePalette();
    }
    CRect rect = CellRect(cell);
    dc.FillSolidRect(&rect, kBackground);
    // The highlight wins over the chosen mark when both fall on the same cell.
    if (m_highlight == cell)
        dc.DrawEdge(&rect, BDR_RAISEDINNER, BF_RECT);
    else if (m_chosen == cell)
        dc.DrawEdge(&rect, BDR_SUNKENOUTER, BF_RECT);

    const COLORREF colour = kColours[static_cast<size_t>(cell)].colour;
    CPen pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
    CBrush brush(PALETTERGB(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&brush);
    // The swatch sits m+1 pixels inside the cell on each side; with m 2 and cell 18, a 12 by 12
    // rectangle.
    rect.DeflateRect(m_margin + 1, m_margin + 1);
    dc.Rectangle(&rect);
    dc.SelectObject(oldBrush);
    dc.SelectObject(oldPen);
    if (paletteDisplay)
        dc.SelectPalette(oldPalette, FALSE);
}

void CColourGridWnd::DrawTextEntry(CDC& dc, int entry)
{
    const int m = m_margin;
    CRect rect = CellRect(entry);
    if (entry == kCustomEntry) {
        // A separator of two lines above the entry.
        CPen pen(PS_SOLID, 1, kEntryFace);
        CPen* oldPen = dc.SelectObject(&pen);
        for (int y = rect.top; y < rect.top + 2; ++y) {
            dc.MoveTo(rect.left + 2 * m, y);
            dc.LineTo(rect.left + 2 * m + rect.Width() - 4 * m, y);
        }
        dc.SelectObject(oldPen);
        rect.top += 2 * m;
        dc.FillSolidRect(&rect, kEntryFace);
    } else {
        dc.FillSolidRect(&rect, kEntryFace);
    }
    rect.DeflateRect(1, 1);
    dc.FillSolidRect(&rect, kEntryFace);
    // Only the top entry gets an inner frame, 2m inside its rectangle.
    if (entry == kTopEntry) {
        CRect inner = rect;
        inner.DeflateRect(2 * m, 2 * m);
        CBrush frame(kEntryFace);
        dc.FrameRect(&inner, &frame);
    }
    if (m_highlight == entry)
        dc.DrawEdge(&rect, BDR_RAISEDINNER, BF_RECT);
    else if (m_chosen == entry)
        dc.DrawEdge(&rect, BDR_SUNKENOUTER, BF_RECT);

    CFont* oldFont = dc.SelectObject(&m_font);
    dc.SetBkMode(TRANSPARENT);
    dc.DrawText(entry == kTopEntry ? m_topText : m_customText, &rect,
                DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(oldFont);
}

// ---- highlight and result ---------------------------------------------------------

void CColourGridWnd::ChangeHighlight(int entry)
{
    {
        // Only the two entries concerned are drawn again.
        CClientDC dc(this);
        // m_highlight is cleared before the old entry is redrawn, so it is drawn without its
        // raised edge.
        if (m_highlight != kNoEntry) {
            const int old = m_highlight;
            m_highlight = kNoEntry;
            DrawEntry(dc, old);
        }
        m_highlight = entry;
        DrawEntry(dc, entry);
    }
    if (entry == kCustomEntry) {
        // The custom entry has no colour of its own until the dialog gives one.
        ::SendMessage(m_owner, WM_COLOUR_HOVER, m_opening, 0);
        return;
    }
    // Hovering the top entry reports kTopEntryColour itself, not an RGB value.
    if (entry == kTopEntry)
        m_current = kTopEntryColour;
    else if (entry >= 0)
        m_current = kColours[static_cast<size_t>(entry)].colour;
    else
        return;
    ::SendMessage(m_owner, WM_COLOUR_HOVER, m_current, 0);
}

// Finishes the popup: it releases the capture so the colour dialog gets the mouse. For the custom
// entry it runs the dialog, and a cancelled dialog turns the accept into a cancel. A cancel
// restores the opening colour. The owner is told by SendMessage, so it sees the result while the
// window still exists.
void CColourGridWnd::EndSelection(bool accept)
{
    ReleaseCapture();
    if (accept && m_highlight == kCustomEntry) {
        m_dialogOpen = true;
        CColorDialog dialog(m_opening, CC_FULLOPEN | CC_ANYCOLOR, this);
        if (dialog.DoModal() == IDOK)
            m_current = dialog.GetColor();
        else
            accept = false;
        m_dialogOpen = false;
    }
    if (!accept)
        m_current = m_opening;
    ::SendMessage(m_owner, accept ? WM_COLOUR_ACCEPT : WM_COLOUR_CANCEL, m_current, 0);
    // An end that came while the dialog was open leaves the window to the
    // end that opened it.
    if (!m_dialogOpen)
        DestroyWindow();
}

// ---- input ------------------------------------------------------------------------

BOOL CColourGridWnd::PreTranslateMessage(MSG* msg)
{
    // The tooltip only sees mouse messages that are relayed here, since the popup handles them
    // itself.
    if (m_toolTip.GetSafeHwnd() != nullptr)
        m_toolTip.RelayEvent(msg);
    // Whoever took the capture, the popup takes it back; not while the
    // colour dialog is up, which needs the pointer itself.
    if (!m_dialogOpen && GetCapture() != this)
        SetCapture();
    return CWnd::PreTranslateMessage(msg);
}

// Priority: custom entry, then top entry, then the grid; a point over nothing leaves the highlight
// as it is.
void CColourGridWnd::OnMouseMove(UINT, CPoint point)
{
    // The hit areas sit m pixels right of and below the drawn entries.
    const CPoint p(point.x - m_margin, point.y - m_margin);
    int entry = kNoEntry;
    if (!m_customText.empty() && m_customRect.PtInRect(p)) {
        entry = kCustomEntry;
    } else if (!m_topText.empty() && m_topRect.PtInRect(p)) {
        entry = kTopEntry;
    } else {
        int y = p.y;
        if (!m_topText.empty())
            y -= m_topRect.Height();
        // Division truncates toward zero: a little left of or above the grid
        // still counts as its first column or row.
        entry = CellAt(y / m_cellSize, p.x / m_cellSize);
        if (entry < 0)
            return;
    }
    if (entry != m_highlight)
        ChangeHighlight(entry);
}

// Arrow keys move through all entries in a cycle. Example: from cell 35 (row 4, column 3), Down
// gives CellAt(5,3), which is past kRows, so it returns the custom entry. From the custom entry,
// Down wraps to the top entry and then to cell 0. Up from row 0 goes to the top entry.
int CColourGridWnd::EntryAfterKey(UINT key) const
{
    const int h = m_highlight;
    const int row = RowOf(h);
    const int column = ColumnOf(h);
    const bool onCell = h >= 0;
    switch (key) {
    case VK_DOWN:
        if (h == kTopEntry)
            return 0;
        if (h == kCustomEntry)
            return kTopEntry;
        if (onCell && CellAt(row + 1, column) >= 0)
            return CellAt(row + 1, column);
        return kCustomEntry;
    case VK_UP:
        if (h == kTopEntry)
            return kCustomEntry;
        if (h == kCustomEntry)
            return kCount - 1;
        if (onCell && row > 0)
            return CellAt(row - 1, column);
        return kTopEntry;
    case VK_RIGHT:
        if (h == kTopEntry)
            return 0;
        if (h == kCustomEntry)
            return kTopEntry;
        if (onCell && h + 1 < kCount)
            return h + 1;
        return kCustomEntry;
    case VK_LEFT:
        if (h == kTopEntry)
            return kCustomEntry;
        if (h == kCustomEntry)
            return kCount - 1;
        if (onCell && h > 0)
            return h - 1;
        return kTopEntry;
    default:
        return h;
    }
}

void CColourGridWnd::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    switch (key) {
    case VK_DOWN:
    case VK_UP:
    case VK_RIGHT:
    case VK_LEFT: {
        // Example: with no top text, Up from cell 3 leads to kTopEntry, which is replaced by cell
        // 39.
        const int next = EntryAfterKey(key);
        // A text entry that is left out is passed over to the grid's far end.
        if (next == kTopEntry && m_topText.empty())
            ChangeHighlight(key == VK_DOWN || key == VK_RIGHT ? 0 : kCount - 1);
        else if (next == kCustomEntry && m_customText.empty())
            ChangeHighlight(key == VK_UP || key == VK_LEFT ? kCount - 1 : 0);
        else
            ChangeHighlight(next);
        break;
    }
    // Enter and Space return without the base handler, because EndSelection may already have
    // destroyed the window.
    case VK_RETURN:
    case VK_SPACE:
        EndSelection(true);
        return;
    case VK_ESCAPE:
        m_current = m_opening;
        EndSelection(false);
        return;
    default:
        break;
    }
    CWnd::OnKeyDown(key, repeat, flags);
}

// Under capture, client coordinates do not show whether a release was outside, so the message's
// screen position is tested against the window rectangle instead.
void CColourGridWnd::OnLButtonUp(UINT, CPoint)
{
    // The press does nothing; the release decides, by where it happened.
    const DWORD pos = ::GetMessagePos();
    const CPoint screen(GET_X_LPARAM(pos), GET_Y_LPARAM(pos));
    CRect window;
    GetWindowRect(&window);
    EndSelection(window.PtInRect(screen) != FALSE);
}

void CColourGridWnd::OnKillFocus(CWnd* newWnd)
{
    // Losing focus releases the mouse.
    CWnd::OnKillFocus(newWnd);
    ReleaseCapture();
}

void CColourGridWnd::OnActivateApp(BOOL active, DWORD)
{
    // Switching to another program counts as a cancel.
    if (!active)
        EndSelection(false);
}

// Invalidating repaints every cell, so DrawCell realizes the palette again when the popup regains
// it.
BOOL CColourGridWnd::OnQueryNewPalette()
{
    Invalidate();
    return CWnd::OnQueryNewPalette();
}

void CColourGridWnd::OnPaletteChanged(CWnd* focusWnd)
{
    // A change this window caused itself is ignored, which keeps repainting from realizing the
    // palette again in a loop.
    if (focusWnd != nullptr && focusWnd->GetSafeHwnd() == m_hWnd)
        return;
    Invalidate();
}

// Only popups made by Open delete themselves here.
void CColourGridWnd::PostNcDestroy()
{
    if (m_ownsSelf)
        delete this;
}
