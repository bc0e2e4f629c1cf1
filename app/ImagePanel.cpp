#include "app/ImagePanel.h"

#include "core/picture/PictureDecoder.h"
#include "core/picture/PictureFit.h"
#include "core/sampling/ImageRowSource.h"
#include "core/sampling/StreamingRowSource.h"
#include "platform/afx/WinApp.h"
#include "platform/base/Trace.h"
#include "platform/winsys/WindowApi.h"

#include <ctime>
#include <functional>
#include <sys/stat.h>
#include <utility>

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

// What tells that a file was rewritten, as version control tells it for
// its index: device, inode, size, and modification and change times to the
// nanosecond. A copy that keeps the size and modification time (`cp -p`,
// `rsync -t`, a restored backup) still moves the change time. Empty when it
// cannot tell: a file changed within the clock tick it was read in could
// keep every one of them.
std::string FileStamp(const std::string& path)
{
    struct stat st;
    timespec now;
    if (::stat(path.c_str(), &st) != 0 || ::clock_gettime(CLOCK_REALTIME_COARSE, &now) != 0)
        return {};
    auto notBefore = [](const timespec& t, const timespec& limit) {
        return t.tv_sec > limit.tv_sec || (t.tv_sec == limit.tv_sec && t.tv_nsec >= limit.tv_nsec);
    };
    if (notBefore(st.st_mtim, now) || notBefore(st.st_ctim, now))
        return {};
    auto time = [](const timespec& t) {
        return std::to_string(t.tv_sec) + "." + std::to_string(t.tv_nsec);
    };
    return std::to_string(st.st_dev) + " " + std::to_string(st.st_ino) + " " +
           std::to_string(st.st_size) + " " + time(st.st_mtim) + " " + time(st.st_ctim);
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

// A page's pass over the file, which also takes the thumbnail on its way and
// hands it to the panel as soon as the pass has ended.
class ThumbnailingSource : public CRowSource
{
public:
    using Taken = std::function<void(std::unique_ptr<CxImage>)>;

    ThumbnailingSource(std::unique_ptr<CStreamingRowSource> source, Taken taken)
        : m_source(std::move(source)), m_taken(std::move(taken))
    {
    }

    DWORD GetWidth() const override { return m_source->GetWidth(); }
    DWORD GetHeight() const override { return m_source->GetHeight(); }
    bool Sample(std::span<const DWORD> rows, std::span<const DWORD> columns, std::vector<BYTE>& bgr,
                std::string& error) override
    {
        const bool ok = m_source->Sample(rows, columns, bgr, error);
        HandOver();
        return ok;
    }
    bool SampleRows(std::span<const DWORD> rows, std::span<const DWORD> columns,
                    const RowHandler& onRow, std::string& error) override
    {
        const bool ok = m_source->SampleRows(rows, columns, onRow, error);
        HandOver();
        return ok;
    }

private:
    void HandOver()
    {
        if (std::unique_ptr<CxImage> thumbnail = m_source->TakeThumbnail())
            m_taken(std::move(thumbnail));
    }

    std::unique_ptr<CStreamingRowSource> m_source;
    Taken m_taken;
};

} // namespace

struct CImagePanel::ThumbnailSlot
{
    std::mutex mutex;
    unsigned load = 0;                  // under `mutex`
    std::unique_ptr<CxImage> thumbnail; // under `mutex`
};

BEGIN_MESSAGE_MAP(CImagePanel, CBufferedWnd<CWnd>)
ON_WM_TIMER()
ON_MESSAGE(WM_PICTURE_DECODED, OnPictureDecoded)
ON_MESSAGE(WM_THUMBNAIL_TAKEN, OnThumbnailTaken)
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
    m_uncroppedWanted = false;
    m_loadedWanted = false;
    m_cropped = false;
    m_fileStamp = FileStamp(imagePath);
}

void CImagePanel::Accept(std::unique_ptr<CxImage> picture)
{
    m_opened.reset();
    m_thumbnail.reset();
    if (picture->IsValid()) {
        m_picture = std::move(picture);
        m_cropped = false;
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

bool CImagePanel::HoldsUncropped() const
{
    return m_picture && !m_cropped && !m_fileStamp.empty() && FileStamp(imagePath) == m_fileStamp;
}

bool CImagePanel::PrepareUncropped()
{
    if (imagePath.empty())
        return false;
    // Crops start from the file; a decoded picture that is still the file's
    // whole picture saves decoding it again.
    if (HoldsUncropped())
        return true;
    // The load's own decode, if it is the file as it is now; else a new one,
    // with the picture there is shown until it ends.
    const std::string stamp = FileStamp(imagePath);
    if (!m_loader.Pending() || stamp.empty() || stamp != m_fileStamp) {
        m_fileStamp = stamp;
        m_loader.Start(imagePath, GetSafeHwnd(), WM_PICTURE_DECODED);
    }
    m_loader.Release();
    m_uncroppedWanted = true;
    return false;
}

bool CImagePanel::PrepareLoaded()
{
    if (!m_loader.Pending())
        return true;
    m_loader.Release();
    m_loadedWanted = true;
    return false;
}

const CxImage* CImagePanel::UncroppedPicture() const
{
    return m_cropped ? nullptr : m_picture.get();
}

void CImagePanel::CropPicture(int left, int top, int right, int bottom)
{
    if (m_cropped || !m_picture)
        return;
    m_picture->Crop(left, top, right, bottom);
    m_cropped = true;
}

std::unique_ptr<CRowSource> CImagePanel::PictureSource(std::string& error, SampleMode mode,
                                                       std::stop_token stop)
{
    if (m_picture)
        return std::make_unique<CImageRowSource>(*m_picture, mode);
    if (!m_loader.Pending())
        return nullptr;
    std::unique_ptr<CStreamingRowSource> source = std::move(m_opened);
    if (!source) {
        source = std::make_unique<CStreamingRowSource>(imagePath);
        if (!source->Open(error))
            return nullptr;
    }
    source->SetQuality(SampleQuality{mode, std::nullopt});
    source->SetStop(std::move(stop));
    if (m_thumbnail)
        return source;
    // The panel must not stay grey (as after a failed load) until the
    // decode ends: the page's pass over the file brings the thumbnail.
    CRect client;
    GetClientRect(&client);
    source->KeepThumbnail(client.Width(), client.Height());
    if (!m_thumbnailSlot)
        m_thumbnailSlot = std::make_shared<ThumbnailSlot>();
    return std::make_unique<ThumbnailingSource>(
        std::move(source), [slot = m_thumbnailSlot, window = GetSafeHwnd(),
                            load = m_load](std::unique_ptr<CxImage> thumbnail) {
            {
                const std::lock_guard<std::mutex> lock(slot->mutex);
                slot->load = load;
                slot->thumbnail = std::move(thumbnail);
            }
            ::PostMessage(window, WM_THUMBNAIL_TAKEN, load, 0);
        });
}

void CImagePanel::DropPicture()
{
    m_loader.Cancel();
    m_picture.reset();
    m_thumbnail.reset();
    m_opened.reset();
    ++m_load;
}

LRESULT CImagePanel::OnPictureDecoded(WPARAM wParam, LPARAM)
{
    if (std::unique_ptr<CxImage> picture = m_loader.Take(static_cast<unsigned>(wParam))) {
        Accept(std::move(picture));
        Render();
        CWnd* parent = GetParent();
        if (std::exchange(m_uncroppedWanted, false) && parent != nullptr)
            parent->PostMessage(WM_UNCROPPED_READY, 0, m_picture != nullptr);
        if (std::exchange(m_loadedWanted, false) && parent != nullptr)
            parent->PostMessage(WM_PICTURE_READY, 0, 0);
    }
    return 0;
}

LRESULT CImagePanel::OnThumbnailTaken(WPARAM wParam, LPARAM)
{
    if (!m_thumbnailSlot)
        return 0;
    std::unique_ptr<CxImage> thumbnail;
    {
        const std::lock_guard<std::mutex> lock(m_thumbnailSlot->mutex);
        if (m_thumbnailSlot->load != wParam)
            return 0;
        thumbnail = std::move(m_thumbnailSlot->thumbnail);
    }
    // A picture since replaced, or decoded already, keeps what it shows.
    if (!thumbnail || wParam != m_load || m_picture)
        return 0;
    m_thumbnail = std::move(thumbnail);
    trace::Mark("thumbnail-shown");
    Render();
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

    // Until the decoded picture is there, its thumbnail, which is already
    // the fitted size and draws the same pixels.
    if (const CxImage* shown = m_picture ? m_picture.get() : m_thumbnail.get()) {
        const CSize fitted = FitPictureSize(shown->GetWidth(), shown->GetHeight(), cw, ch);
        const int x0 = (cw - fitted.cx) / 2;
        const int y0 = (ch - fitted.cy) / 2;
        const CRect target(x0, y0, x0 + fitted.cx, y0 + fitted.cy);
        buffer.FillSolidRect(&target, kPictureGroundColour);
        shown->Draw(buffer, target, nullptr, false);
    }

    m_buffer.Show(this);
}

void CImagePanel::OnTimer(UINT_PTR id)
{
    Render();
    CWnd::OnTimer(id);
}
