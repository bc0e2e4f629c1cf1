#pragma once

#include "core/ConversionSettings.h"
#include "core/output/AnimationWriter.h"
#include "core/output/ArtLayout.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct WebPAnimEncoder;

// The art as a WebP picture, painted as the PNG is; an animation's frames,
// one grid of cells each, become the frames of an animated WebP with their
// delays. Only the frame being painted is held as cells, beside the
// encoder's own pictures. The file is written when the last frame expected
// ends; a single frame gives a still picture.
class CWebpWriter : public CAnimationWriter
{
public:
    // A frame larger than `maxBytes` takes to encode is refused before it is painted.
    CWebpWriter(CByteSink& sink, const ConversionSettings& settings, int scale = 1,
                std::uint64_t maxBytes = std::uint64_t{512} << 20);
    ~CWebpWriter() override;

    // The frames to come (one unless told) and how often they are to be
    // played, 0 for ever.
    void ExpectFrames(size_t count, int plays) override;
    // How long the next frame shows, in milliseconds.
    void SetDelay(int milliseconds) override { m_delay = milliseconds; }

    void Begin(const CellGridSize& size) override;
    void Row(const CellRow& row) override;
    void End() override;

    // The largest side of a WebP picture, in pixels.
    static constexpr int kMaxSide = 16383;
    // What painting and encoding a frame holds, about, in bytes a pixel: the
    // painted surface, the picture given to the encoder, and the encoder's
    // canvases and candidate frames (measured about 32).
    static constexpr int kBytesPerPixel = 40;

private:
    void Start(int width, int height);
    void Finish();

    struct Encoder;
    CByteSink& m_sink;
    CArtLayout m_layout;
    int m_scale;
    std::uint64_t m_maxBytes;
    size_t m_expected = 1;
    size_t m_ended = 0;
    int m_plays = 0;
    int m_delay = 100;
    int m_timestamp = 0;
    int m_width = 0; // every frame's, from the first
    int m_height = 0;
    std::unique_ptr<Encoder> m_encoder;
};
