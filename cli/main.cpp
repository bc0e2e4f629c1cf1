// varnolite-convert: turns a picture into a coloured-text web page from the
// command line, with the same page builder as the desktop program. It reads
// the picture as a stream and keeps only the pixels the grid samples.

#include "core/ConversionSettings.h"
#include "core/DataFolder.h"
#include "core/PageBuilder.h"
#include "core/PageFile.h"
#include "core/ProductInfo.h"
#include "core/StreamingRowSource.h"
#include "res/EmbeddedResources.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char kProgram[] = "varnolite-convert";

const char kUsage[] =
    "Usage: varnolite-convert [PICTURE] [-o PAGE] [--text TEXT | --text-file FILE]\n"
    "                         [--font FACE] [--font-size 6..16] [--chars 60..180]\n"
    "                         [--aspect 0..100] [--background '#RRGGBB'] [--crop L,T,R,B]\n"
    "\n"
    "Turns a JPEG, PNG or GIF picture into a web page painted with coloured text:\n"
    "one character of TEXT per sample of the picture, in that pixel's colour.\n"
    "Without PICTURE the built-in sample picture is converted.\n"
    "\n"
    "  -o, --output PAGE     write the page to PAGE (default: standard output)\n"
    "      --text TEXT       the text that paints the picture (default \"TYPE YOUR TEXT HERE \")\n"
    "      --text-file FILE  take the text from a UTF-8 file, line breaks included\n"
    "      --font FACE       font face of the page (default Arial)\n"
    "      --font-size PX    font size in pixels, 6 to 16 (default 8)\n"
    "      --chars N         characters per line, 60 to 180 (default 104)\n"
    "      --aspect POS      aspect-ratio adjustment, 0 to 100 (default 50); higher\n"
    "                        values give more rows\n"
    "      --background RGB  page background colour as '#RRGGBB' (default #000000)\n"
    "      --crop L,T,R,B    convert only this rectangle of the picture, in pixels\n"
    "                        from its top-left corner\n"
    "  -h, --help            show this help and exit\n"
    "      --version         show the version and exit\n";

struct Arguments
{
    std::optional<std::string> picture;
    std::optional<std::string> output;
    std::optional<std::string> text;
    std::optional<std::string> textFile;
    std::string font = "Arial";
    int fontSize = 8;
    int chars = 104;
    int aspect = 50;
    COLORREF background = RGB(0, 0, 0);
    std::optional<std::vector<long>> crop;
};

// Thrown for anything the user must correct; the message is one sentence.
struct UsageError
{
    std::string message;
};

std::optional<long> ParseLong(std::string_view s)
{
    long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return v;
}

int ParseRange(const std::string& option, std::string_view value, int lo, int hi)
{
    auto v = ParseLong(value);
    if (!v || *v < lo || *v > hi)
        throw UsageError{option + " takes a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi) + ", not \"" + std::string(value) + "\"."};
    return static_cast<int>(*v);
}

COLORREF ParseColour(std::string_view value)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    int v[6] = {};
    bool ok = value.size() == 7 && value[0] == '#';
    for (int i = 0; ok && i < 6; ++i)
        ok = (v[i] = hex(value[static_cast<size_t>(i) + 1])) >= 0;
    if (!ok)
        throw UsageError{"--background takes a colour written '#RRGGBB', not \"" +
                         std::string(value) + "\"."};
    return RGB(static_cast<BYTE>(v[0] * 16 + v[1]), static_cast<BYTE>(v[2] * 16 + v[3]),
               static_cast<BYTE>(v[4] * 16 + v[5]));
}

std::vector<long> ParseCrop(std::string_view value)
{
    std::vector<long> parts;
    size_t start = 0;
    while (start <= value.size()) {
        size_t comma = value.find(',', start);
        std::string_view part = value.substr(
            start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        auto v = ParseLong(part);
        if (!v)
            break;
        parts.push_back(*v);
        if (comma == std::string_view::npos) {
            start = value.size() + 1;
            break;
        }
        start = comma + 1;
    }
    if (parts.size() != 4 || start != value.size() + 1)
        throw UsageError{"--crop takes four whole numbers LEFT,TOP,RIGHT,BOTTOM, not \"" +
                         std::string(value) + "\"."};
    return parts;
}

bool IsValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t len = c < 0x80                   ? 1
                     : (c >= 0xC2 && c <= 0xDF) ? 2
                     : (c >= 0xE0 && c <= 0xEF) ? 3
                     : (c >= 0xF0 && c <= 0xF4) ? 4
                                                : 0;
        if (len == 0 || i + len > s.size())
            return false;
        char32_t cp = len == 1 ? c : c & (0xFF >> (len + 1));
        for (size_t k = 1; k < len; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3F);
        }
        if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
            (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        i += len;
    }
    return true;
}

std::string ReadTextFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw UsageError{"The text file \"" + path + "\" cannot be opened."};
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw UsageError{"The text file \"" + path + "\" cannot be read."};
    if (!IsValidUtf8(text))
        throw UsageError{"The text file \"" + path + "\" is not UTF-8 text."};
    return text;
}

// Returns std::nullopt after --help or --version.
std::optional<Arguments> Parse(int argc, char** argv)
{
    Arguments a;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            if (a.picture)
                throw UsageError{"Only one picture can be converted at a time (\"" + *a.picture +
                                 "\" and \"" + arg + "\")."};
            a.picture = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return std::nullopt;
        }
        if (arg == "--version") {
            std::printf("%s %s\n", kProgram, kProductVersion);
            return std::nullopt;
        }
        // "--name=value", "--name value", "-o value" or "-ovalue".
        std::string name = arg;
        std::optional<std::string> value;
        if (arg.rfind("--", 0) == 0) {
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
        } else if (arg.size() > 2) {
            name = arg.substr(0, 2);
            value = arg.substr(2);
        }
        static const char* const kKnown[] = {
            "-o",          "--output", "--text",   "--text-file",  "--font",
            "--font-size", "--chars",  "--aspect", "--background", "--crop"};
        bool known = false;
        for (const char* k : kKnown)
            known = known || name == k;
        if (!known)
            throw UsageError{"Unknown option \"" + arg + "\"; see --help."};
        if (!value) {
            if (i + 1 >= argc)
                throw UsageError{"The option " + name + " needs a value; see --help."};
            value = argv[++i];
        }
        const std::string& v = *value;
        if (name == "-o" || name == "--output") {
            if (v.empty())
                throw UsageError{"The option " + name + " needs a file name."};
            a.output = v;
        } else if (name == "--text") {
            a.text = v;
        } else if (name == "--text-file") {
            a.textFile = v;
        } else if (name == "--font") {
            if (!IsPageSafeFaceName(v))
                throw UsageError{"--font takes a font face name; \"" + v +
                                 "\" holds characters no face name has."};
            if (!IsValidUtf8(v))
                throw UsageError{"--font must be UTF-8 text."};
            a.font = v;
        } else if (name == "--font-size") {
            a.fontSize = ParseRange(name, v, 6, 16);
        } else if (name == "--chars") {
            a.chars = ParseRange(name, v, 60, 180);
        } else if (name == "--aspect") {
            a.aspect = ParseRange(name, v, 0, 100);
        } else if (name == "--background") {
            a.background = ParseColour(v);
        } else if (name == "--crop") {
            a.crop = ParseCrop(v);
        }
    }
    if (a.text && a.textFile)
        throw UsageError{"Give the text either with --text or with --text-file, not both."};
    return a;
}

int Run(int argc, char** argv)
{
    std::optional<Arguments> parsed = Parse(argc, argv);
    if (!parsed)
        return 0;
    const Arguments& a = *parsed;

    ConversionSettings settings;
    if (a.text)
        settings.text = *a.text;
    else if (a.textFile)
        settings.text = ReadTextFile(*a.textFile);
    if (settings.text.empty())
        throw UsageError{"The text is empty; there is nothing to paint the picture with."};
    if (!IsValidUtf8(settings.text))
        throw UsageError{"The text must be UTF-8."};
    settings.fontFace = a.font;
    settings.fontSizePx = a.fontSize;
    settings.charsPerLine = a.chars;
    settings.aspectFactor = ConversionSettings::AspectFactor(a.aspect);
    settings.backgroundColour = a.background;

    std::optional<CStreamingRowSource> source;
    std::string title;
    if (a.picture) {
        source.emplace(*a.picture);
        title = std::filesystem::path(*a.picture).stem().string();
    } else {
        auto sample = res::FindEmbedded(kSamplePictureResource, kEmbeddedFileType);
        if (!sample)
            throw UsageError{"The built-in sample picture is missing from this program."};
        source.emplace(*sample);
        title = "sample";
    }
    std::string error;
    if (!source->Open(error))
        throw UsageError{error};
    if (a.crop)
        source->Crop((*a.crop)[0], (*a.crop)[1], (*a.crop)[2], (*a.crop)[3]);

    const std::string pageTemplate = EmbeddedPageTemplate();
    if (pageTemplate.empty())
        throw UsageError{"The built-in page template is missing from this program."};
    std::optional<std::string> page =
        BuildPage(*source, settings, title, pageTemplate, kProductWebAddress, &error);
    if (!page)
        throw UsageError{error};

    if (a.output) {
        if (!WritePageFile(*a.output, *page, &error))
            throw UsageError{error};
        return 0;
    }
    const std::string bytes = ToCrLf(*page);
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0)
        throw UsageError{"The page could not be written to standard output."};
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, e.message.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, e.what());
    }
    return 1;
}
