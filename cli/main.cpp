// varnolite-convert: turns a picture into a coloured-text web page from the
// command line, with the same page builder as the desktop program. It reads
// the picture as a stream and keeps only the pixels the grid samples.

#include "ColourChoice.h"
#include "DescriptorSink.h"
#include "OutputChoice.h"
#include "Troff.h"
#include "core/ColourName.h"
#include "core/ConversionSettings.h"
#include "core/DataFolder.h"
#include "core/GridFit.h"
#include "core/PageBuilder.h"
#include "core/PageFile.h"
#include "core/ProductInfo.h"
#include "core/StreamingRowSource.h"
#include "core/TerminalInfo.h"
#include "core/codecs/PictureFormats.h"
#include "core/colour/GlyphMeasure.h"
#include "core/output/CellGrid.h"
#include "core/output/CrLfSink.h"
#include "core/output/PngWriter.h"
#include "core/output/StringSink.h"
#include "platform/base/Utf8.h"
#include "res/EmbeddedResources.h"
#include "res/ResourceIds.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kProgram[] = "varnolite-convert";

// The converter's limits for characters per line and rows, wider than the
// desktop's sliders.
constexpr int kMaxCells = 4096;
constexpr size_t kCharsSetting = SliderSettingIndex("--chars");
constexpr size_t kAspectSetting = SliderSettingIndex("--aspect");

struct Arguments
{
    std::vector<std::string> pictures;
    std::optional<std::string> output;    // -o; "-" is standard output
    std::optional<std::string> outputDir; // -O
    std::string nameTemplate = "{stem}.{ext}";
    int jobs = 0; // 0: one per core
    std::optional<std::string> text;
    std::optional<std::string> textFile;
    std::string font = kStartFontFace;
    ConversionSettings sliders; // only the slider settings' options (and --width) set it
    std::array<bool, kSliderSettings.size()> given{}; // which slider settings the command set
    std::optional<int> rows;                          // --height
    std::optional<std::pair<int, int>> box;           // --size: columns and rows to fit in
    bool fit = false;
    std::optional<COLORREF> background;
    std::optional<std::vector<long>> crop;
    std::optional<OutputFormat> format; // --format; unset: the destination decides
    OutputChoice choice;                // --html, --fragment, --scale
    size_t maxRows = kMaxPageRows;
    std::optional<ColourDepth> colours; // unset: auto
    ColourChoice colour;                // --style and the options that override it, --sample too
    bool transparent = false;           // --background none
    bool blendAlpha = false;
    bool finished = false; // --help or --version answered; nothing to convert
};

// Thrown for anything the user must correct in the command; the message is
// one sentence. Exit status 2.
struct UsageError
{
    std::string message;
};

// A picture that could not be converted or written. Exit status 1.
struct Failure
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

int ParseRange(const std::string& option, std::string_view value, const SettingRange& range)
{
    return ParseRange(option, value, range.FirstValue(), range.LastValue());
}

COLORREF ParseColour(std::string_view value)
{
    if (std::optional<COLORREF> c = ParseColourName(value))
        return *c;
    throw UsageError{"--background takes a colour written '#RGB', '#RRGGBB', a CSS colour "
                     "name such as white, or none, not \"" +
                     std::string(value) + "\"."};
}

double ParseNumber(const std::string& option, std::string_view value, double lo, double hi)
{
    double v = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (ec != std::errc() || end != value.data() + value.size() || value.empty() || v < lo ||
        v > hi) {
        char range[64];
        std::snprintf(range, sizeof range, "%g to %g", lo, hi);
        throw UsageError{option + " takes a number from " + range + ", not \"" +
                         std::string(value) + "\"."};
    }
    return v;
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

std::string ParseFontFace(const std::string& value)
{
    if (!IsPageSafeFaceName(value))
        throw UsageError{"--font takes a font face name; \"" + value +
                         "\" holds characters no face name has."};
    if (!utf8::IsValid(value))
        throw UsageError{"--font must be UTF-8 text."};
    return value;
}

// Opens a file to read without ever waiting on a FIFO; false with the
// file's type when it is not a regular file.
int OpenRegular(const std::string& path, const std::string& what, struct stat& st)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        throw Failure{"The " + what + " \"" + path +
                      "\" cannot be opened: " + std::strerror(errno) + "."};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            throw Failure{"\"" + path + "\" is a folder, not a " + what + "."};
        throw Failure{"\"" + path + "\" is not a regular file; the " + what +
                      " must be one (or - for standard input)."};
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

// Length of `bytes` without a character the read may have cut off at its end.
size_t WholeCharacters(std::string_view bytes)
{
    for (size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const size_t need = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return need > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

// Reads the text, but never more of it than `cells` visible characters: the
// page repeats the text, so a longer one shows no more than its start. What
// a character holds past its bound is dropped as it comes, so one endless
// character costs no memory either.
std::string ReadText(int fd, const std::string& name, size_t cells)
{
    const auto notUtf8 = [&] {
        return Failure{"The text file \"" + name + "\" is not UTF-8 text."};
    };
    std::string text;
    std::string cut;    // the start of a character the last read cut off
    size_t counted = 0; // text.size() when the characters were last counted
    bool atStart = true;
    char buf[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw Failure{"The text file \"" + name + "\" cannot be read: " + std::strerror(errno) +
                          "."};
        if (n == 0)
            break;
        cut.append(buf, static_cast<size_t>(n));
        const size_t whole = WholeCharacters(cut);
        if (!utf8::IsValid(std::string_view(cut).substr(0, whole)))
            throw notUtf8();
        text.append(cut, 0, whole);
        cut.erase(0, whole);
        // A byte-order mark says how the file is written; it is not a character of it.
        if (atStart && text.size() >= 3) {
            if (text.starts_with("\xEF\xBB\xBF"))
                text.erase(0, 3);
            atStart = false;
        }
        // Counting as the text doubles keeps the work linear.
        if (text.size() >= 2 * counted) {
            const std::vector<std::string_view> chars = utf8::SplitGraphemes(text);
            if (chars.size() > cells) {
                text.resize(static_cast<size_t>(chars[cells].data() - text.data()));
                cut.clear();
                break;
            }
            std::string kept;
            for (std::string_view c : chars)
                kept += c;
            if (kept.size() < text.size())
                text = std::move(kept);
            counted = text.size();
        }
    }
    if (!cut.empty())
        throw notUtf8();
    return text;
}

std::string ReadTextFile(const std::string& path, size_t cells)
{
    if (path == "-")
        return ReadText(STDIN_FILENO, "standard input", cells);
    struct stat st;
    const int fd = OpenRegular(path, "text file", st);
    try {
        std::string text = ReadText(fd, path, cells);
        ::close(fd);
        return text;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

// "6..16"
std::string Span(const SettingRange& range)
{
    return std::to_string(range.FirstValue()) + ".." + std::to_string(range.LastValue());
}

// "6 to 16 (default 8)"
std::string RangeHelp(const SettingRange& range)
{
    return std::to_string(range.FirstValue()) + " to " + std::to_string(range.LastValue()) +
           " (default " + std::to_string(range.StartValue()) + ")";
}

std::string ColourText(COLORREF c)
{
    return "#" + ByteToHex(GetRValue(c)) + ByteToHex(GetGValue(c)) + ByteToHex(GetBValue(c));
}

// The file name --name makes of a picture: "{stem}" is the picture's name
// without folder and extension, "{ext}" the output's extension.
std::string ExpandName(const std::string& pattern, const std::string& stem, const std::string& ext)
{
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        if (pattern.compare(i, 6, "{stem}") == 0) {
            out += stem;
            i += 6;
        } else if (pattern.compare(i, 5, "{ext}") == 0) {
            out += ext;
            i += 5;
        } else {
            out += pattern[i++];
        }
    }
    return out;
}

std::string ParseNameTemplate(const std::string& v)
{
    const std::string sample = ExpandName(v, "a", "html");
    if (sample.empty() || sample.find('/') != std::string::npos ||
        sample.find_first_of("{}") != std::string::npos || v.find("{stem}") == std::string::npos)
        throw UsageError{"--name takes a file name made with {stem} and {ext}, without folders, "
                         "not \"" +
                         v + "\"."};
    return v;
}

// One command-line option: how it is written, what it is for, and what its
// value does to the arguments.
struct Option
{
    // Where the usage line shows the option.
    enum class Usage {
        Listed,     // "[--name VALUE]"
        OrPrevious, // in the brackets of the option before: "[--a A | --name VALUE]"
        Alone,      // not there: it is given on its own
        Hidden,     // nowhere: the build's, not the user's
    };

    const char* shortName; // "-o", or null
    const char* longName;  // "--output"
    const char* argument;  // the value it takes, as --help names it; null when it takes none
    std::string help;      // '\n' starts a further line, indented under the first
    std::function<void(Arguments& a, const std::string& name, const std::string& value)> parse;
    std::string usageValue = {}; // the value as the usage line writes it, when not `argument`
    Usage usage = Usage::Listed;
    std::string details = {}; // the manual page's further sentences, after `help`
    // What a shell offers for the value: nothing, files, folders, or the
    // words of usageValue ("html|ansi").
    enum class Complete { Nothing, File, Folder, Words };
    Complete complete = Complete::Nothing;
};

void PrintUsage(Arguments& a, const std::string&, const std::string&);
void PrintVersion(Arguments& a, const std::string&, const std::string&);
void PrintCompletions(Arguments& a, const std::string&, const std::string& shell);
void PrintManualSection(Arguments& a, const std::string&, const std::string& section);

// A slider setting's option: its value is the setting's, in the slider's range.
Option SliderOption(const SliderSetting& setting)
{
    return {nullptr,
            setting.option,
            setting.argument,
            std::string(setting.help) + ", " + RangeHelp(setting.range) + setting.helpNote,
            [&setting](Arguments& a, const std::string& name, const std::string& v) {
                setting.apply(a.sliders, ParseRange(name, v, setting.range));
                const auto index = static_cast<size_t>(&setting - kSliderSettings.data());
                a.given[index] = true;
                // --chars keeps the desktop's rule, whatever -w said before it.
                if (index == kCharsSetting)
                    a.sliders.exactLine = false;
            },
            Span(setting.range)};
}

std::vector<Option> MakeOptions()
{
    std::vector<Option> options = {
        {"-o", "--output", "PAGE", "write the page to PAGE (- or none: standard output)",
         [](Arguments& a, const std::string& name, const std::string& v) {
             if (v.empty())
                 throw UsageError{"The option " + name + " needs a file name."};
             // "-" is standard output, as for the picture.
             if (v == "-")
                 a.output.reset();
             else
                 a.output = v;
         },
         "", Option::Usage::Listed,
         "An existing file is replaced only once the new page is complete, keeping its "
         "permissions; a symbolic link is followed; a device or FIFO is written straight. A file "
         "you may not write, a folder, and the picture or text file themselves are refused.",
         Option::Complete::File},
        {"-O", "--output-dir", "DIR", "write each picture's page into the folder DIR",
         [](Arguments& a, const std::string& name, const std::string& v) {
             if (v.empty())
                 throw UsageError{"The option " + name + " needs a folder name."};
             a.outputDir = v;
         },
         "", Option::Usage::Listed,
         "The folder is made when missing. A picture that fails is reported on standard error "
         "and the others go on. Without -O, several pictures are written one after another to "
         "standard output.",
         Option::Complete::Folder},
        {nullptr, "--name", "PATTERN",
         "name of each page in DIR, from {stem} (the picture's\nname) and {ext} (default "
         "{stem}.{ext})",
         [](Arguments& a, const std::string&, const std::string& v) {
             a.nameTemplate = ParseNameTemplate(v);
         },
         "", Option::Usage::Listed,
         "{ext} is html, or ans for terminal text. When two pictures' pages would have the same "
         "name, the second is reported as failed rather than replacing the first."},
        {"-j", "--jobs", "N", "convert N pictures at a time (default: one per core)",
         [](Arguments& a, const std::string& name, const std::string& v) {
             a.jobs = ParseRange(name, v, 1, 1024);
         }},
        {nullptr, "--text", "TEXT",
         "the text that paints the picture\n(default \"" + std::string(kStartText) + "\")",
         [](Arguments& a, const std::string&, const std::string& v) { a.text = v; }, "",
         Option::Usage::Listed, "The default ends with a blank."},
        {nullptr, "--text-file", "FILE", "take the text from a UTF-8 file, line breaks included",
         [](Arguments& a, const std::string&, const std::string& v) { a.textFile = v; }, "",
         Option::Usage::OrPrevious, "A FILE of - reads standard input.", Option::Complete::File},
        {nullptr, "--font", "FACE",
         "font face of the page (default " + std::string(kStartFontFace) + ")",
         [](Arguments& a, const std::string&, const std::string& v) { a.font = ParseFontFace(v); }},
    };
    for (const SliderSetting& setting : kSliderSettings)
        options.push_back(SliderOption(setting));
    options.insert(
        options.end(),
        {
            {"-w", "--width", "N",
             "characters per line, 1 to " + std::to_string(kMaxCells) +
                 " (default: the terminal's\nwidth for terminal text)",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 a.sliders.charsPerLine = ParseRange(name, v, 1, kMaxCells);
                 a.sliders.exactLine = true;
                 a.given[kCharsSetting] = true;
             },
             "", Option::Usage::Listed,
             "As --chars, without the desktop's limits. A picture narrower than N pixels is "
             "enlarged: each character takes the pixel under it."},
            {"-H", "--height", "N",
             "rows, 1 to " + std::to_string(kMaxCells) +
                 "; with --width the picture is stretched\nto both",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 a.rows = ParseRange(name, v, 1, kMaxCells);
             },
             "", Option::Usage::Listed,
             "Alone, the characters per line are chosen to keep the picture's proportions; with "
             "--width or --chars the picture is stretched to exactly that many characters and "
             "rows."},
            {nullptr, "--size", "WxH",
             "fit the picture inside W columns and H rows, keeping\nits proportions",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 const size_t x = v.find('x');
                 if (x == std::string::npos)
                     throw UsageError{name +
                                      " takes columns and rows written WxH, such as 80x24, "
                                      "not \"" +
                                      v + "\"."};
                 a.box = {ParseRange(name, std::string_view(v).substr(0, x), 1, kMaxCells),
                          ParseRange(name, std::string_view(v).substr(x + 1), 1, kMaxCells)};
                 a.sliders.exactLine = true;
             },
             "", Option::Usage::Listed,
             "As --fit, with the box given instead of the terminal's. A picture smaller than the "
             "box is enlarged: each character takes the pixel under it."},
            {nullptr, "--fit", nullptr, "fit the picture inside the terminal's width and height",
             [](Arguments& a, const std::string&, const std::string&) { a.fit = true; }, "",
             Option::Usage::Listed, "One line is left for the prompt; the proportions are kept."},
            {nullptr, "--background", "COLOUR",
             "background colour, '#RGB', '#RRGGBB', a CSS name or\nnone (default " +
                 ColourText(kStartBackground) + "; for terminal text, the\nterminal's own)",
             [](Arguments& a, const std::string&, const std::string& v) {
                 a.transparent = v == "none";
                 if (a.transparent)
                     a.background.reset();
                 else
                     a.background = ParseColour(v);
             },
             "COLOUR", Option::Usage::Listed,
             "Terminal text keeps the terminal's own background unless this is given; then every "
             "cell has this colour behind it. none leaves the PNG, the SVG and the modern page "
             "transparent outside the letters and their cells' tints (exact ink is then solved "
             "as over black); the program's own page needs a colour."},
            {nullptr, "--crop", "L,T,R,B",
             "convert only this rectangle of the picture, in pixels\nfrom its top-left corner",
             [](Arguments& a, const std::string&, const std::string& v) { a.crop = ParseCrop(v); },
             "", Option::Usage::Listed,
             "L, T, R and B are its left, top, right and bottom edges. A rectangle that selects "
             "nothing of the picture is an error."},
            {nullptr, "--format", "FORMAT",
             "html (a web page), png (a picture), svg, text\n"
             "(the characters) or ansi (terminal text); default:\n"
             "ansi on a terminal, else -o's extension, else html",
             [](Arguments& a, const std::string&, const std::string& v) {
                 a.format = OutputChoice::FormatNamed(v);
                 if (!a.format)
                     throw UsageError{"--format takes html, png, svg, text or ansi, not \"" + v +
                                      "\"."};
             },
             "html|png|svg|text|ansi", Option::Usage::Listed,
             "The picture is the art as the desktop program's preview shows the page: the same "
             "face through fontconfig, size, colours and background, each row centred on the "
             "widest. The SVG is the same layout as text, a run of one colour a tspan. The "
             "terminal text is one line per row of cells, the colour reset at each line's end. "
             "In text and terminal text, line breaks and tabs of the text show as blanks. "
             "Without --format, an output file ending in .png, .svg, .txt, .html or .htm "
             "chooses the format; anything else is a page.",
             Option::Complete::Words},
            {nullptr, "--html", "KIND",
             "legacy (the program's own page, the default) or modern\n"
             "(a doctype, one block, a class a colour, no footer)",
             [](Arguments& a, const std::string&, const std::string& v) {
                 if (v != "legacy" && v != "modern")
                     throw UsageError{"--html takes legacy or modern, not \"" + v + "\"."};
                 a.choice.modernHtml = v == "modern";
             },
             "legacy|modern", Option::Usage::Listed,
             "The modern page is UTF-8 with LF line ends, the art one pre block in the chosen "
             "face, each run of one colour a span of a class.",
             Option::Complete::Words},
            {nullptr, "--fragment", nullptr,
             "write only the modern page's block and its style, to\npaste into another page",
             [](Arguments& a, const std::string&, const std::string&) {
                 a.choice.fragment = true;
             }},
            {nullptr, "--scale", "N",
             "PNG pixels a pixel of the page, 1 to " + std::to_string(CPngWriter::kMaxScale) +
                 " (default 1)",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 a.choice.scale = ParseRange(name, v, {1, CPngWriter::kMaxScale, 1, 0});
             },
             "", Option::Usage::Listed,
             "For dense screens. A picture is at most " + std::to_string(CPngWriter::kMaxSide) +
                 " pixels on a side."},
            {nullptr, "--max-rows", "N",
             "refuse pictures that give more than N rows of text\n(default " +
                 std::to_string(kMaxPageRows) + ", 0 for no limit)",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 const std::optional<long> n = ParseLong(v);
                 if (!n || *n < 0)
                     throw UsageError{name + " takes a whole number, 0 or more, not \"" + v +
                                      "\"."};
                 a.maxRows = static_cast<size_t>(*n);
             },
             "", Option::Usage::Listed,
             "The output is written while the picture is read, so memory does not grow with the "
             "page; the PNG and the SVG hold every row until they are written, a few bytes a "
             "character."},
            {nullptr, "--colors", "WHEN",
             "colours of terminal text: auto (default), 24bit,\n256, 16 or none",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 if (v == "auto") {
                     a.colours.reset();
                     return;
                 }
                 a.colours = ParseColourDepth(v);
                 if (!a.colours)
                     throw UsageError{name + " takes auto, 24bit, 256, 16 or none, not \"" + v +
                                      "\"."};
             },
             "auto|24bit|256|16|none", Option::Usage::Listed,
             "auto is none when NO_COLOR is set and not empty or TERM is dumb; on a terminal, "
             "24bit "
             "when COLORTERM is truecolor or 24bit, 256 when TERM ends in -256color, 16 otherwise; "
             "in a file or pipe, 24bit. With 256 and 16 each cell takes the palette colour that "
             "looks nearest to its own.",
             Option::Complete::Words},
            {nullptr, "--sample", "HOW",
             "each character's colour: point (the pixel at its\ncorner, classic's) or area (the "
             "average of its pixels)",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 if (v != "point" && v != "area")
                     throw UsageError{name + " takes point or area, not \"" + v + "\"."};
                 a.colour.sample = v == "area" ? SampleMode::Area : SampleMode::Point;
             },
             "point|area", Option::Usage::Listed,
             "area averages every pixel under a character in linear light, which keeps fine "
             "detail and noise from deciding its colour; a JPEG is then decoded only as large as "
             "the characters need.",
             Option::Complete::Words},
            {nullptr, "--alpha", "HOW",
             "partly transparent pixels: ignore (their colour as\nstored, default) or blend "
             "(laid over the background)",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 if (v != "ignore" && v != "blend")
                     throw UsageError{name + " takes ignore or blend, not \"" + v + "\"."};
                 a.blendAlpha = v == "blend";
             },
             "ignore|blend", Option::Usage::Listed,
             "blend lays each pixel over the --background colour (black unless given, for "
             "terminal text too), as a browser shows the picture on that colour.",
             Option::Complete::Words},
            {nullptr, "--style", "STYLE",
             "classic (each letter the pixel's colour), vivid (ink\n"
             "made up for each letter, bold) or mosaic (vivid on cells\n"
             "tinted with the picture, all as wide); default classic,\n"
             "mosaic for terminal text on a terminal",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 a.colour.style = ColourChoice::StyleNamed(v);
                 if (!a.colour.style)
                     throw UsageError{name + " takes classic, vivid or mosaic, not \"" + v + "\"."};
             },
             "classic|vivid|mosaic", Option::Usage::Listed,
             "vivid is --sample area --ink exact --bold; mosaic is vivid with --tint 45 and --grid "
             "fixed. Any option given with a style overrides that part of it. classic is the "
             "desktop program's look, and its output keeps every byte it always had; terminal "
             "text written to a file or pipe is classic unless a style is given.",
             Option::Complete::Words},
            {nullptr, "--ink", "HOW",
             "each letter's colour: pixel (the target colour) or\n"
             "exact (solved so that letter and cell average to it)",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 if (v != "pixel" && v != "exact")
                     throw UsageError{name + " takes pixel or exact, not \"" + v + "\"."};
                 a.colour.ink = v == "exact" ? InkMode::Exact : InkMode::Pixel;
             },
             "pixel|exact", Option::Usage::Listed,
             "A letter covers only part of its cell. exact measures each character's coverage "
             "once, by drawing it in the face, size and weight of the output, and chooses the ink "
             "so that coverage x ink + (1 - coverage) x background equals the target in linear "
             "light, with the renderers' own blending of the gamma-encoded values; where no ink "
             "reaches the target, the nearest one is taken. Terminal text is measured in the "
             "monospace face.",
             Option::Complete::Words},
            {nullptr, "--tint", "N",
             "each cell's background: N % of the target colour,\n0 to 100 (default 0: the page's)",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 a.colour.tint = ParseRange(name, v, 0, 100);
             },
             "", Option::Usage::Listed,
             "The mix of the target and the page background is made in linear light, and exact "
             "ink is solved over the tinted cell. The modern page, the PNG, the SVG and terminal "
             "text carry it; the program's own page has no cell backgrounds."},
            {nullptr, "--bold", nullptr, "draw the letters bold",
             [](Arguments& a, const std::string&, const std::string&) { a.colour.bold = true; }, "",
             Option::Usage::Listed, "The program's own page keeps its markup and is not bold."},
            {nullptr, "--no-bold", nullptr, "draw the letters in the normal weight",
             [](Arguments& a, const std::string&, const std::string&) { a.colour.bold = false; },
             "", Option::Usage::OrPrevious},
            {nullptr, "--skip-spaces", nullptr, "blanks and tabs of the text take no cell",
             [](Arguments& a, const std::string&, const std::string&) {
                 a.colour.skipSpaces = true;
             },
             "", Option::Usage::Listed, "Line breaks keep their meaning."},
            {nullptr, "--grid", "KIND",
             "flow (each cell as wide as its letter, default) or\n"
             "fixed (every cell as wide, proportions kept)",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 if (v != "flow" && v != "fixed")
                     throw UsageError{name + " takes flow or fixed, not \"" + v + "\"."};
                 a.colour.grid = v == "fixed" ? GridMode::Fixed : GridMode::Flow;
             },
             "flow|fixed", Option::Usage::Listed,
             "fixed makes every cell as wide as the text's widest character in the face, each "
             "character centred in it, and takes the rows from that width and the line height, "
             "so the art is as wide for its height as the picture. The PNG, the SVG and the "
             "modern page honour it; terminal text always has cells of one width; the program's "
             "own page flows.",
             Option::Complete::Words},
            {nullptr, "--brightness", "N", "add N % of full scale to each colour, -100 to 100",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 a.colour.tone.brightness = ParseRange(name, v, -100, 100);
             },
             "", Option::Usage::Listed,
             "Tone works on each cell's colour before ink and tint, in this order: --levels, "
             "--invert, --brightness, --contrast and --gamma on the gamma-encoded sRGB values, "
             "then --saturation in linear light."},
            {nullptr, "--contrast", "N", "spread colours from mid grey, -100 (flat) to 100",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 a.colour.tone.contrast = ParseRange(name, v, -100, 100);
             },
             "", Option::Usage::Listed,
             "Each sRGB value's distance from mid grey is multiplied by ((100 + N) / 100)^2."},
            {nullptr, "--saturation", "N", "colourfulness in %, 0 (grey) to 200 (default 100)",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 a.colour.tone.saturation = ParseRange(name, v, 0, 200);
             },
             "", Option::Usage::Listed,
             "Each linear channel's distance from the luminance of the colour is scaled, so a "
             "colour keeps its luminance."},
            {nullptr, "--gamma", "G",
             "raise each sRGB value to 1/G, 0.2 to 5 (above 1\nbrightens the middle tones)",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 a.colour.tone.gamma = ParseNumber(name, v, 0.2, 5);
             }},
            {nullptr, "--invert", nullptr, "turn each colour into its opposite",
             [](Arguments& a, const std::string&, const std::string&) {
                 a.colour.tone.invert = true;
             },
             "", Option::Usage::Listed, "Each sRGB value v becomes 1 - v."},
            {nullptr, "--levels", "HOW",
             "none (default) or auto: stretch the picture's darkest\n"
             "and brightest 0.5 % to black and white",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 if (v != "none" && v != "auto")
                     throw UsageError{name + " takes none or auto, not \"" + v + "\"."};
                 a.colour.tone.levelsAuto = v == "auto";
             },
             "none|auto", Option::Usage::Listed,
             "The levels are found on the luma of the cells' samples and applied alike to the "
             "three sRGB values, so colours keep their hue; the samples of the whole picture "
             "(three bytes a cell) are gathered first.",
             Option::Complete::Words},
            {"-h", "--help", nullptr, "show this help and exit", PrintUsage, "",
             Option::Usage::Alone},
            {"-V", "--version", nullptr, "show the version and exit", PrintVersion, "",
             Option::Usage::Alone},
            {nullptr, "--completions", "SHELL",
             "print the completions of these options for bash, zsh\nor fish, and exit",
             PrintCompletions, "bash|zsh|fish", Option::Usage::Alone, "", Option::Complete::Words},
            {nullptr, "--manual-section", "SECTION",
             "print the manual page's synopsis or options, made from this table",
             PrintManualSection, "", Option::Usage::Hidden},
        });
    return options;
}

const std::vector<Option>& Options()
{
    static const std::vector<Option> options = MakeOptions();
    return options;
}

const Option* FindOption(const std::string& name)
{
    for (const Option& o : Options()) {
        if (name == o.longName || (o.shortName != nullptr && name == o.shortName))
            return &o;
    }
    return nullptr;
}

// `items` after `first`, a blank between two, wrapped within 80 columns;
// further lines are indented as deep as `first`.
std::string Wrap(const std::vector<std::string>& items, const std::string& first)
{
    constexpr size_t kWidth = 80;
    std::string s = first;
    size_t lineStart = 0;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0 && s.size() - lineStart + 1 + items[i].size() > kWidth) {
            s += '\n';
            lineStart = s.size();
            s += std::string(first.size(), ' ');
        } else if (i > 0) {
            s += ' ';
        }
        s += items[i];
    }
    return s + '\n';
}

// The list of formats grows with the format table, so the paragraph is wrapped
// here; '~' is a space that does not break.
std::string About()
{
    const std::string text =
        "Turns a picture (" + PictureFormatNames() +
        ") into a web page painted with coloured text: one character of TEXT per sample of the "
        "picture, in that pixel's colour. On a terminal it shows the picture as coloured text "
        "instead, as wide as the window. PICTURE~- reads the picture from standard input, as does "
        "no PICTURE when a file or pipe is there; otherwise the built-in sample picture is "
        "converted.";
    std::vector<std::string> words;
    for (size_t pos = 0; pos <= text.size();) {
        const size_t end = std::min(text.find(' ', pos), text.size());
        words.push_back(text.substr(pos, end - pos));
        pos = end + 1;
    }
    std::string wrapped = Wrap(words, "");
    std::ranges::replace(wrapped, '~', ' ');
    return wrapped;
}

// The usage line's bracketed items: "[PICTURE]", then the options, those
// that exclude each other in one pair of brackets.
std::vector<std::string> UsageItems()
{
    std::vector<std::string> items = {"[PICTURE]..."};
    for (const Option& o : Options()) {
        if (o.usage == Option::Usage::Alone || o.usage == Option::Usage::Hidden)
            continue;
        std::string item = o.shortName != nullptr ? o.shortName : o.longName;
        if (o.argument != nullptr)
            item += std::string(" ") + (o.usageValue.empty() ? o.argument : o.usageValue);
        if (o.usage == Option::Usage::OrPrevious && items.size() > 1)
            items.back().insert(items.back().size() - 1, " | " + item);
        else
            items.push_back("[" + item + "]");
    }
    return items;
}

std::string Usage()
{
    std::string s = Wrap(UsageItems(), std::string("Usage: ") + kProgram + " ");
    s += "\n" + About() + "\n";

    // Each option's help starts in this column.
    constexpr size_t kHelpColumn = 24;
    const std::string indent(kHelpColumn, ' ');
    for (const Option& o : Options()) {
        if (o.usage == Option::Usage::Hidden)
            continue;
        std::string line = "  ";
        line += o.shortName != nullptr ? std::string(o.shortName) + ", " : "    ";
        line += o.longName;
        if (o.argument != nullptr)
            line += std::string(" ") + o.argument;
        // A long option name puts its help on a line of its own.
        if (line.size() + 2 > kHelpColumn)
            line += '\n' + indent;
        else
            line.resize(kHelpColumn, ' ');
        for (char c : o.help) {
            line += c;
            if (c == '\n')
                line += indent;
        }
        s += line + '\n';
    }
    s += "\nExit status: 0 when every picture was converted, 1 when any failed, 2 when\n"
         "the command itself was wrong.\n";
    s += std::string("\nReport bugs at ") + kProductBugAddress + "\n";
    return s;
}

void PrintUsage(Arguments& a, const std::string&, const std::string&)
{
    std::fputs(Usage().c_str(), stdout);
    a.finished = true;
}

void PrintVersion(Arguments& a, const std::string&, const std::string&)
{
    std::printf("%s %s\n", kProgram, kProductVersion);
    a.finished = true;
}

// The manual page's synopsis in troff: the usage line's items, then the
// options given alone.
std::string ManualSynopsis()
{
    std::string s = ".B " + std::string(kProgram) + "\n.RI [ PICTURE ]...\n";
    const std::vector<Option>& options = Options();
    for (size_t i = 0; i < options.size(); ++i) {
        const Option& o = options[i];
        if (o.usage == Option::Usage::Alone || o.usage == Option::Usage::Hidden)
            continue;
        const bool opens = o.usage != Option::Usage::OrPrevious;
        const bool closes =
            i + 1 == options.size() || options[i + 1].usage != Option::Usage::OrPrevious;
        const std::string name =
            troff::OptionName(o.shortName != nullptr ? o.shortName : o.longName);
        if (!opens)
            s += "|\n";
        s += opens ? ".RB [ " + name : ".B " + name;
        if (o.argument == nullptr) {
            s += closes ? " ]\n" : "\n";
            continue;
        }
        const std::string value =
            troff::Escape(o.usageValue.empty() ? std::string(o.argument) : o.usageValue);
        s += "\n" + std::string(closes ? ".IR " : ".I ") + value + (closes ? " ]\n" : "\n");
    }
    std::string alone;
    for (const Option& o : options) {
        if (o.usage == Option::Usage::Alone)
            alone += std::string(alone.empty() ? "" : " \" | \" ") + troff::OptionName(o.longName);
    }
    if (!alone.empty())
        s += ".br\n.B " + std::string(kProgram) + "\n.BR " + alone + "\n";
    return s;
}

// The manual page's options in troff: each option's help as a sentence,
// then its further sentences.
std::string ManualOptions()
{
    std::string s;
    for (const Option& o : Options()) {
        if (o.usage == Option::Usage::Hidden)
            continue;
        const std::string name = troff::OptionName(o.longName);
        const std::string argument = o.argument != nullptr ? o.argument : "";
        s += ".TP\n";
        if (o.shortName != nullptr) {
            s += ".BR " + troff::OptionName(o.shortName) + " \", \" " + name;
            if (!argument.empty())
                s += " \" \\fI" + troff::Escape(argument) + "\\fR\"";
        } else {
            s += argument.empty() ? ".B " + name
                                  : ".BI " + name + " \" " + troff::Escape(argument) + "\"";
        }
        s += "\n" + troff::EscapeItalicising(troff::AsSentence(o.help), argument) + "\n";
        if (!o.details.empty())
            s += troff::EscapeItalicising(o.details, argument) + "\n";
    }
    return s;
}

void PrintManualSection(Arguments& a, const std::string& name, const std::string& section)
{
    if (section != "synopsis" && section != "options")
        throw UsageError{name + " takes synopsis or options, not \"" + section + "\"."};
    std::fputs((section == "synopsis" ? ManualSynopsis() : ManualOptions()).c_str(), stdout);
    a.finished = true;
}

// The words of an option's usage value: "html|ansi" gives html and ansi.
std::vector<std::string> CompletionWords(const Option& o)
{
    std::vector<std::string> words;
    size_t start = 0;
    for (size_t bar; (bar = o.usageValue.find('|', start)) != std::string::npos; start = bar + 1)
        words.push_back(o.usageValue.substr(start, bar - start));
    words.push_back(o.usageValue.substr(start));
    return words;
}

std::string Joined(const std::vector<std::string>& words, const char* between)
{
    std::string s;
    for (const std::string& w : words)
        s += (s.empty() ? "" : between) + w;
    return s;
}

// An option's help on one line, without the characters the shells' quoting
// or zsh's option specs give a meaning.
std::string OneLineHelp(const Option& o)
{
    std::string h;
    for (char c : o.help) {
        if (c == '\n')
            h += ' ';
        else if (std::string_view("'[]:\\\"").find(c) == std::string_view::npos)
            h += c;
    }
    return h;
}

std::string BashCompletions()
{
    std::vector<std::string> all;
    std::string cases;
    for (const Option& o : Options()) {
        if (o.usage == Option::Usage::Hidden)
            continue;
        std::vector<std::string> names = {o.longName};
        if (o.shortName != nullptr)
            names.insert(names.begin(), o.shortName);
        all.insert(all.end(), names.begin(), names.end());
        if (o.argument == nullptr)
            continue;
        std::string action = "COMPREPLY=()";
        if (o.complete == Option::Complete::File)
            action = "COMPREPLY=($(compgen -f -- \"$cur\"))";
        else if (o.complete == Option::Complete::Folder)
            action = "COMPREPLY=($(compgen -d -- \"$cur\"))";
        else if (o.complete == Option::Complete::Words)
            action =
                "COMPREPLY=($(compgen -W '" + Joined(CompletionWords(o), " ") + "' -- \"$cur\"))";
        cases += "    " + Joined(names, "|") + ")\n        " + action + "\n        return ;;\n";
    }
    return std::string("# bash completion for ") + kProgram + "; made by " + kProgram +
           " --completions bash\n"
           "_varnolite_convert()\n{\n"
           "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
           "    case $prev in\n" +
           cases +
           "    esac\n"
           "    if [[ $cur == -* ]]; then\n"
           "        COMPREPLY=($(compgen -W '" +
           Joined(all, " ") +
           "' -- \"$cur\"))\n"
           "    else\n"
           "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
           "    fi\n"
           "}\n"
           "complete -o filenames -F _varnolite_convert " +
           kProgram + "\n";
}

std::string ZshCompletions()
{
    std::string s = std::string("#compdef ") + kProgram + "\n# made by " + kProgram +
                    " --completions zsh\n_arguments -s \\\n";
    for (const Option& o : Options()) {
        if (o.usage == Option::Usage::Hidden)
            continue;
        std::string value;
        if (o.argument != nullptr) {
            value = std::string(":") + o.argument + ":";
            if (o.complete == Option::Complete::File)
                value += "_files";
            else if (o.complete == Option::Complete::Folder)
                value += "_files -/";
            else if (o.complete == Option::Complete::Words)
                value += "(" + Joined(CompletionWords(o), " ") + ")";
            else
                value += " ";
        }
        const std::string described = "[" + OneLineHelp(o) + "]" + value;
        if (o.shortName != nullptr)
            s += "  '(" + std::string(o.shortName) + " " + o.longName + ")'{" + o.shortName + "," +
                 o.longName + "}'" + described + "' \\\n";
        else
            s += "  '" + std::string(o.longName) + (o.argument != nullptr ? "=" : "") + described +
                 "' \\\n";
    }
    return s + "  '*:picture:_files'\n";
}

std::string FishCompletions()
{
    std::string s = std::string("# fish completions for ") + kProgram + "; made by " + kProgram +
                    " --completions fish\n";
    for (const Option& o : Options()) {
        if (o.usage == Option::Usage::Hidden)
            continue;
        s += std::string("complete -c ") + kProgram;
        if (o.shortName != nullptr)
            s += std::string(" -s ") + (o.shortName + 1);
        s += std::string(" -l ") + (o.longName + 2);
        if (o.argument != nullptr) {
            if (o.complete == Option::Complete::File)
                s += " -r -F";
            else if (o.complete == Option::Complete::Folder)
                s += " -x -a '(__fish_complete_directories)'";
            else if (o.complete == Option::Complete::Words)
                s += " -x -a '" + Joined(CompletionWords(o), " ") + "'";
            else
                s += " -x";
        }
        s += " -d '" + OneLineHelp(o) + "'\n";
    }
    return s;
}

void PrintCompletions(Arguments& a, const std::string& name, const std::string& shell)
{
    std::string script;
    if (shell == "bash")
        script = BashCompletions();
    else if (shell == "zsh")
        script = ZshCompletions();
    else if (shell == "fish")
        script = FishCompletions();
    else
        throw UsageError{name + " takes bash, zsh or fish, not \"" + shell + "\"."};
    std::fputs(script.c_str(), stdout);
    a.finished = true;
}

// Returns std::nullopt after --help, --version or --completions.
std::optional<Arguments> Parse(int argc, char** argv)
{
    Arguments a;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            a.pictures.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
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
        const Option* option = FindOption(name);
        // An option that takes no value is known only when written alone.
        if (option == nullptr || (option->argument == nullptr && value))
            throw UsageError{"Unknown option \"" + arg + "\"; see --help."};
        if (option->argument != nullptr && !value) {
            if (i + 1 >= argc)
                throw UsageError{"The option " + name + " needs a value; see --help."};
            value = argv[++i];
        }
        option->parse(a, name, value.value_or(std::string()));
        if (a.finished)
            return std::nullopt;
    }
    if (a.text && a.textFile)
        throw UsageError{"Give the text either with --text or with --text-file, not both."};
    if (a.box && (a.rows || a.fit || a.given[kCharsSetting]))
        throw UsageError{"Give the size either with --size or with --width, --chars, --height and "
                         "--fit, not both."};
    if (a.text && a.text->empty())
        throw UsageError{"The text is empty; there is nothing to paint the picture with."};
    if (a.text && !utf8::IsValid(*a.text))
        throw UsageError{"The text must be UTF-8."};
    if (std::count(a.pictures.begin(), a.pictures.end(), "-") > 1)
        throw UsageError{"Standard input can be read only once."};
    const bool pictureFromStdin =
        std::find(a.pictures.begin(), a.pictures.end(), "-") != a.pictures.end();
    if (pictureFromStdin && a.textFile && *a.textFile == "-")
        throw UsageError{"Standard input can hold the picture or the text, not both."};
    if (a.textFile && *a.textFile == "-" && a.pictures.size() > 1)
        throw UsageError{"Several pictures cannot share a text read from standard input."};
    if (a.output && a.outputDir)
        throw UsageError{"Give either -o for one page or -O for a folder of pages, not both."};
    if (a.output && a.pictures.size() > 1)
        throw UsageError{"-o names one page; for several pictures give a folder with -O."};
    return a;
}

void WriteToStandardOutput(const std::string& bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0)
        throw Failure{std::string("The result could not be written to standard output: ") +
                      std::strerror(errno) + "."};
}

// What every picture of the run shares: where its result goes and how it looks.
struct Plan
{
    OutputChoice output;
    bool ansi = false;             // the output is terminal text
    bool toTerminal = false;       // standard output is a terminal and the text goes there
    bool fitTerminalWidth = false; // no width given and the text is for the terminal
    std::optional<int> terminalRows;
    int terminalColumns = 80;
    double cellAspect = 0; // the terminal's, when it says
    ColourSettings colour; // the style with the options over it, as this output carries it
    SampleMode sample = SampleMode::Point;
};

// The first of standard output, error and input that is a terminal, or -1.
int TerminalDescriptor()
{
    for (int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
        if (::isatty(fd))
            return fd;
    }
    return -1;
}

Plan MakePlan(const Arguments& a)
{
    Plan p;
    const bool toStdout = !a.outputDir && (!a.output || *a.output == "-");
    p.toTerminal = toStdout && ::isatty(STDOUT_FILENO);
    p.output = a.choice;
    if (a.format)
        p.output.format = *a.format;
    else if (a.output && *a.output != "-")
        p.output.format = OutputChoice::FormatOfFile(*a.output).value_or(OutputFormat::Html);
    else if (p.toTerminal && !a.choice.modernHtml && !a.choice.fragment)
        p.output.format = OutputFormat::Ansi;
    p.ansi = p.output.format == OutputFormat::Ansi;
    // Terminal peers tint their cells; a terminal gets the mosaic unless told.
    p.colour = a.colour.Resolve(p.ansi && p.toTerminal ? Style::Mosaic : Style::Classic, p.sample);
    p.colour.transparent = a.transparent;
    if (p.output.UsesPageTemplate()) {
        if (p.colour.tint > 0)
            throw UsageError{std::string(a.colour.tint ? "--tint" : "The mosaic style") +
                             " needs cell backgrounds, which the program's own page has not; add "
                             "--html modern."};
        if (a.transparent)
            throw UsageError{"The program's own page needs a background colour; for a "
                             "transparent one add --html modern."};
        p.colour.grid = GridMode::Flow;
        p.colour.bold = false;
    } else if (p.output.format == OutputFormat::Text) {
        const bool skipSpaces = p.colour.skipSpaces;
        p.colour = ColourSettings();
        p.colour.skipSpaces = skipSpaces;
    } else if (p.ansi) {
        // A terminal's cells are all as wide already, and its background its own.
        p.colour.grid = GridMode::Flow;
        p.colour.transparent = false;
        p.output.terminal.bold = p.colour.bold;
    }
    if (!p.ansi)
        return p;
    p.output.terminal.depth =
        a.colours.value_or(AutoColourDepth(ColourEnvironment::FromProcess(), p.toTerminal));
    p.output.terminal.background = a.background;
    if (p.toTerminal || a.fit) {
        const TerminalSize size =
            QueryTerminalSize(TerminalDescriptor(), std::getenv("COLUMNS"), std::getenv("LINES"));
        p.terminalColumns = size.columns;
        p.cellAspect = size.cellAspect;
        p.fitTerminalWidth = !a.given[kCharsSetting];
        // A line is kept for the prompt that follows.
        if (a.fit)
            p.terminalRows = std::max(1, size.rows - 1);
    }
    return p;
}

// The characters per line and aspect factor for a picture of this size.
// `cellAspect` is a cell's width over its height when known (a terminal's, or
// a fixed grid's), and takes the place of --aspect unless that is given.
void SizeGrid(const Arguments& a, const Plan& p, DWORD width, DWORD height, int cellColumns,
              ConversionSettings& settings, double cellAspect = 0)
{
    const bool charsGiven = a.given[kCharsSetting];
    settings.aspectFactor = a.sliders.aspectFactor;
    if (p.ansi && cellAspect == 0)
        cellAspect = p.cellAspect;
    if (!a.given[kAspectSetting] && cellAspect > 0)
        settings.aspectFactor = cellAspect;
    if (a.box) {
        settings.exactLine = true;
        const int maxChars = std::clamp(a.box->first / cellColumns, 1, kMaxCells);
        settings.charsPerLine = CharsPerLineForRows(width, height, settings.aspectFactor, maxChars,
                                                    a.box->second, settings.exactLine);
        return;
    }
    int maxChars = a.sliders.charsPerLine;
    if (p.fitTerminalWidth) {
        // A line one character too wide would wrap every row.
        maxChars = std::clamp(p.terminalColumns / cellColumns, 1, kMaxCells);
        settings.exactLine = true;
    } else if (a.rows && !charsGiven)
        maxChars = kMaxCells;
    settings.charsPerLine = maxChars;
    if (a.rows && charsGiven) {
        settings.aspectFactor =
            AspectFactorForRows(width, height, maxChars, *a.rows, settings.exactLine);
    } else if (a.rows || p.terminalRows) {
        const int rows = a.rows.value_or(p.terminalRows.value_or(kMaxCells));
        settings.charsPerLine = CharsPerLineForRows(width, height, settings.aspectFactor, maxChars,
                                                    rows, settings.exactLine);
    }
}

// Where a picture's result goes: a file (through the safe writer), a string
// kept for later, or else standard output as it is made.
struct Destination
{
    const std::string* file = nullptr;
    std::string* kept = nullptr;
};

// A picture of the run: "-" for standard input, empty for the sample.
void ConvertOne(const Arguments& a, const Plan& p, const std::string& picture,
                std::vector<FileId>& inputs, const Destination& to)
{
    const bool pictureFromStdin = picture == "-";
    auto guard = [&](std::optional<FileId> id) {
        if (id)
            inputs.push_back(*id);
    };
    struct stat in;
    if ((pictureFromStdin || (a.textFile && *a.textFile == "-")) &&
        ::fstat(STDIN_FILENO, &in) == 0 && S_ISREG(in.st_mode))
        guard(FileIdOfDescriptor(STDIN_FILENO));

    std::optional<CStreamingRowSource> source;
    std::string title;
    if (pictureFromStdin) {
        source.emplace(stdin);
        title = "stdin";
    } else if (!picture.empty()) {
        source.emplace(picture);
        title = std::filesystem::path(picture).stem().string();
        guard(FileIdOf(picture));
    } else {
        auto sample = res::FindEmbedded(IDR_SAMPLE_PICTURE, kEmbeddedFileType);
        if (!sample)
            throw Failure{"The built-in sample picture is missing from this program."};
        source.emplace(*sample);
        title = "sample";
    }
    std::string error;
    if (!source->Open(error))
        throw Failure{error};
    if (a.crop) {
        const DWORD w = source->GetWidth(), h = source->GetHeight();
        if (!source->Crop((*a.crop)[0], (*a.crop)[1], (*a.crop)[2], (*a.crop)[3]))
            throw Failure{"--crop " + std::to_string((*a.crop)[0]) + "," +
                          std::to_string((*a.crop)[1]) + "," + std::to_string((*a.crop)[2]) + "," +
                          std::to_string((*a.crop)[3]) +
                          " selects nothing of the picture, which is " + std::to_string(w) + " x " +
                          std::to_string(h) + " pixels."};
    }
    const DWORD width = source->GetWidth(), height = source->GetHeight();

    ConversionSettings settings = a.sliders;
    settings.fontFace = a.font;
    settings.backgroundColour = a.background.value_or(kStartBackground);
    settings.colour = p.colour;
    const bool fixed = settings.colour.grid == GridMode::Fixed;
    if (fixed)
        settings.exactLine = true;
    SampleQuality quality{p.sample, std::nullopt};
    if (a.blendAlpha)
        quality.blendOnto = settings.backgroundColour;
    source->SetQuality(quality);
    // Narrow cells give the most; the text need never be longer than that grid.
    SizeGrid(a, p, width, height, 1, settings);
    if (a.text) {
        settings.text = *a.text;
    } else if (a.textFile) {
        const PageGeometry g = ComputePageGeometry(width, height, settings.charsPerLine,
                                                   settings.aspectFactor, settings.exactLine);
        settings.text = ReadTextFile(*a.textFile, g.rows.size() * g.columns.size());
        if (*a.textFile != "-")
            guard(FileIdOf(*a.textFile));
    }
    if (settings.text.empty())
        throw Failure{"The text is empty; there is nothing to paint the picture with."};

    if (p.ansi)
        SizeGrid(a, p, width, height, TerminalCellColumns(settings.text), settings);
    if (fixed) {
        const CellMetrics cell = MeasureFixedCell(settings);
        settings.colour.cellWidth = cell.cellWidth;
        settings.colour.lineHeight = cell.lineHeight;
        const double cellAspect = cell.cellWidth / cell.lineHeight;
        SizeGrid(a, p, width, height, 1, settings, cellAspect);
        // The rows nearest the picture's proportions, rather than those the
        // walk down the picture happens to give.
        if (!a.rows && !a.box && !p.terminalRows && !a.given[kAspectSetting]) {
            const double rows = static_cast<double>(height) * settings.charsPerLine * cellAspect /
                                static_cast<double>(width);
            settings.aspectFactor = AspectFactorForRows(
                width, height, settings.charsPerLine,
                std::clamp(static_cast<int>(std::lround(rows)), 1, kMaxCells), true);
        }
    }
    if (settings.colour.ink == InkMode::Exact || (p.ansi && settings.colour.tint > 0)) {
        ConversionSettings measured = settings;
        if (p.ansi) {
            // The terminal's face is its own; a monospace face stands for it.
            measured.fontFace = "monospace";
            measured.fontSizePx = 16;
        }
        settings.colour.coverage = MeasureCoverage(measured);
    }
    std::string pageTemplate;
    if (p.output.UsesPageTemplate()) {
        pageTemplate = EmbeddedPageTemplate();
        if (pageTemplate.empty())
            throw Failure{"The built-in page template is missing from this program."};
    }
    // The output is written as the rows are sampled, so memory does not grow
    // with the page. A failure part way leaves a file as it was (the new one
    // is never put in its place); on standard output what was written stays.
    auto write = [&](CByteSink& out, std::string& why) {
        CCrLfSink crlf(out);
        CByteSink& sink = p.output.CrLf() ? static_cast<CByteSink&>(crlf) : out;
        std::unique_ptr<CCellWriter> writer =
            p.output.MakeWriter(sink, settings, title, pageTemplate);
        return WriteCellGrid(*source, settings, *writer, &why, a.maxRows);
    };
    auto produce = [&](int fd, std::string& why) {
        CDescriptorSink descriptor(fd);
        if (write(descriptor, why))
            return 0;
        return descriptor.Error() != 0 ? descriptor.Error() : -1;
    };
    if (to.file) {
        if (!WriteFileFrom(*to.file, produce, &error, inputs))
            throw Failure{error};
    } else if (to.kept) {
        CStringSink kept;
        if (!write(kept, error))
            throw Failure{error};
        *to.kept = std::move(kept.Bytes());
    } else if (const int err = produce(STDOUT_FILENO, error); err != 0) {
        throw Failure{err > 0 ? std::string("The result could not be written to standard "
                                            "output: ") +
                                    std::strerror(err) + "."
                              : error};
    }
}

// Whether a picture waits on standard input: a file or pipe is there. A
// terminal, or a device such as /dev/null that scripts leave there, is not.
bool StandardInputHoldsPicture()
{
    struct stat st;
    return ::fstat(STDIN_FILENO, &st) == 0 &&
           (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode));
}

// The message with control characters and bytes that are not UTF-8 written
// as escapes: a file name must not move the cursor or recolour the terminal.
std::string Printable(std::string_view message)
{
    std::string out;
    for (size_t i = 0; i < message.size();) {
        const utf8::Decoded d = utf8::DecodeAt(message, i);
        char escape[16];
        if (d.valid && d.codePoint == U'\n') {
            out += "\\n";
        } else if (d.valid && d.codePoint == U'\t') {
            out += "\\t";
        } else if (d.valid && d.codePoint == U'\r') {
            out += "\\r";
        } else if (!d.valid || d.codePoint < 0x20 || d.codePoint == 0x7F) {
            std::snprintf(escape, sizeof escape, "\\x%02X", static_cast<unsigned char>(message[i]));
            out += escape;
        } else if (d.codePoint >= 0x80 && d.codePoint < 0xA0) {
            std::snprintf(escape, sizeof escape, "\\u%04X", static_cast<unsigned>(d.codePoint));
            out += escape;
        } else {
            out.append(message.substr(i, d.length));
        }
        i += d.length;
    }
    return out;
}

void ReportFailure(const std::string& picture, const std::string& message)
{
    const std::string name = picture == "-" ? "standard input" : picture;
    std::fprintf(stderr, "%s: %s: %s\n", kProgram, Printable(name).c_str(),
                 Printable(message).c_str());
}

// Converts each picture into DIR (or, without -O, one after another to
// standard output), `jobs` at a time. Returns the exit status.
int ConvertMany(const Arguments& a, const Plan& p)
{
    const size_t count = a.pictures.size();
    std::vector<std::string> targets(count);
    std::vector<std::optional<std::string>> clash(count);
    if (a.outputDir) {
        std::error_code ec;
        std::filesystem::create_directories(*a.outputDir, ec);
        if (!std::filesystem::is_directory(*a.outputDir))
            throw Failure{"The folder \"" + *a.outputDir + "\" cannot be made: " +
                          (ec ? ec.message() : std::string("a file has that name")) + "."};
        const std::string ext = p.output.Extension();
        for (size_t i = 0; i < count; ++i) {
            const std::string stem = a.pictures[i] == "-"
                                         ? std::string("stdin")
                                         : std::filesystem::path(a.pictures[i]).stem().string();
            targets[i] =
                (std::filesystem::path(*a.outputDir) / ExpandName(a.nameTemplate, stem, ext))
                    .string();
            for (size_t k = 0; k < i; ++k) {
                if (targets[k] == targets[i] && !clash[k]) {
                    clash[i] = "its page \"" + targets[i] + "\" would replace the one made of \"" +
                               a.pictures[k] + "\".";
                    break;
                }
            }
        }
    }

    std::vector<std::optional<std::string>> results(count); // kept only for standard output
    std::vector<std::optional<std::string>> errors(count);
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < count;) {
            try {
                if (clash[i])
                    throw Failure{*clash[i]};
                std::vector<FileId> inputs;
                Destination to;
                if (a.outputDir) {
                    to.file = &targets[i];
                } else {
                    results[i].emplace();
                    to.kept = &*results[i];
                }
                ConvertOne(a, p, a.pictures[i], inputs, to);
            } catch (const Failure& f) {
                errors[i] = f.message;
            } catch (const std::exception& e) {
                errors[i] = e.what();
            }
        }
    };
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t jobs = std::min<size_t>(count, a.jobs > 0 ? static_cast<size_t>(a.jobs) : cores);
    std::vector<std::thread> threads;
    for (size_t t = 1; t < jobs; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();

    int status = 0;
    for (size_t i = 0; i < count; ++i) {
        if (errors[i]) {
            ReportFailure(a.pictures[i], *errors[i]);
            status = 1;
        } else if (results[i]) {
            WriteToStandardOutput(*results[i]);
        }
    }
    return status;
}

int Run(int argc, char** argv)
{
    std::optional<Arguments> parsed = Parse(argc, argv);
    if (!parsed)
        return 0;
    Arguments& a = *parsed;
    if (a.pictures.empty() && StandardInputHoldsPicture() && !(a.textFile && *a.textFile == "-"))
        a.pictures.push_back("-");
    const Plan plan = MakePlan(a);
    if (a.pictures.size() > 1 || a.outputDir) {
        if (a.pictures.empty())
            throw UsageError{"-O needs the pictures to convert."};
        return ConvertMany(a, plan);
    }

    std::vector<FileId> inputs;
    Destination to;
    if (a.output && *a.output != "-")
        to.file = &*a.output;
    ConvertOne(a, plan, a.pictures.empty() ? "" : a.pictures[0], inputs, to);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    RemoveTemporaryFilesOnSignals();
    try {
        return Run(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, Printable(e.message).c_str());
        return 2;
    } catch (const Failure& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, Printable(e.message).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, Printable(e.what()).c_str());
    }
    return 1;
}
