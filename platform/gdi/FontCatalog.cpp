#include "platform/gdi/internal/FontCatalog.h"

#include "platform/base/Utf8.h"
#include "platform/gdi/Gdi.h"

#include <algorithm>
#include <strings.h>

namespace platform {
namespace {

// Names that pages and documents ask for by habit; each is listed when the
// system has a metric-compatible family standing in for it.
constexpr const char* kWellKnownNames[] = {
    "Arial",     "Arial Narrow", "Courier New", "Times New Roman", "Georgia",
    "Helvetica", "Times",        "Courier",     "Calibri",         "Cambria",
};

bool LessCaseInsensitive(const FontFamilyInfo& a, const FontFamilyInfo& b)
{
    const int folded = strcasecmp(a.name.c_str(), b.name.c_str());
    // Names equal but for case fall back to a byte comparison, so the order stays strict.
    return folded != 0 ? folded < 0 : a.name < b.name;
}

} // namespace

const std::vector<FontFamilyInfo>& EnumeratedFontFamilies()
{
    static const std::vector<FontFamilyInfo> families = [] {
        std::vector<FontFamilyInfo> out = SystemFontFamilies();
        for (const char* name : kWellKnownNames) {
            if (FindFontFamily(name) != nullptr)
                continue;
            const std::string standIn = MetricCompatibleFamily(name);
            if (const FontFamilyInfo* target = FindFontFamily(standIn))
                out.push_back(FontFamilyInfo{name, target->outline, target->fixedPitch});
        }
        std::sort(out.begin(), out.end(), LessCaseInsensitive);
        return out;
    }();
    return families;
}

const FontFamilyInfo* FindEnumeratedFontFamily(std::string_view name)
{
    const std::string wanted(name);
    const std::vector<FontFamilyInfo>& all = EnumeratedFontFamilies();
    // The comparator ignores case like the sort's first key, so lower_bound lands on the first
    // case-insensitive match.
    auto it = std::lower_bound(all.begin(), all.end(), wanted,
                               [](const FontFamilyInfo& f, const std::string& n) {
                                   return strcasecmp(f.name.c_str(), n.c_str()) < 0;
                               });
    if (it != all.end() && strcasecmp(it->name.c_str(), wanted.c_str()) == 0)
        return &*it;
    // A longer name that starts with this one sorts right after it.
    for (; it != all.end() && strncasecmp(it->name.c_str(), wanted.c_str(), wanted.size()) == 0;
         ++it) {
        // Accepted only when the longer family, cut to the face-name limit, is exactly as long as
        // the name asked for, that is, when the name is that family's cut form.
        if (EnumeratedFaceName(it->name).size() == wanted.size())
            return &*it;
    }
    return nullptr;
}

std::string EnumeratedFaceName(std::string_view family)
{
    size_t n = 0;
    while (n < family.size()) {
        const size_t next = n + utf8::DecodeAt(family, n).length;
        // Whole characters are kept while they fit in LF_FACESIZE - 1 bytes; with two bytes left
        // and a three-byte character next, the cut stops before that character, so no character is
        // split.
        if (next > static_cast<size_t>(LF_FACESIZE - 1))
            break;
        n = next;
    }
    return std::string(family.substr(0, n));
}

} // namespace platform
