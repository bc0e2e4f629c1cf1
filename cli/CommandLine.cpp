/*
 * Holds the command's option table and the parser that reads argv against it. Each Option pairs
 * its names, argument word and help texts with a parser lambda that checks one value and writes it
 * into Arguments. MakeOptions builds the table once and Options() shares it. Parse splits each
 * argument into a name and a value, finds the entry with FindOption and runs its lambda. After the
 * last argument it rejects combinations no single option can see, throwing UsageError with a
 * sentence that quotes the option and value.
 */
#include "CommandLine.h"

#include "Messages.h"
#include "OptionTexts.h"
#include "OutputPlan.h"
#include "core/output/PngWriter.h"
#include "core/terminal/ColourName.h"
#include "core/terminal/TerminalInfo.h"
#include "platform/base/Utf8.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string_view>

namespace cli {

namespace {

// Base-10 from_chars must consume the whole view: "12" gives 12, while "12a", " 12", "+12", an
// empty view and values outside long give nullopt. A leading minus is accepted, so callers check
// bounds themselves.
std::optional<long> ParseLong(std::string_view s)
{
    long v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty())
        return std::nullopt;
    return v;
}

// Bounds are inclusive: with lo 1 and hi 100, "100" passes while "0" throws a UsageError quoting
// the value. The cast to int loses nothing, since the value lies between two ints.
int ParseRange(const std::string& option, std::string_view value, int lo, int hi)
{
    auto v = ParseLong(value);
    if (!v || *v < lo || *v > hi)
        throw UsageError{option + " takes a whole number from " + std::to_string(lo) + " to " +
                         std::to_string(hi) + ", not \"" + std::string(value) + "\"."};
    return static_cast<int>(*v);
}

// Only the range's first and last values serve as inclusive bounds; its other members play no part
// here.
int ParseRange(const std::string& option, std::string_view value, const SettingRange& range)
{
    return ParseRange(option, value, range.FirstValue(), range.LastValue());
}

// Any form ParseColourName accepts is taken. The word none never reaches here, because the
// --background parser handles it first.
COLORREF ParseColour(std::string_view value)
{
    if (std::optional<COLORREF> c = ParseColourName(value))
        return *c;
    throw UsageError{"--background takes a colour written '#RGB', '#RRGGBB', a CSS colour "
                     "name such as white, or none, not \"" +
                     std::string(value) + "\"."};
}

// Works as ParseRange does, for a double. The bounds go into the message through %g, so 0.2 and 5
// read "0.2 to 5".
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

// Splits on commas and parses each part with ParseLong, stopping at the first part that fails.
// start becomes value.size() + 1 only when the last part parsed with no comma after it. So
// "1,2,3,4" passes, while "1,2,3,4," (an empty fifth part), "1,2,3" and "1,2,3,4,5" throw. The
// four numbers are returned unchecked against each other.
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

// The face must pass IsPageSafeFaceName before the UTF-8 test, so a name failing both gets the
// first message.
std::string ParseFontFace(const std::string& value)
{
    if (!IsPageSafeFaceName(value))
        throw UsageError{"--font takes a font face name; \"" + value +
                         "\" holds characters no face name has."};
    if (!utf8::IsValid(value))
        throw UsageError{"--font must be UTF-8 text."};
    return value;
}

// "6..16"
std::string Span(const SettingRange& range)
{
    return std::to_string(range.FirstValue()) + ".." + std::to_string(range.LastValue());
}

// "6 to 16 (default 8)"
std::string RangeHelp(const SettingRange& range)
{
    // The default shown is the range's StartValue.
    return std::to_string(range.FirstValue()) + " to " + std::to_string(range.LastValue()) +
           " (default " + std::to_string(range.StartValue()) + ")";
}

// Writes '#' and then the red, green and blue bytes through ByteToHex, in the order of the
// '#RRGGBB' form that --background reads.
std::string ColourText(COLORREF c)
{
    return "#" + ByteToHex(GetRValue(c)) + ByteToHex(GetGValue(c)) + ByteToHex(GetBValue(c));
}

// A trailing K, M or G in either case picks KiB, MiB or GiB and is removed; no unit means MiB. The
// count must lie from 1 to 2^(50 - shift), so the result never passes 2^50 bytes and the shift
// cannot overflow. "512M" gives 512 << 20 and "2g" gives 2 << 30, while "0", "M" alone (no digits
// left) and "2T" throw.
std::uint64_t ParseMemory(const std::string& name, const std::string& v)
{
    std::string digits = v;
    int shift = 20; // MiB when no unit is given
    if (!digits.empty()) {
        switch (digits.back()) {
        case 'K':
        case 'k':
            shift = 10;
            digits.pop_back();
            break;
        case 'M':
        case 'm':
            digits.pop_back();
            break;
        case 'G':
        case 'g':
            shift = 30;
            digits.pop_back();
            break;
        default:
            break;
        }
    }
    const std::optional<long> n = ParseLong(digits);
    if (!n || *n < 1 || static_cast<std::uint64_t>(*n) > (std::uint64_t{1} << (50 - shift)))
        throw UsageError{name + " takes an amount of memory such as 512M or 2G, not \"" + v +
                         "\"."};
    return static_cast<std::uint64_t>(*n) << shift;
}

// Expands the pattern once on sample names to test it. The result must be non-empty and hold no
// '/' and no brace. The pattern must also hold {stem} or {file}, so "page.{ext}" is refused
// whatever it expands to. The pattern itself, not the sample, is stored.
std::string ParseNameTemplate(const std::string& v)
{
    const std::string sample = ExpandName(v, "a", "html", "a.png");
    if (sample.empty() || sample.find('/') != std::string::npos ||
        sample.find_first_of("{}") != std::string::npos ||
        (v.find("{stem}") == std::string::npos && v.find("{file}") == std::string::npos))
        throw UsageError{"--name takes a file name made with {stem} or {file} and {ext}, without "
                         "folders, "
                         "not \"" +
                         v + "\"."};
    return v;
}

// A slider setting's option: its value is the setting's, in the slider's range.
Option SliderOption(const SliderSetting& setting)
{
    // The help joins the setting's own words, then ", 6 to 16 (default 8)" for such a range, then
    // its note.
    return {nullptr,
            setting.option,
            setting.argument,
            std::string(setting.help) + ", " + RangeHelp(setting.range) + setting.helpNote,
            [&setting](Arguments& a, const std::string& name, const std::string& v) {
                // Checks the value against the setting's own range and hands it to the setting's
                // apply with a.sliders.
                setting.apply(a.sliders, ParseRange(name, v, setting.range));
                // setting is an element of kSliderSettings (see the loop in MakeOptions), so
                // subtracting the array's start gives its index, and the lambda's reference to it
                // stays valid.
                const auto index = static_cast<size_t>(&setting - kSliderSettings.data());
                a.given[index] = true;
                // --chars keeps the desktop's rule, whatever -w said before it.
                if (index == kCharsSetting)
                    a.sliders.exactLine = false;
            },
            Span(setting.range)};
}

// Builds the table with the fixed options first, then one per slider setting in kSliderSettings
// order, then the rest. FindOption searches in this order.
std::vector<Option> MakeOptions()
{
    std::vector<Option> options = {
        {"-o", "--output", "PAGE", "write the page to PAGE (- or none: standard output)",
         [](Arguments& a, const std::string& name, const std::string& v) {
             // An empty name such as "--output=" is refused. "-" clears a.output, so a later -o -
             // undoes an earlier -o file, and the last one given wins.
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
             // Only an empty name is refused here.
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
         "name of each page in DIR, from {stem} (the picture's\nname), {file} (its name with "
         "its extension) and\n{ext} (default {stem}.{ext})",
         [](Arguments& a, const std::string&, const std::string& v) {
             // Checked at once by ParseNameTemplate, so a bad pattern fails while the arguments
             // are parsed.
             a.nameTemplate = ParseNameTemplate(v);
         },
         "", Option::Usage::Listed,
         "{ext} is the format's extension: html, png, svg, pdf, txt, or ans for terminal text; "
         "without --format, a pattern that writes an extension of its own that is no format is "
         "refused. "
         "When two pictures' pages would have the same "
         "name, the second is reported as failed rather than replacing the first; a page that "
         "would replace any input of the run is refused before anything is converted."},
        {"-j", "--jobs", "N", "convert N pictures at a time (default: one per core)",
         [](Arguments& a, const std::string& name, const std::string& v) {
             // Allows 1 to 1024. Without -j, a.jobs keeps its default, and ConvertMany takes one
             // job per core whenever it is not above 0.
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
    // Adds one option per slider setting, each named, ranged and described by its entry; they sit
    // between --font and -w.
    for (const SliderSetting& setting : kSliderSettings)
        options.push_back(SliderOption(setting));
    options.insert(
        options.end(),
        {
            {"-w", "--width", "N",
             "characters per line, 1 to " + std::to_string(kMaxCells) +
                 " (default: the terminal's\nwidth for terminal text)",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 // -w allows the full 1 to kMaxCells instead of the slider's range and sets
                 // exactLine. It also marks the chars setting as given, so Parse treats it as
                 // clashing with --size. A later --chars clears exactLine again.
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
                 // Rows are stored alone; Parse refuses them together with --size.
                 a.rows = ParseRange(name, v, 1, kMaxCells);
             },
             "", Option::Usage::Listed,
             "Alone, the characters per line are chosen to keep the picture's proportions; with "
             "--width or --chars the picture is stretched to exactly that many characters and "
             "rows."},
            {nullptr, "--size", "WxH",
             "fit the picture inside W columns and H rows, keeping\nits proportions",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 // Splits at the first 'x': "80x24" gives 80 columns and 24 rows. "80x24x2" fails
                 // on its second part "24x2", and "80x" fails on an empty one; each error quotes
                 // only that part. exactLine is set as -w sets it.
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
                 // "none" sets transparent and drops any colour given before. Any other word must
                 // be a colour and clears transparent, so of several --background options the last
                 // decides.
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
             "html (a web page), png (a picture), svg, pdf, text\n"
             "(the characters) or ansi (terminal text); default:\n"
             "ansi on a terminal, else -o's extension, else html",
             [](Arguments& a, const std::string&, const std::string& v) {
                 // FormatNamed gives nullopt for an unknown word, and that nullopt is what raises
                 // the error.
                 a.format = OutputChoice::FormatNamed(v);
                 if (!a.format)
                     throw UsageError{"--format takes html, png, svg, pdf, text or ansi, not \"" +
                                      v + "\"."};
             },
             "html|png|svg|pdf|text|ansi", Option::Usage::Listed,
             "The picture is the art as the desktop program's preview shows the page: the same "
             "face through fontconfig, size, colours and background, each row centred on the "
             "widest. The SVG is the same layout as text, a run of one colour a tspan. The PDF "
             "is the same layout drawn for print, in vectors, its letters real text in the face "
             "(embedded as a subset), a cell's tint a rectangle under its letter, centred on "
             "the page with a margin of 10 mm; without --paper the page is the art's size at "
             "96 pixels an inch. The "
             "terminal text is one line per row of cells, the colour reset at each line's end. "
             "In text and terminal text, line breaks and tabs of the text show as blanks. "
             "Without --format, an output file ending in " +
                 OutputChoice::KnownExtensions() +
                 " chooses the format; a name without an extension is a page, and any other "
                 "extension is refused before the picture is read.",
             Option::Complete::Words},
            {nullptr, "--html", "KIND",
             "legacy (the program's own page, the default) or modern\n"
             "(a doctype, one block, a class a colour, no footer)",
             [](Arguments& a, const std::string&, const std::string& v) {
                 // Only the two words pass. "legacy" stores false, so it undoes an earlier
                 // "modern".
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
                 // Checked through the SettingRange overload. Parse later refuses any scale but 1
                 // together with --paper.
                 a.choice.scale = ParseRange(name, v, {1, CPngWriter::kMaxScale, 1, 0});
             },
             "", Option::Usage::Listed,
             "For dense screens. A picture is at most " + std::to_string(CPngWriter::kMaxSide) +
                 " pixels on a side."},
            {nullptr, "--paper", "SIZE",
             "make the PDF or PNG to print on a sheet of SIZE: A4,\n"
             "A3, A2, A1, A0, letter or tabloid",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 // Named gives nullopt for an unknown size; the message lists PrintPage::Names().
                 a.paper = PrintPage::Named(v);
                 if (!a.paper)
                     throw UsageError{name + " takes " + PrintPage::Names() + ", not \"" + v +
                                      "\"."};
             },
             "A4|A3|A2|A1|A0|letter|tabloid", Option::Usage::Listed,
             "The art fills the sheet inside a margin of " +
                 std::to_string(static_cast<int>(PrintPage::kMarginMm)) +
                 " mm, keeping its proportions, centred. Unless --width, --chars, --height or "
                 "--size say otherwise, the characters per line are as many as the sheet holds "
                 "at the face size, a pixel of it being 1/96 inch, as a browser prints it; "
                 "--max-rows still bounds the rows. The PDF's page is the sheet; the PNG is the "
                 "sheet at --dpi, its resolution written in it so that it prints at its size. "
                 "The margin is left white (transparent with --background none).",
             Option::Complete::Words},
            {nullptr, "--landscape", nullptr, "turn the sheet of --paper on its side",
             [](Arguments& a, const std::string&, const std::string&) { a.landscape = true; }},
            {nullptr, "--dpi", "N",
             "dots per inch of a PNG made with --paper, " + std::to_string(PrintPage::kMinDpi) +
                 " to\n" + std::to_string(PrintPage::kMaxDpi) + " (default " +
                 std::to_string(PrintPage::kDefaultDpi) + ")",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 // Parse refuses --dpi given without --paper.
                 a.dpi = ParseRange(name, v, PrintPage::kMinDpi, PrintPage::kMaxDpi);
             },
             "", Option::Usage::Listed,
             "An A1 sheet at 300 dots per inch is 7016 x 9933 pixels; the PNG is painted a band "
             "of rows at a time, so its memory stays bounded. A PDF is drawn in vectors and "
             "needs no resolution."},
            {nullptr, "--max-rows", "N",
             "refuse pictures that give more than N rows of text\n(default " +
                 std::to_string(kMaxPageRows) + ", 0 for no limit)",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 // This is not ParseRange: there is no upper bound, and 0 is kept as given, which
                 // the help calls no limit. Only negatives and non-numbers throw.
                 const std::optional<long> n = ParseLong(v);
                 if (!n || *n < 0)
                     throw UsageError{name + " takes a whole number, 0 or more, not \"" + v +
                                      "\"."};
                 a.maxRows = static_cast<size_t>(*n);
             },
             "", Option::Usage::Listed,
             "The output is written while the picture is read, so memory does not grow with the "
             "page; the PNG, the SVG and the PDF hold every row until they are written, a few "
             "bytes a character."},
            {nullptr, "--max-memory", "SIZE",
             "refuse pictures that would take more memory than\nSIZE to read, in MiB, or with K, "
             "M or G (default " +
                 std::to_string(kDefaultMemoryBudget >> 20) + "M)",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 // Goes through ParseMemory, so "512M" becomes 536870912 bytes.
                 a.maxMemory = ParseMemory(name, v);
             },
             "", Option::Usage::Listed,
             "What a picture takes is known from its header before any pixel is read: a row or "
             "a band of rows for the formats read as a stream (JPEG, PNG, GIF, BMP, TIFF, still "
             "WebP), the whole frame and its planes for AVIF, HEIC, JPEG XL and animations. A "
             "file that claims more than SIZE is refused in a sentence."},
            {nullptr, "--colors", "WHEN",
             "colours of terminal text: auto (default), 24bit,\n256, 16 or none",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 // "auto" resets a.colours to unset, undoing an earlier depth, so the depth is
                 // chosen later as the note describes. Any other word goes to ParseColourDepth,
                 // and a nullopt from it throws.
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
                 // Writes the optional in a.colour, which ColourChoice::Resolve lays over the
                 // chosen style's sample mode.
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
                 // blend stores true and ignore stores false, so the later of two --alpha options
                 // decides.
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
                 // StyleNamed gives nullopt for any word but classic, vivid and mosaic, and that
                 // nullopt raises the error, so no unset style is stored from here.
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
                 // Like --sample, this is an override that Resolve puts over the style's ink.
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
                 // Resolve lays this over the style's tint; 0 is stored as given, not as unset.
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
                 // skipSpaces is a plain bool, not an optional, so Resolve always takes it
                 // whatever the style.
                 a.colour.skipSpaces = true;
             },
             "", Option::Usage::Listed, "Line breaks keep their meaning."},
            {nullptr, "--grid", "KIND",
             "flow (each cell as wide as its letter, default) or\n"
             "fixed (every cell as wide, proportions kept)",
             [](Arguments& a, const std::string& name, const std::string& v) {
                 if (v != "flow" && v != "fixed")
                     throw UsageError{name + " takes flow or fixed, not \"" + v + "\"."};
                 // "flow" is stored as well, not left unset, so it overrides a style whose grid is
                 // fixed.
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
                 // The tone fields are plain values that Resolve copies whole into the settings,
                 // so they apply under every style.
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
                 // Gamma alone among the tone options is a real number, read by ParseNumber: "0.5"
                 // and "2" pass, while "0" and "6" throw.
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
                 // "none" stores false, undoing an earlier "auto".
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

const Option* FindOption(const std::string& name)
{
    // A linear search comparing both names; a null shortName is skipped. The pointer returned
    // points into the static table, so it stays valid for the whole run.
    for (const Option& o : Options()) {
        if (name == o.longName || (o.shortName != nullptr && name == o.shortName))
            return &o;
    }
    return nullptr;
}

} // namespace

const std::vector<Option>& Options()
{
    // Built on the first call and kept. The slider parsers' references and FindOption's pointers
    // rely on it living until the program ends. A function-local static is initialised once, even
    // with several threads.
    static const std::vector<Option> options = MakeOptions();
    return options;
}

std::optional<Arguments> Parse(int argc, char** argv)
{
    // Reads each argument left to right. Returns nullopt when a parser has ended the run, throws
    // UsageError for any fault, and otherwise returns the gathered Arguments.
    Arguments a;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // These are pictures: every argument after "--", a lone "-" (standard input), an empty
        // string, and any word not starting with '-'.
        if (optionsEnded || arg == "-" || arg.empty() || arg[0] != '-') {
            a.pictures.push_back(arg);
            continue;
        }
        // "--" is consumed and makes every later argument a picture, even one such as "--help".
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // "--name=value", "--name value", "-o value" or "-ovalue".
        std::string name = arg;
        std::optional<std::string> value;
        // "--chars=12" splits at the first '=' into "--chars" and "12". Without '=', the whole
        // argument is the name, and a needed value comes from the next argument.
        if (arg.rfind("--", 0) == 0) {
            size_t eq = arg.find('=');
            if (eq != std::string::npos) {
                name = arg.substr(0, eq);
                value = arg.substr(eq + 1);
            }
        } else if (arg.size() > 2) {
            // Anything past two characters is the value, so "-j4" is -j with 4. "-hV" becomes -h
            // with the value "V" and is refused below, since short options cannot be grouped.
            name = arg.substr(0, 2);
            value = arg.substr(2);
        }
        const Option* option = FindOption(name);
        // An option that takes no value is known only when written alone.
        if (option == nullptr || (option->argument == nullptr && value))
            throw UsageError{"Unknown option \"" + arg + "\"; see --help."};
        // A missing value is taken from the next argument whatever it looks like. So "-o -" writes
        // to standard output, and "--text --fit" uses "--fit" as the text. At the end of argv it
        // throws.
        if (option->argument != nullptr && !value) {
            if (i + 1 >= argc)
                throw UsageError{"The option " + name + " needs a value; see --help."};
            // Advancing i consumes the value, so it is never taken as a picture.
            value = argv[++i];
        }
        // An option without an argument gets an empty string. An option given twice runs its
        // parser again, so for most options the last one wins.
        option->parse(a, name, value.value_or(std::string()));
        // Once a parser sets a.finished, the rest of argv is not read and none of the checks below
        // run.
        if (a.finished)
            return std::nullopt;
    }
    // These checks of combinations run once every argument is in, so the order on the line never
    // matters; the first that fails decides the message.
    if (a.text && a.textFile)
        throw UsageError{"Give the text either with --text or with --text-file, not both."};
    // given[kCharsSetting] is set by -w as well as by --chars, so "--size 80x24 -w 40" is refused
    // here too.
    if (a.box && (a.rows || a.fit || a.given[kCharsSetting]))
        throw UsageError{"Give the size either with --size or with --width, --chars, --height and "
                         "--fit, not both."};
    // Only --text is checked for emptiness and UTF-8 here; a text file's content is not read at
    // this point.
    if (a.text && a.text->empty())
        throw UsageError{"The text is empty; there is nothing to paint the picture with."};
    if (a.text && !utf8::IsValid(*a.text))
        throw UsageError{"The text must be UTF-8."};
    // A lone "-" picture reads standard input. Two of them, or one with "--text-file -", would
    // compete for the same stream.
    if (std::count(a.pictures.begin(), a.pictures.end(), "-") > 1)
        throw UsageError{"Standard input can be read only once."};
    const bool pictureFromStdin =
        std::find(a.pictures.begin(), a.pictures.end(), "-") != a.pictures.end();
    if (pictureFromStdin && a.textFile && *a.textFile == "-")
        throw UsageError{"Standard input can hold the picture or the text, not both."};
    if (a.textFile && *a.textFile == "-" && a.pictures.size() > 1)
        throw UsageError{"Several pictures cannot share a text read from standard input."};
    // -o and -O choose different destinations and are refused together whatever their order.
    if (a.output && a.outputDir)
        throw UsageError{"Give either -o for one page or -O for a folder of pages, not both."};
    // --landscape and --dpi mean nothing without --paper; when both are given, the message names
    // --landscape.
    if ((a.landscape || a.dpi) && !a.paper)
        throw UsageError{std::string(a.landscape ? "--landscape" : "--dpi") +
                         " is for a sheet of paper; give its size with --paper too."};
    // Any scale but 1 with --paper is refused, so "--scale 1 --paper A4" still passes, 1 being the
    // default.
    if (a.paper && a.choice.scale != 1)
        throw UsageError{"Give either --scale or --paper, not both: the sheet sets the "
                         "picture's size."};
    // -o names one file, so two or more pictures with it are refused; a single picture with -O is
    // allowed.
    if (a.output && a.pictures.size() > 1)
        throw UsageError{"-o names one page; for several pictures give a folder with -O."};
    return a;
}

} // namespace cli
