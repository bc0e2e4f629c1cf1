#pragma once

#include "platform/afx/DC.h"
#include "platform/afx/Wnd.h"

// The device context of a paint handler: BeginPaint on construction,
// EndPaint on destruction.
class CPaintDC : public CDC
{
public:
    explicit CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { Attach(::BeginPaint(m_hWnd, &m_ps)); }
    ~CPaintDC() override
    {
        Detach();
        ::EndPaint(m_hWnd, &m_ps);
    }

    PAINTSTRUCT m_ps;

protected:
    HWND m_hWnd;
};
