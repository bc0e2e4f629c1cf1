#include "core/colour/ColourStage.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

const std::array<double, 256>& LinearTable()
{
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int i = 0; i < 256; ++i) {
            const double c = i / 255.0;
            t[static_cast<size_t>(i)] =
                c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        }
        return t;
    }();
    return table;
}

double Encoded(double linear)
{
    linear = std::clamp(linear, 0.0, 1.0);
    return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

double Luma(const BYTE* bgr)
{
    return (0.0722 * bgr[0] + 0.7152 * bgr[1] + 0.2126 * bgr[2]) / 255.0;
}

} // namespace

double LinearOf(BYTE value)
{
    return LinearTable()[value];
}

BYTE EncodedOf(double linear)
{
    return static_cast<BYTE>(std::lround(Encoded(linear) * 255.0));
}

CColourStage::CColourStage(const ColourSettings& settings, COLORREF pageBackground)
    : m_settings(settings)
{
    if (m_settings.transparent)
        pageBackground = RGB(0, 0, 0);
    m_page[0] = LinearOf(GetBValue(pageBackground));
    m_page[1] = LinearOf(GetGValue(pageBackground));
    m_page[2] = LinearOf(GetRValue(pageBackground));
    if (m_settings.ink == InkMode::Exact && !m_settings.coverage)
        m_settings.ink = InkMode::Pixel;
    m_passThrough =
        m_settings.ink == InkMode::Pixel && m_settings.tint == 0 && m_settings.tone.IsIdentity();
}

void CColourStage::SetLevelsFrom(std::span<const BYTE> bgr)
{
    std::array<size_t, 256> histogram{};
    const size_t cells = bgr.size() / 3;
    for (size_t i = 0; i < cells; ++i)
        ++histogram[static_cast<size_t>(std::lround(Luma(&bgr[i * 3]) * 255.0))];
    const size_t cut = cells / 200; // half a percent at each end
    size_t seen = 0;
    int low = 0, high = 255;
    for (int v = 0; v < 256; ++v) {
        seen += histogram[static_cast<size_t>(v)];
        if (seen > cut) {
            low = v;
            break;
        }
    }
    seen = 0;
    for (int v = 255; v >= 0; --v) {
        seen += histogram[static_cast<size_t>(v)];
        if (seen > cut) {
            high = v;
            break;
        }
    }
    if (high > low) {
        m_levelLow = low / 255.0;
        m_levelHigh = high / 255.0;
    }
}

void CColourStage::Tone(const BYTE* bgr, double linear[3], BYTE target[3]) const
{
    const ToneSettings& t = m_settings.tone;
    if (t.IsIdentity()) {
        for (int c = 0; c < 3; ++c) {
            target[c] = bgr[c];
            linear[c] = LinearOf(bgr[c]);
        }
        return;
    }
    const double contrast = std::pow((100.0 + t.contrast) / 100.0, 2.0);
    for (int c = 0; c < 3; ++c) {
        double v = bgr[c] / 255.0;
        if (t.levelsAuto)
            v = (v - m_levelLow) / (m_levelHigh - m_levelLow);
        v = std::clamp(v, 0.0, 1.0);
        if (t.invert)
            v = 1.0 - v;
        v += t.brightness / 100.0;
        v = (v - 0.5) * contrast + 0.5;
        v = std::pow(std::clamp(v, 0.0, 1.0), 1.0 / t.gamma);
        linear[c] = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    }
    if (t.saturation != 100) {
        const double y = 0.0722 * linear[0] + 0.7152 * linear[1] + 0.2126 * linear[2];
        for (int c = 0; c < 3; ++c)
            linear[c] = std::clamp(y + (linear[c] - y) * t.saturation / 100.0, 0.0, 1.0);
    }
    for (int c = 0; c < 3; ++c)
        target[c] = EncodedOf(linear[c]);
}

double CColourStage::Contrast(const BYTE a[3], const BYTE b[3])
{
    auto luminance = [](const BYTE* c) {
        return 0.0722 * LinearOf(c[0]) + 0.7152 * LinearOf(c[1]) + 0.2126 * LinearOf(c[2]);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void CColourStage::KeepReadable(const CoverageProfile& profile, const double target[3],
                                double share, BYTE background[3], BYTE ink[3]) const
{
    // A darker cell lets a brighter ink stand out; the ink still makes up
    // the target, so the cell looks the same from a distance. The largest
    // share that reads is found by halving (reading gets easier as the
    // share falls), and taken if the ink can still make up the target there:
    // below it the ink would have to be brighter still.
    double lo = 0, hi = share;
    BYTE readBackground[3], readInk[3];
    bool reached = false;
    for (int step = 0; step < 7; ++step) {
        const double mid = step == 0 ? 0 : (lo + hi) / 2;
        BYTE b[3], k[3];
        for (int c = 0; c < 3; ++c)
            b[c] = EncodedOf(mid * target[c] + (1 - mid) * m_page[c]);
        const bool reaches = SolveInk(profile, target, b, k);
        if (Contrast(k, b) >= kReadable) {
            lo = mid;
            reached = reaches;
            std::copy(b, b + 3, readBackground);
            std::copy(k, k + 3, readInk);
        } else if (step == 0) {
            return; // not even on the page's own background
        } else {
            hi = mid;
        }
    }
    if (reached) {
        std::copy(readBackground, readBackground + 3, background);
        std::copy(readInk, readInk + 3, ink);
    }
}

bool CColourStage::SolveInk(const CoverageProfile& profile, const double target[3],
                            const BYTE background[3], BYTE ink[3])
{
    bool reached = true;
    const std::array<double, 256>& lin = LinearTable();
    // The levels the letter has, each with its share of the cell.
    std::array<std::pair<double, double>, CoverageProfile::kLevels + 1> levels;
    size_t count = 0;
    for (int k = 0; k <= CoverageProfile::kLevels; ++k) {
        if (profile.share[static_cast<size_t>(k)] > 0)
            levels[count++] = {k / double(CoverageProfile::kLevels),
                               profile.share[static_cast<size_t>(k)]};
    }
    for (int c = 0; c < 3; ++c) {
        const double b = background[c];
        // The cell's mean in linear light with ink value i; each pixel is
        // rounded to a byte, as the renderer stores it.
        auto mean = [&](int i) {
            double m = 0;
            for (size_t k = 0; k < count; ++k) {
                const double v = levels[k].first * i + (1 - levels[k].first) * b;
                m += levels[k].second * lin[static_cast<size_t>(std::lround(v))];
            }
            return m;
        };
        // It grows with the ink: the first value that reaches the target,
        // or the one before when that is nearer.
        int lo = 0, hi = 255;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (mean(mid) < target[c])
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo > 0 && std::abs(mean(lo - 1) - target[c]) <= std::abs(mean(lo) - target[c]))
            --lo;
        ink[c] = static_cast<BYTE>(lo);
        // Half a step of the last byte is as near as any ink comes.
        const double step = std::max(mean(std::min(lo + 1, 255)) - mean(lo), 1e-4);
        if (std::abs(mean(lo) - target[c]) > step)
            reached = false;
    }
    return reached;
}

void CColourStage::Colour(const BYTE* samples, std::span<const std::string_view> chars,
                          Row& out) const
{
    const size_t n = chars.size();
    out.target.resize(n * 3);
    out.ink.resize(n * 3);
    out.coverage.assign(n, 0.0f);
    out.background.resize(Tinted() ? n * 3 : 0);
    const double share = m_settings.tint / 100.0;
    for (size_t i = 0; i < n; ++i) {
        double linear[3];
        BYTE* target = &out.target[i * 3];
        Tone(samples + i * 3, linear, target);
        const CoverageProfile* profile =
            m_settings.coverage ? m_settings.coverage->Find(chars[i]) : nullptr;
        const double mean = profile != nullptr ? profile->Mean() : 0.0;
        // A tinted blank has no letter to keep readable: its cell is the target.
        const bool blank = Tinted() && (profile != nullptr ? mean < 0.002 : chars[i] == " ");
        BYTE background[3];
        for (int c = 0; c < 3; ++c)
            background[c] =
                blank ? target[c] : EncodedOf(share * linear[c] + (1 - share) * m_page[c]);
        if (Tinted())
            std::copy(background, background + 3, &out.background[i * 3]);
        out.coverage[i] = static_cast<float>(mean);
        BYTE* ink = &out.ink[i * 3];
        // A blank letter has no ink to solve for.
        if (m_settings.ink == InkMode::Exact && profile != nullptr && mean > 0.002) {
            if (SolveInk(*profile, linear, background, ink) && Tinted() &&
                Contrast(ink, background) < kReadable)
                KeepReadable(*profile, linear, share, background, ink);
            if (Tinted())
                std::copy(background, background + 3, &out.background[i * 3]);
        } else {
            std::copy(target, target + 3, ink);
        }
    }
}
