/*
 * Works out the terminal's size and colour depth from the window-size ioctl and the environment.
 * QueryTerminalSize asks the terminal first and falls back, one dimension at a time, to COLUMNS
 * and LINES. ColourEnvironment::FromProcess captures three variables that AutoColourDepth then
 * judges, so that judgement can also be run on any given environment.
 */
#include "core/terminal/TerminalInfo.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include <sys/ioctl.h>

namespace {

// A positive whole number of at most 4 digits, as COLUMNS and LINES hold.
int ParseCount(const char* text)
{
    // Unset text, non-digits, trailing text, zero, negatives and anything above 9999 all give 0,
    // which callers read as no value: "120" gives 120, while "12x" and "0" give 0.
    if (text == nullptr)
        return 0;
    const std::string_view s(text);
    int v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v <= 0 || v > 9999)
        return 0;
    return v;
}

bool EndsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::optional<std::string> Env(const char* name)
{
    const char* v = std::getenv(name);
    return v != nullptr ? std::optional<std::string>(v) : std::nullopt;
}

} // namespace

TerminalSize QueryTerminalSize(int fd, const char* columnsEnv, const char* linesEnv)
{
    TerminalSize size;
    struct winsize ws = {};
    const bool known = ::ioctl(fd, TIOCGWINSZ, &ws) == 0;
    // Each dimension falls back on its own, and a zero from the ioctl counts as unknown, just like
    // a failed call.
    if (known && ws.ws_col > 0)
        size.columns = ws.ws_col;
    else if (const int c = ParseCount(columnsEnv))
        size.columns = c;
    if (known && ws.ws_row > 0)
        size.rows = ws.ws_row;
    else if (const int r = ParseCount(linesEnv))
        size.rows = r;
    // Pixels per cell across over pixels per cell down: 800 x 480 pixels on 80 x 24 cells gives 10
    // / 20 = 0.5. It stays 0 unless all four numbers are positive.
    if (known && ws.ws_col > 0 && ws.ws_row > 0 && ws.ws_xpixel > 0 && ws.ws_ypixel > 0)
        size.cellAspect = (static_cast<double>(ws.ws_xpixel) / ws.ws_col) /
                          (static_cast<double>(ws.ws_ypixel) / ws.ws_row);
    return size;
}

ColourEnvironment ColourEnvironment::FromProcess()
{
    return {Env("NO_COLOR"), Env("COLORTERM"), Env("TERM")};
}

ColourDepth AutoColourDepth(const ColourEnvironment& env, bool toTerminal)
{
    // An empty NO_COLOR counts as unset. These checks come before the output test, so they turn
    // colour off for files and pipes too.
    if ((env.noColor && !env.noColor->empty()) || (env.term && *env.term == "dumb"))
        return ColourDepth::None;
    if (!toTerminal)
        return ColourDepth::TrueColour;
    if (env.colorTerm && (*env.colorTerm == "truecolor" || *env.colorTerm == "24bit"))
        return ColourDepth::TrueColour;
    if (env.term && EndsWith(*env.term, "-256color"))
        return ColourDepth::Palette256;
    return ColourDepth::Sixteen;
}

std::optional<ColourDepth> ParseColourDepth(const std::string& name)
{
    if (name == "24bit")
        return ColourDepth::TrueColour;
    if (name == "256")
        return ColourDepth::Palette256;
    if (name == "16")
        return ColourDepth::Sixteen;
    if (name == "none")
        return ColourDepth::None;
    return std::nullopt;
}
