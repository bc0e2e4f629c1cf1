#pragma once

// What a codec module gives the format table: its decoder.

#include "core/codecs/internal/PictureCodec.h"
#include "core/modules/ModuleLoader.h"

struct CodecModule
{
    ModuleStamp stamp;
    codec::Function decode;
};

inline constexpr char kCodecModuleSymbol[] = "varnolite_codec_module";
