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

    int Ascent() const { return m_ascent; }
    int Descent() const { return m_descent; }
    int Height() const { return m_ascent + m_descent; }
    int EmPixels() const { return m_em; }
    int ExternalLeading() const { return m_externalLeading; }
    int AveCharWidth() const { return m_aveCharWidth; }
    int MaxCharWidth() const { return m_maxCharWidth; }
    int Weight() const { return m_weight; }
    bool Italic() const { return m_italic; }
    bool FixedPitch() const { return m_fixedPitch; }
    bool Scalable() const { return m_scalable; }
    const std::string& Family() const { return m_family; }
    const std::string& File() const { return m_file; }

    struct Private
    {
    };
    explicit FontFace(Private);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    std::unordered_map<char32_t, GlyphImage> m_glyphs;
    int m_ascent = 0, m_descent = 0, m_em = 0, m_externalLeading = 0;
    int m_aveCharWidth = 0, m_maxCharWidth = 0, m_weight = FW_NORMAL;
    bool m_italic = false, m_fixedPitch = false, m_scalable = true;
    bool m_emboldenGlyphs = false, m_slantGlyphs = false;
    std::string m_family, m_file;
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

// The installed outline family fontconfig binds `name` to as a stand-in with
// the same metrics ("Arial" -> "Liberation Sans"), or empty.
std::string MetricCompatibleFamily(std::string_view name);

} // namespace platform
