#pragma once

#include "core/picture/PictureSink.h"

#include <cstdint>
#include <cstdio>
#include <span>
#include <stop_token>
#include <string>
#include <vector>

// Image type identifiers, as the imaging kit numbers them.
enum : DWORD {
    CXIMAGE_FORMAT_UNKNOWN = 0,
    CXIMAGE_FORMAT_BMP = 1,
    CXIMAGE_FORMAT_GIF = 2,
    CXIMAGE_FORMAT_JPG = 3,
    CXIMAGE_FORMAT_PNG = 4,
    // Formats the kit never numbered: ours.
    CXIMAGE_FORMAT_WEBP = 101,
    CXIMAGE_FORMAT_TIFF = 102,
    CXIMAGE_FORMAT_AVIF = 103,
    CXIMAGE_FORMAT_HEIF = 104,
    CXIMAGE_FORMAT_JXL = 105,
};

// Pictures above this many pixels are refused before any pixel memory is taken.
inline constexpr std::uint64_t kMaxPicturePixels = 100'000'000;

// What a picture read from a stream may hold before its pixels (metadata,
// markers, chunks); all of it is kept to be read again.
inline constexpr size_t kMaxStreamHeaderBytes = 16 << 20;

struct PictureDecodeOptions
{
    std::uint64_t maxPixels = kMaxPicturePixels;
    bool checkCrc = true;    // PNG chunk checksums; the fuzzer turns them off to get deeper
    bool headerOnly = false; // stop once the size is known; the sink is not called
    std::stop_token stop;    // once requested, the file reads as ended: decoding winds up early
    // The sink may be given the picture up to this many times smaller in
    // each direction, when the decoder can shrink it cheaply (JPEG); Begin
    // says the size given. The result keeps the picture's own size.
    double maxReduction = 1.0;
};

struct PictureDecodeResult
{
    bool ok = false;
    DWORD format = CXIMAGE_FORMAT_UNKNOWN; // recognised format, also on failure
    std::string error;                     // a sentence for the user; empty when ok
    DWORD width = 0;                       // known once the header was read
    DWORD height = 0;
};

// Decodes the pictures of the format table (core/codecs/PictureFormats.h; the
// first frame of an animation) into a CPictureSink, upright: the orientation a
// file carries is applied. The format is recognised from the content,
// whatever the file is called. Every failure, from a missing
// file to a damaged one, ends in a sentence meant for the user.
class CPictureDecoder
{
public:
    using Options = PictureDecodeOptions;
    using Result = PictureDecodeResult;

    static Result DecodeFile(const std::string& path, CPictureSink& sink,
                             const Options& options = Options());
    // A stream read once from end to end (standard input): `seen` holds
    // what was read of it before and is read first; a header-only pass keeps
    // every byte it takes from the stream there, so that the full decode
    // after it starts from the beginning.
    static Result DecodeStream(std::FILE* file, std::vector<unsigned char>& seen,
                               CPictureSink& sink, const Options& options = Options());
    static Result DecodeMemory(std::span<const unsigned char> bytes, CPictureSink& sink,
                               const Options& options = Options());
};
