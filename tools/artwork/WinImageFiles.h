// Reading and writing the Windows image files the program embeds: BMP (24 and
// 8 bits per pixel, bottom-up), ICO and CUR (32-bit BGRA entries with an AND
// mask). Only what the artwork needs, and readers strict enough to check it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Rgba
{
    uint8_t r = 0, g = 0, b = 0, a = 0;
    bool operator==(const Rgba&) const = default;
};

// Straight (not premultiplied) alpha, rows from the top.
struct Image
{
    int width = 0;
    int height = 0;
    std::vector<Rgba> pixels;

    Image() = default;
    Image(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    Rgba& at(int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; }
    const Rgba& at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Each writer returns an empty string on success, else what went wrong.
std::string WriteBmp24(const std::string& path, const Image& img);
// Palette of the image's own colours (reduced if it has more than 256).
std::string WriteBmp8(const std::string& path, const Image& img);
std::string WriteIcon(const std::string& path, const std::vector<Image>& sizes);
std::string WriteCursor(const std::string& path, const Image& img, int hotX, int hotY);

struct BmpFile
{
    int bitsPerPixel = 0;
    bool bottomUp = false;
    int paletteEntries = 0;
    Image image; // alpha 255
};

struct IconEntry
{
    int width = 0, height = 0, bitsPerPixel = 0;
    int hotX = 0, hotY = 0; // cursors only
    bool isPng = false;
    Image image; // alpha from the entry, AND mask applied
};

struct IconFile
{
    int type = 0; // 1 icon, 2 cursor
    std::vector<IconEntry> entries;
};

// Return an empty string on success, else why the file was refused.
std::string ReadBmp(const std::string& path, BmpFile& out);
std::string ReadIconOrCursor(const std::string& path, IconFile& out);

} // namespace art
