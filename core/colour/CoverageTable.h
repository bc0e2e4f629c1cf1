#pragma once

// How much of its cell a letter's ink covers, measured from the rasterised
// glyph: the share of the cell's area at each level of the glyph's opacity.

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

struct CoverageProfile
{
    static constexpr int kLevels = 32;
    // share[k]: the part of the cell whose ink has opacity k / kLevels;
    // share[0] is the uncovered part. The shares add up to 1.
    std::array<float, kLevels + 1> share{};

    double Mean() const
    {
        double m = 0;
        for (int k = 1; k <= kLevels; ++k)
            m += share[static_cast<size_t>(k)] * k / double(kLevels);
        return m;
    }
};

// The profiles of one text's characters in one face, size and weight.
class CCoverageTable
{
public:
    void Set(std::string ch, const CoverageProfile& profile)
    {
        m_profiles[std::move(ch)] = profile;
    }
    // Null for a character that was not measured.
    const CoverageProfile* Find(std::string_view ch) const
    {
        auto it = m_profiles.find(ch);
        return it == m_profiles.end() ? nullptr : &it->second;
    }

private:
    struct Hash
    {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, CoverageProfile, Hash, std::equal_to<>> m_profiles;
};
