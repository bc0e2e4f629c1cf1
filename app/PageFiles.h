#pragma once

// What the main window's conversions write, apart from the window: the
// preview's page in the data folder, and the page or art Save HTML saves.
// Each failure comes back as a sentence for the user.

#include "core/ConversionSettings.h"
#include "core/page/PageFile.h"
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

// Writes the art of `picture` in `format` (any but the page) to `path`,
// never onto one of `inputs`; false with a sentence in `error`.
bool SaveArt(const std::string& path, SaveFormat format, const CxImage& picture,
             const ConversionSettings& settings, std::span<const FileId> inputs,
             std::string& error);
