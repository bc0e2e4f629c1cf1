// The dialog manager: the dialog class's window procedure, dialog keys,
// ending a modal dialog, and the message box.

#include "platform/winsys/internal/WindowSystem.h"

using platform::WindowSystem;

namespace platform {

LRESULT DialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    // The command goes through SendMessage to the dialog itself, so its handler treats a close
    // exactly as a Cancel click. The lParam is null when there is no IDCANCEL child.
    case WM_CLOSE:
        // Closing a dialog is pressing its Cancel button.
        SendMessage(hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(hwnd, IDCANCEL)));
        return 0;
    case WM_INITDIALOG:
        return TRUE;
    case WM_GETDLGCODE:
        // A dialog window asks for no keys, so IsDialogMessage handles Enter, Escape and Tab aimed
        // at the dialog itself.
        return 0;
    default:
        return DefWindowProc(hwnd, msg, wParam, lParam);
    }
}

} // namespace platform

namespace {

// Collects the dialog's direct children that are tab stops, visible and enabled, in child order.
// Focus inside a stop's descendant counts as that stop. With no match, focus goes to the first
// stop even when moving backwards. With 3 stops and focus on stop 0, going backwards gives (0 + 3
// - 1) % 3 = 2.
void MoveTabFocus(HWND dialog, bool backwards)
{
    std::vector<HWND> stops;
    for (HWND c : dialog->children) {
        if ((c->style & WS_TABSTOP) && (c->style & WS_VISIBLE) && !(c->style & WS_DISABLED))
            stops.push_back(c);
    }
    if (stops.empty())
        return;
    HWND focus = GetFocus();
    size_t i = 0;
    for (; i < stops.size(); ++i) {
        if (stops[i] == focus || IsChild(stops[i], focus))
            break;
    }
    size_t next = i == stops.size() ? 0
                  : backwards       ? (i + stops.size() - 1) % stops.size()
                                    : (i + 1) % stops.size();
    SetFocus(stops[next]);
}

} // namespace

BOOL IsDialogMessage(HWND dialog, MSG* msg)
{
    WindowSystem& ws = WindowSystem::Get();
    // A null MSG or a dead dialog or target is left to normal dispatch.
    if (msg == nullptr || !ws.IsLive(dialog) || !ws.IsLive(msg->hwnd))
        return FALSE;
    // Only messages aimed at the dialog or one of its descendants are dialog keys.
    if (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd))
        return FALSE;
    if (msg->message != WM_KEYDOWN)
        return FALSE;
    // The target window says which keys it keeps; the MSG itself goes in lParam so that it can
    // look at the key.
    UINT code = static_cast<UINT>(
        SendMessage(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg)));
    // A control that wants every key, or this message, gets it unprocessed.
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
        return FALSE;
    switch (msg->wParam) {
    case VK_RETURN: {
        HWND ok = GetDlgItem(dialog, IDOK);
        // With a disabled OK button the key is swallowed and no command is sent. Without any OK
        // child the command is still sent, with a null lParam.
        if (ok && !IsWindowEnabled(ok))
            return TRUE;
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(ok));
        return TRUE;
    }
    case VK_ESCAPE:
        SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                    reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
        return TRUE;
    case VK_TAB:
        if (code & DLGC_WANTTAB)
            return FALSE;
        // Shift held down while Tab is pressed moves focus backwards.
        MoveTabFocus(dialog, (GetKeyState(VK_SHIFT) & kKeyStateDown) != 0);
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    WindowSystem& ws = WindowSystem::Get();
    if (!ws.IsLive(dialog))
        return FALSE;
    // The dialog is not destroyed here. The result and the flag wait for the modal loop, and Wake
    // rouses a loop that is blocked on the display so that it sees them.
    dialog->dialogResult = result;
    dialog->endDialog = true;
    ws.GetBackend().Wake();
    return TRUE;
}

int MessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    using namespace platform;
    WindowSystem& ws = WindowSystem::Get();
    // Only the error, warning and question icons change the kind; any other icon bits give Info.
    MessageBoxKind kind = MessageBoxKind::Info;
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        kind = MessageBoxKind::Error;
        break;
    case MB_ICONWARNING:
        kind = MessageBoxKind::Warning;
        break;
    case MB_ICONQUESTION:
        kind = MessageBoxKind::Question;
        break;
    default:
        break;
    }
    // Button types other than the three below, MB_OK among them, give a single OK button.
    MessageBoxButtons buttons = MessageBoxButtons::Ok;
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        buttons = MessageBoxButtons::OkCancel;
        break;
    case MB_YESNO:
        buttons = MessageBoxButtons::YesNo;
        break;
    case MB_YESNOCANCEL:
        buttons = MessageBoxButtons::YesNoCancel;
        break;
    default:
        break;
    }
    // Stays 0 if RunNativeModal never calls the callback.
    int answer = 0;
    ws.RunNativeModal(owner, [&](Backend& backend, NativeId native) {
        // Null text or caption reach the display as empty strings.
        answer =
            backend.RunMessageBox(native, text ? text : "", caption ? caption : "", kind, buttons);
    });
    return answer;
}
