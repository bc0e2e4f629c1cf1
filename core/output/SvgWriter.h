#pragma once

#include "core/ConversionSettings.h"
#include "core/output/ArtLayout.h"
#include "core/output/CellWriter.h"

// The art as SVG text: the layout of CArtLayout, a <text> a row of <tspan>
// runs of one colour in the named face, so it stays small and selectable.
class CSvgWriter : public CCellWriter
{
public:
    CSvgWriter(CByteSink& sink, const ConversionSettings& settings);

    void Begin(const CellGridSize&) override {}
    void Row(const CellRow& row) override { m_layout.Add(row); }
    void End() override;

    // Text as XML character data or an attribute value: markup characters
    // as references, and the two code points XML forbids as U+FFFD.
    static void AppendXml(std::string& out, std::string_view text);

private:
    CByteSink& m_sink;
    ConversionSettings m_settings;
    CArtLayout m_layout;
};
