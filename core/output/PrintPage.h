#pragma once

// A sheet of paper the art is printed on: its size, the margin kept clear
// all round, and the resolution a picture of it is made at. The art fills
// what the margin leaves, keeping its proportions, centred.

#include <optional>
#include <string>
#include <string_view>

struct PrintPage
{
    double widthMm = 0;
    double heightMm = 0;
    int dpi = kDefaultDpi;

    static constexpr int kDefaultDpi = 300;
    static constexpr int kMinDpi = 30;
    static constexpr int kMaxDpi = 600;
    // Wider than a printer's unprintable edge, so nothing of the art is cut.
    static constexpr double kMarginMm = 10;
    // A pixel of the layout on paper: the 1/96 inch a browser's pixel is.
    static constexpr double kLayoutPixelsPerInch = 96;

    // "A4", "a3", "letter", "Tabloid"...; nullopt for any other. Portrait.
    static std::optional<PrintPage> Named(std::string_view name);
    // "A4, A3, A2, A1, A0, letter or tabloid"
    static std::string Names();

    PrintPage Landscape() const;

    // The sheet in `unitsPerInch` units (72: PDF points; the dpi: pixels).
    double Width(double unitsPerInch) const { return widthMm / 25.4 * unitsPerInch; }
    double Height(double unitsPerInch) const { return heightMm / 25.4 * unitsPerInch; }
    double Margin(double unitsPerInch) const { return kMarginMm / 25.4 * unitsPerInch; }
    // The sheet in whole pixels at its resolution.
    int PixelWidth() const;
    int PixelHeight() const;
};

// Where art `artWidth` x `artHeight` goes on a page `pageWidth` x
// `pageHeight` with `margin` kept clear: its scale and its top left corner.
struct ArtPlacement
{
    double scale = 1;
    double x = 0;
    double y = 0;

    static ArtPlacement Fit(double artWidth, double artHeight, double pageWidth, double pageHeight,
                            double margin);
};
