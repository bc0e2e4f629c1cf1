/*
 * Makes a memory context, selects the bitmap into it, and puts back the selection it replaced on
 * destruction.
 */
#include "platform/afx/SelectedBitmap.h"

CSelectedBitmap::CSelectedBitmap(CDC* compatible, CBitmap& bitmap)
{
    m_dc.CreateCompatibleDC(compatible);
    m_previous = m_dc.SelectObject(static_cast<HGDIOBJ>(static_cast<HBITMAP>(bitmap)));
}

CSelectedBitmap::~CSelectedBitmap()
{
    if (m_previous != nullptr)
        m_dc.SelectObject(m_previous);
}
