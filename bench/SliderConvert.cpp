// Slider press to page written, with a 24-megapixel photo loaded: the main
// window on the headless display, the characters-per-line slider pressed as
// a user presses it, timed until Data/sample.html holds the new page.
// Also counts the conversions a held-down drag makes (the press and the
// release only).
//
//   varnolite-bench-slider [presses]

#include "app/ConvertDlg.h"
#include "core/page/DataFolder.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/TestHarness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

int main(int argc, char** argv)
{
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
    platform::TestHarness h;
    fixtures::TempDir pictures;
    std::printf("slider bench: drawing a 6000 x 4000 photo ...\n");
    const std::string photo =
        pictures.Write("photo.jpg", fixtures::EncodeJpeg(fixtures::PhotoLike(6000, 4000)));

    CConvertDlg dialog;
    dialog.Create(CConvertDlg::IDD);
    h.Pump();
    h.AnswerFileDialog({photo});
    CWnd* load = dialog.GetDlgItem(static_cast<int>(CConvertDlg::IDC_LOAD_IMAGE));
    h.Click(*load, 50, 12);
    const std::string page = GetDataFolder() + "sample.html";
    CWnd* slider = dialog.GetDlgItem(static_cast<int>(CConvertDlg::IDC_CHARS_PER_LINE_SLIDER));
    if (load == nullptr || slider == nullptr ||
        dialog.lastPage.find("<title>photo</title>") == std::string::npos) {
        std::fprintf(stderr, "slider bench: the photo did not load\n");
        return 1;
    }

    std::vector<double> ms;
    for (int i = 0; i < presses; ++i) {
        // Alternate ends of the track, so every press changes the page.
        const int x = i % 2 == 0 ? 10 : 130;
        const size_t before = dialog.lastPage.size();
        const auto t0 = std::chrono::steady_clock::now();
        h.Press(*slider, x, 6); // the posted notification converts inside
        const auto t1 = std::chrono::steady_clock::now();
        h.Release(*slider, x, 6);
        if (dialog.lastPage.size() == before ||
            std::filesystem::file_size(page) < dialog.lastPage.size()) {
            std::fprintf(stderr, "slider bench: press %d wrote no new page\n", i);
            return 1;
        }
        ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("slider press -> sample.html written: median %.1f ms, min %.1f, max %.1f "
                "(%d presses; target <= 30 ms)\n",
                ms[ms.size() / 2], ms.front(), ms.back(), presses);

    // A held-down drag converts on the press and on the release only.
    const size_t navigations = h.Navigations().size();
    const int thumb = dynamic_cast<CSkinSlider&>(*slider).ThumbRect().CenterPoint().x;
    h.Press(*slider, thumb, 6);
    for (int x = 0; x < 146; x += 2)
        h.MoveTo(*slider, x, 6);
    const size_t duringDrag = h.Navigations().size() - navigations;
    h.Release(*slider, 0, 6);
    std::printf("held-down drag over 73 moves: %zu conversions while moving (press included), "
                "%zu after the release\n",
                duringDrag, h.Navigations().size() - navigations);
    return 0;
}
