/*
 * Turns decoded pictures upright on their way to a sink. TurnFromExif and TurnFromRotation build a
 * Turn, and OrientingSink stands between a decoder and the shown sink, which it was given with
 * that Turn. A decoder calls Begin, then WantsRow, Row and RowDone for each stored row, then
 * Finish. Without transposing, the decoder writes straight into the shown row that ShownLine
 * picks, and RowDone mirrors it in place under flipX. With transposing, each stored row lands in
 * scratch memory and is scattered as one column into every wanted shown row, and those rows are
 * handed on only in Finish.
 */
#include "core/codecs/internal/OrientingSink.h"

#include "core/codecs/internal/ExifModule.h"

#include <algorithm>
#include <cstring>

namespace codec {

// Orientation values 2 to 8 each get their own Turn; 1 and every other value fall to the
// empty-brace Turn, which leaves the picture as stored.
Turn TurnFromExif(int orientation)
{
    switch (orientation) {
    case 2:
        return {false, true, false};
    case 3:
        return {false, true, true};
    case 4:
        return {false, false, true};
    case 5:
        return {true, false, false};
    case 6:
        return {true, false, true};
    case 7:
        return {true, true, true};
    case 8:
        return {true, true, false};
    default:
        return {};
    }
}

// Example: one quarter turn with mirrorLeftRight takes the Turn of EXIF 8, which transposes, so
// the mirror lands on flipY.
Turn TurnFromRotation(int quarterTurnsAnticlockwise, bool mirrorLeftRight, bool mirrorTopBottom)
{
    // `& 3` keeps the index in 0..3 for any count, so 5 quarter turns act as 1, and -1 acts as 3.
    static const int kExifForQuarterTurns[] = {1, 8, 3, 6};
    Turn turn = TurnFromExif(kExifForQuarterTurns[quarterTurnsAnticlockwise & 3]);
    // A shown picture on its side takes its columns from stored rows.
    if (mirrorLeftRight)
        (turn.transpose ? turn.flipY : turn.flipX) ^= true;
    if (mirrorTopBottom)
        (turn.transpose ? turn.flipX : turn.flipY) ^= true;
    return turn;
}

std::optional<Turn> ExifTurn(std::span<const unsigned char> exif, std::string& error)
{
    // The EXIF reader is a loadable module; when it cannot be loaded, the caller gets no Turn and
    // a sentence in `error` rather than a guess.
    const LoadedModule loaded = LoadModule(kExifModuleFile, kExifModuleSymbol);
    if (loaded.entry == nullptr) {
        error = ModuleUnavailable("Reading a picture's EXIF orientation", "EXIF module",
                                  kExifModuleFile, loaded);
        return std::nullopt;
    }
    const auto* module = static_cast<const ExifModule*>(loaded.entry);
    return TurnFromExif(module->orientation(exif.data(), exif.size()));
}

// Copies one stored row of `width` pixels into the sink's BGR buffer and, when the sink has one,
// its alpha buffer. Rgb and Rgba swap bytes 0 and 2, and the four-byte layouts step over their
// fourth byte on the colour pass. A layout without alpha gives every alpha byte 0xFF.
void PutPixels(CPictureSink::RowBuffers row, const BYTE* pixels, DWORD width, Layout layout)
{
    const bool rgb = layout == Layout::Rgb || layout == Layout::Rgba;
    const bool alpha = layout == Layout::Bgra || layout == Layout::Rgba;
    const size_t step = alpha ? 4 : 3;
    if (layout == Layout::Bgr) {
        std::memcpy(row.bgr, pixels, static_cast<size_t>(width) * 3);
    } else {
        BYTE* out = row.bgr;
        const BYTE* in = pixels;
        for (DWORD x = 0; x < width; ++x, in += step, out += 3) {
            out[0] = in[rgb ? 2 : 0];
            out[1] = in[1];
            out[2] = in[rgb ? 0 : 2];
        }
    }
    if (row.alpha == nullptr)
        return;
    if (!alpha) {
        std::memset(row.alpha, 0xFF, width);
        return;
    }
    for (DWORD x = 0; x < width; ++x)
        row.alpha[x] = pixels[x * 4 + 3];
}

void PutRows(CPictureSink& sink, const BYTE* pixels, DWORD width, DWORD height, size_t stride,
             Layout layout)
{
    // `stride` is the byte distance between row starts, so padded rows work; a row the sink does
    // not want is neither converted nor finished.
    for (DWORD y = 0; y < height; ++y) {
        if (!sink.WantsRow(y))
            continue;
        PutPixels(sink.Row(y), pixels + static_cast<size_t>(y) * stride, width, layout);
        sink.RowDone(y);
    }
}

bool OrientingSink::Begin(DWORD width, DWORD height, bool hasAlpha, bool rowsRevisited,
                          std::string& error)
{
    m_width = width;
    m_height = height;
    m_revisited = rowsRevisited;
    const DWORD shownWidth = m_turn.transpose ? height : width;
    const DWORD shownHeight = m_turn.transpose ? width : height;
    // When transposing, each shown row is written one pixel per stored row, so the shown sink is
    // told its rows are revisited even when the decoder's are not.
    if (!m_shown.Begin(shownWidth, shownHeight, hasAlpha, rowsRevisited || m_turn.transpose, error))
        return false;
    if (!m_turn.transpose)
        return true;
    // Each wanted shown row becomes a Target: shown row `top` takes stored column `top`, counted
    // from the right edge under flipX. Its buffers are fetched once here and filled until Finish.
    for (DWORD top = 0; top < shownHeight; ++top) {
        if (m_shown.WantsRow(top))
            m_targets.push_back({top, m_turn.flipX ? width - 1 - top : top, m_shown.Row(top)});
    }
    // A decoder that comes back to its rows finds them as it left them.
    const size_t rows = rowsRevisited ? height : 1;
    // Example: 640 wide and not revisited gives 1920 BGR bytes and 640 alpha bytes, reused for
    // every stored row.
    m_bgr.resize(rows * width * 3);
    m_alpha.resize(rows * width);
    return true;
}

bool OrientingSink::WantsRow(DWORD stored) const
{
    if (!m_turn.transpose)
        return m_shown.WantsRow(ShownLine(stored));
    // Transposed, a stored row is one shown column, so it is wanted when the shown sink wants that
    // column and at least one shown row is wanted.
    return !m_targets.empty() && m_shown.WantsColumn(ShownLine(stored));
}

bool OrientingSink::WantsColumn(DWORD stored) const
{
    if (!m_turn.transpose)
        return m_shown.WantsColumn(m_turn.flipX ? m_width - 1 - stored : stored);
    // A stored column matters only if some wanted shown row is made from it; this is a linear scan
    // over the targets.
    return std::ranges::any_of(m_targets,
                               [&](const Target& t) { return t.storedColumn == stored; });
}

size_t OrientingSink::Scratch(DWORD stored) const
{
    // Pixel offset into scratch: with revisited rows each stored row has its own slot, otherwise
    // they all share slot 0.
    return m_revisited ? static_cast<size_t>(stored) * m_width : 0;
}

CPictureSink::RowBuffers OrientingSink::Row(DWORD stored)
{
    if (!m_turn.transpose)
        return m_current = m_shown.Row(ShownLine(stored));
    const size_t at = Scratch(stored);
    return {m_bgr.data() + at * 3, m_alpha.data() + at};
}

void OrientingSink::RowDone(DWORD stored)
{
    if (!m_turn.transpose) {
        const DWORD top = ShownLine(stored);
        if (m_turn.flipX) {
            const RowBuffers row = m_current;
            // Reverses the row by swapping pixels from both ends. `m_width > 0` guards a width of
            // zero, where `m_width - 1` would wrap to the largest DWORD.
            for (DWORD a = 0, b = m_width - 1; a < b && m_width > 0; ++a, --b) {
                std::swap_ranges(row.bgr + a * 3, row.bgr + a * 3 + 3, row.bgr + b * 3);
                if (row.alpha != nullptr)
                    std::swap(row.alpha[a], row.alpha[b]);
            }
        }
        m_shown.RowDone(top);
        return;
    }
    // Stored row `stored` becomes shown column x in every target, and each target takes the pixel
    // of its own stored column. No target is finished here, since each one still lacks its other
    // columns.
    const size_t at = Scratch(stored);
    const BYTE* bgr = m_bgr.data() + at * 3;
    const BYTE* alpha = m_alpha.data() + at;
    const size_t x = ShownLine(stored);
    for (const Target& t : m_targets) {
        std::memcpy(t.row.bgr + x * 3, bgr + static_cast<size_t>(t.storedColumn) * 3, 3);
        if (t.row.alpha != nullptr)
            t.row.alpha[x] = alpha[t.storedColumn];
    }
}

void OrientingSink::Finish()
{
    // Hands on the transposed shown rows, now complete, so this must follow the last RowDone.
    // Clearing the targets keeps a second call from finishing them again.
    for (const Target& t : m_targets)
        m_shown.RowDone(t.top);
    m_targets.clear();
}

} // namespace codec
