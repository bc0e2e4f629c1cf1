#include "controls/SkinDialog.h"

#include "controls/DialogSkin.h"
#include "platform/base/RectApi.h"
#include "res/ResourceIds.h"

namespace {

// Pressing here drags the dialog.
constexpr int kDragBandHeight = 25;

} // namespace

BEGIN_MESSAGE_MAP(CSkinDialog, CDialog)
ON_WM_PAINT()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(WM_DPICHANGED, OnDpiChanged)
END_MESSAGE_MAP()

CSkinDialog::CSkinDialog(UINT idd, int widthUnits, int heightUnits) : CDialog(idd)
{
    RegisterSkinDialogTemplate(idd, widthUnits, heightUnits);
}

BOOL CSkinDialog::DestroyWindow()
{
    m_buffer.Release();
    return CDialog::DestroyWindow();
}

void CSkinDialog::CreateCloseButton()
{
    // Darker under the pointer and lighter when pressed: the other way round
    // from the main window's close button.
    m_closeButton.Create(CRect(0, 0, 0, 0), this, IDC_CLOSE);
    m_closeButton.threeSlice = false;
    m_closeButton.SetBitmaps(IDB_CLOSE_NORMAL, IDB_CLOSE_DARKER, IDB_CLOSE_LIGHTER,
                             IDB_CLOSE_NORMAL);
    CRect client;
    GetClientRect(&client);
    const CRect closeRect(client.Width() - 30, 6, client.Width() - 14, 22);
    m_closeButton.MoveWindow(&closeRect);
}

void CSkinDialog::ShowSkin()
{
    m_buffer.CreateForClient(this);
    PaintSkin();
}

void CSkinDialog::PaintSkin()
{
    if (!m_buffer.IsValid())
        return;
    CRect client;
    GetClientRect(&client);
    PaintDialogSkin(m_buffer.DC(), client.Width(), client.Height(), GetWindowText());
    PaintFace(m_buffer.DC(), client);
    m_buffer.Show(this);
}

void CSkinDialog::OnPaint()
{
    m_buffer.Paint(this);
}

void CSkinDialog::OnLButtonDown(UINT flags, CPoint point)
{
    CRect client;
    GetClientRect(&client);
    if (rects::Contains(CRect(0, 0, client.Width(), kDragBandHeight), point))
        PostMessage(WM_NCLBUTTONDOWN, HTCAPTION,
                    MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
    CDialog::OnLButtonDown(flags, point);
}

// Moved to a screen of another scale while open: the face needs its pixels.
LRESULT CSkinDialog::OnDpiChanged(WPARAM, LPARAM)
{
    ShowSkin();
    return 0;
}
