/*
 * Turns the parsed arguments into the plan every picture of the run shares, then carries each
 * picture's result to where it goes. MakePlan settles the format first, then checks the other
 * options against it and trims the colour settings to what that format can carry; for terminal
 * text it also chooses a colour depth and may ask the terminal for its size. Deliver sends one
 * result to a file, a spool or standard output. PagesInFolder names each picture's page in the -O
 * folder with ExpandName and marks those that would overwrite an earlier page or an input.
 */
#include "OutputPlan.h"

#include "DescriptorSink.h"
#include "Messages.h"
#include "SpoolSink.h"
#include "core/output/StringSink.h"
#include "core/terminal/TerminalInfo.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <unistd.h>

namespace cli {

namespace {

// The first of standard output, error and input that is a terminal, or -1.
int TerminalDescriptor()
{
    // Standard output comes first because terminal text goes there; standard error and input are
    // tried so that a size can still be asked when standard output is redirected, as --fit allows.
    for (int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
        if (::isatty(fd))
            return fd;
    }
    return -1;
}

} // namespace

Plan MakePlan(const Arguments& a)
{
    Plan p;
    // Standard output is the destination only without -O and with no output name, or with "-".
    const bool toStdout = !a.outputDir && (!a.output || *a.output == "-");
    p.toTerminal = toStdout && ::isatty(STDOUT_FILENO);
    p.output = a.choice;
    // The format comes from --format, then the output file's extension, then ANSI for a terminal;
    // otherwise a.choice's own format stands.
    if (a.format)
        p.output.format = *a.format;
    else if (a.output && *a.output != "-") {
        const std::string extension = OutputChoice::ExtensionOfFile(*a.output);
        const std::optional<OutputFormat> named = OutputChoice::FormatOfFile(*a.output);
        // A name the format does not follow from would be a page under a wrong name.
        if (!extension.empty() && !named)
            throw UsageError{"The output file \"" + *a.output + "\" ends in ." + extension +
                             ", which is no format this program writes: name it " +
                             OutputChoice::KnownExtensions() + ", or give --format."};
        // A name with no extension at all, such as "out", gets HTML; "out.svg" gets SVG.
        p.output.format = named.value_or(OutputFormat::Html);
    } else if (p.toTerminal && !a.choice.modernHtml && !a.choice.fragment)
        p.output.format = OutputFormat::Ansi;
    p.ansi = p.output.format == OutputFormat::Ansi;
    // The pattern is expanded with "a" for both {stem} and {file}, so only an extension the
    // pattern writes literally survives: "{stem}.jpg" gives "a.jpg" and is refused, while
    // "{stem}.{ext}" for PNG gives "a.png" and passes.
    if (a.outputDir && !a.format) {
        // The extension a --name pattern writes itself, {file}'s aside.
        const std::string extension = OutputChoice::ExtensionOfFile(
            ExpandName(a.nameTemplate, "a", p.output.Extension(), "a"));
        // The "a." prefix makes FormatOfFile judge the extension alone.
        if (!extension.empty() && !OutputChoice::FormatOfFile("a." + extension))
            throw UsageError{"--name \"" + a.nameTemplate + "\" ends the pages' names in ." +
                             extension + ", which is no format this program writes: use {ext}, " +
                             OutputChoice::KnownExtensions() + ", or give --format."};
    }
    if (a.paper) {
        if (p.output.format != OutputFormat::Pdf && p.output.format != OutputFormat::Png)
            throw UsageError{"--paper makes a PDF or a PNG; add --format pdf or png, or name "
                             "the output .pdf or .png."};
        // Without --dpi, the sheet gets PrintPage::kDefaultDpi.
        p.output.paper = a.landscape ? a.paper->Landscape() : *a.paper;
        p.output.paper->dpi = a.dpi.value_or(PrintPage::kDefaultDpi);
    }
    // Terminal peers tint their cells; a terminal gets the mosaic unless told.
    p.colour = a.colour.Resolve(p.ansi && p.toTerminal ? Style::Mosaic : Style::Classic, p.sample);
    p.colour.transparent = a.transparent;
    // The template page cannot show a tint or transparency, so these are refused rather than
    // dropped; its cells flow and are never bold.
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
        // Plain text carries no colour, so every colour setting returns to its default except
        // skipSpaces.
        const bool skipSpaces = p.colour.skipSpaces;
        p.colour = ColourSettings();
        p.colour.skipSpaces = skipSpaces;
    } else if (p.ansi) {
        // A terminal's cells are all as wide already, and its background its own.
        p.colour.grid = GridMode::Flow;
        p.colour.transparent = false;
        p.output.terminal.bold = p.colour.bold;
    }
    // Everything below concerns terminal text only.
    if (!p.ansi)
        return p;
    // An explicit --colours wins; otherwise the depth is guessed from the process environment and
    // from whether output goes to a terminal.
    p.output.terminal.depth =
        a.colours.value_or(AutoColourDepth(ColourEnvironment::FromProcess(), p.toTerminal));
    p.output.terminal.background = a.background;
    // --fit needs the terminal's size even when writing to a file; the size comes from the first
    // terminal descriptor, with COLUMNS and LINES passed along as well.
    if (p.toTerminal || a.fit) {
        const TerminalSize size =
            QueryTerminalSize(TerminalDescriptor(), std::getenv("COLUMNS"), std::getenv("LINES"));
        p.terminalColumns = size.columns;
        p.cellAspect = size.cellAspect;
        // The width follows the terminal only when the character count was not given.
        p.fitTerminalWidth = !a.given[kCharsSetting];
        // A line is kept for the prompt that follows.
        if (a.fit)
            p.terminalRows = std::max(1, size.rows - 1);
    }
    return p;
}

// For a file or standard output, the writer runs into a descriptor sink. produce returns 0 on
// success, the sink's error code when it kept one, and -1 when the writer gave its own sentence in
// `why`; a spool needs no descriptor and reports only through `why`.
void Deliver(const Destination& to, const ResultWriter& write, std::span<const FileId> inputs)
{
    std::string error;
    auto produce = [&](int fd, std::string& why) {
        CDescriptorSink descriptor(fd);
        if (write(descriptor, why))
            return 0;
        return descriptor.Error() != 0 ? descriptor.Error() : -1;
    };
    if (to.file) {
        // The file goes through WriteFileFrom with the run's inputs, so the page is never written
        // over one of them.
        if (!WriteFileFrom(*to.file, produce, &error, inputs, to.durability))
            throw Failure{error};
    } else if (to.spool) {
        if (!write(*to.spool, error))
            throw Failure{error};
    } else if (const int err = produce(STDOUT_FILENO, error); err != 0) {
        // A positive code becomes the system's text for it; -1 passes on the writer's sentence.
        throw Failure{err > 0 ? std::string("The result could not be written to standard "
                                            "output: ") +
                                    std::strerror(err) + "."
                              : error};
    }
}

void WriteToStandardOutput(const std::string& bytes)
{
    // The flush makes buffered bytes reach the descriptor now, so a failure shows up here rather
    // than at exit.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() ||
        std::fflush(stdout) != 0)
        throw Failure{std::string("The result could not be written to standard output: ") +
                      std::strerror(errno) + "."};
}

// The pattern is scanned once from left to right, and replaced text is never scanned again, so a
// stem that contains "{ext}" stays as written. Anything that is not one of the three placeholders
// is copied byte by byte. For example, "{stem}.{ext}" with stem "cat" and ext "png" gives
// "cat.png".
std::string ExpandName(const std::string& pattern, const std::string& stem, const std::string& ext,
                       const std::string& file)
{
    std::string out;
    for (size_t i = 0; i < pattern.size();) {
        // compare with fewer than 6 bytes left compares only those, so no read goes past the end.
        if (pattern.compare(i, 6, "{stem}") == 0) {
            out += stem;
            i += 6;
        } else if (pattern.compare(i, 6, "{file}") == 0) {
            out += file;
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

std::vector<FolderPage> PagesInFolder(const Arguments& a, const Plan& p)
{
    const size_t count = a.pictures.size();
    std::vector<FolderPage> pages(count);
    std::error_code ec;
    // The error code is only used for the message: success is judged by is_directory afterwards,
    // so a folder that already exists is fine.
    std::filesystem::create_directories(*a.outputDir, ec);
    if (!std::filesystem::is_directory(*a.outputDir))
        throw Failure{"The folder \"" + *a.outputDir + "\" cannot be made: " +
                      (ec ? ec.message() : std::string("a file has that name")) + "."};
    const std::string ext = p.output.Extension();
    // Every input of the run, by the file it is: no page may replace one.
    std::vector<std::pair<FileId, std::string>> inputs;
    for (const std::string& picture : a.pictures) {
        if (picture == "-")
            continue;
        if (const std::optional<FileId> id = FileIdOf(picture))
            inputs.emplace_back(*id, picture);
    }
    if (a.textFile && *a.textFile != "-") {
        if (const std::optional<FileId> id = FileIdOf(*a.textFile))
            inputs.emplace_back(*id, *a.textFile);
    }
    for (size_t i = 0; i < count; ++i) {
        const bool standardInput = a.pictures[i] == "-";
        const std::filesystem::path name(a.pictures[i]);
        // A picture from standard input is named "stdin" for both {stem} and {file}.
        const std::string stem = standardInput ? std::string("stdin") : name.stem().string();
        const std::string file = standardInput ? std::string("stdin") : name.filename().string();
        pages[i].path =
            (std::filesystem::path(*a.outputDir) / ExpandName(a.nameTemplate, stem, ext, file))
                .string();
        // Only earlier pages without a clash count, because those are the ones actually written;
        // with "{stem}.{ext}", "a/cat.png" and "b/cat.jpg" both give "cat.png", and the second is
        // marked.
        for (size_t k = 0; k < i; ++k) {
            if (pages[k].path == pages[i].path && !pages[k].clash) {
                pages[i].clash = "its page \"" + pages[i].path +
                                 "\" would replace the one made of \"" + a.pictures[k] + "\".";
                break;
            }
        }
        const std::optional<FileId> target = FileIdOf(pages[i].path);
        // The first clash found is kept, so a page that repeats an earlier one keeps that message.
        for (const auto& [id, input] : inputs) {
            if (!pages[i].clash && target && *target == id)
                pages[i].clash = "its page \"" + pages[i].path + "\" would replace \"" + input +
                                 "\", an input of this run. Name the pages with --name "
                                 "'{file}.{ext}' to keep each picture's whole name.";
        }
    }
    return pages;
}

} // namespace cli
