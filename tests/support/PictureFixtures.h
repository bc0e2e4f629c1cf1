#pragma once

// Pictures made in memory for the tests, and a scratch folder.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

struct Rgba
{
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// Pixels top row first.
struct Picture
{
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;
    Rgba& at(int x, int top) { return pixels[static_cast<size_t>(top) * width + x]; }
    const Rgba& at(int x, int top) const { return pixels[static_cast<size_t>(top) * width + x]; }
};

// Every pixel from colourAt(x, top).
template <class ColourAt> Picture Painted(int width, int height, ColourAt colourAt)
{
    Picture p;
    p.width = width;
    p.height = height;
    p.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.at(x, y) = colourAt(x, y);
    return p;
}

Picture Solid(int width, int height, Rgba colour);

// Smooth gradients with fine texture, like a small photograph.
Picture PhotoLike(int width, int height, unsigned seed = 1);

enum class PngKind { Rgba, Rgb, Gray16, PaletteWithTransparency };
std::vector<unsigned char> EncodePng(const Picture& p, PngKind kind, bool interlaced = false);

struct JpegOptions
{
    int hSampling = 2; // luma sampling factors: 2x2 is 4:2:0
    int vSampling = 2;
    bool progressive = false;
    bool gray = false;
    bool cmyk = false;
    int quality = 90;
    int exifOrientation = 0; // 1..8 writes an EXIF block with that orientation
};
std::vector<unsigned char> EncodeJpeg(const Picture& p, const JpegOptions& options = {});

struct GifFrame
{
    int left = 0, top = 0, width = 0, height = 0;
    std::vector<std::uint8_t> indices; // top row first
    int delay = 10;                    // hundredths of a second, when a control block is written
    int disposal = 0;                  // DISPOSE_* of giflib
};
// A control block goes before each frame of an animation, or of any frame
// with a transparent index; `loops` >= 0 writes the loop count.
std::vector<unsigned char> EncodeGif(int screenWidth, int screenHeight,
                                     const std::vector<Rgba>& palette,
                                     const std::vector<GifFrame>& frames, int transparentIndex = -1,
                                     bool interlaced = false, int loops = -1);

// Rewrites a PNG's IHDR size (and its checksum).
void SetPngSize(std::vector<unsigned char>& png, std::uint32_t width, std::uint32_t height);
// Rewrites a baseline JPEG's frame size.
void SetJpegSize(std::vector<unsigned char>& jpeg, std::uint16_t width, std::uint16_t height);

// A fresh folder, removed with everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; } // ends in '/'
    std::string Write(const std::string& name, const std::vector<unsigned char>& bytes) const;
    std::string Write(const std::string& name, const std::string& text) const;

private:
    std::string m_path;
};

std::string ReadFile(const std::string& path);

} // namespace fixtures
