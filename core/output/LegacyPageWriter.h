#pragma once

#include "core/ConversionSettings.h"
#include "core/output/BufferedCellWriter.h"

#include <string>

// The page of coloured <Font> cells in the page template, with its footer:
// the program's own page. Lines end in "\n".
class CLegacyPageWriter : public CBufferedCellWriter
{
public:
    // `pageTemplate` holds the placeholders "##bgColor", "##8px", "##Arial",
    // "##ASCII" and "##IMAGE"; each is filled in one pass over the template, so
    // text put in is never read again as a placeholder.
    CLegacyPageWriter(CByteSink& sink, const ConversionSettings& settings, std::string imageName,
                      std::string pageTemplate, std::string footerLink);

    void Begin(const CellGridSize& size) override;
    void Row(const CellRow& row) override;
    void End() override;

private:
    // Writes the template from m_templatePos up to the next "##ASCII" (or
    // its end), the placeholders on the way filled; true when it stopped at one.
    bool FillUpToArt();

    std::string m_background;
    std::string m_fontSize;
    std::string m_fontFace;
    std::string m_title;
    std::string m_template;
    std::string m_footerLink;
    size_t m_templatePos = 0;
    bool m_artWanted = false;   // the template holds "##ASCII"
    bool m_artRepeated = false; // ... more than once, so the art is kept for the others
    std::string m_art;          // when repeated
};
