#pragma once

// What a codec module gives the format table: its decoder, and for an
// animated format the reader of its frames.

#include "core/codecs/internal/CanvasFrames.h"
#include "core/codecs/internal/PictureCodec.h"
#include "core/modules/ModuleLoader.h"

struct CodecModule
{
    ModuleStamp stamp;
    codec::Function decode;
    // Null for a format without animations.
    std::unique_ptr<CPictureFrames> (*openFrames)(codec::Input& in,
                                                  const CPictureDecoder::Options& options,
                                                  std::string& error);
};

inline constexpr char kCodecModuleSymbol[] = "varnolite_codec_module";

struct PictureFormat;

// The module of a format that has one, loaded the first time it is asked
// for; null with a sentence naming the format in `error` when it cannot be.
const CodecModule* LoadCodecModule(const PictureFormat& format, std::string& error);
