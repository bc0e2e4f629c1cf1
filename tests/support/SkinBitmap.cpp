/*
 * Reads bitmap artwork into a Skin of COLORREF values, top row first. LoadSkin reads a bitmap
 * resource back pixel by pixel with GetPixel; LoadScaledSkin decodes the embedded PNG for a given
 * scale. Both return an empty Skin when loading fails.
 */
#include "tests/support/SkinBitmap.h"

#include "platform/afx/Bitmap.h"
#include "platform/afx/DC.h"
#include "platform/afx/SelectedBitmap.h"
#include "res/EmbeddedResources.h"

#include <png.h>

#include <string>

Skin LoadSkin(UINT id)
{
    Skin skin;
    CBitmap bitmap;
    if (!bitmap.LoadBitmap(id))
        return skin;
    BITMAP info;
    bitmap.GetBitmap(&info);
    skin.width = info.bmWidth;
    skin.height = info.bmHeight;
    CSelectedBitmap source(nullptr, bitmap);
    for (int y = 0; y < skin.height; ++y)
        for (int x = 0; x < skin.width; ++x)
            skin.pixels.push_back(source.DC()->GetPixel(x, y));
    return skin;
}

Skin LoadScaledSkin(UINT id, int scale)
{
    Skin skin;
    const auto data =
        res::FindEmbedded(static_cast<int>(id), "BITMAP_" + std::to_string(scale) + "X");
    if (!data)
        return skin;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, data->data(), data->size()) == 0)
        return skin;
    // The PNG is decoded as three bytes a pixel with no alpha, and the loop below packs each
    // triple into one COLORREF.
    image.format = PNG_FORMAT_RGB;
    std::vector<unsigned char> rgb(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0)
        return skin;
    skin.width = static_cast<int>(image.width);
    skin.height = static_cast<int>(image.height);
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        skin.pixels.push_back(RGB(rgb[i], rgb[i + 1], rgb[i + 2]));
    return skin;
}
