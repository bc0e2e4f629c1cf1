#pragma once

// The window system's calls, with the platform's names and meanings:
// windows, messages, the loop, capture, focus, timers, painting, cursors and
// system metrics. Strings are UTF-8.

#include "platform/base/Win32.h"
#include "platform/gdi/Gdi.h"

#include <string>

using HINSTANCE = void*;
using HMENU = void*;
using ATOM = WORD;
using SHORT = std::int16_t;

// Class names of the built-in controls.
constexpr const char* WC_BUTTON = "Button";
constexpr const char* WC_EDIT = "Edit";
constexpr const char* WC_LISTBOX = "ListBox";
constexpr const char* TRACKBAR_CLASS = "msctls_trackbar32";
constexpr const char* TOOLTIPS_CLASS = "tooltips_class32";
constexpr const char* WC_DIALOG = "#32770";

// Window classes. The class name is the key; lpfnWndProc null means
// DefWindowProc.
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(const char* name, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, const char* name, WNDCLASS* wc);
HINSTANCE AfxGetInstanceHandle();

// Creation and destruction. A child's id travels in `id`. A parent of null
// or the desktop makes a top-level window; a pop-up with a parent is owned
// by that parent's top-level window.
HWND CreateWindowEx(DWORD exStyle, const char* className, const char* windowName, DWORD style,
                    int x, int y, int width, int height, HWND parent, UINT_PTR id,
                    HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);

// The tree
constexpr UINT GA_PARENT = 1;
constexpr UINT GA_ROOT = 2;
constexpr UINT GA_ROOTOWNER = 3;
HWND GetDesktopWindow();
HWND GetParent(HWND hwnd); // the parent of a child, the owner of a top-level
HWND GetAncestor(HWND hwnd, UINT flags);
HWND GetWindow(HWND hwnd, UINT cmd);
BOOL IsChild(HWND parent, HWND hwnd);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgCtrlID(HWND hwnd);
LONG_PTR GetWindowLongPtr(HWND hwnd, int index);
LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value);
inline LONG GetWindowLong(HWND hwnd, int index)
{
    return static_cast<LONG>(GetWindowLongPtr(hwnd, index));
}
inline LONG SetWindowLong(HWND hwnd, int index, LONG value)
{
    return static_cast<LONG>(SetWindowLongPtr(hwnd, index, value));
}
int GetWindowText(HWND hwnd, char* buffer, int size);
int GetWindowTextLength(HWND hwnd);
BOOL SetWindowText(HWND hwnd, const char* text);
std::string GetWindowTextString(HWND hwnd);

// Geometry. Window rectangles are in screen coordinates; client rectangles
// start at (0, 0).
BOOL GetWindowRect(HWND hwnd, RECT* rc);
BOOL GetClientRect(HWND hwnd, RECT* rc);
BOOL ClientToScreen(HWND hwnd, POINT* pt);
BOOL ScreenToClient(HWND hwnd, POINT* pt);
// From one window's client coordinates to another's (null: the screen).
int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
// Grows a client rectangle to the window rectangle of that style.
BOOL AdjustWindowRectEx(RECT* rc, DWORD style, BOOL menu, DWORD exStyle);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL IsIconic(HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable); // returns whether it was disabled
BOOL IsWindowEnabled(HWND hwnd);
BOOL BringWindowToTop(HWND hwnd);
HWND WindowFromPoint(POINT screenPoint);
HWND ChildWindowFromPoint(HWND parent, POINT clientPoint);

// Messages
LRESULT SendMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// Posted to a top-level window once its first frame is on the screen: what
// that frame need not wait for can follow it.
constexpr UINT WM_FIRSTFRAMESHOWN = 0x03F0;
// Posted to a web view's parent once the view finished loading a page:
// wParam is the view's control id, lParam the view.
constexpr UINT WM_PAGELOADED = 0x03F1;
// Any thread may post; the message is handled on the window thread.
BOOL PostMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The loop. GetMessage waits (returns FALSE on WM_QUIT); PeekMessage never
// waits. Both hand out posted messages before input, input before paint and
// paint before timers.
constexpr UINT PM_NOREMOVE = 0;
constexpr UINT PM_REMOVE = 1;
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT remove);
BOOL TranslateMessage(const MSG* msg);
LRESULT DispatchMessage(const MSG* msg);
// Screen position (x low, y high) and time of the message last retrieved.
DWORD GetMessagePos();
LONG GetMessageTime();
// Milliseconds of the window system's clock (virtual in tests).
DWORD GetTickCount();

// Dialog helpers (the dialog manager)
BOOL IsDialogMessage(HWND dialog, MSG* msg);
BOOL EndDialog(HWND dialog, INT_PTR result);
int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

// Capture, focus, activation
HWND SetCapture(HWND hwnd);
BOOL ReleaseCapture();
HWND GetCapture();
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetActiveWindow(HWND hwnd);
HWND GetActiveWindow();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
SHORT GetKeyState(int vk);
// GetKeyState's high bit: the key is down. (The platform gives it no name.)
constexpr SHORT kKeyStateDown = static_cast<SHORT>(0x8000);
SHORT GetAsyncKeyState(int vk);

// Timers
constexpr UINT USER_TIMER_MINIMUM = 10; // ms; shorter periods are raised to it
UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);

// Pointer tracking and cursors
BOOL TrackMouseEvent(TRACKMOUSEEVENT* tme);
inline BOOL _TrackMouseEvent(TRACKMOUSEEVENT* tme)
{
    return TrackMouseEvent(tme);
}
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
BOOL GetCursorPos(POINT* pt);
// A system cursor (instance null, IDC_ id) or a cursor resource by id.
HCURSOR LoadCursor(HINSTANCE instance, const char* name);
HICON LoadIcon(HINSTANCE instance, const char* name);
HBITMAP LoadBitmap(HINSTANCE instance, const char* name);

// Painting
BOOL InvalidateRect(HWND hwnd, const RECT* rc, BOOL erase);
BOOL ValidateRect(HWND hwnd, const RECT* rc);
BOOL RedrawWindow(HWND hwnd, const RECT* rc, HRGN rgn, UINT flags);
BOOL UpdateWindow(HWND hwnd);
BOOL GetUpdateRect(HWND hwnd, RECT* rc, BOOL erase);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd); // null: the screen
HDC GetWindowDC(HWND hwnd);
int ReleaseDC(HWND hwnd, HDC dc);

// WM_CONTEXTMENU's position when the keyboard asked (Shift+F10, the menu key).
constexpr LPARAM kContextMenuFromKeyboard = -1;

// Pop-up menus. A menu lives until DestroyMenu; CMenu holds one.
constexpr UINT MF_STRING = 0x0000;
constexpr UINT MF_BYCOMMAND = 0x0000;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_UNCHECKED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MFT_RADIOCHECK = 0x0200;
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
BOOL AppendMenu(HMENU menu, UINT flags, UINT_PTR id, const char* text);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
// The item's MF_ state bits (MF_CHECKED, MF_GRAYED, MF_SEPARATOR,
// MFT_RADIOCHECK); (UINT)-1 when there is no such item.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// The previous MF_CHECKED state, or (UINT)-1 when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
// Checks `check` as a radio item and unchecks the others from first to last.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
// Shows the menu at a screen point and waits until it closes. With
// TPM_RETURNCMD the chosen id is returned (0 for none); otherwise the choice
// is posted to `owner` as WM_COMMAND and the result says whether there was one.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner,
                    const RECT* reserved2);

// The clipboard. Formats are the text ones or a MIME type made a format by
// RegisterClipboardFormat ("image/png", "text/html"). Data travels as
// bytes; text is UTF-8. What was set goes to the display at CloseClipboard.
constexpr UINT CF_TEXT = 1;
constexpr UINT CF_UNICODETEXT = 13;
UINT RegisterClipboardFormat(const char* name);
BOOL OpenClipboard(HWND owner);
BOOL EmptyClipboard();
BOOL SetClipboardData(UINT format, std::string bytes);
BOOL CloseClipboard();

// System
int GetSystemMetrics(int index);
struct NONCLIENTMETRICS
{
    UINT cbSize = sizeof(NONCLIENTMETRICS);
    int iBorderWidth = 1;
    int iScrollWidth = 17;
    int iScrollHeight = 17;
    int iCaptionWidth = 19;
    int iCaptionHeight = 19;
    LOGFONT lfCaptionFont;
    int iSmCaptionWidth = 12;
    int iSmCaptionHeight = 15;
    LOGFONT lfSmCaptionFont;
    int iMenuWidth = 19;
    int iMenuHeight = 19;
    LOGFONT lfMenuFont;
    LOGFONT lfStatusFont;
    LOGFONT lfMessageFont;
};
constexpr UINT SPI_GETNONCLIENTMETRICS = 0x0029;
// Only SPI_GETNONCLIENTMETRICS is known: the system fonts.
BOOL SystemParametersInfo(UINT action, UINT param, void* data, UINT winIni);
int MulDiv(int number, int numerator, int denominator);
