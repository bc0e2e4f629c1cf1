#include "app/ImagePanel.h"

#include "core/picture/PictureDecoder.h"
#include "core/picture/PictureFit.h"
#include "core/sampling/ImageRowSource.h"
#include "core/sampling/StreamingRowSource.h"
#include "platform/afx/WinApp.h"
#include "platform/base/Trace.h"
#include "platform/winsys/WindowApi.h"

#include <ctime>
#include <sys/stat.h>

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

// Size and modification time: what tells that a file was rewritten. Empty
// when it cannot tell: a file changed within the clock tick it was read in
// could keep both.
std::string FileStamp(const std::string& path)
{
    struct stat st;
    timespec now;
    if (::stat(path.c_str(), &st) != 0 || ::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
        return {};
    if (st.st_mtim.tv_sec > now.tv_sec ||
        (st.st_mtim.tv_sec == now.tv_sec && st.st_mtim.tv_nsec >= now.tv_nsec))
        return {};
    return std::to_string(st.st_size) + " " + std::to_string(st.st_mtim.tv_sec) + "." +
           std::to_string(st.st_mtim.tv_nsec);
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
ON_MESSAGE(WM_PICTURE_DECODED, OnPictureDecoded)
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

void CImagePanel::StartOver()
{
    DropPicture();
    m_cropped = false;
    m_fileStamp = FileStamp(imagePath);
}

bool CImagePanel::ReadPicture()
{
    StartOver();
    Accept(std::make_unique<CxImage>(imagePath, CXIMAGE_FORMAT_JPG));
    return m_picture != nullptr;
}

void CImagePanel::Accept(std::unique_ptr<CxImage> picture)
{
    m_opened.reset();
    if (picture->IsValid()) {
        m_picture = std::move(picture);
        trace::Mark("picture-decoded");
        return;
    }
    m_picture.reset();
    AfxMessageBox(picture->GetLastError(), MB_OK);
}

void CImagePanel::LoadPicture(std::string path, CPictureLoader::Begin begin)
{
    imagePath = std::move(path);
    StartOver();
    // A file that is no picture at all is said at once, as it always was.
    // The source opened to tell gives the first page.
    auto source = std::make_unique<CStreamingRowSource>(imagePath);
    std::string error;
    if (!source->Open(error)) {
        AfxMessageBox(error, MB_OK);
        return;
    }
    m_opened = std::move(source);
    m_loader.Start(imagePath, GetSafeHwnd(), WM_PICTURE_DECODED, begin);
}

CxImage* CImagePanel::GetPicture()
{
    if (m_loader.Pending())
        Accept(m_loader.Wait());
    return m_picture.get();
}

const CxImage* CImagePanel::UncroppedPicture()
{
    if (imagePath.empty())
        return nullptr;
    // Crops start from the file; a decoded picture that is still the file's
    // whole picture saves decoding it again.
    if (m_cropped || m_fileStamp.empty() || FileStamp(imagePath) != m_fileStamp ||
        GetPicture() == nullptr)
        ReadPicture();
    return m_picture.get();
}

void CImagePanel::CropPicture(int left, int top, int right, int bottom)
{
    if (UncroppedPicture() == nullptr)
        return;
    m_picture->Crop(left, top, right, bottom);
    m_cropped = true;
}

std::unique_ptr<CRowSource> CImagePanel::PictureSource(std::string& error)
{
    if (m_picture)
        return std::make_unique<CImageRowSource>(*m_picture);
    if (!m_loader.Pending())
        return nullptr;
    if (m_opened)
        return std::move(m_opened);
    auto source = std::make_unique<CStreamingRowSource>(imagePath);
    if (!source->Open(error))
        return nullptr;
    return source;
}

void CImagePanel::DropPicture()
{
    m_loader.Cancel();
    m_picture.reset();
    m_opened.reset();
}

LRESULT CImagePanel::OnPictureDecoded(WPARAM wParam, LPARAM)
{
    if (std::unique_ptr<CxImage> picture = m_loader.Take(static_cast<unsigned>(wParam))) {
        Accept(std::move(picture));
        Render();
    }
    return 0;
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
