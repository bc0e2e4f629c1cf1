#pragma once

#include "platform/afx/DC.h"
#include "platform/afx/Wnd.h"

// A device context of a whole window, frame included, for one operation.
class CWindowDC : public CDC
{
public:
    explicit CWindowDC(CWnd* wnd) : m_hWnd(wnd ? wnd->m_hWnd : nullptr)
    {
        Attach(::GetWindowDC(m_hWnd));
    }
    ~CWindowDC() override { ::ReleaseDC(m_hWnd, Detach()); }

protected:
    HWND m_hWnd;
};
