#include "core/output/CellGrid.h"

#include "core/page/PageBuilder.h"

#include <new>
#include <optional>
#include <vector>

namespace {

bool Sample(CRowSource& source, const ConversionSettings& settings, CCellWriter& writer,
            size_t maxRows, std::string& error)
{
    if (settings.text.empty()) {
        error = "There is no text to paint the picture with.";
        return false;
    }
    if (settings.charsPerLine <= 0 || !(settings.aspectFactor > 0.0)) {
        error = "The conversion settings are out of range.";
        return false;
    }
    const DWORD width = source.GetWidth();
    const DWORD height = source.GetHeight();
    if (width == 0 || height == 0) {
        error = "There is no picture to convert.";
        return false;
    }
    const PageGeometry g = ComputePageGeometry(width, height, settings.charsPerLine,
                                               settings.aspectFactor, settings.exactLine);
    if (g.stalled) {
        error = "The picture is too tall to be turned into a page at these settings.";
        return false;
    }
    if (maxRows != 0 && g.rows.size() > maxRows) {
        error = "The picture gives " + std::to_string(g.rows.size()) +
                " rows of text at these settings, more than the limit of " +
                std::to_string(maxRows) + ".";
        return false;
    }
    // The stream never runs dry: past its end the text simply goes on
    // repeating, so cell i always shows character i mod length.
    const std::vector<std::string_view> text = TextCells(settings.text);
    const size_t columns = g.columns.size();
    std::vector<std::string_view> chars(columns);
    std::optional<std::string> writeError;
    writer.Begin({g.rows.size(), columns});
    const bool sampled = source.SampleRows(
        g.rows, g.columns,
        [&](size_t index, const BYTE* bgr) {
            size_t next = index * columns % text.size();
            for (std::string_view& c : chars) {
                c = text[next];
                next = next + 1 == text.size() ? 0 : next + 1;
            }
            try {
                writer.Row({index, {bgr, columns * 3}, chars});
            } catch (const OutputError& e) {
                writeError = e.what();
                return false;
            }
            return true;
        },
        error);
    if (writeError)
        error = *writeError;
    if (!sampled)
        return false;
    writer.End();
    return true;
}

} // namespace

bool WriteCellGrid(CRowSource& source, const ConversionSettings& settings, CCellWriter& writer,
                   std::string* error, size_t maxRows)
{
    std::string why;
    bool ok = false;
    try {
        ok = Sample(source, settings, writer, maxRows, why);
    } catch (const OutputError& e) {
        why = e.what();
    } catch (const std::bad_alloc&) {
        why = "There is not enough memory to convert this picture.";
    }
    if (!ok && error != nullptr)
        *error = std::move(why);
    return ok;
}
