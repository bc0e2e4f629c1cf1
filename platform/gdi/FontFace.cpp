/*
 * Turns a LOGFONT request into a shared, cached FontFace backed by a FreeType face, and renders
 * its glyphs on demand. ForLogFont maps the requested name to a family and asks a private
 * fontconfig configuration for the best file. It opens that file with the one shared FreeType
 * library and derives pixel metrics from the font's vertical values, adding synthetic bold or
 * slant when the file lacks the asked style. Glyph renders each code point once into an 8-bit
 * coverage image, borrowing a fallback face for characters the main face lacks. The same
 * configuration also lists installed families and finds metric-compatible aliases.
 */
#include "platform/gdi/internal/FontFace.h"

#include "platform/gdi/internal/FontCatalog.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace platform {
namespace {

// The FreeType library outlives every face that uses it.
struct FtLibrary
{
    FT_Library lib = nullptr;
    // Callers test lib for null before opening faces, and so does the destructor.
    FtLibrary() { FT_Init_FreeType(&lib); }
    ~FtLibrary()
    {
        if (lib != nullptr)
            FT_Done_FreeType(lib);
    }
};

std::shared_ptr<FtLibrary> Library()
{
    // Each face's Impl keeps a copy of this pointer, so the library is released only after the
    // last face is done, even if this static is destroyed first at exit.
    static std::shared_ptr<FtLibrary> lib = std::make_shared<FtLibrary>();
    return lib;
}

// A fontconfig configuration of our own, loaded once and released at exit:
// the library's shared default one may be in use by others (the toolkit).
FcConfig* Fontconfig()
{
    struct Session
    {
        FcConfig* config = FcInitLoadConfigAndFonts();
        ~Session()
        {
            if (config != nullptr)
                FcConfigDestroy(config);
        }
    };
    static Session session;
    return session.config;
}

std::string Lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Face names the program's Windows heritage uses for its user-interface
// fonts map to the sans face of the desktop.
std::string FamilyForName(std::string_view face)
{
    // The empty entry sends a request with no face name to the desktop sans face too.
    static const char* const kUiNames[] = {"ms shell dlg",
                                           "ms shell dlg 2",
                                           "microsoft sans serif",
                                           "ms sans serif",
                                           "tahoma",
                                           "segoe ui",
                                           "system",
                                           ""};
    const std::string lower = Lower(face);
    for (const char* n : kUiNames)
        if (lower == n)
            return "Liberation Sans";
    // A name as long as a face name holds may be a longer family's, cut; a
    // cut stops at most three bytes short, before a four-byte character.
    if (face.size() + 4 >= static_cast<size_t>(LF_FACESIZE)) {
        // With L = LF_FACESIZE, a face of L - 4 bytes or more is checked; if the catalog knows a
        // longer family whose cut form matches it, that full name is asked for instead.
        const FontFamilyInfo* family = FindEnumeratedFontFamily(face);
        if (family != nullptr && family->name.size() > face.size())
            return family->name;
    }
    return std::string(face);
}

// What fontconfig reported for the chosen font; the defaults stand when nothing matched or a
// property was missing.
struct Match
{
    std::string file;
    int index = 0;
    std::string family;
    int fcWeight = FC_WEIGHT_REGULAR;
    int fcSlant = FC_SLANT_ROMAN;
    bool fixed = false;
    bool scalable = true;
};

Match MatchFont(const std::string& family, int weight, bool italic, bool fixedPitch)
{
    FcConfig* config = Fontconfig();
    Match m;
    FcPattern* p = FcPatternCreate();
    // The asked family comes first and a generic one by pitch second, so fontconfig prefers the
    // name but can fall back to a sans or monospace face.
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(p, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(fixedPitch ? "monospace" : "sans-serif"));
    // LOGFONT weights use the 1 to 1000 OpenType scale, converted here to fontconfig's own scale.
    FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(weight <= 0 ? FW_NORMAL : weight));
    FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(p, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result = FcResultNoMatch;
    FcPattern* found = config != nullptr ? FcFontMatch(config, p, &result) : nullptr;
    if (found != nullptr) {
        FcChar8* s = nullptr;
        // These strings belong to the found pattern, so they are copied into std::string before it
        // is destroyed.
        if (FcPatternGetString(found, FC_FILE, 0, &s) == FcResultMatch)
            m.file = reinterpret_cast<const char*>(s);
        if (FcPatternGetString(found, FC_FAMILY, 0, &s) == FcResultMatch)
            m.family = reinterpret_cast<const char*>(s);
        FcPatternGetInteger(found, FC_INDEX, 0, &m.index);
        FcPatternGetInteger(found, FC_WEIGHT, 0, &m.fcWeight);
        FcPatternGetInteger(found, FC_SLANT, 0, &m.fcSlant);
        int spacing = FC_PROPORTIONAL;
        if (FcPatternGetInteger(found, FC_SPACING, 0, &spacing) == FcResultMatch)
            m.fixed = spacing >= FC_MONO;
        FcBool scalable = FcTrue;
        if (FcPatternGetBool(found, FC_SCALABLE, 0, &scalable) == FcResultMatch)
            m.scalable = scalable != FcFalse;
        FcPatternDestroy(found);
    }
    FcPatternDestroy(p);
    return m;
}

} // namespace

// The destructor body closes the faces before the members go, and library, declared first, goes
// last, so this Impl's hold on FreeType outlasts its faces.
struct FontFace::Impl
{
    std::shared_ptr<FtLibrary> library;
    FT_Face face = nullptr;
    // Faces that supply characters the main face lacks, by file and index.
    std::map<std::pair<std::string, int>, FT_Face> fallbacks;
    ~Impl()
    {
        for (auto& [key, f] : fallbacks)
            if (f != nullptr)
                FT_Done_Face(f);
        if (face != nullptr)
            FT_Done_Face(face);
    }

    // A face that has cp, sized like the main one; null when none has it.
    FT_Face FallbackFor(char32_t cp, int em)
    {
        // Fontconfig is asked for a scalable sans face whose character set holds cp.
        FcConfig* config = Fontconfig();
        if (config == nullptr || library->lib == nullptr)
            return nullptr;
        FcPattern* p = FcPatternCreate();
        FcCharSet* set = FcCharSetCreate();
        FcCharSetAddChar(set, cp);
        FcPatternAddCharSet(p, FC_CHARSET, set);
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
        FcPatternAddBool(p, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(config, p, FcMatchPattern);
        FcDefaultSubstitute(p);
        FcResult result = FcResultNoMatch;
        FcPattern* found = FcFontMatch(config, p, &result);
        FT_Face out = nullptr;
        if (found != nullptr) {
            FcChar8* file = nullptr;
            int index = 0;
            FcCharSet* has = nullptr;
            // The best match may still lack cp, so its character set is checked, and a match
            // without cp yields null.
            if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch &&
                FcPatternGetCharSet(found, FC_CHARSET, 0, &has) == FcResultMatch &&
                FcCharSetHasChar(has, cp)) {
                FcPatternGetInteger(found, FC_INDEX, 0, &index);
                const auto key = std::make_pair(std::string(reinterpret_cast<char*>(file)), index);
                auto it = fallbacks.find(key);
                if (it == fallbacks.end()) {
                    FT_Face f = nullptr;
                    // A new fallback is sized to em pixels once; that size stays for every later
                    // character.
                    if (FT_New_Face(library->lib, key.first.c_str(), index, &f) == 0)
                        FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(em));
                    else
                        f = nullptr;
                    // A file that fails to open is cached as null, so it is not tried again for
                    // later characters.
                    it = fallbacks.emplace(key, f).first;
                }
                out = it->second;
            }
            FcPatternDestroy(found);
        }
        FcCharSetDestroy(set);
        FcPatternDestroy(p);
        return out;
    }
};

FontFace::FontFace(Private) {}
FontFace::~FontFace() = default;

std::shared_ptr<FontFace> FontFace::ForLogFont(const LOGFONT& lf)
{
    // lfFaceName need not end in a NUL, so its length is bounded by the field's size.
    const std::string requested(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
    const bool wantFixed = (lf.lfPitchAndFamily & kPitchMask) == FIXED_PITCH ||
                           (lf.lfPitchAndFamily & kFamilyMask) == FF_MODERN;
    const std::string family = FamilyForName(requested);
    const int weight = lf.lfWeight <= 0 ? FW_NORMAL : std::clamp<int>(lf.lfWeight, 1, 1000);
    const bool italic = lf.lfItalic != 0;

    using Key = std::tuple<std::string, int, int, bool, bool>;
    static std::mutex mutex;
    static std::map<Key, std::shared_ptr<FontFace>> cache;
    // The key holds family, height, weight, italic and pitch, with the family lowered, so "Arial"
    // and "arial" share one face; other LOGFONT fields do not change the face returned.
    const Key key{Lower(family), static_cast<int>(lf.lfHeight), weight, italic, wantFixed};
    // The lock is held for the whole build, so two threads asking for the same key get the same
    // face.
    std::lock_guard<std::mutex> lock(mutex);
    if (auto it = cache.find(key); it != cache.end())
        return it->second;

    auto face = std::make_shared<FontFace>(Private{});
    face->m_impl = std::make_unique<Impl>();
    face->m_impl->library = Library();
    const Match m = MatchFont(family, weight, italic, wantFixed);
    face->m_file = m.file;
    face->m_family = m.family.empty() ? family : m.family;
    face->m_fixedPitch = m.fixed;
    face->m_scalable = m.scalable;
    face->m_weight = weight;
    face->m_italic = italic;
    // Bold is synthesized when semibold or heavier is asked and the file is lighter than demibold,
    // so weight 700 on a regular file sets it; slant is synthesized when italic is asked and the
    // file is roman.
    face->m_emboldenGlyphs = weight >= FW_SEMIBOLD && m.fcWeight < FC_WEIGHT_DEMIBOLD;
    face->m_slantGlyphs = italic && m.fcSlant == FC_SLANT_ROMAN;

    // If the file is missing or fails to open, face stays null: Glyph then yields empty images and
    // the metrics keep the defaults below.
    FT_Face ft = nullptr;
    if (!m.file.empty() && face->m_impl->library->lib != nullptr &&
        FT_New_Face(face->m_impl->library->lib, m.file.c_str(), m.index, &ft) == 0) {
        face->m_impl->face = ft;
    }

    // Vertical metrics in design units: the OS/2 Windows values when there
    // are any, since the program's layouts were made with them.
    double upem = 2048, winAscent = 1854, winDescent = 434, lineGap = 67;
    // The defaults above stand when no scalable face was opened; avgWidth and maxWidth left at
    // zero make the widths come from Advance.
    double avgWidth = 0, maxWidth = 0;
    if (ft != nullptr && FT_IS_SCALABLE(ft)) {
        upem = ft->units_per_EM;
        winAscent = ft->ascender;
        winDescent = -ft->descender;
        // height is the line spacing and ascender minus descender the glyph extent; what is left
        // is the gap, never below zero.
        lineGap = std::max<double>(0, ft->height - (ft->ascender - ft->descender));
        maxWidth = ft->bbox.xMax - ft->bbox.xMin;
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2))) {
            // Fonts whose Windows ascent and descent are both zero keep FreeType's values.
            if (os2->usWinAscent + os2->usWinDescent > 0) {
                winAscent = os2->usWinAscent;
                winDescent = os2->usWinDescent;
            }
            avgWidth = os2->xAvgCharWidth;
        }
    }
    int em;
    // A negative height asks for that em size in pixels; a positive one asks for a cell of ascent
    // plus descent, scaled to em: with the defaults, 20 gives 20 × 2048 / 2288 ≈ 17.9, so 18, and
    // zero is taken as a cell of 16, giving 14.
    if (lf.lfHeight < 0)
        em = -lf.lfHeight;
    else if (lf.lfHeight > 0)
        em = static_cast<int>(std::lround(lf.lfHeight * upem / (winAscent + winDescent)));
    else
        em = static_cast<int>(std::lround(16 * upem / (winAscent + winDescent)));
    em = std::clamp(em, 1, 2048);
    face->m_em = em;
    const double scale = em / upem;
    // The 0.05 margin keeps values barely over an integer from rounding up; with the defaults and
    // em 18, ascent is ceil(16.24) = 17 and descent ceil(3.76) = 4.
    face->m_ascent = static_cast<int>(std::ceil(winAscent * scale - 0.05));
    face->m_descent = static_cast<int>(std::ceil(winDescent * scale - 0.05));
    // A positive height must equal the cell exactly, so descent absorbs the difference: 17 + 4 is
    // not 20, so descent becomes 3.
    if (lf.lfHeight > 0 && face->m_ascent + face->m_descent != lf.lfHeight)
        face->m_descent = std::max(0, lf.lfHeight - face->m_ascent);
    face->m_externalLeading = static_cast<int>(std::lround(lineGap * scale));
    // The face is sized to em before the Advance calls below.
    if (ft != nullptr)
        FT_Set_Pixel_Sizes(ft, 0, static_cast<FT_UInt>(em));
    // xAvgCharWidth and the bounding-box width are scaled like the heights; without them the
    // advances of 'x' and 'W' stand in.
    face->m_aveCharWidth =
        avgWidth > 0 ? static_cast<int>(std::lround(avgWidth * scale)) : face->Advance(U'x');
    face->m_maxCharWidth =
        maxWidth > 0 ? static_cast<int>(std::lround(maxWidth * scale)) : face->Advance(U'W');

    // Past 64 entries, faces held only by the cache are dropped before the new one goes in; faces
    // still in use stay, so the cache can remain larger.
    if (cache.size() > 64) {
        for (auto it = cache.begin(); it != cache.end();)
            it = it->second.use_count() == 1 ? cache.erase(it) : std::next(it);
    }
    cache.emplace(key, face);
    return face;
}

const GlyphImage& FontFace::Glyph(char32_t cp)
{
    // Each code point is rendered once and kept, failures included, for the life of the face.
    if (auto it = m_glyphs.find(cp); it != m_glyphs.end())
        return it->second;
    GlyphImage g;
    FT_Face ft = m_impl->face;
    // Control characters take no room and show nothing.
    if (ft != nullptr && cp >= 0x20 && !(cp >= 0x7F && cp < 0xA0)) {
        FT_UInt index = FT_Get_Char_Index(ft, cp);
        // Index 0 means the face has no glyph for cp; a fallback face that has one renders it
        // instead, with the same bold and slant synthesis.
        if (index == 0) {
            if (FT_Face other = m_impl->FallbackFor(cp, m_em)) {
                ft = other;
                index = FT_Get_Char_Index(ft, cp);
            }
        }
        // Light hinting is used for loading and rendering; rendering normally gives 8-bit gray
        // coverage, and a one-bit bitmap is expanded below.
        if (FT_Load_Glyph(ft, index, FT_LOAD_TARGET_LIGHT) == 0) {
            if (m_emboldenGlyphs)
                FT_GlyphSlot_Embolden(ft->glyph);
            if (m_slantGlyphs)
                FT_GlyphSlot_Oblique(ft->glyph);
            // The advance is in 26.6 fixed point; adding 32 before the shift rounds to the nearest
            // pixel, so 612 (9.56 pixels) becomes 10.
            g.advance = static_cast<int>((ft->glyph->advance.x + 32) >> 6);
            if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_LIGHT) == 0) {
                const FT_Bitmap& bm = ft->glyph->bitmap;
                g.left = ft->glyph->bitmap_left;
                g.top = ft->glyph->bitmap_top;
                g.width = static_cast<int>(bm.width);
                g.height = static_cast<int>(bm.rows);
                g.coverage.resize(static_cast<size_t>(g.width) * static_cast<size_t>(g.height));
                for (int y = 0; y < g.height; ++y) {
                    // pitch is the row stride in bytes, which can differ from the width.
                    const unsigned char* row =
                        bm.buffer + static_cast<std::ptrdiff_t>(y) * bm.pitch;
                    for (int x = 0; x < g.width; ++x) {
                        unsigned char v;
                        // One-bit rows pack eight pixels per byte with the highest bit first; x =
                        // 10 reads byte 1 with mask 0x20, and a set bit becomes full coverage 255.
                        if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                            v = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                        else
                            v = row[x];
                        g.coverage[static_cast<size_t>(y) * static_cast<size_t>(g.width) +
                                   static_cast<size_t>(x)] = v;
                    }
                }
            }
        }
    }
    return m_glyphs.emplace(cp, std::move(g)).first->second;
}

int FontFace::TextWidth(std::u32string_view text)
{
    // Plain advances are summed, with no kerning between characters.
    int w = 0;
    for (char32_t c : text)
        w += Advance(c);
    return w;
}

const std::vector<FontFamilyInfo>& SystemFontFamilies()
{
    // Built once on first call; every font pattern contributes its family names, and each name is
    // entered once regardless of case.
    static const std::vector<FontFamilyInfo> families = [] {
        std::vector<FontFamilyInfo> out;
        FcConfig* config = Fontconfig();
        if (config == nullptr)
            return out;
        FcPattern* pattern = FcPatternCreate();
        FcObjectSet* set = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_SCALABLE, FC_OUTLINE,
                                            FC_FONTFORMAT, FC_SPACING, nullptr);
        FcFontSet* fonts = FcFontList(config, pattern, set);
        std::map<std::string, size_t> seen;
        if (fonts != nullptr) {
            for (int i = 0; i < fonts->nfont; ++i) {
                FcPattern* f = fonts->fonts[i];
                FcBool scalable = FcFalse, outline = FcFalse;
                FcPatternGetBool(f, FC_SCALABLE, 0, &scalable);
                FcPatternGetBool(f, FC_OUTLINE, 0, &outline);
                FcChar8* format = nullptr;
                std::string fmt;
                if (FcPatternGetString(f, FC_FONTFORMAT, 0, &format) == FcResultMatch)
                    fmt = reinterpret_cast<const char*>(format);
                // A family counts as outline when any of its fonts is a scalable outline in
                // TrueType or CFF format; its pitch comes from the first font seen with that name.
                const bool usable = scalable && outline && (fmt == "TrueType" || fmt == "CFF");
                int spacing = FC_PROPORTIONAL;
                FcPatternGetInteger(f, FC_SPACING, 0, &spacing);
                // English names where the font gives languages; all otherwise.
                bool anyLang = false;
                FcChar8* lang = nullptr;
                for (int k = 0; FcPatternGetString(f, FC_FAMILYLANG, k, &lang) == FcResultMatch;
                     ++k)
                    anyLang = true;
                FcChar8* name = nullptr;
                for (int k = 0; FcPatternGetString(f, FC_FAMILY, k, &name) == FcResultMatch; ++k) {
                    // The family and language lists run in parallel by index, so the name at k is
                    // kept only when the language at k is "en".
                    if (anyLang) {
                        if (FcPatternGetString(f, FC_FAMILYLANG, k, &lang) != FcResultMatch ||
                            std::string_view(reinterpret_cast<const char*>(lang)) != "en")
                            continue;
                    }
                    std::string n = reinterpret_cast<const char*>(name);
                    auto [it, inserted] = seen.emplace(Lower(n), out.size());
                    if (inserted) {
                        out.push_back(FontFamilyInfo{n, usable, spacing >= FC_MONO});
                    } else {
                        out[it->second].outline = out[it->second].outline || usable;
                    }
                }
            }
            FcFontSetDestroy(fonts);
        }
        FcObjectSetDestroy(set);
        FcPatternDestroy(pattern);
        return out;
    }();
    return families;
}

const FontFamilyInfo* FindFontFamily(std::string_view name)
{
    // Lowered names map to positions in the system list, which does not change after it is built,
    // so returned pointers stay valid.
    static const std::map<std::string, size_t> index = [] {
        std::map<std::string, size_t> m;
        const auto& all = SystemFontFamilies();
        for (size_t i = 0; i < all.size(); ++i)
            m.emplace(Lower(all[i].name), i);
        return m;
    }();
    auto it = index.find(Lower(name));
    return it == index.end() ? nullptr : &SystemFontFamilies()[it->second];
}

std::string MetricCompatibleFamily(std::string_view name)
{
    // Returns the first installed outline family, other than the name itself, that fontconfig's
    // rules bind strongly to the name; the result is an empty string when there is no such family
    // or no configuration.
    FcConfig* config = Fontconfig();
    if (config == nullptr)
        return {};
    const std::string wanted(name);
    FcPattern* p = FcPatternCreate();
    FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(wanted.c_str()));
    FcConfigSubstitute(config, p, FcMatchPattern);
    // Same-metric aliases come in bound as strongly as the name itself;
    // the generic fallbacks after them are weak.
    std::string found;
    FcValue value;
    FcValueBinding binding = FcValueBindingWeak;
    for (int k = 1; FcPatternGetWithBinding(p, FC_FAMILY, k, &value, &binding) == FcResultMatch;
         ++k) {
        if (binding == FcValueBindingWeak || value.type != FcTypeString)
            continue;
        const std::string family = reinterpret_cast<const char*>(value.u.s);
        const FontFamilyInfo* installed = FindFontFamily(family);
        if (installed != nullptr && installed->outline && Lower(family) != Lower(wanted)) {
            found = installed->name;
            break;
        }
    }
    FcPatternDestroy(p);
    return found;
}

} // namespace platform
