#pragma once

// The converter's options, one row of a table each, and the command line
// read by them.

#include "ColourChoice.h"
#include "OutputChoice.h"
#include "core/ConversionSettings.h"
#include "core/page/PageBuilder.h"
#include "core/picture/PictureDecoder.h"
#include "core/sampling/CellAverager.h"
#include "core/terminal/TerminalPalette.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cli {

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
    std::optional<PrintPage> paper;     // --paper, portrait
    bool landscape = false;
    std::optional<int> dpi;
    size_t maxRows = kMaxPageRows;
    std::uint64_t maxMemory = kDefaultMemoryBudget; // --max-memory, bytes
    std::optional<ColourDepth> colours;             // unset: auto
    ColourChoice colour;      // --style and the options that override it, --sample too
    bool transparent = false; // --background none
    bool blendAlpha = false;
    bool finished = false; // --help or --version answered; nothing to convert
};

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

// The option table, in the order --help lists it.
const std::vector<Option>& Options();

// Returns std::nullopt after --help, --version or --completions.
// Throws UsageError for a command the user must correct.
std::optional<Arguments> Parse(int argc, char** argv);

} // namespace cli
