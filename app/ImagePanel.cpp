#include "app/ImagePanel.h"

#include "core/PictureDecoder.h"
#include "core/PictureFit.h"
#include "platform/afx/WinApp.h"
#include "platform/winsys/WindowApi.h"

namespace {

constexpr const char* kClassName = "VarnoliteImagePanel";
constexpr COLORREF kBackgroundColour = RGB(230, 230, 230);
constexpr COLORREF kPictureGroundColour = RGB(255, 255, 255);

// One white brush for every panel, kept for the life of the process.
HBRUSH PanelBackgroundBrush()
{
    static CBrush brush(RGB(255, 255, 255));
    return brush;
}

bool RegisterPanelClass()
{
    WNDCLASS wc;
    if (::GetClassInfo(AfxGetInstanceHandle(), kClassName, &wc))
        return true;
    wc = WNDCLASS{};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = AfxGetInstanceHandle();
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = PanelBackgroundBrush();
    wc.lpszClassName = kClassName;
    return ::RegisterClass(&wc) != 0;
}

} // namespace

BEGIN_MESSAGE_MAP(CImagePanel, CBufferedWnd<CWnd>)
ON_WM_TIMER()
END_MESSAGE_MAP()

BOOL CImagePanel::Create(const RECT& rect, CWnd* parent)
{
    if (!RegisterPanelClass())
        return FALSE;
    if (!CWnd::Create(kClassName, "", WS_CHILD | WS_VISIBLE, rect, parent, 0))
        return FALSE;
    ResetBuffer();
    SetTimer(kRedrawTimer, kRedrawPeriodMs, nullptr);
    return TRUE;
}

bool CImagePanel::ReadPicture()
{
    m_picture = std::make_unique<CxImage>(imagePath, CXIMAGE_FORMAT_JPG);
    if (m_picture->IsValid())
        return true;
    const std::string error = m_picture->GetLastError();
    m_picture.reset();
    AfxMessageBox(error, MB_OK);
    return false;
}

void CImagePanel::LoadPicture(std::string path)
{
    m_picture.reset();
    imagePath = std::move(path);
    ReadPicture();
}

void CImagePanel::CropPicture(int left, int top, int right, int bottom)
{
    m_picture.reset();
    if (ReadPicture())
        m_picture->Crop(left, top, right, bottom);
}

void CImagePanel::Render()
{
    if (!m_buffer.IsValid() || GetSafeHwnd() == nullptr)
        return;
    CDC& buffer = m_buffer.DC();
    CRect client;
    GetClientRect(&client);
    const int cw = client.Width();
    const int ch = client.Height();
    buffer.FillSolidRect(&client, kBackgroundColour);

    if (m_picture) {
        const CSize fitted = FitPictureSize(m_picture->GetWidth(), m_picture->GetHeight(), cw, ch);
        const int x0 = (cw - fitted.cx) / 2;
        const int y0 = (ch - fitted.cy) / 2;
        const CRect target(x0, y0, x0 + fitted.cx, y0 + fitted.cy);
        buffer.FillSolidRect(&target, kPictureGroundColour);
        m_picture->Draw(buffer, target, nullptr, false);
    }

    m_buffer.Show(this);
}

void CImagePanel::OnTimer(UINT_PTR id)
{
    Render();
    CWnd::OnTimer(id);
}
