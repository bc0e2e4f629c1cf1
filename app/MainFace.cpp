/*
 * Draws the main window's face in two stages. The skin bitmap is copied into the back buffer, and
 * the title, the setting labels and the thumbnail frame are drawn over it. The buffer is then
 * copied to the window through a client DC that has every visible child's rectangle clipped out.
 * The bitmap is loaded on the first Compose and kept for later ones.
 */
#include "app/MainFace.h"

#include "app/ConvertDlg.h"
#include "app/MainLayout.h"
#include "platform/afx/ClientDC.h"
#include "platform/afx/SelectedBitmap.h"
#include "platform/afx/Wnd.h"
#include "res/ResourceIds.h"

#include <string>

namespace {

constexpr COLORREF kTitleShadow = RGB(0, 0, 0);
constexpr COLORREF kTitleColour = RGB(235, 245, 245);
constexpr COLORREF kLabelColour = RGB(0, 0, 0);
constexpr COLORREF kPanelFrameColour = RGB(90, 90, 90);

} // namespace

void CMainFace::Compose(CWnd& window, CBackBuffer& buffer)
{
    CDC& dc = buffer.DC();
    CRect rect;
    window.GetWindowRect(&rect);
    window.ScreenToClient(&rect);
    const int width = rect.Width();
    const int height = rect.Height();

    {
        // Loaded only on the first compose; later conversions reuse the handle.
        if (m_bitmap.GetSafeHandle() == nullptr)
            m_bitmap.LoadBitmap(IDB_MAIN_FACE);
        CSelectedBitmap faceDC(&dc, m_bitmap);
        dc.SetStretchBltMode(HALFTONE);
        dc.BitBlt(0, 0, width, height, faceDC.DC(), 0, 0, SRCCOPY);
    }
    DrawLabels(window, dc, width);

    // The children are clipped on the window's DC only, so the buffer always holds the whole face.
    CClientDC windowDC(&window);
    ExcludeChildren(window, windowDC);
    buffer.CopyTo(windowDC, width, height);
}

void CMainFace::DrawLabels(CWnd& window, CDC& buffer, int width)
{
    CFont* oldFont = buffer.SelectObject(
        CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT))));
    buffer.SetBkMode(TRANSPARENT);
    // The title twice: a dark copy, then the light one a pixel right and down.
    const std::string title = window.GetWindowText();
    CRect shadowRect(20, 5, width + 1, 26);
    buffer.SetTextColor(kTitleShadow);
    buffer.DrawText(title, &shadowRect, DT_LEFT | DT_TOP);
    // The light copy sits one pixel right and down of the shadow, at (21,6) against (20,5).
    CRect titleRect(21, 6, width, 25);
    buffer.SetTextColor(kTitleColour);
    buffer.DrawText(title, &titleRect, DT_LEFT | DT_TOP);
    buffer.SetTextColor(kLabelColour);
    for (const layout::Label& label : layout::kLabels) {
        CRect rc(label.rect);
        buffer.DrawText(label.text, &rc, DT_LEFT | DT_TOP);
    }
    buffer.SelectObject(oldFont);

    CRect frame(CConvertDlg::kPanelRect);
    // One pixel outside the panel, so the panel child does not cover it: {545,80,698,220} gives
    // {544,79,699,221}.
    frame.InflateRect(1, 1);
    CBrush frameBrush(kPanelFrameColour);
    buffer.FrameRect(&frame, &frameBrush);
}

void CMainFace::ExcludeChildren(CWnd& window, CDC& dc)
{
    // The face never paints over a child; each child paints itself.
    for (HWND child = ::GetWindow(window.m_hWnd, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
        // A hidden child's area is left unclipped, so the face paints over it.
        if (!::IsWindowVisible(child))
            continue;
        CRect rc;
        ::GetWindowRect(child, &rc);
        window.ScreenToClient(&rc);
        dc.ExcludeClipRect(&rc);
    }
}
