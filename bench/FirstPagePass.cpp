// The first page's pass over a picture file, as the desktop program makes it
// while the whole picture decodes: the rows the page samples, and with the
// panel's thumbnail taken in the same pass. Prints the median of each and
// their ratio, so the thumbnail's cost to the first page can be seen.
//   varnolite-bench-first-pass PICTURE [RUNS]

#include "core/ConversionSettings.h"
#include "core/page/PageBuilder.h"
#include "core/sampling/StreamingRowSource.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The panel's client area in the main window.
constexpr int kPanelWidth = 153;
constexpr int kPanelHeight = 140;

double PassMs(const char* path, bool thumbnail)
{
    const auto start = std::chrono::steady_clock::now();
    CStreamingRowSource source{std::string(path)};
    std::string error;
    if (!source.Open(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    if (thumbnail)
        source.KeepThumbnail(kPanelWidth, kPanelHeight);
    const ConversionSettings settings;
    const PageGeometry grid = ComputePageGeometry(source.GetWidth(), source.GetHeight(),
                                                  settings.charsPerLine, settings.aspectFactor);
    if (!source.SampleRows(
            grid.rows, grid.columns, [](size_t, const BYTE*) { return true; }, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        std::exit(1);
    }
    if (thumbnail && !source.TakeThumbnail()) {
        std::fprintf(stderr, "no thumbnail was taken\n");
        std::exit(1);
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: varnolite-bench-first-pass PICTURE [RUNS]\n");
        return 2;
    }
    const int runs = argc == 3 ? std::max(1, std::atoi(argv[2])) : 7;
    std::vector<double> page, both;
    // Alternating, so that a busy moment weighs on both alike.
    for (int i = 0; i < runs; ++i) {
        page.push_back(PassMs(argv[1], false));
        both.push_back(PassMs(argv[1], true));
    }
    const double p = Median(page), b = Median(both);
    std::printf("first page's pass: %.1f ms; with the thumbnail: %.1f ms; ratio %.2f\n", p, b,
                b / p);
    return 0;
}
