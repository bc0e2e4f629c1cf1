#pragma once

#include "controls/BackBuffer.h"
#include "platform/afx/Wnd.h"

// A window that draws into a back buffer the size of its client area:
// Render draws the whole face and shows it, a paint request only copies the
// buffer, and a size change (or a screen of another scale) makes a new
// buffer and renders it.
template <class TBase> class CBufferedWnd : public TBase
{
protected:
    virtual void Render() = 0;
    // A new buffer of the client size, rendered; for creation too.
    void ResetBuffer()
    {
        m_buffer.CreateForClient(this);
        Render();
    }

    afx_msg void OnPaint() { m_buffer.Paint(this); }
    afx_msg void OnSize(UINT type, int cx, int cy)
    {
        TBase::OnSize(type, cx, cy);
        ResetBuffer();
    }
    // The screen's scale changed: the buffer must have its pixels.
    afx_msg LRESULT OnDpiChangedAfterParent(WPARAM, LPARAM)
    {
        ResetBuffer();
        return 0;
    }

    // The map of a template, written out: the macros name one class.
    static const AFX_MSGMAP* GetThisMessageMap()
    {
        using ThisClass [[maybe_unused]] = CBufferedWnd;
        // clang-format off
        static const AFX_MSGMAP_ENTRY entries[] = {
            ON_WM_PAINT()
            ON_WM_SIZE()
            ON_MESSAGE(WM_DPICHANGED_AFTERPARENT, OnDpiChangedAfterParent)
            {0, 0, 0, 0, nullptr}};
        // clang-format on
        static const AFX_MSGMAP map = {&TBase::GetThisMessageMap, &entries[0]};
        return &map;
    }
    const AFX_MSGMAP* GetMessageMap() const override { return GetThisMessageMap(); }

    CBackBuffer m_buffer;
};
