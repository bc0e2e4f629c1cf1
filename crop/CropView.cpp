/*
 * Shows a picture fitted and centred in a child window, darkens everything outside a selection,
 * and lets the pointer move the selection or resize it by eight handles, always inside the shown
 * picture. Each change is drawn into the CBufferedWnd buffer and shown by Render. The picture
 * scaled to the shown size is kept in m_scaled and made again only after SetImage, FitImage or a
 * DPI change clears m_scaledValid. Once SetAspect locks a ratio, only corner handles act. Callers
 * go SetImage, Create, FitImage, SetAspect.
 */
#include "crop/CropView.h"

#include "core/picture/PictureFit.h"
#include "platform/afx/Brush.h"
#include "platform/afx/ClientDC.h"
#include "platform/gdi/GdiPlus.h"

#include <algorithm>
#include <exception>

namespace {

constexpr COLORREF kBackground = RGB(230, 230, 230);
constexpr COLORREF kFrameColour = RGB(255, 255, 255);
constexpr COLORREF kHandleColour = RGB(150, 200, 255);
constexpr COLORREF kHandleFrameColour = RGB(0, 0, 0);
constexpr BYTE kDimAlpha = 120;
constexpr BYTE kDimLevel = 50;
constexpr int kHandleSize = 8;
constexpr int kLockedInset = 8;
constexpr float kLockedSizeFactor = 1.5f;

// Handles are numbered anticlockwise from the top-left corner (see LayOutHandles). Corners 0 and 4
// size along one diagonal, 2 and 6 along the other, sides 1 and 5 across, and 3 and 7 fall through
// to the vertical cursor.
const char* SizingCursor(int handle)
{
    switch (handle) {
    case 0:
    case 4:
        return IDC_SIZENWSE;
    case 2:
    case 6:
        return IDC_SIZENESW;
    case 1:
    case 5:
        return IDC_SIZEWE;
    default:
        return IDC_SIZENS;
    }
}

// One side of a resize: the dragged edge follows the pointer, the anchor
// stays, and the two are put in order and kept within [low, high].
void Span(int pointer, int anchor, int low, int high, LONG& first, LONG& second)
{
    // For example, pointer 250, anchor 100 and range 10 ... 200 give edges 100 and 200. Dragging
    // past the anchor flips the sides rather than producing a negative size.
    first = std::max(low, std::min(pointer, anchor));
    second = std::min(high, std::max(pointer, anchor));
}

} // namespace

BEGIN_MESSAGE_MAP(CCropView, CBufferedWnd<CWnd>)
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_ERASEBKGND()
ON_MESSAGE(WM_DPICHANGED_AFTERPARENT, OnDpiChangedAfterParent)
END_MESSAGE_MAP()

// The enlarged picture is kept in device pixels too, so it is made again
// with the view's buffer.
LRESULT CCropView::OnDpiChangedAfterParent(WPARAM, LPARAM)
{
    m_scaledValid = false;
    ResetBuffer();
    return 0;
}

CCropView::~CCropView()
{
    m_scaled.Release();
}

void CCropView::SetImage(const CxImage* image, DWORD width, DWORD height)
{
    m_image = image;
    m_imageWidth = width;
    m_imageHeight = height;
    m_scaledValid = false;
}

BOOL CCropView::Create(const RECT& rect, CWnd* parent, UINT id)
{
    // Emptied so that hit tests made before the first Draw match no handle.
    m_handles.fill(CRect(0, 0, 0, 0));
    if (!CWnd::Create(nullptr, "", WS_CHILD | WS_VISIBLE, rect, parent, id))
        return FALSE;
    ResetBuffer();
    return TRUE;
}

void CCropView::FitImage()
{
    CRect client;
    GetClientRect(&client);
    const CSize shown =
        FitPictureSize(m_imageWidth, m_imageHeight, client.Width(), client.Height());
    const int w = shown.cx, h = shown.cy;
    // Centred, with the selection starting an eighth inside each side: a 400 x 300 picture at the
    // origin gets (50, 37, 350, 263), since 300 / 8 truncates to 37.
    const int x0 = (client.Width() - w) / 2;
    const int y0 = (client.Height() - h) / 2;
    m_imageRect.SetRect(x0, y0, x0 + w, y0 + h);
    m_selection.SetRect(x0 + w / 8, y0 + h / 8, x0 + w - w / 8, y0 + h - h / 8);
    m_scaledValid = false;
}

void CCropView::SetAspect(float aw, float ah)
{
    m_aspectWidth = aw;
    m_aspectHeight = ah;
    // A zero on either side unlocks the ratio and leaves the selection as it is.
    if (aw == 0.0f || ah == 0.0f) {
        m_aspectLocked = false;
        Render();
        return;
    }

    // The shown picture scaled to half again the selection's perimeter and
    // centred, or the whole shown picture when that is larger. A picture
    // shown with no area has nothing to scale.
    const int dw = m_imageRect.Width(), dh = m_imageRect.Height();
    CRect c = m_imageRect;
    // Worked example: a 400 x 300 shown picture with the starting 300 x 226 selection gives u =
    // 1.5 x 526 / 700 ≈ 1.13, so 450 x 338. That is larger than the picture, so the whole picture
    // is used and then inset to 384 x 284.
    if (dw + dh != 0) {
        const float u = kLockedSizeFactor *
                        static_cast<float>(m_selection.Width() + m_selection.Height()) /
                        static_cast<float>(dw + dh);
        c.SetRect(m_imageRect.left, m_imageRect.top,
                  m_imageRect.left + static_cast<int>(static_cast<float>(dw) * u),
                  m_imageRect.top + static_cast<int>(static_cast<float>(dh) * u));
        if (c.Width() > dw || c.Height() > dh)
            c = m_imageRect;
        else
            c.OffsetRect((dw - c.Width()) / 2, (dh - c.Height()) / 2);
    }
    c.DeflateRect(kLockedInset, kLockedInset);

    // Trimmed to the ratio on the side that is too long.
    const float sw = static_cast<float>(c.Width());
    const float sh = static_cast<float>(c.Height());
    // The side that is too long loses half its excess at each end. For 1 : 1, 384 x 284 loses 50
    // on the left and 50 on the right, giving 284 x 284.
    if (sw / sh >= aw / ah) {
        const int d = static_cast<int>((sw - sh * aw / ah) * 0.5f);
        c.left += d;
        c.right -= d;
    } else {
        const int d = static_cast<int>((sh - sw * ah / aw) * 0.5f);
        c.top += d;
        c.bottom -= d;
    }
    m_selection = c;
    m_aspectLocked = true;
    Render();
}

std::array<CRect, 8> CCropView::LayOutHandles(const RECT& selection)
{
    // Each handle is a kHandleSize square. The first lies just outside the top-left corner, and
    // steps of the selection's size plus kHandleSize put the far column and the bottom row just
    // outside the selection. The order from 0 is top-left, left middle, bottom-left, bottom
    // middle, bottom-right, right middle, top-right, top middle.
    const CRect first(selection.left - kHandleSize, selection.top - kHandleSize, selection.left,
                      selection.top);
    const int dx = selection.right - selection.left + kHandleSize;
    const int dy = selection.bottom - selection.top + kHandleSize;
    const CPoint offsets[8] = {{0, 0},   {0, dy / 2},  {0, dy}, {dx / 2, dy},
                               {dx, dy}, {dx, dy / 2}, {dx, 0}, {dx / 2, 0}};
    std::array<CRect, 8> handles;
    for (size_t i = 0; i < handles.size(); ++i) {
        handles[i] = first;
        handles[i].OffsetRect(offsets[i]);
    }
    return handles;
}

CRect CCropView::ViewToPicture(const RECT& selection, const RECT& imageRect, DWORD iw, DWORD ih)
{
    const int dw = imageRect.right - imageRect.left;
    const int dh = imageRect.bottom - imageRect.top;
    const int w = static_cast<int>(iw), h = static_cast<int>(ih);
    // A picture shown with no width or height has no place to take a part of.
    if (dw == 0 || dh == 0)
        return CRect(0, 0, w, h);
    // Integer scaling that truncates: when 400 shown pixels carry a 1600-wide picture, an edge 50
    // pixels in maps to column 200.
    return CRect(
        (selection.left - imageRect.left) * w / dw, (selection.top - imageRect.top) * h / dh,
        (selection.right - imageRect.left) * w / dw, (selection.bottom - imageRect.top) * h / dh);
}

void CCropView::GetImageRect(int& left, int& top, int& right, int& bottom) const
{
    const CRect r = ViewToPicture(m_selection, m_imageRect, m_imageWidth, m_imageHeight);
    left = r.left;
    top = r.top;
    right = r.right;
    bottom = r.bottom;
}

// ---- drawing ----------------------------------------------------------------------

bool CCropView::PrepareScaledPicture()
{
    // After one attempt, later calls only report whether that attempt gave a bitmap, until
    // something clears m_scaledValid.
    if (m_scaledValid)
        return m_scaled.IsValid();
    const int w = m_imageRect.Width(), h = m_imageRect.Height();
    if (m_image == nullptr || w <= 0 || h <= 0)
        return false;
    CClientDC reference(this);
    // Sized exactly to the shown picture, so Draw copies it one to one with BitBlt.
    m_scaled.Create(&reference, w, h);
    if (!m_scaled.IsValid())
        return false;
    // Drawn over the view's ground, as a picture with transparency shows in the view.
    CDC& dc = m_scaled.DC();
    dc.FillSolidRect(0, 0, w, h, kBackground);
    m_image->Draw(dc, CRect(0, 0, w, h), nullptr, false);
    m_scaledValid = true;
    return true;
}

void CCropView::Draw(CDC& dc, int width, int height)
{
    dc.FillSolidRect(0, 0, width, height, kBackground);
    if (PrepareScaledPicture())
        dc.BitBlt(m_imageRect.left, m_imageRect.top, m_imageRect.Width(), m_imageRect.Height(),
                  &m_scaled.DC(), 0, 0, SRCCOPY);

    {
        // GDI+ draws the dim bands because they blend at partial alpha. The top and bottom bands
        // span the picture's full width and the side bands only the selection's height, so no area
        // is darkened twice.
        Gdiplus::Graphics graphics(dc.GetSafeHdc());
        const Gdiplus::SolidBrush dim(Gdiplus::Color(kDimAlpha, kDimLevel, kDimLevel, kDimLevel));
        const CRect& i = m_imageRect;
        const CRect& s = m_selection;
        const CRect bands[] = {
            {i.left, i.top, i.right, s.top},
            {i.left, s.bottom, i.right, i.bottom},
            {i.left, s.top, s.left, s.bottom},
            {s.right, s.top, i.right, s.bottom},
        };
        for (const CRect& b : bands)
            graphics.FillRectangle(&dim, b.left, b.top, b.Width(), b.Height());
    }

    CBrush frame(kFrameColour);
    dc.FrameRect(&m_selection, &frame);

    // Laid out again on every draw so that the pointer handlers test against the positions last
    // drawn. While the ratio is locked, handles that IsCorner rejects are neither drawn nor hit.
    m_handles = LayOutHandles(m_selection);
    CBrush handleFrame(kHandleFrameColour);
    for (int i = 0; i < static_cast<int>(m_handles.size()); ++i) {
        if (m_aspectLocked && !IsCorner(i))
            continue;
        dc.FillSolidRect(&m_handles[static_cast<size_t>(i)], kHandleColour);
        dc.FrameRect(&m_handles[static_cast<size_t>(i)], &handleFrame);
    }
}

void CCropView::Render()
{
    // Does nothing before the buffer and window exist, such as when Render is reached from
    // SetAspect before Create.
    if (!m_buffer.IsValid() || GetSafeHwnd() == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    try {
        Draw(m_buffer.DC(), client.Width(), client.Height());
    } catch (const std::exception&) {
        // A frame that could not be drawn is not shown; the next one may be.
        return;
    }
    m_buffer.Show(this);
}

// ---- pointer ----------------------------------------------------------------------

void CCropView::SetPointerCursor(CPoint point) const
{
    for (int i = 0; i < static_cast<int>(m_handles.size()); ++i) {
        if (!m_handles[static_cast<size_t>(i)].PtInRect(point))
            continue;
        // Under the ratio lock, a side handle leaves the cursor unchanged; the first handle hit
        // ends the search either way.
        if (!m_aspectLocked || IsCorner(i))
            ::SetCursor(::LoadCursor(nullptr, SizingCursor(i)));
        break;
    }
    // Inside the selection, the move cursor replaces any cursor set by a handle.
    if (m_selection.PtInRect(point))
        ::SetCursor(::LoadCursor(nullptr, IDC_SIZEALL));
}

void CCropView::MoveSelection(CPoint point)
{
    // Always computed from the rectangle and point where the drag began, so clamping on one move
    // does not add up over later moves.
    CRect r = m_dragOrigin;
    r.OffsetRect(point.x - m_dragStart.x, point.y - m_dragStart.y);
    m_selection = r;
    const CRect& i = m_imageRect;
    // Pushed back inside the shown picture with its size kept; only its position changes.
    if (r.left < i.left) {
        m_selection.left = i.left;
        m_selection.right = i.left + r.Width();
    }
    if (r.right > i.right) {
        m_selection.right = i.right;
        m_selection.left = i.right - r.Width();
    }
    if (r.bottom > i.bottom) {
        m_selection.bottom = i.bottom;
        m_selection.top = i.bottom - r.Height();
    }
    if (r.top < i.top) {
        m_selection.top = i.top;
        m_selection.bottom = i.top + r.Height();
    }
    Render();
}

void CCropView::ResizeSelection(CPoint point)
{
    const CRect& o = m_dragOrigin;
    const CRect& i = m_imageRect;
    CRect r = o;
    // Left column of handles (0, 1, 2) pivots on the right edge, the right
    // column (4, 5, 6) on the left; the top row (0, 7, 6) on the bottom edge,
    // the bottom row (2, 3, 4) on the top.
    const bool left = m_handle <= 2, right = m_handle >= 4 && m_handle <= 6;
    const bool top = m_handle == 0 || m_handle >= 6, bottom = m_handle >= 2 && m_handle <= 4;
    // Each axis is handled separately, so a corner handle sets both axes and a side handle sets
    // one. The pointer position is used directly, so m_dragStart is not needed here.
    if (left)
        Span(point.x, o.right, i.left, i.right, r.left, r.right);
    if (right)
        Span(point.x, o.left, i.left, i.right, r.left, r.right);
    if (top)
        Span(point.y, o.bottom, i.top, i.bottom, r.top, r.bottom);
    if (bottom)
        Span(point.y, o.top, i.top, i.bottom, r.top, r.bottom);

    if (m_aspectLocked) {
        // Reduced to the ratio; the edge on the anchor stays, the far one moves in.
        const int w = r.Width(), h = r.Height();
        // For example, with ratio 1 and a 200 x 100 rectangle, 1 < 2, so the width drops to 100. A
        // zero height leaves both new sizes at 0.
        const float ratio = m_aspectWidth / m_aspectHeight;
        int newWidth = 0, newHeight = 0;
        if (h != 0) {
            if (ratio < static_cast<float>(w) / static_cast<float>(h)) {
                newWidth = static_cast<int>(static_cast<float>(h) * m_aspectWidth / m_aspectHeight);
                newHeight = h;
            } else {
                newWidth = w;
                newHeight =
                    static_cast<int>(static_cast<float>(w) * m_aspectHeight / m_aspectWidth);
            }
        }
        // Once the pointer has crossed the anchor, the rectangle lies on the other side of it, so
        // the other edge is the one that moves. Handles in neither the top row nor the left column
        // take the else branches.
        if (top) {
            if (r.top < o.bottom)
                r.top = r.bottom - newHeight;
            else
                r.bottom = r.top + newHeight;
        } else {
            if (r.bottom > o.top)
                r.bottom = r.top + newHeight;
            else
                r.top = r.bottom - newHeight;
        }
        if (left) {
            if (r.left < o.right)
                r.left = r.right - newWidth;
            else
                r.right = r.left + newWidth;
        } else {
            if (r.right > o.left)
                r.right = r.left + newWidth;
            else
                r.left = r.right - newWidth;
        }
    }
    m_selection = r;
    Render();
}

void CCropView::OnMouseMove(UINT, CPoint point)
{
    SetPointerCursor(point);
    if (m_moving)
        MoveSelection(point);
    else if (m_resizing)
        ResizeSelection(point);
}

void CCropView::OnLButtonDown(UINT, CPoint point)
{
    // Handles are tried before the selection itself, so a press on a handle resizes rather than
    // moves.
    for (int i = 0; i < static_cast<int>(m_handles.size()); ++i) {
        if (m_aspectLocked && !IsCorner(i))
            continue;
        if (m_handles[static_cast<size_t>(i)].PtInRect(point)) {
            // Capture keeps mouse messages arriving while the pointer is outside the view during
            // the drag.
            m_resizing = true;
            m_handle = i;
            m_dragOrigin = m_selection;
            SetCapture();
            return;
        }
    }
    if (m_selection.PtInRect(point)) {
        m_moving = true;
        m_dragStart = point;
        m_dragOrigin = m_selection;
        SetCapture();
    }
}

void CCropView::OnLButtonUp(UINT, CPoint)
{
    // Releases the capture taken in OnLButtonDown; a button release with no drag in progress does
    // nothing.
    if (m_moving) {
        ::ReleaseCapture();
        m_moving = false;
        Render();
    }
    if (m_resizing) {
        ::ReleaseCapture();
        m_resizing = false;
        Render();
    }
}

// ---- window messages --------------------------------------------------------------

BOOL CCropView::OnEraseBkgnd(CDC*)
{
    // Returns TRUE without erasing, since Draw fills the whole client area.
    Render();
    return TRUE;
}
