/*
 * Builds and writes what a conversion produces: the preview page and the art that Save writes. A
 * preview page comes from BuildPage, or from CModernPageWriter when NeedsModernPage says the look
 * needs it. Saved art goes through a PNG, SVG, PDF or plain-text cell writer that WriteCellGrid
 * fills into an in-memory sink. MeasureLook rewrites the settings in place (cell size, exactLine,
 * aspectFactor, coverage), so every page or art built from those settings afterwards follows its
 * measures. Each failure comes back as a sentence in an error or message string.
 */
#include "app/PageFiles.h"

#include "core/colour/GlyphMeasure.h"
#include "core/output/CellGrid.h"
#include "core/output/ModernPageWriter.h"
#include "core/output/PdfWriter.h"
#include "core/output/PlainTextWriter.h"
#include "core/output/PngWriter.h"
#include "core/output/StringSink.h"
#include "core/output/SvgWriter.h"
#include "core/page/DataFolder.h"
#include "core/page/PageBuilder.h"
#include "core/picture/CxImage.h"
#include "core/sampling/ImageRowSource.h"

#include <array>
#include <cctype>
#include <memory>
#include <utility>

std::string FileNotFolder(const std::string& path)
{
    return "\"" + path + "\" is a file, not a folder.";
}

// Counts rows with the same width, height, charsPerLine and aspectFactor that the page uses;
// exactly kMaxPageRows rows is still allowed.
std::string PageTooLong(CRowSource& source, const ConversionSettings& settings)
{
    const size_t rows = ComputePageGeometry(source.GetWidth(), source.GetHeight(),
                                            settings.charsPerLine, settings.aspectFactor)
                            .rows.size();
    if (rows <= kMaxPageRows)
        return {};
    return "This picture would make a page of " + std::to_string(rows) +
           " rows; a page can have at most " + std::to_string(kMaxPageRows) +
           ". Crop the picture, or use fewer characters per line.";
}

bool NeedsModernPage(const ColourSettings& look)
{
    return look.tint > 0 || look.grid == GridMode::Fixed || look.bold || look.transparent;
}

void MeasureLook(ConversionSettings& settings)
{
    ColourSettings& look = settings.colour;
    if (look.grid == GridMode::Fixed) {
        const CellMetrics cell = MeasureFixedCell(settings);
        look.cellWidth = cell.cellWidth;
        look.lineHeight = cell.lineHeight;
        settings.exactLine = true;
        // The start value of the --aspect slider's range, turned into a factor, serves as the
        // point where cells of the measured shape keep the picture's proportions.
        constexpr SettingRange kAspect = kSliderSettings[SliderSettingIndex("--aspect")].range;
        const double middle = ConversionSettings::AspectFactor(kAspect.StartValue());
        // Zero or negative measures would zero the factor or divide by zero. Example: an 8 by 16
        // cell gives 0.5; with a middle of 0.5 the factor stays as it was, and with 1.0 it is
        // halved.
        if (cell.cellWidth > 0 && cell.lineHeight > 0)
            settings.aspectFactor *= cell.cellWidth / cell.lineHeight / middle;
    }
    // Coverage is measured only for Exact ink; other ink modes leave it as it was.
    if (look.ink == InkMode::Exact)
        look.coverage = MeasureCoverage(settings);
}

std::optional<std::string> BuildLookPage(CRowSource& source, const ConversionSettings& settings,
                                         const std::string& imageName,
                                         const std::string& pageTemplate,
                                         const std::string& footerLink, std::string& error)
{
    if (!NeedsModernPage(settings.colour))
        return BuildPage(source, settings, imageName, pageTemplate, footerLink, &error);
    CStringSink page;
    CModernPageWriter writer(page, settings, imageName, false);
    if (!WriteCellGrid(source, settings, writer, &error))
        return std::nullopt;
    return std::move(page.Bytes());
}

bool WritePreviewPage(const std::string& path, const std::string& folder, const std::string& page,
                      std::string& message)
{
    std::string why;
    // Rewritten at every conversion and made again from the settings: a
    // crash may lose it.
    if (WriteOwnFile(path, ToCrLf(page), &why, {.keepOnCrash = false}))
        return true;
    // "Not a directory" about a page's path does not tell which name is wrong.
    if (const std::string squatter = FileInPlaceOfFolder(folder); !squatter.empty())
        why = FileNotFolder(squatter);
    message = "The page cannot be written to the data folder " + folder + ". " + why;
    return false;
}

namespace {

// This order also sets the order of the list in UnknownSaveExtension's sentence.
constexpr std::array<std::pair<const char*, SaveFormat>, 6> kSaveExtensions{{
    {"html", SaveFormat::Page},
    {"htm", SaveFormat::Page},
    {"png", SaveFormat::Png},
    {"svg", SaveFormat::Svg},
    {"txt", SaveFormat::Text},
    {"pdf", SaveFormat::Pdf},
}};

} // namespace

std::optional<SaveFormat> SaveFormatFor(const std::string& extension, DWORD filterIndex)
{
    // Lowercases the extension so "PNG" matches "png"; the unsigned char cast keeps tolower
    // defined for bytes above 127.
    std::string e = extension;
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [known, format] : kSaveExtensions) {
        if (e == known)
            return format;
    }
    // A typed extension that is not in the table is refused outright; only an empty one falls back
    // to the dialog's choice.
    if (!e.empty())
        return std::nullopt;
    // Follows kSaveFilter's order, counted from 1: filterIndex 3 gives kByFilter[2], Svg. Index 0
    // or anything above 5 gives Page.
    constexpr std::array<SaveFormat, 5> kByFilter{
        SaveFormat::Page, SaveFormat::Png, SaveFormat::Svg, SaveFormat::Text, SaveFormat::Pdf};
    return filterIndex >= 1 && filterIndex <= kByFilter.size() ? kByFilter[filterIndex - 1]
                                                               : SaveFormat::Page;
}

std::string UnknownSaveExtension(const std::string& name, const std::string& extension)
{
    std::string known;
    // Builds ".html, .htm, .png, .svg, .txt or .pdf": commas between entries, "or" before the
    // last.
    for (size_t i = 0; i < kSaveExtensions.size(); ++i) {
        if (i > 0)
            known += i + 1 == kSaveExtensions.size() ? " or " : ", ";
        known += std::string(".") + kSaveExtensions[i].first;
    }
    return "\"" + name + "\" is not saved: the art can be saved as " + known + ", not as ." +
           extension + ".";
}

std::optional<std::string> ArtBytes(SaveFormat format, const CxImage& picture,
                                    const ConversionSettings& settings, SampleMode sample,
                                    std::string& error)
{
    CStringSink bytes;
    std::unique_ptr<CCellWriter> writer;
    // Any format other than Png, Svg or Pdf gets the plain-text writer, Page included.
    if (format == SaveFormat::Png)
        writer = std::make_unique<CPngWriter>(bytes, settings);
    else if (format == SaveFormat::Svg)
        writer = std::make_unique<CSvgWriter>(bytes, settings);
    else if (format == SaveFormat::Pdf)
        writer = std::make_unique<CPdfWriter>(bytes, settings);
    else
        writer = std::make_unique<CPlainTextWriter>(bytes, TerminalCellColumns(settings.text));
    // Samples the decoded picture in memory rather than reading its file again.
    CImageRowSource rows(picture, sample);
    if (!WriteCellGrid(rows, settings, *writer, &error))
        return std::nullopt;
    return std::move(bytes.Bytes());
}

bool SaveArt(const std::string& path, SaveFormat format, const CxImage& picture,
             const ConversionSettings& settings, SampleMode sample, std::span<const FileId> inputs,
             std::string& error)
{
    const std::optional<std::string> bytes = ArtBytes(format, picture, settings, sample, error);
    // The file is written only when the bytes were made, and WriteWholeFile is given the inputs it
    // must not write onto.
    return bytes && WriteWholeFile(path, *bytes, &error, inputs);
}
