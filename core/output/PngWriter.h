#pragma once

#include "core/ConversionSettings.h"
#include "core/output/ArtLayout.h"
#include "core/output/CellWriter.h"

// The art as a PNG picture, as the preview shows it: the rows laid out by
// CArtLayout and painted at `scale` device pixels a layout pixel.
class CPngWriter : public CCellWriter
{
public:
    CPngWriter(CByteSink& sink, const ConversionSettings& settings, int scale = 1);

    void Begin(const CellGridSize&) override {}
    void Row(const CellRow& row) override { m_layout.Add(row, true); }
    void End() override;

    static constexpr int kMaxScale = 4;
    // The largest side of a picture this writer makes, in pixels.
    static constexpr int kMaxSide = 32767;

private:
    CByteSink& m_sink;
    CArtLayout m_layout;
    int m_scale;
};
