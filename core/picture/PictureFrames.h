#pragma once

#include "core/picture/PictureDecoder.h"

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

// The frames of an animated picture (GIF, WebP), read one after another,
// each composed on the picture's canvas as a browser shows it. Only the
// canvas is held (and what the format needs to compose the next frame on
// it), whatever the number of frames; that memory counts in the budget.
class CPictureFrames
{
public:
    using Options = PictureDecodeOptions;

    virtual ~CPictureFrames() = default;

    // Null when the picture is none or is no animation (a still picture, or
    // one frame only): `error` says why when it cannot be read at all, and
    // stays empty for a picture that is simply still.
    static std::unique_ptr<CPictureFrames> OpenFile(const std::string& path, const Options& options,
                                                    std::string& error);
    static std::unique_ptr<CPictureFrames> OpenMemory(std::span<const unsigned char> bytes,
                                                      const Options& options, std::string& error);
    // A stream read once: `seen` holds what was read of it before, and
    // keeps the whole picture once it is open; it must outlive the frames.
    static std::unique_ptr<CPictureFrames> OpenStream(std::FILE* file,
                                                      std::vector<unsigned char>& seen,
                                                      const Options& options, std::string& error);

    // The picture's size, upright.
    virtual DWORD Width() const = 0;
    virtual DWORD Height() const = 0;
    virtual size_t FrameCount() const = 0;
    // How often the file says to play the frames; 0: for ever.
    virtual int Plays() const = 0;

    // Composes the next frame: the first after opening, and the first again
    // after the last. False, with a sentence in `error`, when it cannot.
    virtual bool Next(std::string& error) = 0;
    // How long the current frame is shown, in milliseconds.
    virtual int Delay() const = 0;

    // Hands the current frame to `sink` as a decoder hands a picture, rows
    // from the top (with headerOnly, only its size).
    virtual PictureDecodeResult Deliver(CPictureSink& sink, const Options& options) = 0;

    // A frame's delay as browsers play it: the shortest ones, which old
    // files use to mean "none given", are a tenth of a second.
    static int PlayedDelay(int milliseconds) { return milliseconds <= 10 ? 100 : milliseconds; }
};
