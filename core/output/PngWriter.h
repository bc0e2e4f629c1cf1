#pragma once

#include "core/ConversionSettings.h"
#include "core/output/ArtLayout.h"
#include "core/output/CellWriter.h"
#include "core/output/PrintPage.h"

#include <cstddef>
#include <optional>

// The art as a PNG picture, as the preview shows it: the rows laid out by
// CArtLayout and painted at `scale` device pixels a layout pixel. The picture
// is painted and compressed a band of pixel rows at a time, so what it holds
// is a band, whatever the picture's size; its size is checked before any of
// it is painted.
class CPngWriter : public CCellWriter
{
public:
    CPngWriter(CByteSink& sink, const ConversionSettings& settings, int scale = 1);

    void Begin(const CellGridSize& size) override;
    void Row(const CellRow& row) override;
    void End() override;

    static constexpr int kMaxScale = 4;
    // The largest side of a picture this writer makes, in pixels.
    static constexpr int kMaxSide = 32767;
    // About how many bytes of painted pixels a band holds.
    static constexpr size_t kBandBytes = 16 << 20;

    // A band of this many bytes instead (a band is at least one pixel row).
    void SetBandBytes(size_t bytes) { m_bandBytes = bytes; }
    // The picture is the sheet at its resolution, written in the PNG so that
    // it prints at its size; the art fills it inside the margin, whatever
    // the scale.
    void SetSheet(const PrintPage& sheet) { m_sheet = sheet; }

private:
    void CheckSize(long long width, long long height) const;
    void DrawBands(int width, int height, const ArtPlacement& placed);

    CByteSink& m_sink;
    CArtLayout m_layout;
    int m_scale;
    size_t m_bandBytes = kBandBytes;
    long long m_height = 0; // pixels, once Begin knows the rows
    std::optional<PrintPage> m_sheet;
};
