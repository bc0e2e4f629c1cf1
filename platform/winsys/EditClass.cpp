// The edit class: a native multi-line text box laid over its window.

#include "platform/winsys/internal/WindowSystem.h"

#include <cstring>

namespace platform {

namespace {

// A multi-line edit's window text breaks lines with CR LF; the native view
// breaks them with LF alone.
std::string ToNativeLineBreaks(const std::string& text)
{
    // Drops the CR of each CR LF pair but keeps a lone CR: "a\r\nb" becomes "a\nb".
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i];
    }
    return out;
}

std::string FromNativeLineBreaks(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        // Adds a CR before each LF that lacks one and keeps existing CR LF pairs, so "a\nb"
        // becomes "a\r\nb". The reserve allows for roughly one added CR per 16 characters.
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += '\r';
        out += text[i];
    }
    return out;
}

} // namespace

LRESULT EditProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    WindowSystem& ws = WindowSystem::Get();
    Backend& be = ws.GetBackend();
    switch (msg) {
    case WM_CREATE: {
        HWND top = ws.TopLevelOf(h);
        // The native edit is placed in the top-level's native window at this window's rectangle
        // relative to that top-level, and is created hidden. Without a native top-level there is
        // no native child, and the text lives only in h->text.
        h->nativeChild = top->top ? be.CreateEdit(top->top->native, ws.RectInTopLevel(h)) : 0;
        if (h->nativeChild) {
            be.ShowChild(h->nativeChild, false);
            be.SetEditText(h->nativeChild, ToNativeLineBreaks(h->text));
        }
        return 0;
    }
    case WM_SETTEXT: {
        // The window text is kept in CR LF form; a null lParam stores an empty text.
        h->text = lp ? reinterpret_cast<const char*>(lp) : "";
        if (h->nativeChild)
            be.SetEditText(h->nativeChild, ToNativeLineBreaks(h->text));
        return TRUE;
    }
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH: {
        // With a native view the text is read back from it, so what the user typed is seen; it is
        // converted to CR LF first.
        std::string text =
            h->nativeChild ? FromNativeLineBreaks(be.GetEditText(h->nativeChild)) : h->text;
        if (msg == WM_GETTEXTLENGTH)
            return static_cast<LRESULT>(text.size());
        // wParam is the buffer size in bytes, terminator included; a zero size or null buffer
        // copies nothing.
        if (wp == 0 || lp == 0)
            return 0;
        // With wParam 5 and text "hello world", it copies "hell" and a NUL and returns 4.
        size_t n = std::min(text.size(), static_cast<size_t>(wp) - 1);
        std::memcpy(reinterpret_cast<char*>(lp), text.data(), n);
        reinterpret_cast<char*>(lp)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case EM_SETSEL:
        if (h->nativeChild)
            be.SetEditSelection(h->nativeChild, static_cast<int>(static_cast<INT_PTR>(wp)),
                                static_cast<int>(lp));
        return 0;
    case EM_SCROLLCARET:
        if (h->nativeChild)
            be.ScrollEditCaret(h->nativeChild);
        return TRUE;
    case WM_SETFONT: {
        // The default procedure stores the font first; a null font here means the stock GUI font.
        DefWindowProc(h, msg, wp, lp);
        LOGFONT lf;
        HFONT font = reinterpret_cast<HFONT>(wp);
        if (font == nullptr)
            font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        if (h->nativeChild && GetObject(static_cast<HGDIOBJ>(font), sizeof(lf), &lf)) {
            // The sign of lfHeight is dropped, so -12 and 12 both give a 12-pixel font.
            int px = lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight;
            be.SetEditFont(h->nativeChild, lf.lfFaceName, px);
        }
        return 0;
    }
    case WM_SETFOCUS:
        NotifyParent(h, EN_SETFOCUS);
        return 0;
    case WM_KILLFOCUS:
        NotifyParent(h, EN_KILLFOCUS);
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(h);
        return 0;
    case WM_GETDLGCODE: {
        UINT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
        // Enter is claimed only by a multi-line edit with ES_WANTRETURN; otherwise IsDialogMessage
        // turns it into the OK command.
        if ((h->style & ES_MULTILINE) && (h->style & ES_WANTRETURN) && wp == VK_RETURN)
            code |= DLGC_WANTMESSAGE;
        return code;
    }
    case WM_ERASEBKGND:
        return 1; // the native view covers it
    default:
        return DefWindowProc(h, msg, wp, lp);
    }
}

} // namespace platform
