#pragma once

#include "platform/base/Win32.h"

class CWnd;

// The desktop's colour chooser.
class CColorDialog
{
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    virtual ~CColorDialog() = default;

    // IDOK with the chosen colour in GetColor, or IDCANCEL.
    virtual INT_PTR DoModal();
    COLORREF GetColor() const { return m_cc.rgbResult; }

    struct Options
    {
        DWORD Flags = 0;
        COLORREF rgbResult = 0;
    } m_cc;

private:
    CWnd* m_parent;
};
