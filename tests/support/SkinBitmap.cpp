#include "tests/support/SkinBitmap.h"

#include "platform/afx/Bitmap.h"
#include "platform/afx/DC.h"
#include "platform/afx/SelectedBitmap.h"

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
