#include "Conversion.h"

#include "Messages.h"
#include "TextFile.h"
#include "core/colour/GlyphMeasure.h"
#include "core/output/CellGrid.h"
#include "core/output/CrLfSink.h"
#include "core/page/DataFolder.h"
#include "core/page/PageBuilder.h"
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
    source->SetMemoryBudget(a.maxMemory);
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
    // A sheet decides the characters unless the size is given.
    const bool sheetSizes = p.output.paper && !a.given[kCharsSetting] && !a.rows && !a.box;
    if (sheetSizes && !fixed) {
        settings.exactLine = true;
        settings.charsPerLine = CharsForSheet(a, *p.output.paper, width, height, settings,
                                              MeasureMeanCell(settings), false);
    }
    if (fixed) {
        const CellMetrics cell = MeasureFixedCell(settings);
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
    Deliver(to, write, inputs);
}

} // namespace cli
