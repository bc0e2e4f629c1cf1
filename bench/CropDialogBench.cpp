// Times the crop dialog on a large picture, driven through the main window on
// the in-memory display as a user drives it: Crop Image pressed until the
// dialog is painted (the picture is read again from its file first), and
// each selection change of a scripted drag until the view is on the window.
// Wall-clock times; the display's own clock is virtual and plays no part.
//
//   varnolite-bench-crop PICTURE [OPENS] [MOVES]
//
// Run it from a scratch folder: the program keeps its data folder beside it.

#include "app/ConvertDlg.h"
#include "controls/BackBuffer.h"
#include "core/picture/CxImage.h"
#include "core/picture/PictureFit.h"
#include "crop/CropDlg.h"
#include "crop/CropView.h"
#include "platform/afx/ClientDC.h"
#include "platform/afx/WinApp.h"
#include "tests/support/TestHarness.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// This process's processor time in ms: what the work costs on a machine busy
// with other things.
double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Summary
{
    double median = 0, p95 = 0, max = 0;
};

Summary Summarise(std::vector<double> v)
{
    Summary s;
    if (v.empty())
        return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p95 = v[std::min(v.size() - 1, v.size() * 95 / 100)];
    s.max = v.back();
    return s;
}

void Print(const char* what, const std::vector<double>& v)
{
    const Summary s = Summarise(v);
    std::printf("  %-46s median %8.3f ms   p95 %8.3f ms   max %8.3f ms   (n = %zu)\n", what,
                s.median, s.p95, s.max, v.size());
}

CWnd* CropDialog()
{
    CWnd* active = CWnd::GetActiveWindow();
    return active != nullptr && active->GetWindowText() == "Crop Image" ? active : nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: varnolite-bench-crop PICTURE [OPENS] [MOVES]\n");
        return 2;
    }
    const std::string path = argv[1];
    const int opens = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const int moves = argc > 3 ? std::max(2, std::atoi(argv[3])) : 200;

    platform::TestHarness h;
    CWinApp app("Varnolite");
    CConvertDlg mainWindow;
    if (!mainWindow.Create(CConvertDlg::IDD)) {
        std::fprintf(stderr, "bench: the main window did not open\n");
        return 1;
    }
    app.m_pMainWnd = &mainWindow;
    h.Pump();
    auto press = [&](UINT id) {
        CWnd* button = mainWindow.GetDlgItem(static_cast<int>(id));
        h.Click(*button, 50, 12);
    };
    h.AnswerFileDialog({path});
    press(CConvertDlg::IDC_LOAD_IMAGE);
    if (!h.MessageBoxes().empty()) {
        std::fprintf(stderr, "bench: %s\n", h.MessageBoxes().back().text.c_str());
        return 1;
    }

    std::vector<double> openTimes, openCpu, resizeTimes, moveTimes;
    bool failed = false;
    // The drag, one step per selection change; each step queues the next
    // once the input it made has been handled.
    std::vector<std::function<void()>> script;
    std::function<void(size_t)> runFrom = [&](size_t i) {
        if (i >= script.size()) {
            h.WhenIdle([&] { h.Key(VK_ESCAPE); });
            return;
        }
        h.WhenIdle([&, i] {
            script[i]();
            runFrom(i + 1);
        });
    };
    CSize viewSize;
    for (int run = 0; run < opens; ++run) {
        Clock::time_point pressed{};
        double pressedCpu = 0;
        const bool drag = run == 0;
        h.WhenIdle([&] {
            openTimes.push_back(Ms(Clock::now() - pressed));
            openCpu.push_back(CpuMs() - pressedCpu);
            CWnd* crop = CropDialog();
            auto* view =
                crop ? dynamic_cast<CCropView*>(crop->ChildWindowFromPoint(CPoint(200, 150)))
                     : nullptr;
            if (view == nullptr) {
                failed = true;
                h.Key(VK_ESCAPE);
                return;
            }
            CRect client;
            view->GetClientRect(&client);
            viewSize = client.Size();
            if (drag) {
                // A corner pulled in and out again, then the selection moved
                // round in a circle: one selection change per step, each
                // timed from its input to the next idle moment.
                const CRect start = view->GetSelection();
                const CRect corner = CCropView::LayOutHandles(start)[4];
                const CPoint grip(corner.left + 4, corner.top + 4);
                auto timed = [&](std::vector<double>& into, CPoint to) {
                    script.push_back([&h, &into, view, to] {
                        const Clock::time_point t0 = Clock::now();
                        h.MoveTo(*view, to.x, to.y);
                        h.WhenIdle([&into, t0] { into.push_back(Ms(Clock::now() - t0)); });
                    });
                };
                script.push_back([&h, view, grip] {
                    h.MoveTo(*view, grip.x, grip.y);
                    h.Press(*view, grip.x, grip.y);
                });
                for (int i = 1; i <= moves; ++i) {
                    const double t = static_cast<double>(i) / moves;
                    const double pull = 0.6 * std::sin(t * 3.14159265358979);
                    timed(resizeTimes, CPoint(grip.x - static_cast<int>(pull * start.Width()),
                                              grip.y - static_cast<int>(pull * start.Height())));
                }
                script.push_back([&h, view] {
                    const CRect s = view->GetSelection();
                    const CPoint c = s.CenterPoint();
                    h.Release(*view, c.x, c.y);
                    h.MoveTo(*view, c.x, c.y);
                    h.Press(*view, c.x, c.y);
                });
                for (int i = 1; i <= moves; ++i) {
                    const double a = 2 * 3.14159265358979 * i / moves;
                    const CPoint c = start.CenterPoint();
                    timed(moveTimes, CPoint(c.x + static_cast<int>(80 * std::sin(a)),
                                            c.y + static_cast<int>(60 * (1 - std::cos(a)))));
                }
                script.push_back([&h, view] {
                    const CPoint c = view->GetSelection().CenterPoint();
                    h.Release(*view, c.x, c.y);
                });
                runFrom(0);
            } else {
                h.Key(VK_ESCAPE);
            }
        });
        pressed = Clock::now();
        pressedCpu = CpuMs();
        press(CConvertDlg::IDC_CROP_IMAGE);
        if (failed || CropDialog() != nullptr) {
            std::fprintf(stderr, "bench: the crop dialog did not run as scripted\n");
            return 1;
        }
    }

    // The two parts of opening: reading the picture again, and the dialog
    // on a picture already read.
    std::vector<double> readTimes, dialogTimes;
    for (int run = 0; run < opens; ++run) {
        const Clock::time_point t0 = Clock::now();
        const CxImage picture(path, CXIMAGE_FORMAT_JPG);
        readTimes.push_back(Ms(Clock::now() - t0));
        CCropDlg dialog;
        dialog.SetImage(&picture);
        dialog.SetAspect(static_cast<float>(picture.GetWidth()),
                         static_cast<float>(picture.GetHeight()));
        Clock::time_point t1{};
        h.WhenIdle([&] {
            dialogTimes.push_back(Ms(Clock::now() - t1));
            h.Key(VK_ESCAPE);
        });
        t1 = Clock::now();
        dialog.DoModal();
    }

    // What every selection change would cost if the picture were scaled
    // again each time: the picture drawn straight into the view's size.
    std::vector<double> scaleTimes;
    {
        const CxImage picture(path, CXIMAGE_FORMAT_JPG);
        CClientDC windowDC(&mainWindow);
        CBackBuffer view;
        view.Create(&windowDC, viewSize.cx, viewSize.cy);
        const CSize shown =
            FitPictureSize(picture.GetWidth(), picture.GetHeight(), viewSize.cx, viewSize.cy);
        for (int i = 0; i < 20; ++i) {
            const Clock::time_point t0 = Clock::now();
            picture.Draw(view.DC(), CRect(0, 0, shown.cx, shown.cy), nullptr, false);
            scaleTimes.push_back(Ms(Clock::now() - t0));
        }
    }

    std::printf("bench: crop dialog on %s\n", path.c_str());
    Print("Crop Image pressed -> dialog painted", openTimes);
    Print("  the same in processor time", openCpu);
    Print("  of which: reading the picture again", readTimes);
    Print("  of which: the dialog on the read picture", dialogTimes);
    Print("corner drag: selection change -> on window", resizeTimes);
    Print("move drag: selection change -> on window", moveTimes);
    Print("(scaling the picture into the view once)", scaleTimes);
    return 0;
}
