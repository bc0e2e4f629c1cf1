// Artwork from files and resources: BMP bitmaps, ICO icons and CUR cursors;
// icon and cursor handles and their drawing.

#include "platform/gdi/GdiSystem.h"
#include "platform/gdi/internal/GdiImpl.h"
#include "res/EmbeddedResources.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <unordered_map>

namespace platform::gdi {

// One icon or cursor: the chosen image as straight-alpha pixels, plus in family every image of its
// file that decoded. The handle is the object's own address, which Icons() keeps.
struct IconImpl final : IconObject
{
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb; // straight alpha, top row first
    POINT hotspot;
    bool cursor = false;
    bool shared = false; // loaded from resources or a system cursor: never freed
    int resourceId = 0;  // an icon or cursor resource, which may carry images for scaled screens
    // Set only for system cursors, whose pixels stay blank and whose shape is named by this value.
    std::optional<SystemCursor> system;
    // Shared between an icon and its copies. DrawIconEx and IconImagesOf look here for other
    // sizes.
    std::shared_ptr<const std::vector<IconImage>> family;
};

namespace {

// Owns every icon and cursor by handle. Erasing an entry frees it, and AsIcon no longer finds that
// handle afterwards.
std::unordered_map<const IconObject*, std::unique_ptr<IconImpl>>& Icons()
{
    static std::unordered_map<const IconObject*, std::unique_ptr<IconImpl>> icons;
    return icons;
}

IconImpl* AsIcon(HICON h)
{
    if (h == nullptr)
        return nullptr;
    auto it = Icons().find(h);
    return it == Icons().end() ? nullptr : it->second.get();
}

IconImpl* AddIcon(std::unique_ptr<IconImpl> icon)
{
    IconImpl* raw = icon.get();
    Icons().emplace(raw, std::move(icon));
    return raw;
}

// Little-endian reads. Callers check the bounds first, since the span's operator[] does not.
std::uint16_t U16(std::span<const unsigned char> d, size_t at)
{
    return static_cast<std::uint16_t>(d[at] | (d[at + 1] << 8));
}
std::uint32_t U32(std::span<const unsigned char> d, size_t at)
{
    return static_cast<std::uint32_t>(d[at]) | (static_cast<std::uint32_t>(d[at + 1]) << 8) |
           (static_cast<std::uint32_t>(d[at + 2]) << 16) |
           (static_cast<std::uint32_t>(d[at + 3]) << 24);
}
std::int32_t I32(std::span<const unsigned char> d, size_t at)
{
    return static_cast<std::int32_t>(U32(d, at));
}

// Stores the message when error is non-null and returns false, so callers can write return
// Fail(...).
bool Fail(std::string* error, const char* text)
{
    if (error != nullptr)
        *error = text;
    return false;
}

// A decoded DIB: 0xAARRGGBB pixels top row first, and its colour table.
struct Dib
{
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    std::vector<std::uint32_t> pixels;
    std::vector<RGBQUAD> table;
};

// Decodes a BITMAPINFOHEADER-led DIB at `at`: rows from `bitsAt` (0: right
// after the colour table). `rowsOf` divides the header height (2 for icon
// images, which carry their mask below).
bool DecodeDib(std::span<const unsigned char> d, size_t at, size_t bitsAt, int rowsOf, Dib& out,
               std::string* error)
{
    // The 40 bytes of a BITMAPINFOHEADER must fit before any field is read.
    if (d.size() < at + 40)
        return Fail(error, "the bitmap header is cut short");
    const std::uint32_t headerSize = U32(d, at);
    if (headerSize == 12)
        return Fail(error, "OS/2 bitmaps are not supported");
    if (headerSize < 40 || at + headerSize > d.size())
        return Fail(error, "the bitmap header is not a BITMAPINFOHEADER");
    const std::int32_t width = I32(d, at + 4);
    const std::int32_t rawHeight = I32(d, at + 8);
    const int bpp = U16(d, at + 14);
    const std::uint32_t compression = U32(d, at + 16);
    std::uint32_t colours = U32(d, at + 32);
    // INT32_MIN is refused because negating it to get a top-down height would overflow.
    if (width <= 0 || rawHeight == 0 || rawHeight == INT32_MIN)
        return Fail(error, "the bitmap has no size");
    const bool bottomUp = rawHeight > 0;
    // An icon image of 32 rows has a header height of 64, and rowsOf 2 turns that into 32.
    const int height = (bottomUp ? rawHeight : -rawHeight) / rowsOf;
    // Caps the image at 2^26 pixels before anything is allocated.
    if (height <= 0 || static_cast<long long>(width) * height > (1LL << 26))
        return Fail(error, "the bitmap is too large");
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24 && bpp != 32)
        return Fail(error, "the bitmap's bits per pixel are not 1, 4, 8, 24 or 32");
    size_t tableAt = at + headerSize;
    if (compression == BI_BITFIELDS && bpp == 32) {
        // Only the plain BGRA layout is accepted.
        const size_t masksAt = headerSize >= 52 ? at + 40 : tableAt;
        if (masksAt + 12 > d.size() || U32(d, masksAt) != 0x00FF0000 ||
            U32(d, masksAt + 4) != 0x0000FF00 || U32(d, masksAt + 8) != 0x000000FF)
            return Fail(error, "the bitmap's colour masks are not supported");
        if (headerSize < 52)
            tableAt += 12;
    } else if (compression != BI_RGB) {
        return Fail(error, "compressed bitmaps are not supported");
    }
    // Up to 8 bits the table has 2^bpp entries unless the header names fewer, so 8 bits with a
    // count of 0 or 300 gives 256. Deeper images have no table.
    if (bpp <= 8) {
        if (colours == 0 || colours > (1u << bpp))
            colours = 1u << bpp;
    } else {
        colours = 0;
    }
    if (tableAt + colours * 4 > d.size())
        return Fail(error, "the bitmap's colour table is cut short");
    out.table.resize(colours);
    for (std::uint32_t i = 0; i < colours; ++i) {
        const size_t p = tableAt + i * 4;
        // RGBQUAD fields run blue, green, red, and the reserved byte is zeroed.
        out.table[i] = RGBQUAD{d[p], d[p + 1], d[p + 2], 0};
    }
    if (bitsAt == 0)
        bitsAt = tableAt + colours * 4;
    const size_t stride = DibStride(width, bpp);
    // Dividing the bytes left by the stride checks that every row fits without a multiplication
    // that could overflow.
    if (bitsAt > d.size() || (d.size() - bitsAt) / stride < static_cast<size_t>(height))
        return Fail(error, "the bitmap's pixels are cut short");
    out.width = width;
    out.height = height;
    out.bitsPerPixel = bpp;
    out.pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        // Bottom-up data stores the last row first, so with 4 rows output row 0 comes from stored
        // row 3.
        const int memRow = bottomUp ? height - 1 - y : y;
        DecodeDibRow(d.data() + bitsAt + stride * static_cast<size_t>(memRow), bpp,
                     out.table.data(), static_cast<int>(out.table.size()), width,
                     &out.pixels[static_cast<size_t>(y) * width]);
    }
    return true;
}

// One directory entry. hotX and hotY matter only for cursors, and bitCount only for icons.
struct IconEntry
{
    int width = 0;
    int height = 0;
    int bitCount = 0;
    int hotX = 0;
    int hotY = 0;
    size_t offset = 0;
    size_t size = 0;
};

// Checks the 6-byte header (reserved 0, type 1 for icons or 2 for cursors, then the count) and
// reads the 16-byte entries after it. A width or height byte of 0 means 256. The bounds check
// subtracts rather than adds, so a huge offset cannot wrap.
bool ReadIconDir(std::span<const unsigned char> d, int wantType, std::vector<IconEntry>& out,
                 std::string* error)
{
    if (d.size() < 6 || U16(d, 0) != 0 || U16(d, 2) != wantType)
        return Fail(error, wantType == 1 ? "not an icon file" : "not a cursor file");
    const int count = U16(d, 4);
    if (count == 0 || d.size() < 6 + static_cast<size_t>(count) * 16)
        return Fail(error, "the icon directory is cut short");
    for (int i = 0; i < count; ++i) {
        const size_t e = 6 + static_cast<size_t>(i) * 16;
        IconEntry entry;
        entry.width = d[e] == 0 ? 256 : d[e];
        entry.height = d[e + 1] == 0 ? 256 : d[e + 1];
        entry.hotX = U16(d, e + 4);
        entry.hotY = U16(d, e + 6);
        // In icons the word at offset 6 is the bit count; in cursors the same word is the
        // hotspot's y.
        entry.bitCount = wantType == 1 ? U16(d, e + 6) : 0;
        entry.size = U32(d, e + 8);
        entry.offset = U32(d, e + 12);
        if (entry.offset > d.size() || entry.size > d.size() - entry.offset)
            return Fail(error, "an icon image lies outside the file");
        out.push_back(entry);
    }
    return true;
}

// One icon image with its AND mask as straight-alpha pixels.
bool DecodeIconImage(std::span<const unsigned char> d, const IconEntry& e, IconImage& out,
                     std::string* error)
{
    const auto img = d.subspan(e.offset, e.size);
    static const unsigned char kPng[] = {0x89, 'P', 'N', 'G'};
    // Images that start with the PNG signature are refused.
    if (img.size() >= 4 && std::memcmp(img.data(), kPng, 4) == 0)
        return Fail(error, "PNG icon images are not supported");
    Dib dib;
    if (!DecodeDib(img, 0, 0, 2, dib, error))
        return false;
    const size_t xorStride = DibStride(dib.width, dib.bitsPerPixel);
    // The colour rows follow the header and table. The 1-bit AND mask comes after them, one bit
    // per pixel, with rows padded like any DIB.
    const size_t xorAt = U32(img, 0) + dib.table.size() * 4;
    const size_t maskAt = xorAt + xorStride * dib.height;
    const size_t maskStride = DibStride(dib.width, 1);
    // When there is no room for the mask, every pixel is opaque.
    const bool haveMask = maskAt + maskStride * dib.height <= img.size();
    bool anyAlpha = false;
    // A 32-bit image with any non-zero alpha keeps its own alpha and skips the mask. Otherwise
    // alpha comes from the mask.
    if (dib.bitsPerPixel == 32)
        anyAlpha = std::any_of(dib.pixels.begin(), dib.pixels.end(),
                               [](std::uint32_t p) { return (p >> 24) != 0; });
    for (int y = 0; y < dib.height; ++y) {
        for (int x = 0; x < dib.width; ++x) {
            std::uint32_t& p = dib.pixels[static_cast<size_t>(y) * dib.width + x];
            if (anyAlpha)
                continue;
            bool transparent = false;
            if (haveMask) {
                // Mask rows are read bottom-up, and bit 1 means transparent. Bits run most
                // significant first, so x = 10 reads byte 1 shifted right by 5.
                const size_t row = maskAt + maskStride * static_cast<size_t>(dib.height - 1 - y);
                transparent = (img[row + (x >> 3)] >> (7 - (x & 7))) & 1;
            }
            p = (p & 0x00FFFFFF) | (transparent ? 0u : 0xFF000000u);
        }
    }
    out.width = dib.width;
    out.height = dib.height;
    out.argb = std::move(dib.pixels);
    return true;
}

// The entry closest to the wanted size: an exact one, else the smallest
// larger one, else the largest; the deepest colours among equals.
size_t ChooseEntry(const std::vector<IconEntry>& entries, int cx, int cy)
{
    size_t best = 0;
    auto score = [&](const IconEntry& e) {
        const long long area = static_cast<long long>(e.width) * e.height;
        const long long want = static_cast<long long>(cx) * cy;
        long long s;
        if (e.width == cx && e.height == cy)
            s = 0;
        else if (area >= want)
            s = 1 + (area - want);
        else
            s = (1LL << 40) + (want - area);
        // Multiplying by 64 lets the bit count (at most 32) decide only between equal sizes. For a
        // wanted 32x32, a 48x48 entry scores 1281 before the factor and a 16x16 entry 2^40 + 768,
        // so the larger one wins.
        return s * 64 - e.bitCount;
    };
    // The strict comparison keeps the earliest of equal scores. The list must not be empty.
    for (size_t i = 1; i < entries.size(); ++i)
        if (score(entries[i]) < score(entries[best]))
            best = i;
    return best;
}

std::unique_ptr<IconImpl> IconFromMemory(std::span<const unsigned char> data, int type, int cx,
                                         int cy, std::string* error)
{
    std::vector<IconEntry> entries;
    if (!ReadIconDir(data, type, entries, error))
        return nullptr;
    // A width of 0 or less means 32, and a missing height follows the width.
    if (cx <= 0)
        cx = 32;
    if (cy <= 0)
        cy = cx;
    // family gets every image that decodes, whichever one is chosen below, so the other sizes stay
    // at hand.
    auto family = std::make_shared<std::vector<IconImage>>();
    for (const IconEntry& e : entries) {
        IconImage img;
        if (DecodeIconImage(data, e, img, nullptr))
            family->push_back(std::move(img));
    }
    // Try the best entry first, then the others in order of preference.
    std::vector<IconEntry> order = entries;
    // Each failing entry is dropped and the next best is tried. When all of them fail, error holds
    // the last entry's reason and the result is null.
    while (!order.empty()) {
        const size_t i = ChooseEntry(order, cx, cy);
        IconImage img;
        std::string why;
        if (DecodeIconImage(data, order[i], img, &why)) {
            auto icon = std::make_unique<IconImpl>();
            icon->width = img.width;
            icon->height = img.height;
            icon->argb = std::move(img.argb);
            icon->cursor = type == 2;
            // Hotspots are clamped into the image, so hotX 40 on a 32-pixel cursor becomes 31.
            if (icon->cursor)
                icon->hotspot = POINT{std::min(order[i].hotX, icon->width - 1),
                                      std::min(order[i].hotY, icon->height - 1)};
            icon->family = family;
            return icon;
        }
        if (error != nullptr)
            *error = why;
        order.erase(order.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return nullptr;
}

// An embedded icon or cursor, registered as a shared handle that
// DestroyIcon leaves alone; null when it is missing or unreadable.
IconImpl* SharedIconResource(int id, const char* resourceType, int type, int cx, int cy)
{
    const auto data = res::FindEmbedded(id, resourceType);
    if (!data)
        return nullptr;
    auto icon = IconFromMemory(*data, type, cx, cy, nullptr);
    if (!icon)
        return nullptr;
    icon->shared = true;
    return AddIcon(std::move(icon));
}

std::vector<std::uint32_t> Premultiplied(const IconImpl& icon)
{
    std::vector<std::uint32_t> out(icon.argb.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const std::uint32_t p = icon.argb[i];
        const unsigned a = p >> 24;
        // Each channel is scaled by alpha with rounding: 200 at alpha 128 gives (25600 + 127) /
        // 255 = 100.
        auto ch = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
        out[i] = (static_cast<std::uint32_t>(a) << 24) | ch(16) | ch(8) | ch(0);
    }
    return out;
}

} // namespace
} // namespace platform::gdi

using namespace platform;
using namespace platform::gdi;
using platform::ClipRegion;

namespace platform {

HBITMAP LoadBitmapFromMemory(std::span<const unsigned char> data, std::string* error)
{
    // A BMP starts with a 14-byte file header: "BM", then at offset 10 the offset of the pixels.
    // The info header follows at 14.
    if (data.size() < 14 || data[0] != 'B' || data[1] != 'M') {
        Fail(error, "not a BMP file");
        return nullptr;
    }
    const size_t bitsAt = U32(data, 10);
    Dib dib;
    if (bitsAt == 0 || !DecodeDib(data, 14, bitsAt, 1, dib, error))
        return nullptr;
    auto b = std::make_unique<BitmapImpl>();
    b->width = dib.width;
    b->height = dib.height;
    // Every loaded bitmap is kept at 32 bits per pixel whatever the file's depth, and the file's
    // colour table is kept alongside.
    b->bitsPixel = 32;
    b->colorTable = std::move(dib.table);
    b->pixels = std::move(dib.pixels);
    // Images of fewer bits get a zero top byte; 32-bit ones keep what DecodeDib produced.
    if (dib.bitsPerPixel != 32)
        for (std::uint32_t& p : b->pixels)
            p &= 0x00FFFFFF;
    return Register(std::move(b));
}

HICON LoadIconFromMemory(std::span<const unsigned char> data, int cx, int cy, std::string* error)
{
    auto icon = IconFromMemory(data, 1, cx, cy, error);
    return icon ? AddIcon(std::move(icon)) : nullptr;
}

HCURSOR LoadCursorFromMemory(std::span<const unsigned char> data, std::string* error)
{
    auto icon = IconFromMemory(data, 2, 32, 32, error);
    return icon ? AddIcon(std::move(icon)) : nullptr;
}

HBITMAP LoadBitmapResource(int id)
{
    const auto data = res::FindEmbedded(id, "BITMAP");
    HBITMAP bitmap = data ? LoadBitmapFromMemory(*data) : nullptr;
    // resourceId records which resource the bitmap came from. A missing or unreadable resource
    // gives null.
    if (BitmapImpl* b = AsBitmap(bitmap))
        b->resourceId = id;
    return bitmap;
}

HICON LoadIconResource(int id, int cx, int cy)
{
    // There is one shared handle per id and size, so repeated loads return the same handle.
    // Failures are not cached and are tried again.
    static std::map<std::tuple<int, int, int>, IconImpl*> cache;
    const auto key = std::make_tuple(id, cx, cy);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;
    IconImpl* icon = SharedIconResource(id, "ICON", 1, cx, cy);
    if (icon != nullptr) {
        icon->resourceId = id;
        cache.emplace(key, icon);
    }
    return icon;
}

HCURSOR LoadCursorResource(int id)
{
    // Cached by id alone, and always loaded at 32 pixels.
    static std::map<int, IconImpl*> cache;
    if (auto it = cache.find(id); it != cache.end())
        return it->second;
    IconImpl* cursor = SharedIconResource(id, "CURSOR", 2, 32, 32);
    if (cursor != nullptr) {
        cursor->resourceId = id;
        cache.emplace(id, cursor);
    }
    return cursor;
}

HCURSOR SystemCursorHandle(SystemCursor which)
{
    static std::map<SystemCursor, IconImpl*> cursors;
    if (auto it = cursors.find(which); it != cursors.end())
        return it->second;
    // Each system cursor gets one shared handle with a blank 32x32 image. Its system field is what
    // CursorShapeOf reports.
    auto icon = std::make_unique<IconImpl>();
    icon->cursor = true;
    icon->shared = true;
    icon->system = which;
    icon->width = icon->height = 32;
    icon->argb.assign(32 * 32, 0);
    IconImpl* raw = AddIcon(std::move(icon));
    cursors.emplace(which, raw);
    return raw;
}

std::optional<CursorShape> CursorShapeOf(HCURSOR h, int scale)
{
    IconImpl* icon = AsIcon(h);
    if (icon == nullptr)
        return std::nullopt;
    // Above scale 1, a resource cursor looks for a resource of type CURSOR_<scale>X, such as
    // CURSOR_2X, loaded at 32 times the scale. The result is cached even when nothing is found, so
    // each id and scale is searched once.
    if (scale > 1 && icon->resourceId != 0) {
        static std::map<std::pair<int, int>, std::unique_ptr<IconImpl>> scaled;
        const auto key = std::make_pair(icon->resourceId, scale);
        auto it = scaled.find(key);
        if (it == scaled.end()) {
            std::unique_ptr<IconImpl> image;
            const std::string type = "CURSOR_" + std::to_string(scale) + "X";
            if (const auto data = res::FindEmbedded(icon->resourceId, type))
                image = IconFromMemory(*data, 2, 32 * scale, 32 * scale, nullptr);
            it = scaled.emplace(key, std::move(image)).first;
        }
        if (const IconImpl* image = it->second.get()) {
            CursorShape shape;
            shape.image = CursorImage{image->argb,      image->width,     image->height,
                                      image->hotspot.x, image->hotspot.y, scale};
            return shape;
        }
    }
    // Otherwise the plain shape is used. A system cursor reports only which one it is, and any
    // other cursor reports its own image and hotspot.
    CursorShape shape;
    shape.system = icon->system;
    if (!icon->system) {
        shape.image.argb = icon->argb;
        shape.image.width = icon->width;
        shape.image.height = icon->height;
        shape.image.hotX = icon->hotspot.x;
        shape.image.hotY = icon->hotspot.y;
    }
    return shape;
}

std::vector<IconImage> IconImagesOf(HICON h, int scale)
{
    IconImpl* icon = AsIcon(h);
    if (icon == nullptr)
        return {};
    // Starts from the file's whole family, or from the single chosen image when there is none.
    std::vector<IconImage> images =
        icon->family && !icon->family->empty()
            ? *icon->family
            : std::vector<IconImage>{{icon->argb, icon->width, icon->height}};
    // Only resource icons have scaled variants. Cursors, and any scale of 1 or less, get the plain
    // list.
    if (scale <= 1 || icon->resourceId == 0 || icon->cursor)
        return images;
    static std::map<std::pair<int, int>, std::shared_ptr<const std::vector<IconImage>>> scaled;
    const auto key = std::make_pair(icon->resourceId, scale);
    auto it = scaled.find(key);
    if (it == scaled.end()) {
        std::shared_ptr<const std::vector<IconImage>> family;
        const std::string type = "ICON_" + std::to_string(scale) + "X";
        if (const auto data = res::FindEmbedded(icon->resourceId, type))
            if (auto big = IconFromMemory(*data, 1, 32 * scale, 32 * scale, nullptr))
                family = big->family;
        // A null family is cached too, so a missing ICON_<scale>X resource is looked for once per
        // id and scale.
        it = scaled.emplace(key, std::move(family)).first;
    }
    if (!it->second)
        return images;
    // A size the scaled images have is shown at the scale, so their design
    // for it wins (at scale 2, 32 pixels show the 16-pixel design); sizes
    // only the plain images have stay for whoever asks for them.
    std::vector<IconImage> merged = *it->second;
    for (IconImage& image : images) {
        const bool taken = std::any_of(merged.begin(), merged.end(), [&](const IconImage& m) {
            return m.width == image.width && m.height == image.height;
        });
        if (!taken)
            merged.push_back(std::move(image));
    }
    return merged;
}

SIZE IconSize(HICON h)
{
    IconImpl* icon = AsIcon(h);
    // An unknown handle gives a zero size.
    return icon == nullptr ? SIZE{} : SIZE{icon->width, icon->height};
}

} // namespace platform

// ---------------------------------------------------------------------------

BOOL DrawIconEx(HDC hdc, int x, int y, HICON h, int cx, int cy, UINT, HBRUSH flicker, UINT flags)
{
    DcImpl* dc = AsDc(hdc);
    IconImpl* icon = AsIcon(h);
    if (dc == nullptr || icon == nullptr || icon->argb.empty())
        return FALSE;
    // A zero size means the icon's own size, or 32 when DI_DEFAULTSIZE is set.
    if (cx == 0)
        cx = (flags & DI_DEFAULTSIZE) ? 32 : icon->width;
    if (cy == 0)
        cy = (flags & DI_DEFAULTSIZE) ? 32 : icon->height;
    if (cx <= 0 || cy <= 0)
        return FALSE;
    const RECT dev = ToDevice(dc, RECT{x, y, x + cx, y + cy});
    // A valid flicker brush fills the destination first, and the icon is blended over it.
    if (BrushImpl* b = AsBrush(flicker))
        FillDeviceRectWithBrush(dc, dev, b);
    // From here on, sizes are in device pixels, which differ from the logical ones on a scaled
    // device.
    cx = dev.right - dev.left;
    cy = dev.bottom - dev.top;
    // On a scaled device an image of the icon drawn at the device size wins.
    const IconImpl* image = icon;
    IconImpl sized;
    // Among family images of exactly the device size, the last one found is used. It is copied
    // into a local object, so nothing shared is modified.
    if ((cx != icon->width || cy != icon->height) && icon->family)
        for (const IconImage& other : *icon->family)
            if (other.width == cx && other.height == cy) {
                sized.width = other.width;
                sized.height = other.height;
                sized.argb = other.argb;
                image = &sized;
            }
    // Resampling works on premultiplied pixels, so the colour of a transparent pixel adds nothing
    // to its neighbours.
    std::vector<std::uint32_t> px = Premultiplied(*image);
    if (cx != image->width || cy != image->height) {
        const PixelView v{px.data(), image->width, image->height, image->width};
        px = Resample(v, 0, 0, image->width, image->height, cx, cy, HALFTONE);
    }
    // DI_IMAGE without DI_MASK copies the pixels as they are. Any other combination, including no
    // flags at all, blends by alpha.
    if ((flags & DI_NORMAL) == DI_IMAGE) {
        ComposeToDevice(dc, dev.left, dev.top, cx, cy, px.data(), cx, SRCCOPY);
        return TRUE;
    }
    BlendToDevice(dc, dev.left, dev.top, cx, cy, px.data(), cx, 255);
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    // Draws at the icon's natural size, with no flicker brush and normal drawing.
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

BOOL DestroyIcon(HICON h)
{
    IconImpl* icon = AsIcon(h);
    if (icon == nullptr)
        return FALSE;
    // Shared handles from resources or system cursors stay registered but still report success.
    if (!icon->shared)
        Icons().erase(h);
    return TRUE;
}

BOOL DestroyCursor(HCURSOR h)
{
    return DestroyIcon(h);
}

HICON CopyIcon(HICON h)
{
    IconImpl* icon = AsIcon(h);
    if (icon == nullptr)
        return nullptr;
    // The copy is a new non-shared handle that DestroyIcon frees. Its pixels are copied and the
    // family is shared. resourceId is not carried over, so the copy gets no scaled images.
    auto copy = std::make_unique<IconImpl>();
    copy->width = icon->width;
    copy->height = icon->height;
    copy->argb = icon->argb;
    copy->hotspot = icon->hotspot;
    copy->cursor = icon->cursor;
    copy->system = icon->system;
    copy->family = icon->family;
    return AddIcon(std::move(copy));
}

BOOL GetIconInfo(HICON h, ICONINFO* info)
{
    IconImpl* icon = AsIcon(h);
    if (icon == nullptr || info == nullptr)
        return FALSE;
    info->fIcon = icon->cursor ? FALSE : TRUE;
    // Icons report their centre as the hotspot, so 32x32 gives (16, 16).
    info->xHotspot = static_cast<DWORD>(icon->cursor ? icon->hotspot.x : icon->width / 2);
    info->yHotspot = static_cast<DWORD>(icon->cursor ? icon->hotspot.y : icon->height / 2);
    info->hbmColor = CreateBitmap(icon->width, icon->height, 1, 32, nullptr);
    info->hbmMask = CreateBitmap(icon->width, icon->height, 1, 1, nullptr);
    BitmapImpl* colour = AsBitmap(info->hbmColor);
    BitmapImpl* mask = AsBitmap(info->hbmMask);
    if (colour == nullptr || mask == nullptr)
        return FALSE;
    colour->pixels = icon->argb;
    for (size_t i = 0; i < icon->argb.size(); ++i)
        mask->pixels[i] = (icon->argb[i] >> 24) == 0 ? 0x00FFFFFF : 0;
    return TRUE;
}

HICON CreateIconIndirect(const ICONINFO* info)
{
    if (info == nullptr)
        return nullptr;
    BitmapImpl* colour = AsBitmap(info->hbmColor);
    BitmapImpl* mask = AsBitmap(info->hbmMask);
    if (colour == nullptr)
        return nullptr;
    auto icon = std::make_unique<IconImpl>();
    icon->width = colour->width;
    icon->height = colour->height;
    // fIcon FALSE makes a cursor with the given hotspot.
    icon->cursor = info->fIcon == FALSE;
    icon->hotspot = POINT{static_cast<LONG>(info->xHotspot), static_cast<LONG>(info->yHotspot)};
    const PixelView v = colour->View();
    const bool anyAlpha = std::any_of(colour->pixels.begin(), colour->pixels.end(),
                                      [](std::uint32_t p) { return (p >> 24) != 0; });
    // The mask is used only when it has the colour bitmap's width and at least its height.
    const bool maskFits =
        mask != nullptr && mask->width == colour->width && mask->height >= colour->height;
    const PixelView m = maskFits ? mask->View() : PixelView{};
    icon->argb.resize(static_cast<size_t>(icon->width) * icon->height);
    for (int y = 0; y < icon->height; ++y)
        for (int x = 0; x < icon->width; ++x) {
            std::uint32_t p = v.At(x, y);
            // A colour bitmap with any alpha keeps it as is. Otherwise a pixel is transparent
            // where the mask is non-black and opaque elsewhere.
            if (!anyAlpha) {
                const bool transparent = maskFits && (m.At(x, y) & 0x00FFFFFF) != 0;
                p = (p & 0x00FFFFFF) | (transparent ? 0u : 0xFF000000u);
            }
            icon->argb[static_cast<size_t>(y) * icon->width + x] = p;
        }
    return AddIcon(std::move(icon));
}
