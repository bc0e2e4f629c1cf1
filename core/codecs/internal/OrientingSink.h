#pragma once

#include "core/picture/PictureSink.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace codec {

// How a stored picture is turned to stand upright: shown pixel (x, y) is
// stored pixel (x', y') with x and y swapped first when `transpose`, then x'
// mirrored when `flipX` and y' when `flipY`.
struct Turn
{
    bool transpose = false;
    bool flipX = false;
    bool flipY = false;
};

// The turn for an EXIF orientation value (1..8; anything else stands as stored).
Turn TurnFromExif(int orientation);

// The turn for a rotation by quarter turns anticlockwise followed by a
// mirroring, as picture containers state them (HEIF's irot and imir).
Turn TurnFromRotation(int quarterTurnsAnticlockwise, bool mirrorLeftRight, bool mirrorTopBottom);

// The turn an EXIF block's orientation tag asks for, with or without its
// "Exif\0\0" header (PNG and WebP store the bare TIFF structure); none
// when it has no tag. Null, with the sentence in `error`, when the EXIF
// module cannot be loaded.
std::optional<Turn> ExifTurn(std::span<const unsigned char> exif, std::string& error);

// How a library hands over a row of 8-bit pixels.
enum class Layout { Bgr, Bgra, Rgb, Rgba };

// Copies `width` pixels into the sink's row; alpha is opaque when the
// layout has none.
void PutPixels(CPictureSink::RowBuffers row, const BYTE* pixels, DWORD width, Layout layout);
// Copies a whole picture, rows `stride` bytes apart, into the rows the sink wants.
void PutRows(CPictureSink& sink, const BYTE* pixels, DWORD width, DWORD height, size_t stride,
             Layout layout);

// Takes rows as a picture file stores them and hands them to `shown`
// upright. A picture on its side gives each shown row a pixel at a time, so
// the wanted shown rows are held until Finish.
class OrientingSink : public CPictureSink
{
public:
    OrientingSink(CPictureSink& shown, Turn turn) : m_shown(shown), m_turn(turn) {}

    // For a decoder that learns the turn only from the file's header.
    void SetTurn(Turn turn) { m_turn = turn; }
    const Turn& GetTurn() const { return m_turn; }

    void SetPremultiplied(bool premultiplied) override { m_shown.SetPremultiplied(premultiplied); }
    bool Begin(DWORD width, DWORD height, bool hasAlpha, bool rowsRevisited,
               std::string& error) override;
    bool WantsRow(DWORD stored) const override;
    bool WantsColumn(DWORD stored) const override;
    RowBuffers Row(DWORD stored) override;
    void RowDone(DWORD stored) override;
    // Every stored row has been given (or skipped): the held rows are done.
    void Finish();

private:
    struct Target
    {
        DWORD top;
        DWORD storedColumn;
        RowBuffers row;
    };

    DWORD ShownLine(DWORD stored) const { return m_turn.flipY ? m_height - 1 - stored : stored; }
    size_t Scratch(DWORD stored) const;

    CPictureSink& m_shown;
    Turn m_turn;
    DWORD m_width = 0; // stored
    DWORD m_height = 0;
    bool m_revisited = false;
    RowBuffers m_current; // the shown row being filled, when not on its side
    std::vector<Target> m_targets;
    std::vector<BYTE> m_bgr; // stored rows on their way into the held shown rows
    std::vector<BYTE> m_alpha;
};

} // namespace codec
