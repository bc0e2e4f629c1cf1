// varnolite-convert: turns a picture into a coloured-text web page from the
// command line, with the same page builder as the desktop program. It reads
// the picture as a stream and keeps only the pixels the grid samples.

#include "DescriptorSink.h"
#include "OutputChoice.h"
#include "Troff.h"
#include "core/ConversionSettings.h"
#include "core/DataFolder.h"
#include "core/PageBuilder.h"
#include "core/PageFile.h"
#include "core/ProductInfo.h"
#include "core/StreamingRowSource.h"
#include "core/codecs/PictureFormats.h"
#include "core/output/CellGrid.h"
#include "core/output/CrLfSink.h"
#include "core/output/PngWriter.h"
#include "platform/base/Utf8.h"
#include "res/EmbeddedResources.h"
#include "res/ResourceIds.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char kProgram[] = "varnolite-convert";

struct Arguments
{
    std::optional<std::string> picture;
    std::optional<std::string> output;
    std::optional<std::string> text;
    std::optional<std::string> textFile;
    std::string font = kStartFontFace;
    ConversionSettings sliders; // only the slider settings' options set it
    COLORREF background = kStartBackground;
    std::optional<std::vector<long>> crop;
    std::optional<OutputFormat> format; // --format; else the output's extension, else html
    OutputChoice choice;
    size_t maxRows = kMaxPageRows;
    bool finished = false; // --help or --version answered; nothing to convert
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

int ParseRange(const std::string& option, std::string_view value, const SettingRange& range)
{
    const int lo = range.FirstValue();
    const int hi = range.LastValue();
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
        throw UsageError{"The " + what + " \"" + path +
                         "\" cannot be opened: " + std::strerror(errno) + "."};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        if (S_ISDIR(st.st_mode))
            throw UsageError{"\"" + path + "\" is a folder, not a " + what + "."};
        throw UsageError{"\"" + path + "\" is not a regular file; the " + what +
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
        return UsageError{"The text file \"" + name + "\" is not UTF-8 text."};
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
            throw UsageError{"The text file \"" + name +
                             "\" cannot be read: " + std::strerror(errno) + "."};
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
};

void PrintUsage(Arguments& a, const std::string&, const std::string&);
void PrintVersion(Arguments& a, const std::string&, const std::string&);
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
            },
            Span(setting.range)};
}

std::vector<Option> MakeOptions()
{
    std::vector<Option> options = {
        {"-o", "--output", "PAGE", "write the page to PAGE (default: standard output)",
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
         "you may not write, a folder, and the picture or text file themselves are refused."},
        {nullptr, "--text", "TEXT",
         "the text that paints the picture (default \"" + std::string(kStartText) + "\")",
         [](Arguments& a, const std::string&, const std::string& v) { a.text = v; }, "",
         Option::Usage::Listed, "The default ends with a blank."},
        {nullptr, "--text-file", "FILE", "take the text from a UTF-8 file, line breaks included",
         [](Arguments& a, const std::string&, const std::string& v) { a.textFile = v; }, "",
         Option::Usage::OrPrevious, "A FILE of - reads standard input."},
        {nullptr, "--font", "FACE",
         "font face of the page (default " + std::string(kStartFontFace) + ")",
         [](Arguments& a, const std::string&, const std::string& v) { a.font = ParseFontFace(v); }},
    };
    for (const SliderSetting& setting : kSliderSettings)
        options.push_back(SliderOption(setting));
    options.insert(
        options.end(),
        {
            {nullptr, "--background", "RGB",
             "page background colour as '#RRGGBB' (default " + ColourText(kStartBackground) + ")",
             [](Arguments& a, const std::string&, const std::string& v) {
                 a.background = ParseColour(v);
             },
             "'#RRGGBB'"},
            {nullptr, "--crop", "L,T,R,B",
             "convert only this rectangle of the picture, in pixels\nfrom its top-left corner",
             [](Arguments& a, const std::string&, const std::string& v) { a.crop = ParseCrop(v); },
             "", Option::Usage::Listed,
             "L, T, R and B are its left, top, right and bottom edges. A rectangle that selects "
             "nothing of the picture is an error."},
            {nullptr, "--format", "FORMAT",
             "html (a web page, the default), png (a picture), svg,\n"
             "text (the characters only) or ansi (24-bit-colour\nterminal text); "
             "without it, -o's extension decides",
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
             "chooses the format; anything else is a page."},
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
             "face, each run of one colour a span of a class."},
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
            {"-h", "--help", nullptr, "show this help and exit", PrintUsage, "",
             Option::Usage::Alone},
            {nullptr, "--version", nullptr, "show the version and exit", PrintVersion, "",
             Option::Usage::Alone},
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
        "picture, in that pixel's colour. PICTURE~- reads the picture from standard input; "
        "without PICTURE the built-in sample picture is converted.";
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
    std::vector<std::string> items = {"[PICTURE]"};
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
        line.resize(std::max(line.size() + 2, kHelpColumn), ' ');
        for (char c : o.help) {
            line += c;
            if (c == '\n')
                line += indent;
        }
        s += line + '\n';
    }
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
    std::string s = ".B " + std::string(kProgram) + "\n.RI [ PICTURE ]\n";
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
    return a;
}

int Run(int argc, char** argv)
{
    std::optional<Arguments> parsed = Parse(argc, argv);
    if (!parsed)
        return 0;
    const Arguments& a = *parsed;
    const bool pictureFromStdin = a.picture && *a.picture == "-";
    if (pictureFromStdin && a.textFile && *a.textFile == "-")
        throw UsageError{"Standard input can hold the picture or the text, not both."};

    // Files the output must never replace.
    std::vector<FileId> inputs;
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
    } else if (a.picture) {
        source.emplace(*a.picture);
        title = std::filesystem::path(*a.picture).stem().string();
        guard(FileIdOf(*a.picture));
    } else {
        auto sample = res::FindEmbedded(IDR_SAMPLE_PICTURE, kEmbeddedFileType);
        if (!sample)
            throw UsageError{"The built-in sample picture is missing from this program."};
        source.emplace(*sample);
        title = "sample";
    }
    std::string error;
    if (!source->Open(error))
        throw UsageError{error};
    if (a.crop) {
        const DWORD w = source->GetWidth(), h = source->GetHeight();
        if (!source->Crop((*a.crop)[0], (*a.crop)[1], (*a.crop)[2], (*a.crop)[3]))
            throw UsageError{"--crop " + std::to_string((*a.crop)[0]) + "," +
                             std::to_string((*a.crop)[1]) + "," + std::to_string((*a.crop)[2]) +
                             "," + std::to_string((*a.crop)[3]) +
                             " selects nothing of the picture, which is " + std::to_string(w) +
                             " x " + std::to_string(h) + " pixels."};
    }

    ConversionSettings settings = a.sliders;
    settings.fontFace = a.font;
    settings.backgroundColour = a.background;
    if (a.text) {
        settings.text = *a.text;
    } else if (a.textFile) {
        const PageGeometry g = ComputePageGeometry(source->GetWidth(), source->GetHeight(),
                                                   settings.charsPerLine, settings.aspectFactor);
        settings.text = ReadTextFile(*a.textFile, g.rows.size() * g.columns.size());
        if (*a.textFile != "-")
            guard(FileIdOf(*a.textFile));
    }
    if (settings.text.empty())
        throw UsageError{"The text is empty; there is nothing to paint the picture with."};
    if (!utf8::IsValid(settings.text))
        throw UsageError{"The text must be UTF-8."};

    OutputChoice output = a.choice;
    output.format = a.format.value_or(
        a.output ? OutputChoice::FormatOfFile(*a.output).value_or(OutputFormat::Html)
                 : OutputFormat::Html);
    std::string pageTemplate;
    if (output.format == OutputFormat::Html && !output.modernHtml && !output.fragment) {
        pageTemplate = EmbeddedPageTemplate();
        if (pageTemplate.empty())
            throw UsageError{"The built-in page template is missing from this program."};
    }
    // The output is written as the rows are sampled, so memory does not grow
    // with the page. A failure part way leaves a file as it was (the new one
    // is never put in its place); on standard output what was written stays.
    auto produce = [&](int fd, std::string& why) {
        CDescriptorSink descriptor(fd);
        CCrLfSink crlf(descriptor);
        CByteSink& sink = output.CrLf() ? static_cast<CByteSink&>(crlf) : descriptor;
        std::unique_ptr<CCellWriter> writer =
            output.MakeWriter(sink, settings, title, pageTemplate);
        if (WriteCellGrid(*source, settings, *writer, &why, a.maxRows))
            return 0;
        return descriptor.Error() != 0 ? descriptor.Error() : -1;
    };
    if (a.output) {
        if (!WriteFileFrom(*a.output, produce, &error, inputs))
            throw UsageError{error};
        return 0;
    }
    if (const int err = produce(STDOUT_FILENO, error); err != 0)
        throw UsageError{err > 0 ? std::string("The result could not be written to standard "
                                               "output: ") +
                                       std::strerror(err) + "."
                                 : error};
    return 0;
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

} // namespace

int main(int argc, char** argv)
{
    try {
        return Run(argc, argv);
    } catch (const UsageError& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, Printable(e.message).c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", kProgram, Printable(e.what()).c_str());
    }
    return 1;
}
