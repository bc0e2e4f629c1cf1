#include "core/codecs/PictureFormats.h"

#include "core/codecs/internal/PictureCodec.h"

#include <algorithm>
#include <cctype>

namespace {

using namespace std::string_view_literals;

bool StartsWith(std::span<const unsigned char> head, std::string_view bytes)
{
    return head.size() >= bytes.size() &&
           std::equal(bytes.begin(), bytes.end(), head.begin(),
                      [](char a, unsigned char b) { return static_cast<unsigned char>(a) == b; });
}

bool IsJpeg(std::span<const unsigned char> head)
{
    return StartsWith(head, "\xFF\xD8"sv);
}

bool IsGif(std::span<const unsigned char> head)
{
    return StartsWith(head, "GIF87a"sv) || StartsWith(head, "GIF89a"sv);
}

bool IsPng(std::span<const unsigned char> head)
{
    return StartsWith(head, "\x89PNG\r\n\x1a\n"sv);
}

constexpr std::string_view kJpegExtensions[] = {"jpg", "jpeg"};
constexpr std::string_view kGifExtensions[] = {"gif"};
constexpr std::string_view kPngExtensions[] = {"png"};

// The order is the Open dialog's.
constexpr PictureFormat kFormats[] = {
    {"JPEG", kJpegExtensions, IsJpeg, codec::DecodeJpeg, true, true,
     "libjpeg62-turbo-dev, libexif-dev"},
    {"GIF", kGifExtensions, IsGif, codec::DecodeGif, true, true, "libgif-dev"},
    {"PNG", kPngExtensions, IsPng, codec::DecodePng, true, true, "libpng-dev"},
};

} // namespace

std::span<const PictureFormat> PictureFormats()
{
    return kFormats;
}

const PictureFormat* SniffPictureFormat(std::span<const unsigned char> head)
{
    for (const PictureFormat& f : kFormats) {
        if (f.sniff(head))
            return &f;
    }
    return nullptr;
}

std::string PictureFormatNames()
{
    std::string s;
    const size_t n = std::size(kFormats);
    for (size_t i = 0; i < n; ++i) {
        if (i > 0)
            s += i + 1 == n ? " or " : ", ";
        s += kFormats[i].name;
    }
    return s;
}

bool HasPictureExtension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos)
        return false;
    std::string ext(path.substr(dot + 1));
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const PictureFormat& f : kFormats) {
        if (std::ranges::find(f.extensions, ext) != f.extensions.end())
            return true;
    }
    return false;
}
