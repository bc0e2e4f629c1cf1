#include "core/codecs/internal/PictureCodec.h"

#include <limits>

namespace codec {
namespace {

std::string TooLarge(std::uint64_t w, std::uint64_t h, std::uint64_t budget)
{
    return "The picture is too large (" + std::to_string(w) + " x " + std::to_string(h) +
           " pixels); Varnolite opens pictures of up to " + std::to_string(budget / 1'000'000) +
           " million pixels.";
}

const char kNoPixels[] = "The picture has no pixels: its width or height is zero.";

} // namespace

bool SizeAllowed(std::uint64_t w, std::uint64_t h, const CPictureDecoder::Options& options,
                 std::string& error)
{
    if (w == 0 || h == 0) {
        error = kNoPixels;
        return false;
    }
    constexpr std::uint64_t kLargestSide = std::numeric_limits<DWORD>::max();
    if (w > kLargestSide || h > kLargestSide || w * h > options.maxPixels) {
        error = TooLarge(w, h, options.maxPixels);
        return false;
    }
    return true;
}

std::string Sentence(const char* prefix, const char* message)
{
    std::string s = prefix;
    s += message;
    while (!s.empty() && (s.back() == '.' || s.back() == ' ' || s.back() == '\n'))
        s.pop_back();
    s += '.';
    return s;
}

} // namespace codec
