/*
 * Logs every message a window receives and lets a test answer chosen ones. WindowProc appends each
 * message to messages before calling the optional onMessage hook. The query methods then filter
 * that log.
 */
#include "tests/support/RecordingWnd.h"

BOOL CRecordingWnd::CreateTopLevel(const RECT& r, DWORD style, DWORD exStyle)
{
    // The rectangle's corners are converted into the width and height that CreateEx takes.
    return CreateEx(exStyle, nullptr, "recording", style, r.left, r.top, r.right - r.left,
                    r.bottom - r.top, nullptr, 0);
}

BOOL CRecordingWnd::CreateChild(CWnd* parent, const RECT& rect, UINT id)
{
    return Create(nullptr, "recording", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

LRESULT CRecordingWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Messages are recorded before the hook runs, so those the hook answers still appear in the
    // log.
    messages.push_back(RecordedMessage{message, wParam, lParam});
    if (onMessage) {
        bool handled = false;
        LRESULT r = onMessage(message, wParam, lParam, handled);
        if (handled)
            return r;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

std::vector<RecordedMessage> CRecordingWnd::Messages(UINT message) const
{
    std::vector<RecordedMessage> out;
    for (const RecordedMessage& m : messages) {
        if (m.message == message)
            out.push_back(m);
    }
    return out;
}

int CRecordingWnd::Count(UINT message) const
{
    return static_cast<int>(Messages(message).size());
}

std::vector<CRecordingWnd::Command> CRecordingWnd::Commands() const
{
    std::vector<Command> out;
    for (const RecordedMessage& m : messages) {
        if (m.message == WM_COMMAND)
            out.push_back(
                Command{LOWORD(m.wParam), HIWORD(m.wParam), reinterpret_cast<HWND>(m.lParam)});
    }
    return out;
}
