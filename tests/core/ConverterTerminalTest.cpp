// Runs varnolite-convert on a real pseudo-terminal (util-linux script) of a
// given size and environment, and reads what the terminal was sent.

#include "platform/base/Utf8.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ShellQuote.h"

#include <gtest/gtest.h>

#include <regex>
#include <sys/wait.h>

using namespace fixtures;

namespace {

// What the terminal received, line by line, carriage returns taken out.
std::vector<std::string> RunOnTerminal(int columns, int rows, const std::string& env,
                                       const std::vector<std::string>& args, int& status)
{
    // The captured transcript is read back within this call, while tmp still exists.
    TempDir tmp;
    // stty sets the pseudo-terminal's size, which is the size the converter sees. env -u removes
    // colour and size variables inherited from the test runner, so only env decides them. exec
    // lets the converter's exit status become the shell's.
    std::string inner = "stty cols " + std::to_string(columns) + " rows " + std::to_string(rows) +
                        " && exec env -u NO_COLOR -u COLORTERM -u COLUMNS -u LINES " + env + " " +
                        ShellQuote(VARNOLITE_CONVERT);
    for (const std::string& a : args)
        inner += " " + ShellQuote(a);
    // script -q runs inner on a new pseudo-terminal without its banner, -e passes on the child's
    // exit status, and /dev/null takes the typescript, so stdout holds exactly what the terminal
    // was sent. timeout keeps a hung run from stalling the test.
    const std::string cmd = "timeout 20 script -qec " + ShellQuote(inner) +
                            " /dev/null </dev/null >" + ShellQuote(tmp.path() + "out");
    const int raw = std::system(cmd.c_str());
    // -1 only when the shell did not exit normally; a run that timeout stops shows as timeout's
    // own status, 124.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::vector<std::string> lines;
    std::string line;
    // The terminal's output processing turns each newline into CR LF; every carriage return is
    // dropped, so lines compare as plain text.
    for (char c : ReadFile(tmp.path() + "out")) {
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    // A last line without a newline is still kept, while output that ends in a newline adds no
    // empty line.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// Strips only SGR sequences (ESC [ digits and semicolons m), then sums utf8::ColumnWidth over the
// graphemes, so a grapheme counts for as many columns as that function gives it.
int VisibleColumns(const std::string& line)
{
    static const std::regex escape("\x1b\\[[0-9;]*m");
    const std::string plain = std::regex_replace(line, escape, "");
    int w = 0;
    for (std::string_view ch : utf8::SplitGraphemes(plain))
        w += utf8::ColumnWidth(ch);
    return w;
}

enum class Colours { True, P256, P16, None, Html };

// Only the first line decides. HTML is tested first, 24-bit (38;2) before 256-colour (38;5), then
// a 16-colour foreground ESC[30m to 37m or 90m to 97m. For example "\x1b[38;5;196m" gives P256.
// Output with no escape at all is None, and any escape that matches none of these gives Html.
Colours ColoursOf(const std::vector<std::string>& lines)
{
    const std::string first = lines.empty() ? std::string() : lines[0];
    if (first.find("<") == 0 || first.find("<!") != std::string::npos)
        return Colours::Html;
    if (first.find("\x1b[38;2;") != std::string::npos)
        return Colours::True;
    if (first.find("\x1b[38;5;") != std::string::npos)
        return Colours::P256;
    if (std::regex_search(first, std::regex("\x1b\\[(3|9)[0-7]m")))
        return Colours::P16;
    return first.find('\x1b') == std::string::npos ? Colours::None : Colours::Html;
}

TEST(ConverterOnATerminal, FitsTheWidthAndFollowsTheColourSettings)
{
    TempDir dir;
    const std::string picture = dir.Write("wide.png", EncodePng(PhotoLike(600, 300), PngKind::Rgb));
    // Both variables, so truecolour depends on COLORTERM as well as a 256-colour TERM.
    const std::string truecolour = "TERM=xterm-256color COLORTERM=truecolor";
    struct Case
    {
        int columns, rows;
        std::string env;
        std::vector<std::string> args;
        Colours colours;
        // The checks below compare width against every line's visible columns, after escapes are
        // stripped.
        int width;                  // every line's columns; 0: not checked
        int maxRows = 0;            // 0: not checked
        const char* lineStart = ""; // every line begins so
    } cases[] = {
        {80, 30, truecolour, {picture}, Colours::True, 80},
        {200, 30, truecolour, {picture}, Colours::True, 200},
        {80, 30, "TERM=xterm-256color", {picture}, Colours::P256, 80},
        {200, 30, "TERM=xterm", {picture}, Colours::P16, 200},
        {80, 30, "TERM=dumb COLORTERM=truecolor", {picture}, Colours::None, 80},
        {80, 30, "NO_COLOR=1 " + truecolour, {picture}, Colours::None, 80},
        {80, 30, "TERM=dumb", {picture, "--colors", "256"}, Colours::P256, 80},
        {80, 30, truecolour, {picture, "--colors", "16"}, Colours::P16, 80},
        {80, 30, truecolour, {picture, "--text", "\xE4\xB8\xAD\xE6\x96\x87 "}, Colours::True, 80},
        {200, 30, truecolour, {picture, "--text", "\xF0\x9F\x98\x80"}, Colours::True, 200},
        {200, 30, truecolour, {picture, "-w", "50"}, Colours::True, 50},
        {200, 30, truecolour, {picture, "--chars", "60"}, Colours::True, 60},
        {80, 30, truecolour, {picture, "-w", "50", "-H", "7"}, Colours::True, 50, 7},
        {80, 12, truecolour, {picture, "--fit"}, Colours::True, 0, 11},
        {200, 20, truecolour, {picture, "--fit"}, Colours::True, 0, 19},
        {200, 20, truecolour, {picture, "--fit", "--sample", "area"}, Colours::True, 0, 19},
        // A box of the user's: the rows bound a wide box, the columns a tall one.
        {200, 30, truecolour, {picture, "--size", "200x8"}, Colours::True, 0, 8},
        {200, 30, truecolour, {picture, "--size", "30x50"}, Colours::True, 30},
        {80,
         30,
         "TERM=xterm-256color",
         {picture, "--sample", "area", "--alpha", "blend"},
         Colours::P256,
         80},
        {80,
         30,
         "TERM=xterm",
         {picture, "--background", "white", "--style", "classic"},
         Colours::P16,
         80,
         0,
         "\x1b[107m"},
        {80,
         30,
         truecolour,
         {picture, "--background", "#010203", "--style", "classic"},
         Colours::True,
         80,
         0,
         "\x1b[48;2;1;2;3m"},
        {80, 30, truecolour, {picture, "--format", "html"}, Colours::Html, 0},
        // A terminal gets the mosaic: bold letters on cells of their own colour.
        {80, 30, truecolour, {picture, "--text", "ab"}, Colours::True, 80, 0, "\x1b[1m\x1b[48;2;"},
    };
    // For each case: terminal size and environment in, then the colour depth, the row count and
    // every line's width and start are checked.
    for (const Case& c : cases) {
        int status = -1;
        const std::vector<std::string> lines =
            RunOnTerminal(c.columns, c.rows, c.env, c.args, status);
        // The last argument names the case, for example the option that differs from the plain
        // picture.
        const std::string what =
            std::to_string(c.columns) + " columns, " + c.env + ", " + c.args.back();
        ASSERT_EQ(status, 0) << what;
        ASSERT_FALSE(lines.empty()) << what;
        EXPECT_EQ(ColoursOf(lines), c.colours) << what;
        // At most maxRows lines and at least two thirds of them, using integer arithmetic: maxRows
        // 19 needs at least 12 lines, and 11 needs at least 7.
        if (c.maxRows > 0) {
            EXPECT_LE(lines.size(), static_cast<size_t>(c.maxRows)) << what;
            EXPECT_GE(lines.size(), static_cast<size_t>(c.maxRows) * 2 / 3) << what;
        }
        // HTML has no terminal columns to measure, so its lines are not checked further.
        if (c.colours == Colours::Html)
            continue;
        for (const std::string& line : lines) {
            // No line may be wider than the terminal, whatever the case asks for.
            EXPECT_LE(VisibleColumns(line), c.columns) << what;
            if (c.width > 0) {
                EXPECT_EQ(VisibleColumns(line), c.width) << what;
            }
            // lineStart defaults to "", which every line starts with.
            EXPECT_TRUE(line.starts_with(c.lineStart)) << what;
        }
    }

    // A page still goes to a file named with -o, whatever the terminal.
    int status = -1;
    // The lines the terminal was sent are not used here; only the file written through -o is read.
    RunOnTerminal(80, 30, truecolour, {picture, "-o", dir.path() + "page.html"}, status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(ReadFile(dir.path() + "page.html").find("<Font color=#"), std::string::npos);
}

} // namespace
