/*
 * Checks the settings and the picture, works out the grid of sampled rows and columns, and streams
 * each row's characters and colours to a writer. The user's text is cut into cells and repeated
 * across the whole grid. When the colour stage needs levels from the whole picture, every sample
 * is gathered before any row is coloured; otherwise rows are coloured as the source delivers them.
 * WriteCellGrid turns each failure, thrown or returned, into one sentence for the user.
 */
#include "core/output/CellGrid.h"

#include "core/colour/ColourStage.h"
#include "core/page/PageBuilder.h"

#include <new>
#include <optional>
#include <vector>

namespace {

// Blanks and tabs take no cell when the text skips them; line breaks do.
bool IsSkippedBlank(std::string_view ch)
{
    // The third is the full-width ideographic space.
    return ch == " " || ch == "\t" || ch == "\u3000";
}

bool Sample(CRowSource& source, const ConversionSettings& settings, CCellWriter& writer,
            size_t maxRows, std::string& error)
{
    if (settings.text.empty()) {
        error = "There is no text to paint the picture with.";
        return false;
    }
    // The negated test also rejects a NaN aspect factor.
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
    // 0 means no limit; with a limit of 400, a picture giving 500 rows fails here, before any
    // sampling.
    if (maxRows != 0 && g.rows.size() > maxRows) {
        error = "The picture gives " + std::to_string(g.rows.size()) +
                " rows of text at these settings, more than the limit of " +
                std::to_string(maxRows) + ".";
        return false;
    }
    // The stream never runs dry: past its end the text simply goes on
    // repeating, so cell i always shows character i mod length.
    std::vector<std::string_view> text = TextCells(settings.text);
    if (settings.colour.skipSpaces) {
        // Skipped blanks leave the cycle itself, so the repeat length shrinks rather than leaving
        // gaps in the grid.
        std::erase_if(text, IsSkippedBlank);
        if (text.empty()) {
            error = "The text is only blanks and tabs, and spaces are skipped: there is nothing "
                    "to paint the picture with.";
            return false;
        }
    }
    const size_t columns = g.columns.size();
    std::vector<std::string_view> chars(columns);
    std::optional<std::string> writeError;
    CColourStage stage(settings.colour, settings.backgroundColour);
    CColourStage::Row coloured;
    auto handRow = [&](size_t index, const BYTE* bgr) {
        // Row i starts at cell i × columns of the endless text: with 7 text cells and 10 columns,
        // row 2 starts at 20 mod 7 = 6.
        size_t next = index * columns % text.size();
        for (std::string_view& c : chars) {
            c = text[next];
            next = next + 1 == text.size() ? 0 : next + 1;
        }
        try {
            if (stage.PassesThrough()) {
                writer.Row({index, {bgr, columns * 3}, chars});
            } else {
                stage.Colour(bgr, chars, coloured);
                writer.Row({index, coloured.ink, chars, coloured.background, coloured.target,
                            coloured.coverage});
            }
        } catch (const OutputError& e) {
            // handRow runs inside the source's sampling, so a write failure is kept and false is
            // returned to stop the source, rather than thrown through it.
            writeError = e.what();
            return false;
        }
        return true;
    };
    writer.Begin({g.rows.size(), columns});
    bool sampled = false;
    if (stage.NeedsAllSamples()) {
        // Levels come from the whole picture, so its samples (a few bytes
        // a cell) are gathered before any row is coloured.
        std::vector<BYTE> all;
        sampled = source.Sample(g.rows, g.columns, all, error);
        if (sampled) {
            stage.SetLevelsFrom(all);
            for (size_t i = 0; i < g.rows.size() && sampled; ++i)
                sampled = handRow(i, all.data() + i * columns * 3);
        }
    } else {
        sampled = source.SampleRows(g.rows, g.columns, handRow, error);
    }
    // A writer's sentence takes precedence over whatever the source put in error.
    if (writeError)
        error = *writeError;
    // On failure End is never called.
    if (!sampled)
        return false;
    writer.End();
    return true;
}

} // namespace

// Exceptions from the writer and running out of memory become sentences too; *error is written
// only on failure, and error may be null.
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
