#pragma once

// A window that logs every message it receives, for tests: create it as the
// parent (or owner) of the control under test, drive the control, then look
// at what arrived.

#include "platform/afx/Wnd.h"

#include <functional>
#include <vector>

struct RecordedMessage
{
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class CRecordingWnd : public CWnd
{
public:
    // A visible pop-up top-level window at a screen rectangle.
    BOOL CreateTopLevel(const RECT& screenRect, DWORD style = WS_POPUP | WS_VISIBLE,
                        DWORD exStyle = 0);
    // A visible child window.
    BOOL CreateChild(CWnd* parent, const RECT& rect, UINT id);

    std::vector<RecordedMessage> messages;
    // Answers a message instead of the default handling when it sets
    // `handled` (to reply to a control's request, say).
    std::function<LRESULT(UINT message, WPARAM wParam, LPARAM lParam, bool& handled)> onMessage;

    std::vector<RecordedMessage> Messages(UINT message) const;
    int Count(UINT message) const;
    // WM_COMMAND notifications as (id, code, control) triples, in order.
    struct Command
    {
        UINT id;
        UINT code;
        HWND control;
    };
    std::vector<Command> Commands() const;
    void Clear() { messages.clear(); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
