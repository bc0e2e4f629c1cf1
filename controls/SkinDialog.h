#pragma once

#include "controls/BackBuffer.h"
#include "controls/SkinButton.h"
#include "platform/afx/Dialog.h"

// Name: a dialog ("Dialog") in the program's skin.
// The program's small dialogs (crop, look): a popup face painted with the
// dialogs' skin into a back buffer, dragged by its title band, with the
// close cross at its top right, and painted again at a new screen scale.
// What a dialog draws over the skin goes in PaintFace.
class CSkinDialog : public CDialog
{
public:
    // The cross; its clicks reach the dialog as BN_CLICKED.
    static constexpr UINT IDC_CLOSE = 10010;

    BOOL DestroyWindow() override;

protected:
    // A popup of widthUnits x heightUnits dialog units.
    CSkinDialog(UINT idd, int widthUnits, int heightUnits);

    // Makes the cross; from OnInitDialog, once the client size is known.
    void CreateCloseButton();
    // Makes the back buffer the client's size and paints the face into it.
    void ShowSkin();
    // Paints the face again and shows it.
    void PaintSkin();
    // Drawn over the skin, in client coordinates.
    virtual void PaintFace(CDC&, const CRect& /*client*/) {}

    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CBackBuffer m_buffer;
    CSkinButton m_closeButton;
};
