/*
 * These are the CDC methods that wrap a device context handle, most of them by passing m_hDC to
 * the platform call of the same name. A handle can be wrapped in one of two ways. Attach registers
 * a CDC as the handle's permanent wrapper, which the destructor deletes. FromHandle makes a
 * temporary wrapper that the wrapper map owns and that never deletes its handle. The SelectObject
 * and GetCurrent methods turn the returned handles back into wrappers through each class's
 * FromHandle.
 */
#include "platform/afx/DC.h"
#include "platform/afx/internal/WrapperMaps.h"
#include "platform/gdi/ObjectRegistry.h"

#include <algorithm>

CDC::~CDC()
{
    // Temporary wrappers belong to the handle, so only a permanent wrapper that is still attached
    // deletes its device context.
    if (!m_temporary && m_hDC != nullptr)
        DeleteDC();
}

CDC* CDC::FromHandle(HDC h)
{
    // Anything that is not a live device context gets no wrapper, not even a temporary one.
    if (!platform::IsDeviceContext(h))
        return nullptr;
    // An existing wrapper, whether permanent or temporary, is reused, so repeated calls for one
    // handle return the same CDC.
    if (CDC* found = afx::FindDcWrapper(h))
        return found;
    // The new wrapper is handed to the wrapper map, which owns it from then on. The caller gets
    // only a borrowed pointer.
    auto made = std::make_unique<CDC>();
    CDC* raw = made.get();
    raw->m_hDC = h;
    raw->m_temporary = true;
    afx::AdoptTemporaryDcWrapper(h, std::move(made));
    return raw;
}

BOOL CDC::Attach(HDC h)
{
    // A CDC wraps at most one handle. Attaching a second one fails, and so does a null or dead
    // handle, which means CreateCompatibleDC reports a failed creation as FALSE.
    if (!platform::IsDeviceContext(h) || m_hDC != nullptr)
        return FALSE;
    m_hDC = h;
    afx::SetPermanentDcWrapper(h, this);
    return TRUE;
}

HDC CDC::Detach()
{
    HDC h = m_hDC;
    // The registry entry is cleared only when it still names this CDC, so another wrapper
    // registered for the same handle is left alone.
    if (!m_temporary && afx::FindDcWrapper(h) == this)
        afx::SetPermanentDcWrapper(h, nullptr);
    m_hDC = nullptr;
    return h;
}

BOOL CDC::CreateCompatibleDC(CDC* dc)
{
    // A null dc passes a null handle to the platform, which asks for a memory device context
    // compatible with the screen.
    return Attach(::CreateCompatibleDC(dc != nullptr ? dc->m_hDC : nullptr));
}

BOOL CDC::DeleteDC()
{
    // Temporary wrappers never delete. Detach runs before the platform delete so that the registry
    // no longer maps the dead handle to this CDC.
    if (m_hDC == nullptr || m_temporary)
        return FALSE;
    return ::DeleteDC(Detach());
}

CBitmap* CDC::SelectObject(CBitmap* bmp)
{
    if (bmp == nullptr)
        return nullptr;
    // The previously selected handle comes back wrapped through FromHandle, which may be a
    // temporary wrapper the caller must not delete. A null argument selects nothing and returns
    // null.
    return CBitmap::FromHandle(::SelectObject(m_hDC, static_cast<HBITMAP>(*bmp)));
}

CBrush* CDC::SelectObject(CBrush* brush)
{
    if (brush == nullptr)
        return nullptr;
    return CBrush::FromHandle(::SelectObject(m_hDC, static_cast<HBRUSH>(*brush)));
}

CPen* CDC::SelectObject(CPen* pen)
{
    if (pen == nullptr)
        return nullptr;
    return CPen::FromHandle(::SelectObject(m_hDC, static_cast<HPEN>(*pen)));
}

CFont* CDC::SelectObject(CFont* font)
{
    if (font == nullptr)
        return nullptr;
    return CFont::FromHandle(::SelectObject(m_hDC, static_cast<HFONT>(*font)));
}

CGdiObject* CDC::SelectObject(CGdiObject* obj)
{
    if (obj == nullptr)
        return nullptr;
    // Unlike the typed overloads, this one selects obj's raw handle directly, with no conversion
    // operator.
    return CGdiObject::FromHandle(::SelectObject(m_hDC, obj->m_hObject));
}

CGdiObject* CDC::SelectStockObject(int index)
{
    // The stock object is selected without being attached to any wrapper, so nothing deletes it.
    // The old object comes back as a generic CGdiObject.
    return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(index)));
}

CBitmap* CDC::GetCurrentBitmap() const
{
    return CBitmap::FromHandle(static_cast<HBITMAP>(::GetCurrentObject(m_hDC, OBJ_BITMAP)));
}

CFont* CDC::GetCurrentFont() const
{
    return CFont::FromHandle(static_cast<HFONT>(::GetCurrentObject(m_hDC, OBJ_FONT)));
}

CBrush* CDC::GetCurrentBrush() const
{
    return CBrush::FromHandle(static_cast<HBRUSH>(::GetCurrentObject(m_hDC, OBJ_BRUSH)));
}

CPen* CDC::GetCurrentPen() const
{
    return CPen::FromHandle(static_cast<HPEN>(::GetCurrentObject(m_hDC, OBJ_PEN)));
}

CPalette* CDC::SelectPalette(CPalette* pal, BOOL forceBackground)
{
    if (pal == nullptr)
        return nullptr;
    return CPalette::FromHandle(::SelectPalette(m_hDC, *pal, forceBackground));
}

CPoint CDC::SetBrushOrg(int x, int y)
{
    POINT old;
    ::SetBrushOrgEx(m_hDC, x, y, &old);
    return CPoint(old);
}

CPoint CDC::GetBrushOrg() const
{
    POINT p;
    ::GetBrushOrgEx(m_hDC, &p);
    return CPoint(p);
}

BOOL CDC::BitBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, DWORD rop)
{
    return ::BitBlt(m_hDC, x, y, w, h, src != nullptr ? src->m_hDC : nullptr, xs, ys, rop);
}

BOOL CDC::StretchBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs,
                     DWORD rop)
{
    return ::StretchBlt(m_hDC, x, y, w, h, src != nullptr ? src->m_hDC : nullptr, xs, ys, ws, hs,
                        rop);
}

BOOL CDC::TransparentBlt(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs,
                         UINT transparent)
{
    return ::TransparentBlt(m_hDC, x, y, w, h, src != nullptr ? src->m_hDC : nullptr, xs, ys, ws,
                            hs, transparent);
}

BOOL CDC::AlphaBlend(int x, int y, int w, int h, CDC* src, int xs, int ys, int ws, int hs,
                     BLENDFUNCTION blend)
{
    return ::AlphaBlend(m_hDC, x, y, w, h, src != nullptr ? src->m_hDC : nullptr, xs, ys, ws, hs,
                        blend);
}

void CDC::FillSolidRect(const RECT* rc, COLORREF c)
{
    if (rc == nullptr)
        return;
    if (!platform::IsDeviceContext(m_hDC))
        return;
    // The platform fills through the background colour and leaves it set.
    ::SetBkColor(m_hDC, c);
    // The corners are put in order, so {10,10,0,0} fills the same area as {0,0,10,10}, and a
    // negative width or height from the int overload fills leftward or upward.
    const RECT r{std::min(rc->left, rc->right), std::min(rc->top, rc->bottom),
                 std::max(rc->left, rc->right), std::max(rc->top, rc->bottom)};
    ::ExtTextOut(m_hDC, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void CDC::FillSolidRect(int x, int y, int w, int h, COLORREF c)
{
    // The sizes are turned into a right and bottom edge. For example, x=5 and w=-3 give left 5 and
    // right 2, which the overload above swaps.
    const RECT rc{x, y, x + w, y + h};
    FillSolidRect(&rc, c);
}

BOOL CDC::FillRgn(CRgn* rgn, CBrush* brush)
{
    if (rgn == nullptr || brush == nullptr)
        return FALSE;
    return ::FillRgn(m_hDC, *rgn, *brush);
}

void CDC::Draw3dRect(const RECT* rc, COLORREF topLeft, COLORREF bottomRight)
{
    if (rc != nullptr)
        Draw3dRect(rc->left, rc->top, rc->right - rc->left, rc->bottom - rc->top, topLeft,
                   bottomRight);
}

void CDC::Draw3dRect(int x, int y, int w, int h, COLORREF topLeft, COLORREF bottomRight)
{
    // For x=0, y=0, w=10, h=5, the first colour covers the top row x 0..8 and the left column y
    // 0..3. The second covers the right column x=9, y 0..4, and the bottom row y=4, x 0..9, so
    // both the top-right and bottom-left corners take the second colour.
    FillSolidRect(x, y, w - 1, 1, topLeft);
    FillSolidRect(x, y, 1, h - 1, topLeft);
    FillSolidRect(x + w - 1, y, 1, h, bottomRight);
    FillSolidRect(x, y + h - 1, w, 1, bottomRight);
}

CPoint CDC::MoveTo(int x, int y)
{
    POINT old;
    ::MoveToEx(m_hDC, x, y, &old);
    return CPoint(old);
}

BOOL CDC::ExtTextOut(int x, int y, UINT options, const RECT* rc, std::string_view text,
                     const int* dx)
{
    // The text is passed as a pointer and an explicit length, so it needs no terminating zero and
    // may hold any bytes.
    return ::ExtTextOut(m_hDC, x, y, options, rc, text.data(), static_cast<UINT>(text.size()), dx);
}

CSize CDC::GetTextExtent(std::string_view text) const
{
    SIZE s;
    ::GetTextExtentPoint32(m_hDC, text, &s);
    return CSize(s);
}
