#pragma once

#include "core/colour/ColourSettings.h"

#include <span>
#include <string_view>
#include <vector>

// Turns each cell's sample into what the writers draw: the target (the
// sample after tone), the ink of the letter and, with a tint, the cell's
// background. Colours are blue-green-red triplets, as the samples are.
class CColourStage
{
public:
    // `pageBackground` is what shows behind untinted cells (black for a
    // transparent page, as most viewers show one).
    CColourStage(const ColourSettings& settings, COLORREF pageBackground);

    // The classic look: the writers get the samples as they are.
    bool PassesThrough() const { return m_passThrough; }
    bool NeedsAllSamples() const { return m_settings.tone.levelsAuto; }
    bool Tinted() const { return m_settings.tint > 0; }

    // --levels auto: the darkest and brightest half percent of these
    // samples (their luma) become black and white.
    void SetLevelsFrom(std::span<const BYTE> bgr);

    struct Row
    {
        std::vector<BYTE> target;
        std::vector<BYTE> ink;
        std::vector<BYTE> background; // empty without a tint
        std::vector<float> coverage;  // each letter's mean coverage (0 unmeasured)
    };
    void Colour(const BYTE* samples, std::span<const std::string_view> chars, Row& out) const;

    // The target of one sample.
    void Tone(const BYTE* bgr, double linear[3], BYTE target[3]) const;
    // The ink that makes a letter of this coverage over a cell of
    // `background` average to `target` (linear, per channel), clamped to the
    // nearest reachable value. Blending is that of the renderers, on the
    // gamma-encoded values.
    // False when some channel had to be clamped.
    static bool SolveInk(const CoverageProfile& profile, const double target[3],
                         const BYTE background[3], BYTE ink[3]);

    // WCAG's contrast ratio of two colours.
    static double Contrast(const BYTE a[3], const BYTE b[3]);
    // Text this far from its background reads (WCAG's figure for large text).
    static constexpr double kReadable = 3.0;

private:
    // Lowers a tinted cell's share of the target until its letter reads,
    // as far as the ink can still make up the target.
    void KeepReadable(const CoverageProfile& profile, const double target[3], double share,
                      BYTE background[3], BYTE ink[3]) const;

    ColourSettings m_settings;
    double m_page[3]; // linear blue, green, red
    bool m_passThrough;
    double m_levelLow = 0, m_levelHigh = 1;
};

// sRGB value (0 ... 255) to linear light and back.
double LinearOf(BYTE value);
BYTE EncodedOf(double linear);
