#pragma once

// Tests that run the programs through a shell quote what they pass.

#include <string>

namespace fixtures {

// `s` as one shell word, whatever it holds.
inline std::string ShellQuote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

} // namespace fixtures
