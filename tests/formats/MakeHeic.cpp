// Encodes a binary PPM as a HEIC picture with libheif, optionally with an
// orientation (which libheif writes as the container's rotation and
// mirroring), for the format fixtures:
//   make_heic IN.ppm OUT.heic [EXIF-ORIENTATION]

#include <libheif/heif.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// Returns true for heif_error_Ok. Otherwise it prints the step that failed with libheif's message
// and returns false, so main can stop with exit status 1.
bool Check(const heif_error& e, const char* what)
{
    if (e.code == heif_error_Ok)
        return true;
    std::cerr << "make_heic: " << what << ": " << e.message << '\n';
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    // Status 2 means the arguments are wrong; status 1 is kept for a bad input or a libheif
    // failure.
    if (argc < 3) {
        std::cerr << "usage: make_heic IN.ppm OUT.heic [ORIENTATION]\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // Skips the single whitespace byte after the maximum value, so the pixel bytes are read from
    // the very next byte.
    in.get();
    // Only P6 with a maximum of 255 is taken, so each pixel is exactly three bytes.
    if (magic != "P6" || width <= 0 || height <= 0 || maxValue != 255) {
        std::cerr << "make_heic: " << argv[1] << " is not an 8-bit binary PPM\n";
        return 1;
    }
    // One byte per channel, for example 4 x 2 pixels gives 24 bytes.
    std::vector<char> rgb(static_cast<size_t>(width) * height * 3);
    in.read(rgb.data(), static_cast<std::streamsize>(rgb.size()));

    heif_image* image = nullptr;
    if (!Check(heif_image_create(width, height, heif_colorspace_RGB, heif_chroma_interleaved_RGB,
                                 &image),
               "image") ||
        !Check(heif_image_add_plane(image, heif_channel_interleaved, width, height, 8), "plane"))
        return 1;
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Rows are copied one at a time because the plane's stride may be larger than width * 3.
    for (int y = 0; y < height; ++y)
        std::copy_n(rgb.data() + static_cast<size_t>(y) * width * 3, width * 3,
                    plane + static_cast<size_t>(y) * stride);

    heif_context* context = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    if (!Check(heif_context_get_encoder_for_format(context, heif_compression_HEVC, &encoder),
               "encoder") ||
        !Check(heif_encoder_set_lossless(encoder, 1), "lossless"))
        return 1;
    heif_encoding_options* options = heif_encoding_options_alloc();
    // The optional third argument becomes the orientation number as given; std::atoi yields 0 for
    // text that is not a number.
    if (argc > 3)
        options->image_orientation = static_cast<heif_orientation>(std::atoi(argv[3]));
    if (!Check(heif_context_encode_image(context, image, encoder, options, nullptr), "encode") ||
        !Check(heif_context_write_to_file(context, argv[2]), "write"))
        return 1;
    heif_encoding_options_free(options);
    heif_encoder_release(encoder);
    heif_image_release(image);
    heif_context_free(context);
    return 0;
}
