#include "Conversion.h"

#include "FramePlayer.h"
#include "Messages.h"
#include "TextFile.h"
#include "core/output/AnimationWriter.h"
#include "core/output/AnsiTextWriter.h"
#include "core/output/CellGrid.h"
#include "core/output/CrLfSink.h"
#include "core/output/StringSink.h"
#include "core/output/TextEngine.h"
#include "core/page/DataFolder.h"
#include "core/page/PageBuilder.h"
#include "core/picture/PictureFrames.h"
#include "core/sampling/GridFit.h"
#include "core/sampling/StreamingRowSource.h"
#include "res/EmbeddedResources.h"
#include "res/ResourceIds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include <sys/stat.h>
#include <unistd.h>

namespace cli {

namespace {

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

// The most characters per line the sheet holds at the face's size, a layout
// pixel being 1/96 inch, with no more rows than fit it or --max-rows allows.
// `cell` is a row's width a character and the line height.
int CharsForSheet(const Arguments& a, const PrintPage& sheet, DWORD width, DWORD height,
                  const ConversionSettings& settings, const CellMetrics& cell, bool fixed)
{
    constexpr double kPerInch = PrintPage::kLayoutPixelsPerInch;
    const double roomWidth = sheet.Width(kPerInch) - 2 * sheet.Margin(kPerInch);
    const double roomHeight = sheet.Height(kPerInch) - 2 * sheet.Margin(kPerInch);
    int chars = std::clamp(static_cast<int>(roomWidth / cell.cellWidth), 1, kMaxCells);
    int rows = std::max(1, static_cast<int>(roomHeight / std::max(1, cell.lineHeight)));
    if (a.maxRows > 0)
        rows = static_cast<int>(std::min<size_t>(static_cast<size_t>(rows), a.maxRows));
    if (!fixed)
        return CharsPerLineForRows(width, height, settings.aspectFactor, chars, rows, true);
    // A fixed grid keeps the picture's proportions: its rows follow from its cells.
    const double rowsPerChar = static_cast<double>(height) * cell.cellWidth /
                               (cell.lineHeight * static_cast<double>(width));
    if (chars * rowsPerChar > rows)
        chars = std::clamp(static_cast<int>(rows / rowsPerChar), 1, kMaxCells);
    return chars;
}

} // namespace

void ConvertOne(const Arguments& a, const Plan& given, const std::string& picture,
                std::vector<FileId>& inputs, const Destination& to)
{
    Plan p = given;
    const bool pictureFromStdin = picture == "-";
    auto guard = [&](std::optional<FileId> id) {
        if (id)
            inputs.push_back(*id);
    };
    struct stat in;
    if ((pictureFromStdin || (a.textFile && *a.textFile == "-")) &&
        ::fstat(STDIN_FILENO, &in) == 0 && S_ISREG(in.st_mode))
        guard(FileIdOfDescriptor(STDIN_FILENO));

    // An animation plays on the terminal, and gives its frames to a WebP and,
    // when asked, to terminal text in a file or pipe.
    const bool onTerminal = p.ansi && p.toTerminal && to.file == nullptr && to.spool == nullptr;
    std::unique_ptr<CPictureFrames> frames;
    std::vector<unsigned char> seen; // of standard input, by the frames
    std::string framesError;
    if (!picture.empty() &&
        (p.output.format == OutputFormat::Webp || (p.ansi && (a.frames || onTerminal)))) {
        CPictureFrames::Options options;
        options.maxBytes = a.maxMemory;
        options.sinkBytesPerPixel = 0;
        frames = pictureFromStdin ? CPictureFrames::OpenStream(stdin, seen, options, framesError)
                                  : CPictureFrames::OpenFile(picture, options, framesError);
    }

    std::optional<CStreamingRowSource> source;
    std::string title;
    if (frames) {
        source.emplace(*frames);
        title = pictureFromStdin ? "stdin" : std::filesystem::path(picture).stem().string();
        if (!pictureFromStdin)
            guard(FileIdOf(picture));
    } else if (pictureFromStdin) {
        source.emplace(stdin, std::move(seen));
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
    source->SetMemoryBudget(a.maxMemory);
    std::string error;
    if (!source->Open(error))
        throw Failure{error};
    // The first frame alone is still worth showing, once it is known to be there.
    if (!frames && !framesError.empty())
        ReportFailure(picture, framesError + " Only the first frame is shown.");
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
    // A frame is drawn over the last: all of it must stay on the screen.
    if (frames && onTerminal && !a.rows && !a.box && !p.terminalRows && p.terminalLines > 1)
        p.terminalRows = p.terminalLines - 1;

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
    // A sheet decides the characters unless the size is given.
    const bool sheetSizes = p.output.paper && !a.given[kCharsSetting] && !a.rows && !a.box;
    if (sheetSizes && !fixed) {
        settings.exactLine = true;
        std::string error;
        const std::optional<CellMetrics> mean = CTextEngine::MeasureMeanCell(settings, error);
        if (!mean)
            throw Failure{error};
        settings.charsPerLine =
            CharsForSheet(a, *p.output.paper, width, height, settings, *mean, false);
    }
    if (fixed) {
        std::string error;
        const std::optional<CellMetrics> metrics = CTextEngine::MeasureFixedCell(settings, error);
        if (!metrics)
            throw Failure{error};
        const CellMetrics cell = *metrics;
        settings.colour.cellWidth = cell.cellWidth;
        settings.colour.lineHeight = cell.lineHeight;
        const double cellAspect = cell.cellWidth / cell.lineHeight;
        SizeGrid(a, p, width, height, 1, settings, cellAspect);
        if (sheetSizes)
            settings.charsPerLine =
                CharsForSheet(a, *p.output.paper, width, height, settings, cell, true);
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
        std::string error;
        settings.colour.coverage = CTextEngine::MeasureCoverage(measured, error);
        if (!settings.colour.coverage)
            throw Failure{error};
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
    if (!frames) {
        Deliver(to, write, inputs);
        return;
    }
    const size_t count = frames->FrameCount();
    const int plays = a.plays.value_or(frames->Plays());
    if (p.output.format == OutputFormat::Webp) {
        // The file plays its frames as often as the animation did.
        const size_t written = std::min<size_t>(count, a.frames.value_or(count));
        Deliver(
            to,
            [&](CByteSink& out, std::string& why) {
                std::unique_ptr<CCellWriter> made = CTextEngine::MakeWriter(
                    DrawnFormat::Webp, out, settings,
                    DrawnOptions{p.output.scale, std::nullopt, title, p.output.maxBytes}, why);
                if (!made)
                    return false;
                // The engine's WebP writer is the one drawn format that takes frames.
                CAnimationWriter& writer = static_cast<CAnimationWriter&>(*made);
                writer.ExpectFrames(written, plays);
                for (size_t i = 0; i < written; ++i) {
                    if (!frames->Next(why))
                        return false;
                    writer.SetDelay(frames->Delay());
                    if (!WriteCellGrid(*source, settings, writer, &why, a.maxRows))
                        return false;
                }
                return true;
            },
            inputs);
        return;
    }
    PlayPlan plan;
    plan.frames = plays == 0 ? 0 : count * static_cast<size_t>(plays);
    if (a.frames)
        plan.frames = plan.frames == 0 ? static_cast<size_t>(*a.frames)
                                       : std::min(plan.frames, static_cast<size_t>(*a.frames));
    plan.onTerminal = onTerminal;
    plan.terminalFd = STDOUT_FILENO;
    // On the terminal a frame is written over the one before, so only what
    // changed need be; in a file each frame is whole.
    CStringSink frameText;
    CAnsiTextWriter changes(frameText, p.output.terminal, TerminalCellColumns(settings.text));
    changes.DrawChangesOnly();
    const FrameDrawer drawChanges = [&](CByteSink& out, std::string& why) {
        if (!WriteCellGrid(*source, settings, changes, &why, a.maxRows))
            return false;
        out.Write(frameText.Bytes());
        frameText.Bytes().clear();
        return true;
    };
    Deliver(
        to,
        [&](CByteSink& out, std::string& why) {
            return PlayFrames(*frames, plan, out, onTerminal ? drawChanges : FrameDrawer(write),
                              why);
        },
        inputs);
}

} // namespace cli
