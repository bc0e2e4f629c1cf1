#pragma once

#include "controls/SkinButton.h"
#include "controls/SkinDialog.h"
#include "core/picture/CxImage.h"
#include "crop/CropView.h"
#include "res/ResourceIds.h"

// Name: the dialog ("Dlg") of Crop Image.
// The modal, skinned "Crop Image" dialog: the picture in a selection view
// locked to the proportions it is given, Crop, Cancel and a close button.
// Crop (or Enter) ends it with IDOK and the selection in picture pixels.
class CCropDlg : public CSkinDialog
{
public:
    static constexpr UINT IDD = IDD_CROP;
    static constexpr const char kTitle[] = "Crop Image";

    CCropDlg();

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

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnCloseButton();
    afx_msg LRESULT OnFirstFrameShown(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

    CSkinButton m_cropButton;
    CSkinButton m_cancelButton;
    CCropView m_view;
    float m_aspectWidth = 10.0f;
    float m_aspectHeight = 10.0f;
    CRect m_crop{0, 0, 0, 0};
    const CxImage* m_image = nullptr;
};
