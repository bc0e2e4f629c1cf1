#pragma once

#include "platform/afx/DC.h"
#include "platform/afx/Wnd.h"

// A device context of a window's client area for one operation.
class CClientDC : public CDC
{
public:
    explicit CClientDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr) { Attach(::GetDC(m_hWnd)); }
    ~CClientDC() override { ::ReleaseDC(m_hWnd, Detach()); }

protected:
    HWND m_hWnd;
};
