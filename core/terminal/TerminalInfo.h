#pragma once

#include "core/terminal/TerminalPalette.h"

#include <optional>
#include <string>

// What the converter learns of the terminal it writes to.
struct TerminalSize
{
    int columns = 80;
    int rows = 24;
    double cellAspect = 0; // a cell's width over its height; 0 when the terminal does not say
};

// The size of the terminal on `fd` (TIOCGWINSZ); where that is not known,
// COLUMNS and LINES (`columnsEnv`, `linesEnv`, null when unset), then 80 x 24.
TerminalSize QueryTerminalSize(int fd, const char* columnsEnv, const char* linesEnv);

// The environment variables that say how many colours the reader sees;
// std::nullopt for one that is unset.
struct ColourEnvironment
{
    std::optional<std::string> noColor;   // NO_COLOR
    std::optional<std::string> colorTerm; // COLORTERM
    std::optional<std::string> term;      // TERM

    static ColourEnvironment FromProcess();
};

// --colors auto. NO_COLOR (non-empty) and TERM=dumb mean no colour anywhere.
// For a terminal, COLORTERM truecolor or 24bit means 24-bit, a TERM ending
// in -256color 256 colours, any other 16. Text bound for a file or a pipe
// keeps 24-bit colour: its reader is not known.
ColourDepth AutoColourDepth(const ColourEnvironment& env, bool toTerminal);

// "auto", "24bit", "256", "16" or "none"; std::nullopt for anything else,
// and for auto (which needs the environment).
std::optional<ColourDepth> ParseColourDepth(const std::string& name);
