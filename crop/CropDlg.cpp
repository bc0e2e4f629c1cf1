/*
 * Builds the crop dialog at run time. OnInitDialog lays out the view and two text buttons from the
 * client size. OnOK turns the view's selection into picture pixels before closing. SetImage must
 * be called before DoModal, since OnInitDialog reads the picture's size.
 */
#include "crop/CropDlg.h"

#include "platform/afx/Bitmap.h"
#include "platform/base/Trace.h"

namespace {

// The dialog's size in dialog units of its font.
constexpr int kWidthUnits = 316;
constexpr int kHeightUnits = 256;

// The view's margins inside the client area.
constexpr int kViewLeft = 10, kViewTop = 40, kViewRight = 10, kViewBottom = 60;

} // namespace

BEGIN_MESSAGE_MAP(CCropDlg, CSkinDialog)
ON_BN_CLICKED(IDC_CLOSE, OnCloseButton)
ON_MESSAGE(WM_FIRSTFRAMESHOWN, OnFirstFrameShown)
END_MESSAGE_MAP()

CCropDlg::CCropDlg() : CSkinDialog(IDD, kWidthUnits, kHeightUnits) {}

// For the benchmarks' timing log: the dialog is on the screen.
LRESULT CCropDlg::OnFirstFrameShown(WPARAM, LPARAM)
{
    trace::Mark("crop-shown");
    return 0;
}

BOOL CCropDlg::OnInitDialog()
{
    CSkinDialog::OnInitDialog();
    // Drops the caption and adds a minimise box; SWP_FRAMECHANGED has the frame redrawn with the
    // new style.
    ModifyStyle(WS_CAPTION, WS_MINIMIZEBOX, SWP_FRAMECHANGED);
    CenterWindow();
    SetWindowText(kTitle);

    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();

    const CRect viewRect(kViewLeft, kViewTop, w - kViewRight, h - kViewBottom);
    // The order matters. The picture is set before Create. FitImage comes after Create because it
    // needs the view's client size. SetAspect comes after FitImage because it sizes the locked
    // selection from the fitted picture and selection.
    m_view.SetImage(m_image, m_image->GetWidth(), m_image->GetHeight());
    m_view.Create(viewRect, this, 0);
    m_view.FitImage();
    m_view.SetAspect(m_aspectWidth, m_aspectHeight);
    m_view.Render();

    struct TextButton
    {
        CSkinButton& button;
        UINT id;
        CRect rect;
        const char* text;
    };
    // Both buttons are 104 x 24 and placed from the bottom-right corner, with Crop to the left of
    // Cancel.
    const TextButton textButtons[] = {
        {m_cancelButton, IDCANCEL, CRect(w - 184, h - 54, w - 80, h - 30), "Cancel"},
        {m_cropButton, IDOK, CRect(w - 394, h - 54, w - 290, h - 30), "Crop"},
    };
    for (const TextButton& b : textButtons) {
        b.button.Create(b.rect, this, b.id);
        b.button.threeSlice = false;
        b.button.SetBitmaps(IDB_BAR_BUTTON_NORMAL, IDB_BAR_BUTTON_HOVER, IDB_BAR_BUTTON_NORMAL,
                            IDB_BAR_BUTTON_NORMAL);
        b.button.SetText(b.text);
    }
    CreateCloseButton();
    ShowSkin();
    return TRUE;
}

void CCropDlg::OnOK()
{
    int left = 0, top = 0, right = 0, bottom = 0;
    m_view.GetImageRect(left, top, right, bottom);
    // Stored before EndDialog so that GetCropRect returns it once DoModal has returned.
    m_crop.SetRect(left, top, right, bottom);
    EndDialog(IDOK);
}

void CCropDlg::OnCloseButton()
{
    // Ends the same way as Cancel, leaving the crop rectangle all zero.
    EndDialog(IDCANCEL);
}
