#pragma once

// What the main window's conversions write, apart from the window: the
// preview's page in the data folder, and the page or art Save HTML saves.
// Each failure comes back as a sentence for the user.

#include "core/ConversionSettings.h"
#include "core/page/PageFile.h"
#include "core/sampling/CellAverager.h"
#include "platform/base/WinTypes.h"

#include <optional>
#include <span>
#include <string>

class CRowSource;
class CxImage;

// "\"path\" is a file, not a folder."
std::string FileNotFolder(const std::string& path);

// Why a picture is refused before its page is built, or empty: a page past
// the limit freezes the window and the preview.
std::string PageTooLong(CRowSource& source, const ConversionSettings& settings);

// Whether the look needs the modern page: the program's own page has no
// cell backgrounds, no fixed cells and no bold letters.
bool NeedsModernPage(const ColourSettings& look);

// Measures what the look's colours need of the face: a fixed grid's cell
// (its lines then hold exactly their characters, and the aspect slider's
// middle gives the picture's own proportions on cells of that shape) and
// the letters' coverage for solved ink.
void MeasureLook(ConversionSettings& settings);

// The preview's page of the settings: the program's own, or the modern one
// when the look needs it. "\n" line ends. Nullopt with a sentence in `error`.
std::optional<std::string> BuildLookPage(CRowSource& source, const ConversionSettings& settings,
                                         const std::string& imageName,
                                         const std::string& pageTemplate,
                                         const std::string& footerLink, std::string& error);

// Writes `page` to `path` in the data folder `folder`. A page that cannot be
// written leaves the previous file whole: false, with a sentence in `message`.
bool WritePreviewPage(const std::string& path, const std::string& folder, const std::string& page,
                      std::string& message);

// Save HTML's choices: the page first and chosen at the start; then the art
// as a picture, as SVG text, as plain text and as a PDF to print.
inline constexpr char kSaveFilter[] =
    "(*.html)|*.html|(*.png)|*.png|(*.svg)|*.svg|(*.txt)|*.txt|(*.pdf)|*.pdf||";

enum class SaveFormat { Page, Png, Svg, Text, Pdf };

// A known extension typed wins; without one, the entry chosen in the dialog
// (from 1); any other extension is none (nullopt).
std::optional<SaveFormat> SaveFormatFor(const std::string& extension, DWORD filterIndex);

// Why a file named `name` is not saved: its extension is none Save knows.
std::string UnknownSaveExtension(const std::string& name, const std::string& extension);

// The art of `picture` in `format` (any but the page), sampled as `sample`
// says; nullopt with a sentence in `error`.
std::optional<std::string> ArtBytes(SaveFormat format, const CxImage& picture,
                                    const ConversionSettings& settings, SampleMode sample,
                                    std::string& error);

// Writes the art of `picture` in `format` (any but the page) to `path`,
// never onto one of `inputs`; false with a sentence in `error`.
bool SaveArt(const std::string& path, SaveFormat format, const CxImage& picture,
             const ConversionSettings& settings, SampleMode sample, std::span<const FileId> inputs,
             std::string& error);
