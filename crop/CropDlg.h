#pragma once

#include "controls/BackBuffer.h"
#include "controls/SkinButton.h"
#include "core/picture/CxImage.h"
#include "crop/CropView.h"
#include "platform/afx/Dialog.h"
#include "res/ResourceIds.h"

// Name: the dialog ("Dlg") of Crop Image.
// The modal, skinned "Crop Image" dialog: the picture in a selection view
// locked to the proportions it is given, Crop, Cancel and a close button.
// Crop (or Enter) ends it with IDOK and the selection in picture pixels.
class CCropDlg : public CDialog
{
public:
    static constexpr UINT IDD = IDD_CROP;
    static constexpr UINT IDC_CLOSE = 10010;
    static constexpr const char kTitle[] = "Crop Image";

    CCropDlg();
    ~CCropDlg() override;

    // The picture to crop, borrowed; it must be valid and not empty.
    void SetImage(const CxImage* image) { m_image = image; }
    // Proportions the selection keeps; set before DoModal.
    void SetAspect(float width, float height)
    {
        m_aspectWidth = width;
        m_aspectHeight = height;
    }
    // The chosen part in picture pixels, rows from the top: (left, top,
    // right, bottom). All 0 unless the dialog ended with Crop.
    CRect GetCropRect() const { return m_crop; }

    BOOL DestroyWindow() override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnPaint();
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnCloseButton();
    afx_msg LRESULT OnFirstFrameShown(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    void PaintSkin();

    CBackBuffer m_buffer;
    CSkinButton m_cropButton;
    CSkinButton m_cancelButton;
    CSkinButton m_closeButton;
    CCropView m_view;
    float m_aspectWidth = 10.0f;
    float m_aspectHeight = 10.0f;
    CRect m_crop{0, 0, 0, 0};
    const CxImage* m_image = nullptr;
};
