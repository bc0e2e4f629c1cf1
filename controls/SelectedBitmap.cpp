/*
 * Selects a bitmap into a fresh memory context; the destructor puts the previous bitmap back.
 */
#include "controls/SelectedBitmap.h"

CSelectedBitmap::CSelectedBitmap(CDC& compatible, CBitmap& bitmap)
{
    m_dc.CreateCompatibleDC(&compatible);
    m_previous = m_dc.SelectObject(&bitmap);
}

CSelectedBitmap::~CSelectedBitmap()
{
    m_dc.SelectObject(m_previous);
}
