#pragma once

// What the animated formats share: the frames composed on a canvas of
// blue-green-red-alpha pixels, handed to a sink upright.

#include "core/codecs/internal/OrientingSink.h"
#include "core/codecs/internal/PictureCodec.h"
#include "core/picture/PictureFrames.h"

#include <memory>

namespace codec {

class CanvasFrames : public CPictureFrames
{
public:
    DWORD Width() const override { return m_turn.transpose ? m_height : m_width; }
    DWORD Height() const override { return m_turn.transpose ? m_width : m_height; }
    PictureDecodeResult Deliver(CPictureSink& sink, const Options& options) override;

protected:
    explicit CanvasFrames(DWORD format) : m_format(format) {}
    void SetSize(DWORD width, DWORD height, Turn turn = {})
    {
        m_width = width;
        m_height = height;
        m_turn = turn;
    }

    // The current frame, width x height pixels as stored, four bytes each.
    const BYTE* m_canvas = nullptr;

private:
    DWORD m_format;
    DWORD m_width = 0; // as stored
    DWORD m_height = 0;
    Turn m_turn;
};

// The animation the input holds; null when it holds a still picture (then
// `error` stays empty) or cannot be read.
std::unique_ptr<CPictureFrames> OpenGifFrames(Input& in, const CPictureDecoder::Options& options,
                                              std::string& error);
std::unique_ptr<CPictureFrames> OpenWebpFrames(Input& in, const CPictureDecoder::Options& options,
                                               std::string& error);

} // namespace codec
