/*
 * Keeps dialog templates by id and reads their line-based text form. FindDialogTemplate looks in
 * the registry first, then parses the embedded "DIALOG" resource with the same id, so a template
 * registered in code overrides the resource. Each line is a key and a value; the first bad line
 * rejects the whole template. DialogBaseUnits measures a font on a memory DC, and
 * DialogUnitsToPixels scales a rectangle by those units.
 */
#include "platform/winsys/DialogTemplate.h"

#include "platform/gdi/Gdi.h"
#include "platform/winsys/WindowApi.h"
#include "res/EmbeddedResources.h"

#include <charconv>
#include <map>
#include <sstream>

namespace {

std::map<UINT, DialogTemplate>& Registry()
{
    static std::map<UINT, DialogTemplate> registry;
    return registry;
}

// Accepts decimal or 0x/0X hex, and the whole string must be consumed. "0x1F" gives 31; "12ab"
// fails because parsing stops at 'a'. "0x" alone is not taken as hex and fails on the 'x'.
bool ParseNumber(std::string_view s, long long& out)
{
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        s.remove_prefix(2);
        base = 16;
    }
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && p == s.data() + s.size();
}

} // namespace

void RegisterDialogTemplate(UINT id, const DialogTemplate& tpl)
{
    // Replaces any template already registered under the same id.
    Registry()[id] = tpl;
}

std::optional<DialogTemplate> ParseDialogTemplate(std::string_view text, std::string* error)
{
    DialogTemplate tpl;
    std::istringstream in{std::string(text)};
    std::string line;
    int lineNo = 0;
    // Builds the error text with the number of the line being read, counting blank and comment
    // lines.
    auto fail = [&](const std::string& why) -> std::optional<DialogTemplate> {
        if (error)
            *error = "dialog template line " + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        // Drops the CR of a CR LF line ending, so resources saved with either line ending parse
        // the same way.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream ls(line);
        std::string key;
        ls >> key;
        std::string rest;
        std::getline(ls, rest);
        // Strips only leading spaces from the value, so `rest` is the text after the key; a value
        // that is all spaces becomes empty.
        size_t start = rest.find_first_not_of(' ');
        rest = start == std::string::npos ? std::string() : rest.substr(start);
        if (key == "style" || key == "exstyle") {
            long long v = 0;
            // A style line replaces the whole default, DS_SETFONT included. A font line that comes
            // after it sets DS_SETFONT again, but one that comes before it loses the flag unless
            // the number includes it.
            if (!ParseNumber(rest, v))
                return fail("'" + rest + "' is not a number");
            (key == "style" ? tpl.style : tpl.exStyle) = static_cast<DWORD>(v);
        } else if (key == "rect") {
            std::istringstream rs(rest);
            std::string a, b, c, d;
            long long v[4];
            // Needs four numbers; any tokens after the fourth are ignored.
            if (!(rs >> a >> b >> c >> d) || !ParseNumber(a, v[0]) || !ParseNumber(b, v[1]) ||
                !ParseNumber(c, v[2]) || !ParseNumber(d, v[3]))
                return fail("rect needs x y width height");
            tpl.x = static_cast<int>(v[0]);
            tpl.y = static_cast<int>(v[1]);
            tpl.cx = static_cast<int>(v[2]);
            tpl.cy = static_cast<int>(v[3]);
        } else if (key == "font") {
            std::istringstream fs(rest);
            std::string size;
            long long pt = 0;
            // The point size comes first; the rest of the line is the face.
            if (!(fs >> size) || !ParseNumber(size, pt))
                return fail("font needs a point size and a face");
            std::string face;
            std::getline(fs, face);
            size_t f = face.find_first_not_of(' ');
            tpl.pointSize = static_cast<int>(pt);
            // A font line with only a size keeps the face already set, so the default face stays.
            tpl.fontFace = f == std::string::npos ? tpl.fontFace : face.substr(f);
            tpl.style |= DS_SETFONT;
        } else if (key == "caption") {
            // The caption is taken verbatim after the key and may be empty.
            tpl.title = rest;
        } else {
            // Any unrecognised key rejects the whole template.
            return fail("unknown key '" + key + "'");
        }
    }
    return tpl;
}

std::optional<DialogTemplate> FindDialogTemplate(UINT id)
{
    auto it = Registry().find(id);
    if (it != Registry().end())
        return it->second;
    auto data = res::FindEmbedded(static_cast<int>(id), "DIALOG");
    if (!data)
        return std::nullopt;
    std::string_view text(reinterpret_cast<const char*>(data->data()), data->size());
    // A resource that fails to parse is reported as absent, with no error text.
    return ParseDialogTemplate(text, nullptr);
}

SIZE DialogBaseUnits(HFONT font)
{
    HDC dc = CreateCompatibleDC(nullptr);
    // A null font leaves the memory DC's own font selected.
    HGDIOBJ old = font ? SelectObject(dc, static_cast<HGDIOBJ>(font)) : nullptr;
    SIZE extent{};
    GetTextExtentPoint32(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", &extent);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // The old font is put back before the DC is deleted.
    if (old)
        SelectObject(dc, old);
    DeleteDC(dc);
    SIZE units;
    // The extent covers 52 letters, so dividing by 26 gives twice the average width, and (n + 1) /
    // 2 rounds it half up. Extent 338 gives 13, then 7 (the true average is 6.5).
    units.cx = (extent.cx / 26 + 1) / 2;
    units.cy = tm.tmHeight;
    // The fallbacks 6 and 13 apply when the measurement gives nothing usable.
    if (units.cx <= 0)
        units.cx = 6;
    if (units.cy <= 0)
        units.cy = 13;
    return units;
}

RECT DialogUnitsToPixels(const RECT& u, SIZE base)
{
    // One horizontal dialog unit is base.cx / 4 pixels and one vertical unit is base.cy / 8. With
    // base {7, 13}, a rect of 0 0 316 256 ends at right 553 and bottom 416.
    return RECT{MulDiv(u.left, base.cx, 4), MulDiv(u.top, base.cy, 8), MulDiv(u.right, base.cx, 4),
                MulDiv(u.bottom, base.cy, 8)};
}
