// Draws res/sample.png: a lake at sunset, 128 x 94, RGBA. Colour areas are
// large and smooth because every pixel becomes one coloured character.
//
//   tools/sample/make        (builds this and writes res/sample.png)

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr int kWidth = 128;
constexpr int kHeight = 94;
constexpr int kHorizon = 58;

struct Rgb
{
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Smooth pseudo-random ridge heights, the same on every run.
double Ridge(double x, double seed, double scale)
{
    return std::sin(x * 0.055 * scale + seed) * 0.55 +
           std::sin(x * 0.13 * scale + seed * 2.3) * 0.3 +
           std::sin(x * 0.31 * scale + seed * 5.1) * 0.15;
}

Rgb Sky(double x, double y)
{
    const Rgb top{0.10, 0.12, 0.38}, mid{0.62, 0.30, 0.52}, low{1.00, 0.62, 0.28};
    double t = y / kHorizon;
    Rgb c = t < 0.55 ? Mix(top, mid, t / 0.55) : Mix(mid, low, (t - 0.55) / 0.45);
    // Sun with a warm glow.
    const double sx = 102, sy = 21;
    double d = std::hypot(x - sx, (y - sy) * 1.1);
    if (d < 9)
        return Mix({1.0, 0.95, 0.70}, {1.0, 0.85, 0.45}, d / 9);
    c = Mix(c, {1.0, 0.80, 0.45}, 0.55 * std::exp(-(d - 9) / 14));
    // Two thin clouds lit from below.
    struct Cloud
    {
        double cx, cy, w;
    };
    for (const Cloud& cl : {Cloud{34, 20, 26}, Cloud{70, 11, 18}}) {
        double dx = (x - cl.cx) / cl.w, dy = (y - cl.cy) / 2.6;
        double k = 1 - dx * dx - dy * dy;
        if (k > 0)
            c = Mix(c, {0.98, 0.66, 0.55}, std::min(1.0, k * 2.2));
    }
    return c;
}

// Everything above the water, or nothing (sky) when `hit` stays false.
Rgb Land(double x, double y, bool& hit)
{
    hit = true;
    // Far mountains, hazy violet.
    double far = 30 + Ridge(x, 1.7, 1.0) * 7 - std::exp(-std::pow((x - 40) / 14, 2)) * 10;
    // Near hills, dark green-blue, then the pine shore.
    double nearH = 46 + Ridge(x, 4.2, 1.6) * 4;
    double shore = kHorizon - 2.5;
    // Pines: narrow triangles standing on the near hill and shore.
    for (double px : {6.0, 13.0, 19.0, 101.0, 108.0, 116.0, 123.0}) {
        double h = 14 + std::fmod(px * 7.3, 6);
        double base = shore + 1;
        double tip = base - h;
        if (y >= tip && y <= base) {
            double half = (y - tip) / h * 4.2;
            if (std::abs(x - px) <= half)
                return Mix({0.05, 0.16, 0.12}, {0.10, 0.26, 0.18}, (y - tip) / h * 0.6);
        }
    }
    if (y >= shore)
        return Mix({0.12, 0.22, 0.14}, {0.08, 0.15, 0.10}, (y - shore) / 2.5);
    if (y >= nearH)
        return Mix({0.24, 0.30, 0.36}, {0.14, 0.22, 0.20}, (y - nearH) / (shore - nearH));
    if (y >= far) {
        Rgb c = Mix({0.55, 0.40, 0.62}, {0.38, 0.32, 0.52}, (y - far) / 12);
        // Sunlit snow on the peaks facing the sun.
        if (y - far < 2.2 && far < 28)
            c = Mix(c, {1.0, 0.86, 0.78}, 0.7);
        return c;
    }
    hit = false;
    return {};
}

Rgb Pixel(int ix, int iy)
{
    double x = ix + 0.5, y = iy + 0.5;
    if (y < kHorizon) {
        bool hit = false;
        Rgb c = Land(x, y, hit);
        return hit ? c : Sky(x, y);
    }
    // The lake mirrors the scene, darker and rippled.
    double depth = (y - kHorizon) / (kHeight - kHorizon);
    double ripple = std::sin(y * 1.9 + std::sin(x * 0.21) * 1.4) * (0.6 + depth * 1.6);
    double my = 2 * kHorizon - y;
    double mx = x + ripple;
    bool hit = false;
    Rgb c = Land(mx, my, hit);
    if (!hit)
        c = Sky(mx, my);
    c = Mix(c, {0.05, 0.10, 0.22}, 0.25 + depth * 0.45);
    // The sun's path of light on the water.
    double glitter = std::exp(-std::pow((x - 102) / (4 + depth * 7), 2));
    if (std::sin(y * 2.7 + x * 0.4) > 0.1)
        c = Mix(c, {1.0, 0.82, 0.50}, glitter * 0.8);
    return c;
}

} // namespace

int main(int argc, char** argv)
{
    const char* out = argc > 1 ? argv[1] : "res/sample.png";
    std::vector<unsigned char> rgba(static_cast<size_t>(kWidth) * kHeight * 4);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            Rgb c = Pixel(x, y);
            unsigned char* p = &rgba[(static_cast<size_t>(y) * kWidth + x) * 4];
            p[0] = static_cast<unsigned char>(std::lround(std::clamp(c.r, 0.0, 1.0) * 255));
            p[1] = static_cast<unsigned char>(std::lround(std::clamp(c.g, 0.0, 1.0) * 255));
            p[2] = static_cast<unsigned char>(std::lround(std::clamp(c.b, 0.0, 1.0) * 255));
            // Rounded corners: transparent, but the colour underneath stays.
            const double r = 6;
            double cx = std::clamp(x + 0.5, r, kWidth - r),
                   cy = std::clamp(y + 0.5, r, kHeight - r);
            double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            p[3] = static_cast<unsigned char>(std::lround(std::clamp(r - d + 0.5, 0.0, 1.0) * 255));
        }
    }
    std::FILE* f = std::fopen(out, "wb");
    if (f == nullptr) {
        std::perror(out);
        return 1;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_RGBA;
    bool ok = png_image_write_to_stdio(&image, f, 0, rgba.data(), 0, nullptr) != 0;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "%s: %s\n", out, image.message);
        return 1;
    }
    return 0;
}
