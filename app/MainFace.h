#pragma once

#include "controls/BackBuffer.h"
#include "platform/afx/Bitmap.h"
#include "platform/afx/DC.h"

class CWnd;

// The main window's face: the skin bitmap with the title, the labels of the
// settings and the thumbnail's frame drawn on it. It is composed into the
// window's back buffer and copied out around the window's children, which
// paint themselves.
class CMainFace
{
public:
    // Composes the face of `window` into `buffer` and shows it there.
    void Compose(CWnd& window, CBackBuffer& buffer);

private:
    // The title, the labels and the frame over the skin.
    void DrawLabels(CWnd& window, CDC& buffer, int width);
    // The children's rectangles, left out of what `dc` paints.
    static void ExcludeChildren(CWnd& window, CDC& dc);

    // Loaded once: every conversion composes the face again.
    CBitmap m_bitmap;
};
