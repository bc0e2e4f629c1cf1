#include "core/sampling/GridFit.h"

#include "core/page/PageBuilder.h"

namespace {

size_t RowCount(DWORD width, DWORD height, int charsPerLine, double aspectFactor, bool exactLine)
{
    const PageGeometry g =
        ComputePageGeometry(width, height, charsPerLine, aspectFactor, exactLine);
    return g.stalled ? SIZE_MAX : g.rows.size();
}

} // namespace

int CharsPerLineForRows(DWORD width, DWORD height, double aspectFactor, int maxChars, int maxRows,
                        bool exactLine)
{
    // More characters per line never give fewer rows.
    int lo = 1, hi = maxChars;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (RowCount(width, height, mid, aspectFactor, exactLine) <= static_cast<size_t>(maxRows))
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo;
}

double AspectFactorForRows(DWORD width, DWORD height, int charsPerLine, int rows, bool exactLine)
{
    // A taller aspect factor never gives fewer rows; the answer lies between
    // one row and one row per pixel.
    double lo = 1e-9, hi = 1.0;
    while (RowCount(width, height, charsPerLine, hi, exactLine) <= static_cast<size_t>(rows) &&
           hi < 1e9)
        hi *= 2;
    for (int i = 0; i < 100 && hi - lo > 1e-12 * hi; ++i) {
        const double mid = (lo + hi) / 2;
        if (RowCount(width, height, charsPerLine, mid, exactLine) <= static_cast<size_t>(rows))
            lo = mid;
        else
            hi = mid;
    }
    return lo;
}
