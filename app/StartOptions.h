#pragma once

#include <span>
#include <string>

// What the desktop program was started with: at most one picture to show in
// place of the sample (a file manager's "Open With"), or a request for its
// help or version, which are answered without opening a window.
struct StartOptions
{
    enum class Action { Run, Help, Version, Wrong };

    Action action = Action::Run;
    std::string picture; // empty: the sample
    std::string error;   // with Wrong: what is wrong, one sentence

    // `args` without the program's name.
    static StartOptions Parse(std::span<const char* const> args);
    // --help's text and --version's line, each ending in a line feed.
    static std::string Usage();
    static std::string VersionLine();
};
