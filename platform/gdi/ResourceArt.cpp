// Artwork drawn for screens of two and three device pixels per logical
// pixel: each bitmap resource may carry a PNG per scale beside its BMP,
// read the first time a scaled device asks for it.

#include "platform/gdi/internal/GdiImpl.h"
#include "res/EmbeddedResources.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace platform::gdi {
namespace {

std::string ArtType(int scale)
{
    return "BITMAP_" + std::to_string(scale) + "X";
}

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

// Pixels of a PNG, from its header.
size_t PngArea(std::span<const unsigned char> data)
{
    if (data.size() < 24)
        return 0;
    auto word = [&](size_t at) {
        return static_cast<size_t>(data[at]) << 24 | static_cast<size_t>(data[at + 1]) << 16 |
               static_cast<size_t>(data[at + 2]) << 8 | data[at + 3];
    };
    return word(16) * word(20);
}

// One resource's artwork at one scale, decoded once by whichever thread
// asks first; the others wait for it.
struct Entry
{
    std::once_flag once;
    std::unique_ptr<ScaledArt> art;
};

class ArtCache
{
public:
    ~ArtCache()
    {
        m_stop = true;
        for (std::thread& t : m_readers)
            t.join();
    }

    const ScaledArt* Get(int id, int scale)
    {
        Entry& e = EntryFor(id, scale);
        std::call_once(e.once, [&] {
            if (const auto data = res::FindEmbedded(id, ArtType(scale)))
                e.art = DecodePng(*data, scale);
        });
        return e.art.get();
    }

    // The first request at a scale reads the rest of that scale's artwork on
    // a thread of its own, largest first, while the window thread goes on
    // building windows: the main face is the largest and is drawn last.
    void ReadAheadAt(int scale)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_readAhead[scale].exchange(true))
            return;
        std::vector<std::pair<size_t, int>> pending;
        for (int id : res::EmbeddedIds(ArtType(scale)))
            if (const auto data = res::FindEmbedded(id, ArtType(scale)))
                pending.emplace_back(PngArea(*data), id);
        std::sort(pending.rbegin(), pending.rend());
        try {
            m_readers.emplace_back([this, scale, pending] {
                for (const auto& [area, id] : pending) {
                    if (m_stop)
                        return;
                    Get(id, scale);
                }
            });
        } catch (const std::system_error&) {
            // No thread to spare: each piece is read when it is first drawn.
        }
    }

private:
    Entry& EntryFor(int id, int scale)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::unique_ptr<Entry>& e = m_entries[std::make_pair(id, scale)];
        if (!e)
            e = std::make_unique<Entry>();
        return *e;
    }

    std::mutex m_mutex;
    std::map<std::pair<int, int>, std::unique_ptr<Entry>> m_entries;
    std::atomic<bool> m_readAhead[4] = {};
    std::atomic<bool> m_stop = false;
    std::vector<std::thread> m_readers;
};

} // namespace

const ScaledArt* ResourceArt(int id, int scale)
{
    static ArtCache cache;
    cache.ReadAheadAt(std::clamp(scale, 2, 3));
    for (int s = std::max(scale, 2); s <= 3; ++s) {
        if (const ScaledArt* art = cache.Get(id, s))
            return art;
    }
    return nullptr;
}

} // namespace platform::gdi
