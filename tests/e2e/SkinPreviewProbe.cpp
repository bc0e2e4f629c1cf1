// The window system, our controls and the preview on the real display: a
// frameless top-level with a skin button and a CWebBrowser2 showing a page.
// Events the test needs to see are written to a log, one line each.
//
//   skin_preview_probe --page FILE --log FILE
// The window is at (100, 100), 640 x 480; the button's client rectangle is
// (20, 20)-(138, 40) and the preview's (300, 20)-(620, 460). A press in the
// strip (20, 100)-(280, 140) drags the window. Clicking the button navigates
// the preview to the page again; Escape quits.

#include "app/WebBrowser2.h"
#include "controls/SkinButton.h"
#include "platform/afx/Wnd.h"
#include "platform/gtk/GtkDisplay.h"
#include "platform/winsys/FrameworkSupport.h"
#include "platform/winsys/WindowApi.h"
#include "res/ResourceIds.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr UINT kButtonId = 1001;
constexpr COLORREF kFaceColour = RGB(40, 60, 90);
constexpr RECT kCaptionStrip{20, 100, 280, 140};

std::FILE* g_log = stdout;

void Log(const std::string& line)
{
    std::fprintf(g_log, "%s\n", line.c_str());
    std::fflush(g_log);
}

class CProbeFrame : public CWnd
{
public:
    explicit CProbeFrame(std::string page) : m_page(std::move(page)) {}

    BOOL Build()
    {
        if (!CreateEx(0, nullptr, "Varnolite preview probe", WS_POPUP | WS_VISIBLE, 100, 100, 640,
                      480, nullptr, 0))
            return FALSE;
        m_button.threeSlice = false;
        if (!m_button.Create(CRect(20, 20, 138, 40), this, kButtonId))
            return FALSE;
        m_button.SetBitmaps(IDB_PILL_NORMAL, IDB_PILL_HOVER, IDB_PILL_PRESSED, IDB_PILL_NORMAL);
        const BOOL browser = m_browser.Create(nullptr, "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                              CRect(300, 20, 620, 460), this, 0);
        Log(browser ? "browser created" : "browser unavailable");
        if (browser)
            m_browser.Navigate(m_page);
        return TRUE;
    }

protected:
    afx_msg void OnPaint()
    {
        PAINTSTRUCT ps;
        CDC* dc = BeginPaint(&ps);
        CRect rc;
        GetClientRect(&rc);
        dc->FillSolidRect(&rc, kFaceColour);
        EndPaint(&ps);
    }
    afx_msg LRESULT OnNcHitTest(CPoint point)
    {
        ScreenToClient(&point);
        if (point.x >= kCaptionStrip.left && point.x < kCaptionStrip.right &&
            point.y >= kCaptionStrip.top && point.y < kCaptionStrip.bottom)
            return HTCAPTION;
        return HTCLIENT;
    }
    afx_msg void OnMove(int x, int y)
    {
        Log("moved " + std::to_string(x) + " " + std::to_string(y));
    }
    afx_msg void OnButtonClicked()
    {
        Log("clicked");
        m_browser.Navigate(m_page);
    }
    afx_msg void OnDestroy() { PostQuitMessage(0); }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
            Log("escape");
            DestroyWindow();
            return TRUE;
        }
        return CWnd::PreTranslateMessage(msg);
    }
    DECLARE_MESSAGE_MAP()

private:
    std::string m_page;
    CSkinButton m_button;
    CWebBrowser2 m_browser;
};

BEGIN_MESSAGE_MAP(CProbeFrame, CWnd)
ON_WM_PAINT()
ON_WM_NCHITTEST()
ON_WM_MOVE()
ON_WM_DESTROY()
ON_BN_CLICKED(kButtonId, OnButtonClicked)
END_MESSAGE_MAP()

} // namespace

int main(int argc, char** argv)
{
    std::string page, logPath;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--page"))
            page = argv[i + 1];
        else if (!std::strcmp(argv[i], "--log"))
            logPath = argv[i + 1];
    }
    platform::StartWindowSystem(platform::CreateGtkBackend());
    if (!logPath.empty() && !(g_log = std::fopen(logPath.c_str(), "w"))) {
        std::fprintf(stderr, "skin_preview_probe: cannot write %s\n", logPath.c_str());
        return 2;
    }
    int code = 1;
    {
        CProbeFrame frame(page);
        if (frame.Build()) {
            Log("ready");
            MSG msg;
            while (GetMessage(&msg, nullptr, 0, 0)) {
                if (!CWnd::WalkPreTranslateTree(nullptr, &msg)) {
                    TranslateMessage(&msg);
                    DispatchMessage(&msg);
                }
            }
            code = static_cast<int>(msg.wParam);
        }
    }
    Log("exit " + std::to_string(code));
    if (g_log != stdout)
        std::fclose(g_log);
    return code;
}
