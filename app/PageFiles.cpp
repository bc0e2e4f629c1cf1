#include "app/PageFiles.h"

#include "core/output/CellGrid.h"
#include "core/output/PlainTextWriter.h"
#include "core/output/StringSink.h"
#include "core/output/TextEngine.h"
#include "core/page/DataFolder.h"
#include "core/page/PageBuilder.h"
#include "core/picture/CxImage.h"
#include "core/sampling/ImageRowSource.h"

#include <array>
#include <cctype>
#include <memory>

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

SaveFormat SaveFormatFor(const std::string& extension, DWORD filterIndex)
{
    std::string e = extension;
    for (char& c : e)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (e == "html" || e == "htm")
        return SaveFormat::Page;
    if (e == "png")
        return SaveFormat::Png;
    if (e == "svg")
        return SaveFormat::Svg;
    if (e == "txt")
        return SaveFormat::Text;
    constexpr std::array<SaveFormat, 4> kByFilter{SaveFormat::Page, SaveFormat::Png,
                                                  SaveFormat::Svg, SaveFormat::Text};
    return filterIndex >= 1 && filterIndex <= kByFilter.size() ? kByFilter[filterIndex - 1]
                                                               : SaveFormat::Page;
}

bool SaveArt(const std::string& path, SaveFormat format, const CxImage& picture,
             const ConversionSettings& settings, std::span<const FileId> inputs, std::string& error)
{
    CStringSink bytes;
    std::unique_ptr<CCellWriter> writer;
    if (format == SaveFormat::Png || format == SaveFormat::Svg) {
        writer =
            CTextEngine::MakeWriter(format == SaveFormat::Png ? DrawnFormat::Png : DrawnFormat::Svg,
                                    bytes, settings, {}, error);
        if (!writer)
            return false;
    } else {
        writer = std::make_unique<CPlainTextWriter>(bytes, TerminalCellColumns(settings.text));
    }
    CImageRowSource rows(picture);
    return WriteCellGrid(rows, settings, *writer, &error) &&
           WriteWholeFile(path, bytes.Bytes(), &error, inputs);
}
