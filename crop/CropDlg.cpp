#include "crop/CropDlg.h"

#include "controls/DialogSkin.h"
#include "platform/afx/Bitmap.h"
#include "platform/base/RectApi.h"
#include "platform/base/Trace.h"

namespace {

// The dialog's size in dialog units of its font.
constexpr int kWidthUnits = 316;
constexpr int kHeightUnits = 256;
// Pressing here drags the dialog.
constexpr int kDragBandHeight = 25;

// The view's margins inside the client area.
constexpr int kViewLeft = 10, kViewTop = 40, kViewRight = 10, kViewBottom = 60;

} // namespace

BEGIN_MESSAGE_MAP(CCropDlg, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_BN_CLICKED(IDC_CLOSE, OnCloseButton)
ON_MESSAGE(WM_FIRSTFRAMESHOWN, OnFirstFrameShown)
ON_MESSAGE(WM_DPICHANGED, OnDpiChanged)
END_MESSAGE_MAP()

CCropDlg::CCropDlg() : CDialog(IDD)
{
    RegisterSkinDialogTemplate(IDD, kWidthUnits, kHeightUnits);
}

CCropDlg::~CCropDlg()
{
    m_buffer.Release();
}

// For the benchmarks' timing log: the dialog is on the screen.
LRESULT CCropDlg::OnFirstFrameShown(WPARAM, LPARAM)
{
    trace::Mark("crop-shown");
    return 0;
}

// Moved to a screen of another scale while open: the face needs its pixels.
LRESULT CCropDlg::OnDpiChanged(WPARAM, LPARAM)
{
    m_buffer.CreateForClient(this);
    PaintSkin();
    return 0;
}

BOOL CCropDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    ModifyStyle(WS_CAPTION, WS_MINIMIZEBOX, SWP_FRAMECHANGED);
    CenterWindow();
    SetWindowText(kTitle);

    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();

    const CRect viewRect(kViewLeft, kViewTop, w - kViewRight, h - kViewBottom);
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
    // Darker under the pointer and lighter when pressed: the other way round
    // from the main window's close button.
    m_closeButton.Create(CRect(0, 0, 0, 0), this, IDC_CLOSE);
    m_closeButton.threeSlice = false;
    m_closeButton.SetBitmaps(IDB_CLOSE_NORMAL, IDB_CLOSE_DARKER, IDB_CLOSE_LIGHTER,
                             IDB_CLOSE_NORMAL);
    const CRect closeRect(w - 30, 6, w - 14, 22);
    m_closeButton.MoveWindow(&closeRect);

    m_buffer.CreateForClient(this);
    PaintSkin();
    return TRUE;
}

void CCropDlg::PaintSkin()
{
    if (!m_buffer.IsValid())
        return;
    CRect client;
    GetClientRect(&client);
    PaintDialogSkin(m_buffer.DC(), client.Width(), client.Height(), GetWindowText());
    m_buffer.Show(this);
}

void CCropDlg::OnPaint()
{
    m_buffer.Paint(this);
}

void CCropDlg::OnLButtonDown(UINT flags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (rects::Contains(CRect(0, 0, client.Width(), kDragBandHeight), point))
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION,
                    MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    CDialog::OnLButtonDown(flags, point);
}

void CCropDlg::OnOK()
{
    int left = 0, top = 0, right = 0, bottom = 0;
    m_view.GetImageRect(left, top, right, bottom);
    m_crop.SetRect(left, top, right, bottom);
    EndDialog(IDOK);
}

void CCropDlg::OnCloseButton()
{
    EndDialog(IDCANCEL);
}

BOOL CCropDlg::DestroyWindow()
{
    m_buffer.Release();
    return CDialog::DestroyWindow();
}
