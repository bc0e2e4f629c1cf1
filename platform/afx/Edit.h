#pragma once

#include "platform/afx/Wnd.h"

// The platform edit box, a native text view on the display; its text is
// the window text.
class CEdit : public CWnd
{
    DECLARE_DYNAMIC(CEdit)

public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Selects characters start..end (end -1: to the end of the text) and,
    // unless noScroll, scrolls the caret into view.
    void SetSel(int start, int end, BOOL noScroll = FALSE);
};
