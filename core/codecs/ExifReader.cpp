// The EXIF module: the orientation tag through libexif. It needs nothing of
// the program that loads it.

#include "core/ProductInfo.h"
#include "core/codecs/internal/ExifModule.h"

#include <libexif/exif-data.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

struct ExifDataUnref
{
    void operator()(ExifData* d) const { exif_data_unref(d); }
};

int Orientation(const unsigned char* exif, size_t size)
{
    static const unsigned char kHeader[] = {'E', 'x', 'i', 'f', 0, 0};
    std::vector<unsigned char> block;
    if (size < sizeof kHeader || std::memcmp(exif, kHeader, sizeof kHeader) != 0) {
        // libexif wants the header in front of the TIFF structure.
        block.assign(kHeader, kHeader + sizeof kHeader);
        block.insert(block.end(), exif, exif + size);
        exif = block.data();
        size = block.size();
    }
    std::unique_ptr<ExifData, ExifDataUnref> data(exif_data_new());
    if (!data || size > 0xFFFFFFFFu)
        return 1;
    exif_data_load_data(data.get(), exif, static_cast<unsigned>(size));
    ExifEntry* e = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (e == nullptr || e->format != EXIF_FORMAT_SHORT || e->components < 1 || e->size < 2)
        return 1;
    return exif_get_short(e->data, exif_data_get_byte_order(data.get()));
}

} // namespace

extern "C" __attribute__((visibility("default"))) const ExifModule* varnolite_exif_module()
{
    static const ExifModule module{{kProductVersion, kModuleLayout}, Orientation};
    return &module;
}
