/*
 * Builds a dialog window from the template with the current m_templateId, either modeless through
 * Create or modal through DoModal. CreateFromTemplate sets up the template's font and sizes the
 * window in pixels from dialog units. It then creates the window attached to this object and sends
 * WM_INITDIALOG, which the message map routes to OnInitDialog. DoModal disables the owner and runs
 * the platform modal loop until EndDialog. After that it re-enables the owner and destroys the
 * window. Commands the window does not handle go on to the application.
 */
#include "platform/afx/Dialog.h"

#include "platform/winsys/DialogTemplate.h"
#include "platform/afx/WinApp.h"
#include "platform/winsys/FrameworkSupport.h"

// The message map sends WM_INITDIALOG to HandleInitDialog, and the IDOK and IDCANCEL commands to
// OnOK and OnCancel.
IMPLEMENT_DYNAMIC(CDialog, CWnd)


BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDHelp(templateId), m_pParentWnd(parent), m_templateId(templateId)
{
}

namespace {

// Walks the dialog's children in sibling order and returns the first one that is a visible,
// enabled tab stop, or null when there is none.
HWND FirstTabStop(HWND dialog)
{
    for (HWND c = ::GetWindow(dialog, GW_CHILD); c != nullptr; c = ::GetWindow(c, GW_HWNDNEXT)) {
        const LONG style = ::GetWindowLong(c, GWL_STYLE);
        if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED))
            return c;
    }
    return nullptr;
}

} // namespace

BOOL CDialog::CreateFromTemplate(HWND owner)
{
    std::optional<DialogTemplate> tpl = FindDialogTemplate(m_templateId);
    if (!tpl)
        return FALSE;
    // The template's size in points is converted to a negative pixel height at 96 per inch. For
    // example, 8 points gives -MulDiv(8, 96, 72) = -11.
    if (tpl->style & DS_SETFONT) {
        m_font.DeleteObject();
        m_font.CreateFont(-MulDiv(tpl->pointSize, 96, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0,
                          DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                          DEFAULT_PITCH | FF_DONTCARE, tpl->fontFace.c_str());
    }
    // Without a template font, the stock GUI font is used both for measuring and for the font the
    // window is given.
    HFONT font = m_font.m_hObject ? static_cast<HFONT>(m_font)
                                  : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
    SIZE base = DialogBaseUnits(font);
    // The template's position and size are in dialog units, which are scaled by the font's base
    // units. The client size is then grown to a full window size for the style, so the client area
    // matches the template.
    RECT px = DialogUnitsToPixels(RECT{tpl->x, tpl->y, tpl->cx, tpl->cy}, base);
    RECT window{0, 0, px.right, px.bottom};
    AdjustWindowRectEx(&window, tpl->style, FALSE, tpl->exStyle);
    POINT origin{px.left, px.top};
    // The template position is relative to the owner's client area, so it is moved into screen
    // coordinates.
    if (owner)
        ::ClientToScreen(owner, &origin);
    // The window is created hidden and only shown after initialisation. A template without
    // WS_CHILD becomes a popup.
    DWORD style = tpl->style & ~WS_VISIBLE;
    if (!(style & WS_CHILD))
        style |= WS_POPUP;
    CREATESTRUCT cs;
    cs.dwExStyle = tpl->exStyle;
    cs.lpszClass = WC_DIALOG;
    cs.lpszName = tpl->title.c_str();
    cs.style = static_cast<LONG>(style);
    cs.x = origin.x + window.left;
    cs.y = origin.y + window.top;
    cs.cx = window.right - window.left;
    cs.cy = window.bottom - window.top;
    cs.hwndParent = owner;
    HWND h = platform::CreateAttachedDialog(cs, this);
    if (h == nullptr)
        return FALSE;
    SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    HWND first = FirstTabStop(h);
    // The WPARAM carries the first tab stop. A nonzero result from OnInitDialog asks for the
    // default focus.
    LRESULT focusDefault = SendMessage(WM_INITDIALOG, reinterpret_cast<WPARAM>(first), 0);
    // The dialog may destroy itself during WM_INITDIALOG, which counts as a failed creation.
    if (!::IsWindow(h))
        return FALSE;
    if (focusDefault) {
        // The first tab stop gets the focus, unless the dialog already gave
        // it to one of its windows.
        first = FirstTabStop(h);
        HWND focus = ::GetFocus();
        if (first)
            ::SetFocus(first);
        else if (!(focus && (focus == h || ::IsChild(h, focus))))
            ::SetFocus(h);
    }
    // CenterWindow runs after sizing and initialisation.
    if (tpl->style & DS_CENTER)
        CenterWindow();
    // A dialog that called EndDialog during initialisation is not shown.
    if ((tpl->style & WS_VISIBLE) && ::IsWindow(h) && !platform::DialogEnded(h))
        ShowWindow(SW_SHOWNORMAL);
    return ::IsWindow(h) ? TRUE : FALSE;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_templateId = templateId;
    m_pParentWnd = parent;
    HWND owner = parent ? parent->m_hWnd : nullptr;
    return CreateFromTemplate(owner);
}

INT_PTR CDialog::DoModal()
{
    // The owner is the top-level window of the parent. Without a parent, it is the main window's
    // top-level window, unless the main window is this dialog itself.
    HWND owner = m_pParentWnd ? ::GetAncestor(m_pParentWnd->m_hWnd, GA_ROOT) : nullptr;
    if (owner == nullptr) {
        CWnd* main = AfxGetMainWnd();
        if (main && main != this && ::IsWindow(main->m_hWnd))
            owner = ::GetAncestor(main->m_hWnd, GA_ROOT);
    }
    // The flag is true only when an owner exists and was enabled, so only an owner this call
    // disabled is enabled again.
    bool disabledOwner = owner && ::IsWindowEnabled(owner);
    if (disabledOwner)
        ::EnableWindow(owner, FALSE);
    m_nModalResult = -1;
    INT_PTR result = -1;
    if (CreateFromTemplate(owner)) {
        HWND h = m_hWnd;
        result = platform::RunModalLoop(h);
        // The dialog is hidden before the owner is enabled and activated, and destroyed after
        // that.
        if (::IsWindow(h))
            ::SetWindowPos(h, nullptr, 0, 0, 0, 0,
                           SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER |
                               SWP_NOACTIVATE);
    }
    if (disabledOwner) {
        ::EnableWindow(owner, TRUE);
        if (::IsWindowVisible(owner))
            ::SetActiveWindow(owner);
    }
    DestroyWindow();
    // A result of -1 means the loop never ran. m_nModalResult then keeps whatever EndDialog set
    // during creation, or -1.
    if (result != -1)
        m_nModalResult = result;
    return m_nModalResult;
}

void CDialog::EndDialog(int result)
{
    m_nModalResult = result;
    // Storing the result first keeps it available even when no window exists.
    if (m_hWnd)
        ::EndDialog(m_hWnd, result);
}

BOOL CDialog::OnInitDialog()
{
    return TRUE;
}

void CDialog::OnOK()
{
    EndDialog(IDOK);
}

void CDialog::OnCancel()
{
    EndDialog(IDCANCEL);
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    return OnInitDialog();
}

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // Only keyboard messages, WM_KEYDOWN through WM_SYSCHAR, go to IsDialogMessage, which gives
    // the dialog its Tab, Enter and Escape handling.
    if (msg->message >= WM_KEYDOWN && msg->message <= WM_SYSCHAR && m_hWnd)
        return ::IsDialogMessage(m_hWnd, msg);
    return FALSE;
}

BOOL CDialog::OnCmdMsg(UINT id, int code)
{
    // A command the dialog's own maps leave unhandled is offered to the application object.
    if (CWnd::OnCmdMsg(id, code))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app ? app->OnCmdMsg(id, code) : FALSE;
}
