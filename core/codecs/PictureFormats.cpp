/*
 * Holds the table of readable picture formats and everything made from it: format sniffing, the
 * name and media-type lists, the extension check and decoding. Sniffing tries the formats in table
 * order and takes the first whose sniff function accepts the file's first bytes. Decoding calls a
 * linked-in decoder directly, or else loads the format's module by its file name and calls the
 * decoder that module exports.
 */
#include "core/codecs/PictureFormats.h"

#include "core/codecs/internal/CodecModule.h"
#include "core/codecs/internal/PictureCodec.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>

namespace {

using namespace std::string_view_literals;

// Casting each char to unsigned char makes bytes such as 0xFF compare equal whether char is signed
// or not. The sv literals keep embedded NUL bytes in their length, so "II*\0" checks four bytes.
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

bool IsWebp(std::span<const unsigned char> head)
{
    // The size check keeps subspan(8) in range, since "RIFF" alone proves only 4 bytes.
    return StartsWith(head, "RIFF"sv) && head.size() >= 12 && StartsWith(head.subspan(8), "WEBP"sv);
}

bool IsTiff(std::span<const unsigned char> head)
{
    // Classic and BigTIFF, either byte order.
    return StartsWith(head, "II*\0"sv) || StartsWith(head, "MM\0*"sv) ||
           StartsWith(head, "II+\0"sv) || StartsWith(head, "MM\0+"sv);
}

// ISO base media files (HEIF, AVIF) name their kind in the brands of the
// first box.
bool HasBrand(std::span<const unsigned char> head, std::initializer_list<std::string_view> brands)
{
    // Needs at least 16 bytes, with an ftyp box starting the file.
    if (head.size() < 16 || !StartsWith(head.subspan(4), "ftyp"sv))
        return false;
    // Brands are read only within both the box and `head`, so brands past the sniffed bytes are
    // not seen.
    const size_t boxSize =
        (size_t{head[0]} << 24) | (size_t{head[1]} << 16) | (size_t{head[2]} << 8) | head[3];
    const size_t end = std::min(head.size(), boxSize);
    // Checks the major brand at 8, skips the minor version at 12, then checks each compatible
    // brand from 16 on; a 24-byte box is checked at 8, 16 and 20.
    for (size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) { // the minor version is no brand
        for (std::string_view brand : brands) {
            if (StartsWith(head.subspan(at), brand))
                return true;
        }
    }
    return false;
}

bool IsAvif(std::span<const unsigned char> head)
{
    return HasBrand(head, {"avif"sv, "avis"sv});
}

bool IsHeif(std::span<const unsigned char> head)
{
    // A file branded both avif and mif1 counts as AVIF only.
    return !IsAvif(head) && HasBrand(head, {"heic"sv, "heix"sv, "heim"sv, "heis"sv, "hevc"sv,
                                            "hevx"sv, "mif1"sv, "msf1"sv});
}

bool IsJxl(std::span<const unsigned char> head)
{
    // Accepts either a bare codestream or a file that opens with the container's signature box.
    return StartsWith(head, "\xFF\x0A"sv) || StartsWith(head, "\0\0\0\x0CJXL \r\n\x87\n"sv);
}

bool IsBmp(std::span<const unsigned char> head)
{
    // "BM", then a header size at byte 14 that some bitmap version uses.
    if (!StartsWith(head, "BM"sv) || head.size() < 18)
        return false;
    // The header size is little-endian; the top byte is widened to 32 bits before shifting so that
    // it cannot reach int's sign bit.
    const std::uint32_t info =
        head[14] | (head[15] << 8) | (head[16] << 16) | (std::uint32_t{head[17]} << 24);
    return info == 12 || info == 40 || info == 52 || info == 56 || info == 64 || info == 108 ||
           info == 124;
}

constexpr std::string_view kJpegExtensions[] = {"jpg", "jpeg"};
constexpr std::string_view kGifExtensions[] = {"gif"};
constexpr std::string_view kPngExtensions[] = {"png"};
constexpr std::string_view kWebpExtensions[] = {"webp"};
constexpr std::string_view kTiffExtensions[] = {"tif", "tiff"};
constexpr std::string_view kAvifExtensions[] = {"avif"};
constexpr std::string_view kHeifExtensions[] = {"heic", "heif"};
constexpr std::string_view kJxlExtensions[] = {"jxl"};
constexpr std::string_view kBmpExtensions[] = {"bmp", "dib"};

constexpr std::string_view kJpegTypes[] = {"image/jpeg"};
constexpr std::string_view kGifTypes[] = {"image/gif"};
constexpr std::string_view kPngTypes[] = {"image/png"};
constexpr std::string_view kWebpTypes[] = {"image/webp"};
constexpr std::string_view kTiffTypes[] = {"image/tiff"};
constexpr std::string_view kAvifTypes[] = {"image/avif"};
constexpr std::string_view kHeifTypes[] = {"image/heif", "image/heic"};
constexpr std::string_view kJxlTypes[] = {"image/jxl"};
constexpr std::string_view kBmpTypes[] = {"image/bmp"};

// The order is the Open dialog's.
constexpr PictureFormat kFormats[] = {
    {"JPEG", kJpegExtensions, IsJpeg, codec::DecodeJpeg, true, true,
     "libjpeg62-turbo-dev, libexif-dev", kJpegTypes},
    {"GIF", kGifExtensions, IsGif, codec::DecodeGif, true, true, "libgif-dev", kGifTypes},
    {"PNG", kPngExtensions, IsPng, codec::DecodePng, true, true, "libpng-dev", kPngTypes},
    {"WebP", kWebpExtensions, IsWebp, nullptr, true, false, "libwebp-dev", kWebpTypes, "webp"},
    {"AVIF", kAvifExtensions, IsAvif, nullptr, false, false, "libavif-dev, libdav1d-dev",
     kAvifTypes, "avif"},
    {"HEIC", kHeifExtensions, IsHeif, nullptr, false, false, "libheif-dev, libde265-dev",
     kHeifTypes, "heic"},
    {"JPEG XL", kJxlExtensions, IsJxl, nullptr, true, false, "libjxl-dev", kJxlTypes, "jxl"},
    {"TIFF", kTiffExtensions, IsTiff, nullptr, true, false, "libtiff-dev", kTiffTypes, "tiff"},
    {"BMP", kBmpExtensions, IsBmp, codec::DecodeBmp, true, false, "none (read by Varnolite)",
     kBmpTypes},
};

} // namespace

std::span<const PictureFormat> PictureFormats()
{
    return kFormats;
}

const PictureFormat* SniffPictureFormat(std::span<const unsigned char> head)
{
    // The first match wins, so table order also settles a file that more than one sniff function
    // would accept.
    for (const PictureFormat& f : kFormats) {
        if (f.sniff(head))
            return &f;
    }
    return nullptr;
}

std::string CodecModuleFile(const PictureFormat& format)
{
    // Example: module "webp" gives "varnolite-codec-webp.so".
    return "varnolite-codec-" + std::string(format.module) + ".so";
}

const CodecModule* LoadCodecModule(const PictureFormat& format, std::string& error)
{
    const std::string file = CodecModuleFile(format);
    // When loading fails, error names the format, as in "Reading AVIF pictures".
    const LoadedModule loaded = LoadModule(file, kCodecModuleSymbol);
    if (loaded.entry == nullptr) {
        const std::string name(format.name);
        error = ModuleUnavailable("Reading " + name + " pictures", name + " module", file, loaded);
        return nullptr;
    }
    return static_cast<const CodecModule*>(loaded.entry);
}

CPictureDecoder::Result DecodePictureFormat(const PictureFormat& format, codec::Input& in,
                                            CPictureSink& sink,
                                            const CPictureDecoder::Options& options)
{
    // A linked-in decoder needs no loading; otherwise a failed load returns a result that carries
    // only the load error.
    if (format.decode != nullptr)
        return format.decode(in, sink, options);
    CPictureDecoder::Result result;
    const CodecModule* module = LoadCodecModule(format, result.error);
    return module ? module->decode(in, sink, options) : result;
}

std::string PictureMediaTypeList()
{
    std::string s;
    for (const PictureFormat& f : kFormats)
        for (std::string_view type : f.mediaTypes)
            (s += type) += ';';
    return s;
}

std::string PictureFormatNames()
{
    std::string s;
    const size_t n = std::size(kFormats);
    for (size_t i = 0; i < n; ++i) {
        // Names are joined with commas, with " or " before the last: of the nine formats, BMP
        // follows " or ".
        if (i > 0)
            s += i + 1 == n ? " or " : ", ";
        s += kFormats[i].name;
    }
    return s;
}

bool HasPictureExtension(std::string_view path)
{
    const size_t dot = path.rfind('.');
    // A dot followed by a '/' lies in a directory name, so "shots.v2/raw" has no extension. A name
    // that ends in a dot has an empty extension, which matches no list.
    if (dot == std::string_view::npos || path.find('/', dot) != std::string_view::npos)
        return false;
    std::string ext(path.substr(dot + 1));
    // tolower gets its argument through unsigned char, which keeps the value valid for it;
    // "IMG.JPG" then matches "jpg".
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const PictureFormat& f : kFormats) {
        if (std::ranges::find(f.extensions, ext) != f.extensions.end())
            return true;
    }
    return false;
}
