// Times the font box on the headless display with whatever fonts fontconfig
// is given (FONTCONFIG_FILE): the main window's start-up to its first page,
// the share of that which fills the font list, and opening the list.
//
//   varnolite-bench-fonts [runs]   the font box, and warm start-ups
//   varnolite-bench-fonts cold     one start-up in a fresh process
// bench/fonts runs both with two font sets.

#include "app/ConvertDlg.h"
#include "controls/ComboDropDown.h"
#include "platform/gdi/GdiPlus.h"
#include "tests/support/RecordingWnd.h"
#include "tests/support/TestHarness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point a, Clock::time_point b)
{
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

double StartUp()
{
    platform::TestHarness h;
    CConvertDlg dialog;
    const auto t0 = Clock::now();
    dialog.Create(CConvertDlg::IDD);
    h.Pump();
    return Ms(t0, Clock::now());
}

int main(int argc, char** argv)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartup(&token, &input, nullptr);
    if (argc > 1 && std::string(argv[1]) == "cold") {
        std::printf("%.2f\n", StartUp());
        Gdiplus::GdiplusShutdown(token);
        return 0;
    }
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 5;

    // The first fill of the process pays for reading the font set.
    double firstFill = 0;
    int faces = 0;
    std::vector<double> fills, opens, startUps;
    for (int run = 0; run < runs; ++run) {
        platform::TestHarness h;
        CRecordingWnd parent;
        parent.CreateTopLevel(CRect(0, 0, 400, 300));
        CFontComboBox box;
        box.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, CRect(10, 10, 156, 30), &parent,
                   10201);
        const auto t0 = Clock::now();
        box.FillFontList();
        const auto t1 = Clock::now();
        box.SelectFontName("Arial");
        (run == 0 ? firstFill : fills.emplace_back()) = Ms(t0, t1);
        faces = box.GetItemCount();

        // From the click to the list's first rows in the drop-down's pixels.
        const auto t2 = Clock::now();
        h.Click(box, 40, 10);
        const auto t3 = Clock::now();
        opens.push_back(Ms(t2, t3));
        if (box.DropDown() == nullptr || box.DropDown()->List().GetCount() != faces)
            std::fprintf(stderr, "the list did not open with every face\n");
        h.Key(VK_ESCAPE);
    }
    for (int run = 0; run < runs; ++run)
        startUps.push_back(StartUp());
    Gdiplus::GdiplusShutdown(token);

    std::printf("faces listed            %d\n", faces);
    std::printf("first FillFontList      %.2f ms (lists the font set)\n", firstFill);
    if (!fills.empty())
        std::printf("later FillFontList      %.2f ms (median)\n", Median(fills));
    std::printf("open the list           %.2f ms (median, click to first rows drawn)\n",
                Median(opens));
    std::printf("main window to 1st page %.2f ms (median, warm, headless, fill included)\n",
                Median(startUps));
    return 0;
}
