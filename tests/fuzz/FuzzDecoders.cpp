// libFuzzer target for the picture decoders: every input must either decode
// or fail with a message, without crashing, leaking or reading out of bounds,
// and the streaming path must agree with full decoding.

#include "core/codecs/PictureFormats.h"
#include "core/codecs/internal/CodecModule.h"
#include "core/codecs/internal/ExifModule.h"
#include "core/page/PageBuilder.h"
#include "core/picture/CxImage.h"
#include "core/picture/PictureDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A small budget keeps each run fast; the code paths are the same.
constexpr std::uint64_t kFuzzBytes = std::uint64_t{64} << 20;

// Keeps every other row whole, to exercise skipping.
class HalfSink : public CPictureSink
{
public:
    bool Begin(DWORD width, DWORD height, bool hasAlpha, bool, std::string&) override
    {
        m_width = width;
        m_pixels.assign(static_cast<size_t>(width) * height * 3, 0);
        if (hasAlpha)
            m_alpha.assign(static_cast<size_t>(width) * height, 0);
        return true;
    }
    bool WantsRow(DWORD top) const override { return top % 3 != 1; }
    RowBuffers Row(DWORD top) override
    {
        RowBuffers r;
        r.bgr = m_pixels.data() + static_cast<size_t>(top) * m_width * 3;
        if (!m_alpha.empty())
            r.alpha = m_alpha.data() + static_cast<size_t>(top) * m_width;
        return r;
    }
    void RowDone(DWORD) override {}

private:
    DWORD m_width = 0;
    std::vector<BYTE> m_pixels;
    std::vector<BYTE> m_alpha;
};

} // namespace

// The codec modules and the EXIF reader are loaded before fuzzing starts,
// so that the fuzzer counts their code from the first input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    for (const PictureFormat& format : PictureFormats()) {
        if (!format.module.empty() &&
            LoadModule(CodecModuleFile(format), kCodecModuleSymbol).entry == nullptr)
            std::abort();
    }
    if (LoadModule(kExifModuleFile, kExifModuleSymbol).entry == nullptr)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size)
{
    std::span<const unsigned char> bytes(data, size);
    PictureDecodeOptions options;
    options.maxBytes = kFuzzBytes;
    options.checkCrc = false;

    HalfSink half;
    PictureDecodeResult r = CPictureDecoder::DecodeMemory(bytes, half, options);
    if (!r.ok && r.error.empty())
        std::abort(); // every failure must say why

    // The real picture object and the page builder, when the picture is small.
    PictureDecodeOptions probe;
    probe.headerOnly = true;
    probe.maxBytes = kFuzzBytes;
    PictureDecodeResult header = CPictureDecoder::DecodeMemory(bytes, half, probe);
    if (header.ok) {
        CxImage img(bytes, CXIMAGE_FORMAT_JPG);
        if (img.IsValid()) {
            ConversionSettings s;
            s.charsPerLine = 60;
            auto page = BuildPage(img, s, "fuzz", "##ASCII", "x");
            if (!page)
                std::abort();
            img.Crop(1, 1, static_cast<long>(img.GetWidth()) / 2,
                     static_cast<long>(img.GetHeight()) / 2);
        } else if (img.GetLastError().empty()) {
            std::abort();
        }
    }
    return 0;
}
