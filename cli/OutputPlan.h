#pragma once

// Where the run's results go and how they look: the plan every picture
// shares, and the destinations (a file, standard output, a folder of pages).

#include "CommandLine.h"
#include "OutputChoice.h"
#include "core/output/ByteSink.h"
#include "core/page/PageFile.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CSpoolSink;

namespace cli {

// What every picture of the run shares: where its result goes and how it looks.
struct Plan
{
    OutputChoice output;
    bool ansi = false;             // the output is terminal text
    bool toTerminal = false;       // standard output is a terminal and the text goes there
    bool fitTerminalWidth = false; // no width given and the text is for the terminal
    std::optional<int> terminalRows;
    int terminalColumns = 80;
    int terminalLines = 0; // the terminal's rows, when it was asked
    double cellAspect = 0; // the terminal's, when it says
    ColourSettings colour; // the style with the options over it, as this output carries it
    SampleMode sample = SampleMode::Point;
};

Plan MakePlan(const Arguments& a);

// Where a picture's result goes: a file (through the safe writer), a spool
// where it waits its turn for standard output, or else standard output as
// it is made.
struct Destination
{
    const std::string* file = nullptr;
    CSpoolSink* spool = nullptr;
    Durability durability; // of the file
};

// Makes a picture's result into `out`; false, with a sentence in `why`,
// when it cannot.
using ResultWriter = std::function<bool(CByteSink& out, std::string& why)>;

// Writes the result to its destination as it is made, never onto one of
// `inputs`. Throws Failure.
void Deliver(const Destination& to, const ResultWriter& write, std::span<const FileId> inputs);

// Writes a result kept for standard output there. Throws Failure.
void WriteToStandardOutput(const std::string& bytes);

// The file name --name makes of a picture: "{stem}" is the picture's name
// without folder and extension, "{file}" its whole name without folder,
// "{ext}" the output's extension.
std::string ExpandName(const std::string& pattern, const std::string& stem, const std::string& ext,
                       const std::string& file);

// A picture's page in the folder of -O, or why it gets none.
struct FolderPage
{
    std::string path;
    std::optional<std::string> clash; // its page would replace an earlier picture's
};
// The pages of the pictures in the folder of -O, which is made when it is
// missing. Throws Failure when it cannot be.
std::vector<FolderPage> PagesInFolder(const Arguments& a, const Plan& p);

} // namespace cli
