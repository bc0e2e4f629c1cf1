#pragma once

#include "core/ConversionSettings.h"
#include "core/output/BufferedCellWriter.h"

#include <cstdint>
#include <string>
#include <unordered_map>

// A present-day page: a doctype, UTF-8, the art in one <pre> block in the
// chosen face, each run of one colour a <span> of a class, one class per
// distinct colour (and cell background) in the style sheet, and no footer.
// On a fixed grid every cell is a box of the same width. As a fragment it is
// only the style sheet and the block, for pasting into another page.
class CModernPageWriter : public CBufferedCellWriter
{
public:
    CModernPageWriter(CByteSink& sink, const ConversionSettings& settings, std::string title,
                      bool fragment);

    void Begin(const CellGridSize& size) override;
    void Row(const CellRow& row) override;
    void End() override;

    // The face as a quoted CSS string that cannot end the rule or the style
    // element, whatever it holds.
    static std::string CssString(std::string_view text);

private:
    // The class of a colour, given on first sight: the most frequent names
    // are not known ahead, so names are short in the order colours appear.
    // A background, when the cell has one, is part of the key above bit 24.
    const std::string& ClassOf(std::uint64_t colours);

    ConversionSettings m_settings;
    std::string m_title;
    bool m_fragment;
    std::string m_block; // the block's content, held until the style sheet is known
    std::string m_styles;
    std::unordered_map<std::uint64_t, std::string> m_classes;
};
