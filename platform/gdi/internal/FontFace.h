#pragma once

#include "platform/gdi/Gdi.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform {

struct GlyphImage
{
    int left = 0; // from the pen position to the first column
    int top = 0;  // from the baseline up to the first row
    int width = 0;
    int height = 0;
    int advance = 0;                    // whole pixels
    std::vector<std::uint8_t> coverage; // width × height, 0..255
};

// One face at one pixel size, as a LOGFONT resolves through fontconfig,
// rendered with FreeType (grey antialiasing), glyphs cached.
class FontFace
{
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Shared between fonts that ask for the same face and size.
    static std::shared_ptr<FontFace> ForLogFont(const LOGFONT& lf);

    const GlyphImage& Glyph(char32_t cp);
    int Advance(char32_t cp) { return Glyph(cp).advance; }
    int TextWidth(std::u32string_view text);

    int Ascent() const { return ascent_; }
    int Descent() const { return descent_; }
    int Height() const { return ascent_ + descent_; }
    int EmPixels() const { return em_; }
    int ExternalLeading() const { return externalLeading_; }
    int AveCharWidth() const { return aveCharWidth_; }
    int MaxCharWidth() const { return maxCharWidth_; }
    int Weight() const { return weight_; }
    bool Italic() const { return italic_; }
    bool FixedPitch() const { return fixedPitch_; }
    bool Scalable() const { return scalable_; }
    const std::string& Family() const { return family_; }
    const std::string& File() const { return file_; }

    struct Private
    {
    };
    explicit FontFace(Private);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::unordered_map<char32_t, GlyphImage> glyphs_;
    int ascent_ = 0, descent_ = 0, em_ = 0, externalLeading_ = 0;
    int aveCharWidth_ = 0, maxCharWidth_ = 0, weight_ = FW_NORMAL;
    bool italic_ = false, fixedPitch_ = false, scalable_ = true;
    bool emboldenGlyphs_ = false, slantGlyphs_ = false;
    std::string family_, file_;
};

// A font family as fontconfig lists it.
struct FontFamilyInfo
{
    std::string name;
    bool outline = false; // scalable TrueType/OpenType outlines
    bool fixedPitch = false;
};

// Every family fontconfig knows, in its order, each name once.
const std::vector<FontFamilyInfo>& SystemFontFamilies();
// The family of that name (case-insensitive), or null.
const FontFamilyInfo* FindFontFamily(std::string_view name);

} // namespace platform
