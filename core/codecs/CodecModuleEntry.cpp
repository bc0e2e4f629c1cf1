// The entry of a codec module; VARNOLITE_CODEC names the decoder it holds,
// VARNOLITE_CODEC_FRAMES the reader of an animated format's frames.
// The helpers every codec shares (sizes, sentences, whole inputs, turning)
// are the program's own, which it exports to its modules.

#include "core/ProductInfo.h"
#include "core/codecs/internal/CodecModule.h"

extern "C" __attribute__((visibility("default"))) const CodecModule* varnolite_codec_module()
{
#ifdef VARNOLITE_CODEC_FRAMES
    static const CodecModule module{
        {kProductVersion, kModuleLayout}, codec::VARNOLITE_CODEC, codec::VARNOLITE_CODEC_FRAMES};
#else
    static const CodecModule module{
        {kProductVersion, kModuleLayout}, codec::VARNOLITE_CODEC, nullptr};
#endif
    return &module;
}
