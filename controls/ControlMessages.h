#pragma once

// The controls' private messages, in one list so that no two share a number.

#include "platform/base/Win32.h"

// The font box and its open list. WM_COMBO_CHOOSE: wParam the index in the
// open list. WM_COMBO_CLOSEUP: wParam nonzero when a press closed the list,
// whose release is still to come.
inline constexpr UINT WM_COMBO_CHOOSE = WM_USER + 1;
inline constexpr UINT WM_COMBO_CLOSEUP = WM_USER + 2;
inline constexpr UINT WM_COMBO_TOGGLE = WM_USER + 150;

// Posted to the parent when a press moves the thumb and when a drag begun on
// the thumb ends: wParam the slider's control id, lParam the position.
inline constexpr UINT WM_SLIDER_CHANGED = WM_USER + 201;

// The skin scroll bar announces each arrow press, page step and thumb move to
// itself and then to its parent: wParam an SB_ code; lParam the position for
// SB_THUMBTRACK.
inline constexpr UINT WM_SKINSCROLL = WM_USER + 203;
// Sent by the list-bound bar to its parent after a button release, so that a
// drop-down can take the mouse capture back.
inline constexpr UINT WM_DROPDOWN_RECAPTURE = WM_USER + 204;

// Sent by the colour picker to its parent, wParam the colour, lParam the
// picker's control id: after a colour was accepted, and after the popup
// closed (the picker also passes on the popup's hover, accept and cancel).
inline constexpr UINT WM_COLOUR_CHANGED = WM_USER + 205;
inline constexpr UINT WM_COLOUR_CLOSED = WM_USER + 1003;

// Sent by the look dialog to its owner after the user changed one of its
// settings: wParam the control's id, lParam 0.
inline constexpr UINT WM_LOOK_CHANGED = WM_USER + 206;

// Sent by the colour popup to its owner, wParam the colour, lParam 0: the
// highlight moved, the user accepted, the user cancelled.
inline constexpr UINT WM_COLOUR_HOVER = WM_USER + 1001;
inline constexpr UINT WM_COLOUR_ACCEPT = WM_USER + 1004;
inline constexpr UINT WM_COLOUR_CANCEL = WM_USER + 1005;
