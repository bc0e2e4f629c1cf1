/*
 * Keeps a memory device context with a compatible bitmap selected. Create first releases any
 * earlier buffer and keeps the bitmap it displaces, which Release selects back before deleting
 * both. Show copies the client-sized part through a client DC at any time; Paint does the same
 * within a paint request, through a paint DC.
 */
#include "controls/BackBuffer.h"

#include "platform/afx/ClientDC.h"
#include "platform/afx/PaintDC.h"
#include "platform/afx/Wnd.h"

void CBackBuffer::Create(CDC* reference, int width, int height)
{
    Release();
    m_dc.CreateCompatibleDC(reference);
    m_bitmap.CreateCompatibleBitmap(reference, width, height);
    // The displaced bitmap is kept so Release can restore it before deleting the new one.
    m_previous = static_cast<HBITMAP>(m_dc.SelectObject(static_cast<HGDIOBJ>(m_bitmap.m_hObject)));
}

void CBackBuffer::CreateForClient(CWnd* window)
{
    CRect client;
    window->GetClientRect(&client);
    CClientDC dc(window);
    Create(&dc, client.Width(), client.Height());
}

void CBackBuffer::Release()
{
    if (!IsValid())
        return;
    if (m_previous != nullptr)
        m_dc.SelectObject(static_cast<HGDIOBJ>(m_previous));
    m_previous = nullptr;
    m_dc.DeleteDC();
    m_bitmap.DeleteObject();
}

void CBackBuffer::CopyTo(CDC& target, int width, int height)
{
    if (IsValid())
        target.BitBlt(0, 0, width, height, &m_dc, 0, 0, SRCCOPY);
}

void CBackBuffer::Show(CWnd* window)
{
    CRect client;
    window->GetClientRect(&client);
    CClientDC dc(window);
    CopyTo(dc, client.Width(), client.Height());
}

void CBackBuffer::Paint(CWnd* window)
{
    CPaintDC dc(window);
    CRect client;
    window->GetClientRect(&client);
    CopyTo(dc, client.Width(), client.Height());
}
