/*
 * Builds each class's message table at compile time from lambdas that capture nothing. Each ON_
 * macro expands to one AFX_MSGMAP_ENTRY whose thunk unpacks WPARAM and LPARAM into the handler's
 * parameters and casts self to the class. END_MESSAGE_MAP closes the array with an all-zero
 * sentinel and links the table to the base class's table. DECLARE_MESSAGE_MAP must appear in the
 * class, and BEGIN_MESSAGE_MAP and END_MESSAGE_MAP must appear as a pair in one source file. BEGIN
 * opens a function body and an array initializer that only END closes, and the entries rely on the
 * aliases ThisClass and TheBaseClass that BEGIN declares.
 */
#pragma once

// Message maps: a static table per class binding messages and command ids to
// handler methods, searched from the most derived class to its bases. A class
// declares DECLARE_MESSAGE_MAP() and defines its table in the source file:
//
//   BEGIN_MESSAGE_MAP(CMyWnd, CWnd)
//       ON_WM_PAINT()
//       ON_WM_LBUTTONDOWN()
//       ON_BN_CLICKED(10010, OnCloseButton)
//       ON_MESSAGE(WM_SLIDER_CHANGED, OnSliderChanged)
//   END_MESSAGE_MAP()
//
// Handlers are named without '&' (OnCloseButton, or CWinApp::OnHelp for a
// base's handler) and have the framework's signatures: void OnPaint(),
// void OnLButtonDown(UINT nFlags, CPoint point), LRESULT OnX(WPARAM, LPARAM).

#include "platform/base/Point.h"
#include "platform/base/Win32.h"

// The thunks name these classes only inside macro expansions, so their full definitions are needed
// only where a table is defined.
class CCmdTarget;
class CWnd;
class CDC;

// A handler thunk: calls the method on `self`; `handled` starts true, and
// handlers that may decline (the _EX forms) set it from their result.
using AFX_PMSG = LRESULT (*)(CCmdTarget* self, WPARAM wp, LPARAM lp, bool& handled);

// One row of a table. For window-message entries, the three fields after nMessage are 0.
struct AFX_MSGMAP_ENTRY
{
    UINT nMessage; // window message, WM_COMMAND, or a reflected message
    // ON_COMMAND and the reflected forms that take no code store 0 here; ON_CONTROL and its
    // shorthands store the notification code.
    UINT nCode;    // notification code for commands
    // ON_COMMAND and ON_CONTROL store the same id in nID and nLastID. ON_COMMAND_RANGE spans id to
    // idLast, and reflected entries store 0 in both.
    UINT nID;      // first control id for commands
    UINT nLastID;  // last control id for commands
    // Null only in the sentinel that END_MESSAGE_MAP writes, which marks the end of lpEntries.
    AFX_PMSG pfn;
};

// One per class, held as a function-local static inside that class's GetThisMessageMap.
struct AFX_MSGMAP
{
    // END_MESSAGE_MAP sets this to the base class's GetThisMessageMap. The base table is therefore
    // reached through the base's own function and built on first use, with no pointer to another
    // static object.
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    // The first entry of the class's array; the entries run until the entry whose pfn is null.
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Messages reflected back to the control that sent them carry this offset.
constexpr UINT WM_REFLECT_BASE = 0xBC00;

#define afx_msg

// The tables read best laid out by hand.
// clang-format off
#define DECLARE_MESSAGE_MAP()                                                                      \
protected:                                                                                         \
    static const AFX_MSGMAP* GetThisMessageMap();                                                  \
    const AFX_MSGMAP* GetMessageMap() const override;

// Defines the virtual GetMessageMap to return this class's table, then opens GetThisMessageMap and
// its static entry array. The base class must have its own message map, because END_MESSAGE_MAP
// takes the address of baseClass::GetThisMessageMap.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); }              \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                \
    {                                                                                              \
        using ThisClass [[maybe_unused]] = theClass;                                               \
        using TheBaseClass = baseClass;                                                            \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

// Each AFX_ENTRY ends in a comma, so the sentinel follows the last entry directly. The table
// object is then built once, the first time GetThisMessageMap is called.
#define END_MESSAGE_MAP()                                                                          \
    {0, 0, 0, 0, nullptr}                                                                          \
    }                                                                                              \
    ;                                                                                              \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap;                                                                            \
    }

// Helpers for the thunks.
#define AFX_THIS static_cast<ThisClass*>(self_)
// A lambda that captures nothing converts to the plain function pointer AFX_PMSG. The body uses
// the parameter names self_, wp_, lp_ and handled_, and [[maybe_unused]] covers bodies that ignore
// some of them.
#define AFX_ENTRY(msg, code, id, lastId, body)                                                     \
    {msg, code, id, lastId,                                                                        \
     [](CCmdTarget* self_, [[maybe_unused]] WPARAM wp_, [[maybe_unused]] LPARAM lp_,               \
        [[maybe_unused]] bool& handled_) -> LRESULT { body }},
// GET_X_LPARAM and GET_Y_LPARAM sign-extend, so coordinates left of or above the origin stay
// negative. For example, a high word of 0xFFFF gives y = -1, where HIWORD would give 65535.
#define AFX_PT_ CPoint(GET_X_LPARAM(lp_), GET_Y_LPARAM(lp_))
// The handle is turned into a window object through CWnd::FromHandle, so the handler may receive a
// temporary wrapper and not a permanent one.
#define AFX_WND_(v) CWnd::FromHandle(reinterpret_cast<HWND>(v))
#define AFX_DC_(v) CDC::FromHandle(reinterpret_cast<HDC>(v))

// ---- window messages --------------------------------------------------------
#define ON_WM_CREATE()                                                                             \
    AFX_ENTRY(WM_CREATE, 0, 0, 0,                                                                  \
              return AFX_THIS->OnCreate(reinterpret_cast<LPCREATESTRUCT>(lp_));)
// Handlers that return void report 0 as the message result, here and in the entries below that
// return 0.
#define ON_WM_DESTROY() AFX_ENTRY(WM_DESTROY, 0, 0, 0, AFX_THIS->OnDestroy(); return 0;)
#define ON_WM_NCDESTROY() AFX_ENTRY(WM_NCDESTROY, 0, 0, 0, AFX_THIS->OnNcDestroy(); return 0;)
#define ON_WM_CLOSE() AFX_ENTRY(WM_CLOSE, 0, 0, 0, AFX_THIS->OnClose(); return 0;)
#define ON_WM_PAINT() AFX_ENTRY(WM_PAINT, 0, 0, 0, AFX_THIS->OnPaint(); return 0;)
#define ON_WM_NCPAINT() AFX_ENTRY(WM_NCPAINT, 0, 0, 0, AFX_THIS->OnNcPaint(); return 0;)
// The handler's BOOL becomes the result; nonzero tells the system the background has been erased.
#define ON_WM_ERASEBKGND()                                                                         \
    AFX_ENTRY(WM_ERASEBKGND, 0, 0, 0, return AFX_THIS->OnEraseBkgnd(AFX_DC_(wp_));)
// wp_ carries the kind of resize. LOWORD and HIWORD carry the new client width and height as
// unsigned values.
#define ON_WM_SIZE()                                                                               \
    AFX_ENTRY(WM_SIZE, 0, 0, 0,                                                                    \
              AFX_THIS->OnSize(static_cast<UINT>(wp_), LOWORD(lp_), HIWORD(lp_));                  \
              return 0;)
// Signed, because the new client origin can lie left of or above the parent's origin.
#define ON_WM_MOVE()                                                                               \
    AFX_ENTRY(WM_MOVE, 0, 0, 0, AFX_THIS->OnMove(GET_X_LPARAM(lp_), GET_Y_LPARAM(lp_)); return 0;)
// The timer id is passed as the whole WPARAM, with no narrowing to UINT.
#define ON_WM_TIMER() AFX_ENTRY(WM_TIMER, 0, 0, 0, AFX_THIS->OnTimer(wp_); return 0;)
#define ON_WM_SHOWWINDOW()                                                                         \
    AFX_ENTRY(WM_SHOWWINDOW, 0, 0, 0,                                                              \
              AFX_THIS->OnShowWindow(static_cast<BOOL>(wp_), static_cast<UINT>(lp_));              \
              return 0;)
#define ON_WM_ENABLE()                                                                             \
    AFX_ENTRY(WM_ENABLE, 0, 0, 0, AFX_THIS->OnEnable(static_cast<BOOL>(wp_)); return 0;)
// wp_ holds the mouse-button and modifier-key flags; the point is in client coordinates.
#define ON_WM_MOUSEMOVE()                                                                          \
    AFX_ENTRY(WM_MOUSEMOVE, 0, 0, 0,                                                               \
              AFX_THIS->OnMouseMove(static_cast<UINT>(wp_), AFX_PT_);                              \
              return 0;)
#define ON_WM_LBUTTONDOWN()                                                                        \
    AFX_ENTRY(WM_LBUTTONDOWN, 0, 0, 0,                                                             \
              AFX_THIS->OnLButtonDown(static_cast<UINT>(wp_), AFX_PT_);                            \
              return 0;)
#define ON_WM_LBUTTONUP()                                                                          \
    AFX_ENTRY(WM_LBUTTONUP, 0, 0, 0,                                                               \
              AFX_THIS->OnLButtonUp(static_cast<UINT>(wp_), AFX_PT_);                              \
              return 0;)
#define ON_WM_LBUTTONDBLCLK()                                                                      \
    AFX_ENTRY(WM_LBUTTONDBLCLK, 0, 0, 0,                                                           \
              AFX_THIS->OnLButtonDblClk(static_cast<UINT>(wp_), AFX_PT_);                          \
              return 0;)
#define ON_WM_RBUTTONDOWN()                                                                        \
    AFX_ENTRY(WM_RBUTTONDOWN, 0, 0, 0,                                                             \
              AFX_THIS->OnRButtonDown(static_cast<UINT>(wp_), AFX_PT_);                            \
              return 0;)
#define ON_WM_RBUTTONUP()                                                                          \
    AFX_ENTRY(WM_RBUTTONUP, 0, 0, 0,                                                               \
              AFX_THIS->OnRButtonUp(static_cast<UINT>(wp_), AFX_PT_);                              \
              return 0;)
// The handler takes no arguments, because WM_MOUSELEAVE carries no data in its parameters.
#define ON_WM_MOUSELEAVE() AFX_ENTRY(WM_MOUSELEAVE, 0, 0, 0, AFX_THIS->OnMouseLeave(); return 0;)
// The wheel delta in the high word is signed, so it is cast to short first. For example, 0xFF88
// becomes -120, one notch toward the user. The point is in screen coordinates, and the handler's
// BOOL is returned.
#define ON_WM_MOUSEWHEEL()                                                                         \
    AFX_ENTRY(WM_MOUSEWHEEL, 0, 0, 0,                                                              \
              return AFX_THIS->OnMouseWheel(LOWORD(wp_), static_cast<short>(HIWORD(wp_)), AFX_PT_);)
// wp_ is the top-level parent window. The low word of lp_ is the hit-test code and the high word
// is the mouse message. The handler's activation code becomes the result.
#define ON_WM_MOUSEACTIVATE()                                                                      \
    AFX_ENTRY(WM_MOUSEACTIVATE, 0, 0, 0,                                                           \
              return AFX_THIS->OnMouseActivate(AFX_WND_(wp_), LOWORD(lp_), HIWORD(lp_));)
// The handler's BOOL is returned; nonzero stops further processing of the cursor.
#define ON_WM_SETCURSOR()                                                                          \
    AFX_ENTRY(WM_SETCURSOR, 0, 0, 0,                                                               \
              return AFX_THIS->OnSetCursor(AFX_WND_(wp_), LOWORD(lp_), HIWORD(lp_));)
// The point is in screen coordinates, and the hit-test code the handler returns becomes the
// message result.
#define ON_WM_NCHITTEST() AFX_ENTRY(WM_NCHITTEST, 0, 0, 0, return AFX_THIS->OnNcHitTest(AFX_PT_);)
#define ON_WM_NCLBUTTONDOWN()                                                                      \
    AFX_ENTRY(WM_NCLBUTTONDOWN, 0, 0, 0,                                                           \
              AFX_THIS->OnNcLButtonDown(static_cast<UINT>(wp_), AFX_PT_);                          \
              return 0;)
// The window gaining the capture comes in lp_, not in wp_.
#define ON_WM_CAPTURECHANGED()                                                                     \
    AFX_ENTRY(WM_CAPTURECHANGED, 0, 0, 0, AFX_THIS->OnCaptureChanged(AFX_WND_(lp_)); return 0;)
// wp_ is the window that lost the focus, and it may be null.
#define ON_WM_SETFOCUS()                                                                           \
    AFX_ENTRY(WM_SETFOCUS, 0, 0, 0, AFX_THIS->OnSetFocus(AFX_WND_(wp_)); return 0;)
// wp_ is the window that receives the focus, and it may be null.
#define ON_WM_KILLFOCUS()                                                                          \
    AFX_ENTRY(WM_KILLFOCUS, 0, 0, 0, AFX_THIS->OnKillFocus(AFX_WND_(wp_)); return 0;)
// The low word of wp_ is the activation state and the high word is the minimized flag, turned into
// a bool. lp_ is the other window in the change.
#define ON_WM_ACTIVATE()                                                                           \
    AFX_ENTRY(WM_ACTIVATE, 0, 0, 0,                                                                \
              AFX_THIS->OnActivate(LOWORD(wp_), AFX_WND_(lp_), HIWORD(wp_) != 0);                  \
              return 0;)
// wp_ tells whether the application is being activated; lp_ is the thread id of the other
// application.
#define ON_WM_ACTIVATEAPP()                                                                        \
    AFX_ENTRY(WM_ACTIVATEAPP, 0, 0, 0,                                                             \
              AFX_THIS->OnActivateApp(static_cast<BOOL>(wp_), static_cast<DWORD>(lp_));            \
              return 0;)
// The low word of lp_ is the repeat count and the high word holds the scan code and key flags; the
// same split is used for the key-up, system-key and character entries below.
#define ON_WM_KEYDOWN()                                                                            \
    AFX_ENTRY(WM_KEYDOWN, 0, 0, 0,                                                                 \
              AFX_THIS->OnKeyDown(static_cast<UINT>(wp_), LOWORD(lp_), HIWORD(lp_));               \
              return 0;)
#define ON_WM_KEYUP()                                                                              \
    AFX_ENTRY(WM_KEYUP, 0, 0, 0,                                                                   \
              AFX_THIS->OnKeyUp(static_cast<UINT>(wp_), LOWORD(lp_), HIWORD(lp_));                 \
              return 0;)
#define ON_WM_SYSKEYDOWN()                                                                         \
    AFX_ENTRY(WM_SYSKEYDOWN, 0, 0, 0,                                                              \
              AFX_THIS->OnSysKeyDown(static_cast<UINT>(wp_), LOWORD(lp_), HIWORD(lp_));            \
              return 0;)
#define ON_WM_CHAR()                                                                               \
    AFX_ENTRY(WM_CHAR, 0, 0, 0,                                                                    \
              AFX_THIS->OnChar(static_cast<UINT>(wp_), LOWORD(lp_), HIWORD(lp_));                  \
              return 0;)
// The DLGC_ flags the handler returns tell a dialog which keys the control wants.
#define ON_WM_GETDLGCODE() AFX_ENTRY(WM_GETDLGCODE, 0, 0, 0, return AFX_THIS->OnGetDlgCode();)
// lp_ is passed as it is; for mouse-chosen commands it holds the cursor position.
#define ON_WM_SYSCOMMAND()                                                                         \
    AFX_ENTRY(WM_SYSCOMMAND, 0, 0, 0,                                                              \
              AFX_THIS->OnSysCommand(static_cast<UINT>(wp_), lp_);                                 \
              return 0;)
// wp_ is the id of the control to draw. TRUE is returned as the message result, as in the measure
// and delete entries below.
#define ON_WM_DRAWITEM()                                                                           \
    AFX_ENTRY(WM_DRAWITEM, 0, 0, 0,                                                                \
              AFX_THIS->OnDrawItem(static_cast<int>(wp_),                                          \
                                   reinterpret_cast<LPDRAWITEMSTRUCT>(lp_));                       \
              return TRUE;)
#define ON_WM_MEASUREITEM()                                                                        \
    AFX_ENTRY(WM_MEASUREITEM, 0, 0, 0,                                                             \
              AFX_THIS->OnMeasureItem(static_cast<int>(wp_),                                       \
                                      reinterpret_cast<LPMEASUREITEMSTRUCT>(lp_));                 \
              return TRUE;)
// The handler's comparison result is returned unchanged, so its sign orders the two items.
#define ON_WM_COMPAREITEM()                                                                        \
    AFX_ENTRY(WM_COMPAREITEM, 0, 0, 0,                                                             \
              return AFX_THIS->OnCompareItem(static_cast<int>(wp_),                                \
                                             reinterpret_cast<LPCOMPAREITEMSTRUCT>(lp_));)
#define ON_WM_DELETEITEM()                                                                         \
    AFX_ENTRY(WM_DELETEITEM, 0, 0, 0,                                                              \
              AFX_THIS->OnDeleteItem(static_cast<int>(wp_),                                        \
                                     reinterpret_cast<LPDELETEITEMSTRUCT>(lp_));                   \
              return TRUE;)
// The cursor or icon handle the handler returns becomes the message result.
#define ON_WM_QUERYDRAGICON()                                                                      \
    AFX_ENTRY(WM_QUERYDRAGICON, 0, 0, 0,                                                           \
              return reinterpret_cast<LRESULT>(AFX_THIS->OnQueryDragIcon());)
// The macro's name is ON_WM_HELPINFO, but it binds WM_HELP.
#define ON_WM_HELPINFO()                                                                           \
    AFX_ENTRY(WM_HELP, 0, 0, 0, return AFX_THIS->OnHelpInfo(reinterpret_cast<HELPINFO*>(lp_));)
// The drop handle in wp_ is passed to the handler, which is responsible for it.
#define ON_WM_DROPFILES()                                                                          \
    AFX_ENTRY(WM_DROPFILES, 0, 0, 0,                                                               \
              AFX_THIS->OnDropFiles(reinterpret_cast<HDROP>(wp_));                                 \
              return 0;)
// wp_ is the window that was clicked. The point is in screen coordinates and is (-1, -1) when the
// menu was requested from the keyboard.
#define ON_WM_CONTEXTMENU()                                                                        \
    AFX_ENTRY(WM_CONTEXTMENU, 0, 0, 0, AFX_THIS->OnContextMenu(AFX_WND_(wp_), AFX_PT_); return 0;)
// The handler's BOOL is returned to tell whether a palette was realized.
#define ON_WM_QUERYNEWPALETTE()                                                                    \
    AFX_ENTRY(WM_QUERYNEWPALETTE, 0, 0, 0, return AFX_THIS->OnQueryNewPalette();)
// wp_ is the window that changed the system palette.
#define ON_WM_PALETTECHANGED()                                                                     \
    AFX_ENTRY(WM_PALETTECHANGED, 0, 0, 0, AFX_THIS->OnPaletteChanged(AFX_WND_(wp_)); return 0;)
// Binds only WM_CTLCOLORBTN, so the handler always receives CTLCOLOR_BTN. The brush handle it
// returns becomes the message result.
#define ON_WM_CTLCOLOR()                                                                           \
    AFX_ENTRY(WM_CTLCOLORBTN, 0, 0, 0,                                                             \
              return reinterpret_cast<LRESULT>(                                                    \
                  AFX_THIS->OnCtlColor(AFX_DC_(wp_), AFX_WND_(lp_), CTLCOLOR_BTN));)

// Any message, with the raw parameters: LRESULT OnX(WPARAM, LPARAM).
#define ON_MESSAGE(message, memberFxn)                                                             \
    AFX_ENTRY(message, 0, 0, 0, return AFX_THIS->memberFxn(wp_, lp_);)

// ---- commands ---------------------------------------------------------------
// void OnX(): a command (menu, accelerator, or a button's click) with this id.
#define ON_COMMAND(id, memberFxn)                                                                  \
    AFX_ENTRY(WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(id),                         \
              AFX_THIS->memberFxn();                                                               \
              return 0;)
// void OnX(UINT id)
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                    \
    AFX_ENTRY(WM_COMMAND, 0, static_cast<UINT>(id), static_cast<UINT>(idLast),                     \
              AFX_THIS->memberFxn(LOWORD(wp_));                                                    \
              return 0;)
// void OnX(): a control notification with this code from the control with this id.
#define ON_CONTROL(code, id, memberFxn)                                                            \
    AFX_ENTRY(WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(id), static_cast<UINT>(id),   \
              AFX_THIS->memberFxn();                                                               \
              return 0;)
// The shorthands that follow fix the notification code and bind one control id, storing it in both
// nID and nLastID.
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
// Combo box notifications, bound by control id like the button ones.
#define ON_CBN_SELCHANGE(id, memberFxn) ON_CONTROL(CBN_SELCHANGE, id, memberFxn)
#define ON_CBN_CLOSEUP(id, memberFxn) ON_CONTROL(CBN_CLOSEUP, id, memberFxn)
#define ON_CBN_DROPDOWN(id, memberFxn) ON_CONTROL(CBN_DROPDOWN, id, memberFxn)
#define ON_CBN_SELENDOK(id, memberFxn) ON_CONTROL(CBN_SELENDOK, id, memberFxn)
#define ON_CBN_SELENDCANCEL(id, memberFxn) ON_CONTROL(CBN_SELENDCANCEL, id, memberFxn)
#define ON_CBN_SETFOCUS(id, memberFxn) ON_CONTROL(CBN_SETFOCUS, id, memberFxn)
#define ON_CBN_KILLFOCUS(id, memberFxn) ON_CONTROL(CBN_KILLFOCUS, id, memberFxn)
// Edit and list box notifications, in the same form.
#define ON_EN_CHANGE(id, memberFxn) ON_CONTROL(EN_CHANGE, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)

// ---- reflected notifications (handled by the control that sent them) -------
// void OnX(): the parent never sees the notification.
#define ON_CONTROL_REFLECT(code, memberFxn)                                                        \
    AFX_ENTRY(WM_COMMAND + WM_REFLECT_BASE, static_cast<UINT>(code), 0, 0,                         \
              AFX_THIS->memberFxn();                                                               \
              return 0;)
// BOOL OnX(): FALSE lets the parent handle it too.
#define ON_CONTROL_REFLECT_EX(code, memberFxn)                                                     \
    AFX_ENTRY(WM_COMMAND + WM_REFLECT_BASE, static_cast<UINT>(code), 0, 0,                         \
              handled_ = AFX_THIS->memberFxn() != FALSE;                                           \
              return 0;)
// Reflected entries store 0 as their id, so the entry applies to the control that owns the table,
// whatever its id.
#define ON_BN_CLICKED_REFLECT(memberFxn) ON_CONTROL_REFLECT(BN_CLICKED, memberFxn)
// void DrawItem(LPDRAWITEMSTRUCT) / void MeasureItem(LPMEASUREITEMSTRUCT)
#define ON_WM_DRAWITEM_REFLECT()                                                                   \
    AFX_ENTRY(WM_DRAWITEM + WM_REFLECT_BASE, 0, 0, 0,                                              \
              AFX_THIS->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lp_));                         \
              return TRUE;)
// The hooks are named DrawItem and MeasureItem, without the On prefix, so a class with the same
// virtuals as CListBox can bind them.
#define ON_WM_MEASUREITEM_REFLECT()                                                                \
    AFX_ENTRY(WM_MEASUREITEM + WM_REFLECT_BASE, 0, 0, 0,                                           \
              AFX_THIS->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lp_));                   \
              return TRUE;)
// clang-format on
