/*
 * Measures a face by drawing its characters with a CArtLayout built only from the face, pixel size
 * and weight. Both cell measures make a fresh layout on each call. Coverage instead goes through
 * one process-wide cache under one mutex, keyed by face, size, weight and, on a fixed grid, cell
 * width. Each cache entry keeps its layout and the profiles already measured, so each call only
 * measures characters not seen before under that key, then copies the profiles it needs into a new
 * table holding just the text's characters.
 */
#include "core/colour/GlyphMeasure.h"

#include "core/output/ArtLayout.h"
#include "core/output/PlainTextWriter.h"
#include "core/page/PageBuilder.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>

namespace {

struct Measured
{
    std::unique_ptr<CArtLayout> layout;
    std::map<std::string, CoverageProfile, std::less<>> profiles;
};

// Layouts are made for drawing; the measuring one only needs the face.
ConversionSettings FaceOnly(const ConversionSettings& settings)
{
    // Only what decides glyph shapes and advances is copied; every other setting keeps
    // ConversionSettings' defaults.
    ConversionSettings face;
    face.fontFace = settings.fontFace;
    face.fontSizePx = settings.fontSizePx;
    face.colour.bold = settings.colour.bold;
    return face;
}

} // namespace

CellMetrics MeasureFixedCell(const ConversionSettings& settings)
{
    const CArtLayout layout(FaceOnly(settings), CArtLayout::GlyphPlacement::WholePixels);
    return {layout.WidestCharacter(settings.text), layout.LineHeight()};
}

CellMetrics MeasureMeanCell(const ConversionSettings& settings)
{
    const CArtLayout layout(FaceOnly(settings), CArtLayout::GlyphPlacement::WholePixels);
    double total = 0;
    size_t count = 0;
    for (std::string_view ch : TextCells(settings.text)) {
        total += layout.Advance(CPlainTextWriter::OnOneLine(ch));
        ++count;
    }
    // An empty text gives a 1-pixel cell; otherwise the mean is held to at least 1, so advances 6,
    // 8 and 10 give 8.
    return {count == 0 ? 1.0 : std::max(1.0, total / static_cast<double>(count)),
            layout.LineHeight()};
}

std::shared_ptr<const CCoverageTable> MeasureCoverage(const ConversionSettings& settings)
{
    static std::mutex mutex;
    static std::map<std::string, Measured> cache;
    const bool fixed = settings.colour.grid == GridMode::Fixed;
    const std::lock_guard lock(mutex);
    // On a flowing grid each character is measured in its own advance, so the key leaves the cell
    // width out and every width shares one entry.
    Measured& measured = cache[settings.fontFace + '\n' + std::to_string(settings.fontSizePx) +
                               (settings.colour.bold ? "b" : "") + '\n' +
                               (fixed ? std::to_string(settings.colour.cellWidth) : "")];
    // The first call with a key builds that key's layout, which then stays with the cache for the
    // rest of the process.
    if (!measured.layout)
        measured.layout = std::make_unique<CArtLayout>(FaceOnly(settings),
                                                       CArtLayout::GlyphPlacement::WholePixels);
    const CArtLayout& layout = *measured.layout;
    // On a fixed grid, a cell width of 0 or less falls back to the widest character, as
    // CArtLayout's constructor does.
    const double cell =
        fixed ? (settings.colour.cellWidth > 0 ? settings.colour.cellWidth
                                               : layout.WidestCharacter(settings.text))
              : 0;
    auto table = std::make_shared<CCoverageTable>();
    for (std::string_view ch : TextCells(settings.text)) {
        // Drawn as a blank where a line of text has no room for it.
        const std::string_view shown = CPlainTextWriter::OnOneLine(ch);
        // Profiles are filed under the character as given but measured from the form it is drawn
        // in.
        auto it = measured.profiles.find(ch);
        if (it == measured.profiles.end())
            it = measured.profiles
                     .emplace(std::string(ch),
                              layout.Coverage(shown, fixed ? cell : layout.Advance(shown)))
                     .first;
        table->Set(std::string(ch), it->second);
    }
    return table;
}
