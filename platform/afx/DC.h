/*
 * Declares CDC, the drawing surface wrapper. It holds one device context handle in m_hDC and
 * forwards clipping, blitting, shape, icon and UTF-8 text calls to the platform through that
 * handle. The flag m_temporary separates wrappers made by FromHandle, which never delete their
 * handle, from those attached with Attach or CreateCompatibleDC, which delete on DeleteDC or
 * destruction. Selection calls return the previously selected object as a wrapper, so a caller can
 * put it back.
 */
#pragma once

#include "platform/afx/Bitmap.h"
#include "platform/afx/Brush.h"
#include "platform/afx/Font.h"
#include "platform/gdi/Gdi.h"
#include "platform/afx/Palette.h"
#include "platform/afx/Pen.h"
#include "platform/base/Point.h"
#include "platform/base/Rect.h"
#include "platform/afx/Rgn.h"
#include "platform/base/Size.h"

#include <string>
#include <string_view>

// A device context. The plain CDC owns its handle: the destructor deletes a
// device context still attached (window device contexts are released by the
// window system's CClientDC, CPaintDC and CWindowDC, which derive from it).
class CDC
{
public:
    CDC() = default;
    virtual ~CDC();
    // Copying is disabled because two copies would hold one handle, and each destructor of a
    // permanent wrapper would delete it.
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A wrapper for h: the CDC attached to it, else a temporary one that
    // belongs to the handle and never deletes it.
    static CDC* FromHandle(HDC h);

    // The conversion lets a CDC be passed straight to the platform drawing calls.
    operator HDC() const { return m_hDC; }
    HDC GetSafeHdc() const { return m_hDC; }
    BOOL Attach(HDC h);
    HDC Detach();

    // A memory device context compatible with dc (null: the screen).
    BOOL CreateCompatibleDC(CDC* dc);
    BOOL DeleteDC();
    int SaveDC() { return ::SaveDC(m_hDC); }
    BOOL RestoreDC(int saved) { return ::RestoreDC(m_hDC, saved); }
    int GetDeviceCaps(int index) const { return ::GetDeviceCaps(m_hDC, index); }

    // Selection: each returns the object of that kind selected before.
    CBitmap* SelectObject(CBitmap* bmp);
    CBrush* SelectObject(CBrush* brush);
    CPen* SelectObject(CPen* pen);
    CFont* SelectObject(CFont* font);
    CGdiObject* SelectObject(CGdiObject* obj);
    // Selecting a region sets the clip region and returns SelectClipRgn's result rather than a
    // previous object.
    int SelectObject(CRgn* rgn) { return SelectClipRgn(rgn); }
    // The raw overload neither wraps nor registers anything, and it returns the old handle as it
    // is.
    HGDIOBJ SelectObject(HGDIOBJ obj) { return ::SelectObject(m_hDC, obj); }
    CGdiObject* SelectStockObject(int index);
    CBitmap* GetCurrentBitmap() const;
    CFont* GetCurrentFont() const;
    CBrush* GetCurrentBrush() const;
    CPen* GetCurrentPen() const;
    CPalette* SelectPalette(CPalette* pal, BOOL forceBackground);
    UINT RealizePalette() { return ::RealizePalette(m_hDC); }

    // Attributes
    int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
    int GetBkMode() const { return ::GetBkMode(m_hDC); }
    COLORREF SetBkColor(COLORREF c) { return ::SetBkColor(m_hDC, c); }
    COLORREF GetBkColor() const { return ::GetBkColor(m_hDC); }
    COLORREF SetTextColor(COLORREF c) { return ::SetTextColor(m_hDC, c); }
    COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
    int SetStretchBltMode(int mode) { return ::SetStretchBltMode(m_hDC, mode); }
    int GetStretchBltMode() const { return ::GetStretchBltMode(m_hDC); }
    UINT SetTextAlign(UINT align) { return ::SetTextAlign(m_hDC, align); }
    CPoint SetBrushOrg(int x, int y);
    CPoint SetBrushOrg(POINT p) { return SetBrushOrg(p.x, p.y); }
    CPoint GetBrushOrg() const;

    // Clipping
    int SelectClipRgn(CRgn* rgn)
    {
        // A null region passes a null handle to the platform clip call.
        return ::SelectClipRgn(m_hDC, rgn ? static_cast<HRGN>(*rgn) : nullptr);
    }
    int ExcludeClipRect(int l, int t, int r, int b) { return ::ExcludeClipRect(m_hDC, l, t, r, b); }
    // The RECT overloads read rc without checking it, so rc must not be null.
    int ExcludeClipRect(const RECT* rc)
    {
        return ExcludeClipRect(rc->left, rc->top, rc->right, rc->bottom);
    }
    int IntersectClipRect(int l, int t, int r, int b)
    {
        return ::IntersectClipRect(m_hDC, l, t, r, b);
    }
    int IntersectClipRect(const RECT* rc)
    {
        return IntersectClipRect(rc->left, rc->top, rc->right, rc->bottom);
    }
    int GetClipBox(RECT* rc) const { return ::GetClipBox(m_hDC, rc); }
    BOOL PtVisible(int x, int y) const { return ::PtVisible(m_hDC, x, y); }
    BOOL RectVisible(const RECT* rc) const { return ::RectVisible(m_hDC, rc); }

    // Bitmaps
    BOOL BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop);
    BOOL StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs,
                    DWORD rop);
    BOOL TransparentBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs,
                        UINT transparent);
    BOOL AlphaBlend(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs,
                    BLENDFUNCTION blend);
    // PatBlt paints with the currently selected brush and needs no source device context.
    BOOL PatBlt(int x, int y, int w, int h, DWORD rop) { return ::PatBlt(m_hDC, x, y, w, h, rop); }
    COLORREF GetPixel(int x, int y) const { return ::GetPixel(m_hDC, x, y); }
    // The POINT overloads only split the point into x and y.
    COLORREF GetPixel(POINT p) const { return GetPixel(p.x, p.y); }
    COLORREF SetPixel(int x, int y, COLORREF c) { return ::SetPixel(m_hDC, x, y, c); }
    COLORREF SetPixel(POINT p, COLORREF c) { return SetPixel(p.x, p.y, c); }

    // Shapes
    void FillSolidRect(const RECT* rc, COLORREF c);
    // The rectangle may be given with its corners in either order. The filled area is the same
    // either way.
    void FillSolidRect(int x, int y, int w, int h, COLORREF c);
    // A null brush reaches the platform as a null handle.
    void FillRect(const RECT* rc, CBrush* brush)
    {
        ::FillRect(m_hDC, rc, brush ? static_cast<HBRUSH>(*brush) : nullptr);
    }
    void FrameRect(const RECT* rc, CBrush* brush)
    {
        ::FrameRect(m_hDC, rc, brush ? static_cast<HBRUSH>(*brush) : nullptr);
    }
    void InvertRect(const RECT* rc) { ::InvertRect(m_hDC, rc); }
    void DrawFocusRect(const RECT* rc) { ::DrawFocusRect(m_hDC, rc); }
    BOOL FillRgn(CRgn* rgn, CBrush* brush);
    // Left and top edges in one colour, right and bottom in the other.
    void Draw3dRect(const RECT* rc, COLORREF topLeft, COLORREF bottomRight);
    void Draw3dRect(int x, int y, int w, int h, COLORREF topLeft, COLORREF bottomRight);
    BOOL DrawEdge(RECT* rc, UINT edge, UINT flags) { return ::DrawEdge(m_hDC, rc, edge, flags); }
    BOOL Rectangle(int l, int t, int r, int b) { return ::Rectangle(m_hDC, l, t, r, b); }
    BOOL Rectangle(const RECT* rc) { return Rectangle(rc->left, rc->top, rc->right, rc->bottom); }
    BOOL Ellipse(int l, int t, int r, int b) { return ::Ellipse(m_hDC, l, t, r, b); }
    BOOL Ellipse(const RECT* rc) { return Ellipse(rc->left, rc->top, rc->right, rc->bottom); }
    CPoint MoveTo(int x, int y);
    CPoint MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y) { return ::LineTo(m_hDC, x, y); }
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    BOOL Polyline(const POINT* pts, int count) { return ::Polyline(m_hDC, pts, count); }
    BOOL Polygon(const POINT* pts, int count) { return ::Polygon(m_hDC, pts, count); }

    // Icons
    BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }
    BOOL DrawIcon(POINT p, HICON icon) { return DrawIcon(p.x, p.y, icon); }

    // Text (UTF-8)
    int DrawText(std::string_view text, RECT* rc, UINT format)
    {
        return ::DrawText(m_hDC, text, rc, format);
    }
    // The length is handed to the platform as it is.
    int DrawText(const char* text, int length, RECT* rc, UINT format)
    {
        return ::DrawText(m_hDC, text, length, rc, format);
    }
    BOOL TextOut(int x, int y, std::string_view text) { return ::TextOut(m_hDC, x, y, text); }
    BOOL ExtTextOut(int x, int y, UINT options, const RECT* rc, std::string_view text,
                    const int* dx = nullptr);
    CSize GetTextExtent(std::string_view text) const;
    // It gives the same result as GetTextExtent.
    CSize GetOutputTextExtent(std::string_view text) const { return GetTextExtent(text); }
    BOOL GetTextMetrics(TEXTMETRIC* tm) const { return ::GetTextMetrics(m_hDC, tm); }
    // The face name is written into name, with size as that buffer's capacity.
    int GetTextFace(int size, char* name) const { return ::GetTextFace(m_hDC, size, name); }

    // It is null while nothing is attached. Detach and DeleteDC both set it back to null.
    HDC m_hDC = nullptr;

private:
    // It is set only by FromHandle, for the wrappers the wrapper map owns.
    bool m_temporary = false;
};
