#include "app/PageFiles.h"

#include "core/output/CellGrid.h"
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
    std::string e = extension;
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const auto& [known, format] : kSaveExtensions) {
        if (e == known)
            return format;
    }
    if (!e.empty())
        return std::nullopt;
    constexpr std::array<SaveFormat, 5> kByFilter{
        SaveFormat::Page, SaveFormat::Png, SaveFormat::Svg, SaveFormat::Text, SaveFormat::Pdf};
    return filterIndex >= 1 && filterIndex <= kByFilter.size() ? kByFilter[filterIndex - 1]
                                                               : SaveFormat::Page;
}

std::string UnknownSaveExtension(const std::string& name, const std::string& extension)
{
    std::string known;
    for (size_t i = 0; i < kSaveExtensions.size(); ++i) {
        if (i > 0)
            known += i + 1 == kSaveExtensions.size() ? " or " : ", ";
        known += std::string(".") + kSaveExtensions[i].first;
    }
    return "\"" + name + "\" is not saved: the art can be saved as " + known + ", not as ." +
           extension + ".";
}

bool SaveArt(const std::string& path, SaveFormat format, const CxImage& picture,
             const ConversionSettings& settings, std::span<const FileId> inputs, std::string& error)
{
    CStringSink bytes;
    std::unique_ptr<CCellWriter> writer;
    if (format == SaveFormat::Png)
        writer = std::make_unique<CPngWriter>(bytes, settings);
    else if (format == SaveFormat::Svg)
        writer = std::make_unique<CSvgWriter>(bytes, settings);
    else if (format == SaveFormat::Pdf)
        writer = std::make_unique<CPdfWriter>(bytes, settings);
    else
        writer = std::make_unique<CPlainTextWriter>(bytes, TerminalCellColumns(settings.text));
    CImageRowSource rows(picture);
    return WriteCellGrid(rows, settings, *writer, &error) &&
           WriteWholeFile(path, bytes.Bytes(), &error, inputs);
}
