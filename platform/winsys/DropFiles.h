#pragma once

// Files dropped on a window from another program. A window that calls
// DragAcceptFiles receives WM_DROPFILES (wParam: the HDROP) when files are
// dropped on it or on a child that does not take them itself; the receiver
// reads the paths and releases the drop with DragFinish.

#include "platform/winsys/WindowApi.h"

#include <string>

void DragAcceptFiles(HWND hwnd, BOOL accept);
// index 0xFFFFFFFF: the number of files. buffer null: the length of that
// path. Else copies at most size - 1 bytes and a terminator; the length copied.
UINT DragQueryFile(HDROP drop, UINT index, char* buffer, UINT size);
// The drop point in the receiving window's client coordinates; TRUE when it
// lies in the client area.
BOOL DragQueryPoint(HDROP drop, POINT* point);
void DragFinish(HDROP drop);

// One path of the drop, "" when there is no such index.
std::string DragQueryFileString(HDROP drop, UINT index);
