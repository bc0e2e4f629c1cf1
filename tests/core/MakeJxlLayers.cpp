// Writes a JPEG XL picture built from layers: LAYERS layers of a smooth
// pattern shown for no time, each of the whole canvas or of its top left
// corner, blended under a last frame that is shown. A few hundred such
// layers make a small file that is slow to decode.
//   make_jxl_layers OUT.jxl WIDTH HEIGHT LAYERS [LAYER-WIDTH LAYER-HEIGHT]

#include <jxl/encode.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <vector>

namespace {

// Deleter for the unique_ptr below, so the encoder is destroyed on every return path from main,
// error returns included.
struct EncoderDestroy
{
    void operator()(JxlEncoder* e) const { JxlEncoderDestroy(e); }
};

} // namespace

// Exits with 2 for bad arguments and with 1 when the encoder refuses input or the output file
// cannot be written.
int main(int argc, char** argv)
{
    if (argc != 5 && argc != 7) {
        std::cerr << "usage: make_jxl_layers OUT.jxl WIDTH HEIGHT LAYERS [LAYER-WIDTH "
                     "LAYER-HEIGHT]\n";
        return 2;
    }
    // atoi gives 0 for text that is not a number, and the size checks below reject 0.
    const unsigned width = static_cast<unsigned>(std::atoi(argv[2]));
    const unsigned height = static_cast<unsigned>(std::atoi(argv[3]));
    const int layers = std::atoi(argv[4]);
    const unsigned layerWidth = argc == 7 ? static_cast<unsigned>(std::atoi(argv[5])) : width;
    const unsigned layerHeight = argc == 7 ? static_cast<unsigned>(std::atoi(argv[6])) : height;
    // Zero layers is allowed and gives only the final shown frame; a layer may not be larger than
    // the canvas, since it is placed as a crop of it.
    if (width == 0 || height == 0 || layers < 0 || layerWidth == 0 || layerHeight == 0 ||
        layerWidth > width || layerHeight > height) {
        std::cerr << "make_jxl_layers: bad size or count\n";
        return 2;
    }

    std::unique_ptr<JxlEncoder, EncoderDestroy> enc(JxlEncoderCreate(nullptr));
    JxlBasicInfo info;
    JxlEncoderInitBasicInfo(&info);
    info.xsize = width;
    info.ysize = height;
    info.bits_per_sample = 8;
    info.num_color_channels = 3;
    info.uses_original_profile = JXL_FALSE;
    // An animation, so that a layer's duration of zero is what keeps it
    // from being shown.
    info.have_animation = JXL_TRUE;
    // At 100 ticks per second, the final frame's duration of 10 ticks shows it for a tenth of a
    // second.
    info.animation.tps_numerator = 100;
    info.animation.tps_denominator = 1;
    JxlColorEncoding colour;
    JxlColorEncodingSetToSRGB(&colour, JXL_FALSE);
    if (JxlEncoderSetBasicInfo(enc.get(), &info) != JXL_ENC_SUCCESS ||
        JxlEncoderSetColorEncoding(enc.get(), &colour) != JXL_ENC_SUCCESS) {
        std::cerr << "make_jxl_layers: header refused\n";
        return 1;
    }
    JxlEncoderFrameSettings* settings = JxlEncoderFrameSettingsCreate(enc.get(), nullptr);
    // Effort 1 and a lossy distance of 4 keep encoding quick and the file small; the cost this
    // file aims at lies in decoding.
    JxlEncoderFrameSettingsSetOption(settings, JXL_ENC_FRAME_SETTING_EFFORT, 1);
    JxlEncoderSetFrameDistance(settings, 4.0f);

    // Three interleaved 8-bit channels with no row alignment, matching how rgb is filled below.
    const JxlPixelFormat format{3, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    std::vector<unsigned char> rgb;
    // Runs layers + 1 times: indices 0 to layers-1 are the hidden layers and index layers is the
    // shown frame.
    for (int i = 0; i <= layers; ++i) {
        // The last frame covers the canvas.
        const unsigned w = i < layers ? layerWidth : width;
        const unsigned h = i < layers ? layerHeight : height;
        rgb.resize(static_cast<size_t>(w) * h * 3);
        for (unsigned y = 0; y < h; ++y) {
            for (unsigned x = 0; x < w; ++x) {
                unsigned char* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
                // Each channel wraps at 256 through the cast, and the offsets by i make layers
                // differ. Example: for i=2 at x=10, y=4, red is 16, green 14 and blue 7+14=21.
                p[0] = static_cast<unsigned char>(x + 3 * i);
                p[1] = static_cast<unsigned char>(y + 5 * i);
                p[2] = static_cast<unsigned char>((x + y) / 2 + 7 * i);
            }
        }
        JxlFrameHeader header;
        JxlEncoderInitFrameHeader(&header);
        header.duration = i < layers ? 0 : 10;
        // Only a frame smaller than the canvas gets a crop; its offsets keep the values
        // JxlEncoderInitFrameHeader set.
        if (w != width || h != height) {
            header.layer_info.have_crop = JXL_TRUE;
            header.layer_info.xsize = w;
            header.layer_info.ysize = h;
        }
        if (JxlEncoderSetFrameHeader(settings, &header) != JXL_ENC_SUCCESS ||
            JxlEncoderAddImageFrame(settings, &format, rgb.data(), rgb.size()) != JXL_ENC_SUCCESS) {
            std::cerr << "make_jxl_layers: frame " << i << " refused\n";
            return 1;
        }
    }
    // Closing the input tells the encoder that no more frames follow, which it needs before it can
    // finish the stream.
    JxlEncoderCloseInput(enc.get());

    // Starts at 64 KiB and doubles each time the encoder asks for more room.
    std::vector<unsigned char> out(1 << 16);
    size_t used = 0;
    for (;;) {
        uint8_t* next = out.data() + used;
        size_t avail = out.size() - used;
        const JxlEncoderStatus status = JxlEncoderProcessOutput(enc.get(), &next, &avail);
        // The encoder moves next past what it wrote, so used is recomputed from it; after the
        // resize, the next pass resumes at the same offset in the larger buffer.
        used = static_cast<size_t>(next - out.data());
        if (status == JXL_ENC_SUCCESS)
            break;
        if (status != JXL_ENC_NEED_MORE_OUTPUT) {
            std::cerr << "make_jxl_layers: encoding failed\n";
            return 1;
        }
        out.resize(out.size() * 2);
    }
    std::FILE* f = std::fopen(argv[1], "wb");
    // The open, the write of all used bytes and the close must each succeed, so a short write or a
    // failed flush is reported too.
    if (f == nullptr || std::fwrite(out.data(), 1, used, f) != used || std::fclose(f) != 0) {
        std::cerr << "make_jxl_layers: cannot write " << argv[1] << '\n';
        return 1;
    }
    return 0;
}
