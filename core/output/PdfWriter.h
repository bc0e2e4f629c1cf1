#pragma once

#include "core/ConversionSettings.h"
#include "core/output/ArtLayout.h"
#include "core/output/CellWriter.h"
#include "core/output/PrintPage.h"

#include <optional>
#include <string>

// The art as a one-page PDF for printing: the layout of CArtLayout drawn
// through cairo as vector shapes and real text (the face embedded as a
// subset, so the letters can be selected and searched), each cell's tint a
// filled rectangle under its letter. It is drawn a band of rows at a time,
// each band a form on the one page, so what it holds does not grow with the
// page beyond the rows' layout and the finished PDF. The art is centred on the sheet inside
// its margin; without a sheet the page is the art's size at a browser's
// 96 pixels an inch, with the margin round it.
class CPdfWriter : public CCellWriter
{
public:
    CPdfWriter(CByteSink& sink, const ConversionSettings& settings,
               std::optional<PrintPage> sheet = std::nullopt, std::string title = {});

    void Begin(const CellGridSize&) override {}
    void Row(const CellRow& row) override { m_layout.Add(row); }
    void End() override;

    static constexpr double kPointsPerInch = 72;
    // About how many runs of letters are drawn before cairo lets them go.
    static constexpr size_t kBandRuns = 5000;
    void SetBandRuns(size_t runs) { m_bandRuns = runs; }

private:
    CByteSink& m_sink;
    CArtLayout m_layout;
    std::optional<PrintPage> m_sheet;
    std::string m_title;
    size_t m_bandRuns = kBandRuns;
};
