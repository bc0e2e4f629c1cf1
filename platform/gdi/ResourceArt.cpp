// Artwork drawn for screens of two and three device pixels per logical
// pixel: each bitmap resource may carry a PNG per scale beside its BMP,
// read the first time a scaled device asks for it.

#include "platform/gdi/internal/GdiImpl.h"
#include "res/EmbeddedResources.h"

#include <png.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace platform::gdi {
namespace {

std::unique_ptr<ScaledArt> DecodePng(std::span<const unsigned char> data, int scale)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data.data(), data.size()) == 0)
        return nullptr;
    image.format = PNG_FORMAT_BGRA; // one little-endian 0xAARRGGBB word per pixel
    auto art = std::make_unique<ScaledArt>();
    art->scale = scale;
    art->width = static_cast<int>(image.width);
    art->height = static_cast<int>(image.height);
    art->pixels.resize(static_cast<size_t>(image.width) * image.height);
    if (png_image_finish_read(&image, nullptr, art->pixels.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return nullptr;
    }
    // Opaque artwork, stored as the BMPs are: no alpha byte.
    for (std::uint32_t& p : art->pixels)
        p &= 0x00FFFFFF;
    return art;
}

} // namespace

const ScaledArt* ResourceArt(int id, int scale)
{
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::unique_ptr<ScaledArt>> cache;
    std::lock_guard<std::mutex> lock(mutex);
    for (int s = std::max(scale, 2); s <= 3; ++s) {
        const auto key = std::make_pair(id, s);
        auto it = cache.find(key);
        if (it == cache.end()) {
            std::unique_ptr<ScaledArt> art;
            if (const auto data = res::FindEmbedded(id, "BITMAP_" + std::to_string(s) + "X"))
                art = DecodePng(*data, s);
            it = cache.emplace(key, std::move(art)).first;
        }
        if (it->second)
            return it->second.get();
    }
    return nullptr;
}

} // namespace platform::gdi
