// Animated pictures: their frames composed as browsers show them, played in
// place on a real pseudo-terminal (util-linux script), written as frames of
// terminal text, and as an animated WebP read back with webpmux.

#include "core/picture/PictureFrames.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ShellQuote.h"

#include <gif_lib.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

using namespace fixtures;

namespace {

// Keeps the frame it is handed, alpha and all.
class FrameSink : public CPictureSink
{
public:
    Picture frame;

    bool Begin(DWORD width, DWORD height, bool, bool, std::string&) override
    {
        frame = Solid(static_cast<int>(width), static_cast<int>(height), {});
        m_bgr.assign(width * 3, 0);
        m_alpha.assign(width, 0);
        return true;
    }
    bool WantsRow(DWORD) const override { return true; }
    RowBuffers Row(DWORD) override { return {m_bgr.data(), m_alpha.data()}; }
    void RowDone(DWORD top) override
    {
        for (int x = 0; x < frame.width; ++x)
            frame.at(x, static_cast<int>(top)) = {m_bgr[x * 3 + 2], m_bgr[x * 3 + 1], m_bgr[x * 3],
                                                  m_alpha[x]};
    }

private:
    std::vector<BYTE> m_bgr, m_alpha;
};

constexpr Rgba kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};
const std::vector<Rgba> kPalette = {kRed, kGreen, kBlue, {255, 255, 255}};
constexpr int kClear = 3; // the transparent index

// Four frames on a 4 x 2 screen that use each way a frame can leave its area.
std::vector<unsigned char> DisposalGif(int loops = 2)
{
    return EncodeGif(4, 2, kPalette,
                     {{0, 0, 4, 2, std::vector<std::uint8_t>(8, 0), 5, DISPOSE_DO_NOT},
                      {1, 0, 2, 1, {1, kClear}, 20, DISPOSE_PREVIOUS},
                      {0, 1, 1, 1, {2}, 0, DISPOSE_BACKGROUND},
                      {3, 0, 1, 1, {1}, 3, DISPOSE_DO_NOT}},
                     kClear, false, loops);
}

Picture Rows(std::vector<Rgba> top, std::vector<Rgba> bottom)
{
    Picture p = Solid(static_cast<int>(top.size()), 2, {});
    for (int x = 0; x < p.width; ++x) {
        p.at(x, 0) = top[x];
        p.at(x, 1) = bottom[x];
    }
    return p;
}

TEST(AnimationFrames, GifFramesAreComposedWithTheirDelaysAndDisposals)
{
    const std::vector<unsigned char> gif = DisposalGif();
    std::string error;
    std::unique_ptr<CPictureFrames> frames = CPictureFrames::OpenMemory(gif, {}, error);
    ASSERT_TRUE(frames) << error;
    EXPECT_EQ(frames->FrameCount(), 4u);
    EXPECT_EQ(frames->Plays(), 3); // browsers play a loop count of 2 three times
    EXPECT_EQ(frames->Width(), 4u);
    EXPECT_EQ(frames->Height(), 2u);

    const Rgba gone{255, 0, 0, 0}; // the background colour, transparent
    const struct
    {
        int delay;
        Picture shown;
    } expected[] = {
        {50, Rows({kRed, kRed, kRed, kRed}, {kRed, kRed, kRed, kRed})},
        // The transparent index leaves what was under it.
        {200, Rows({kRed, kGreen, kRed, kRed}, {kRed, kRed, kRed, kRed})},
        // The frame before is taken away again; a delay of 0 plays as 100 ms.
        {100, Rows({kRed, kRed, kRed, kRed}, {kBlue, kRed, kRed, kRed})},
        // The frame before is cleared to the background.
        {30, Rows({kRed, kRed, kRed, kGreen}, {gone, kRed, kRed, kRed})},
        // After the last, the first again on a fresh canvas.
        {50, Rows({kRed, kRed, kRed, kRed}, {kRed, kRed, kRed, kRed})},
    };
    for (size_t i = 0; i < std::size(expected); ++i) {
        ASSERT_TRUE(frames->Next(error)) << i << ": " << error;
        EXPECT_EQ(frames->Delay(), expected[i].delay) << i;
        FrameSink sink;
        ASSERT_TRUE(frames->Deliver(sink, {}).ok) << i;
        EXPECT_EQ(sink.frame.pixels, expected[i].shown.pixels) << "frame " << i;
    }
}

TEST(AnimationFrames, StillDamagedAndTooLargePictures)
{
    std::string error;
    // One frame, or no GIF or WebP at all, is still: no frames and no complaint.
    const std::vector<unsigned char> still =
        EncodeGif(4, 2, kPalette, {{0, 0, 4, 2, std::vector<std::uint8_t>(8, 1)}});
    EXPECT_FALSE(CPictureFrames::OpenMemory(still, {}, error));
    EXPECT_EQ(error, "");
    const std::vector<unsigned char> png = EncodePng(Solid(4, 2, kRed), PngKind::Rgb);
    EXPECT_FALSE(CPictureFrames::OpenMemory(png, {}, error));
    EXPECT_EQ(error, "");

    std::vector<unsigned char> cut = DisposalGif();
    cut.resize(cut.size() - 12);
    EXPECT_FALSE(CPictureFrames::OpenMemory(cut, {}, error));
    EXPECT_NE(error.find("ends before the picture does"), std::string::npos) << error;

    // The canvas counts in the budget.
    const std::vector<unsigned char> large =
        EncodeGif(1000, 1000, kPalette, {{0, 0, 1, 1, {0}}, {0, 0, 1, 1, {1}}});
    CPictureFrames::Options small;
    small.maxBytes = 4 << 20;
    small.sinkBytesPerPixel = 0;
    error.clear();
    EXPECT_FALSE(CPictureFrames::OpenMemory(large, small, error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    small.maxBytes = 16 << 20;
    EXPECT_TRUE(CPictureFrames::OpenMemory(large, small, error)) << error;
}

int Shell(const std::string& command)
{
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

TEST(AnimationFrames, WebpFramesKeepTheirDelaysAndLoopCount)
{
    TempDir dir;
    // Opaque: a lossless WebP need not keep the colour under clear pixels.
    auto opaque = [](Picture p) {
        for (Rgba& px : p.pixels)
            px.a = 255;
        return p;
    };
    const Picture a = opaque(PhotoLike(6, 4, 1)), b = opaque(PhotoLike(6, 4, 2));
    const std::string pa = dir.Write("a.png", EncodePng(a, PngKind::Rgba));
    const std::string pb = dir.Write("b.png", EncodePng(b, PngKind::Rgba));
    const std::string webp = dir.path() + "anim.webp";
    ASSERT_EQ(Shell("img2webp -lossless -loop 2 -d 80 " + ShellQuote(pa) + " -d 120 " +
                    ShellQuote(pb) + " -o " + ShellQuote(webp) + " >/dev/null 2>&1"),
              0);
    std::string error;
    std::unique_ptr<CPictureFrames> frames = CPictureFrames::OpenFile(webp, {}, error);
    ASSERT_TRUE(frames) << error;
    EXPECT_EQ(frames->FrameCount(), 2u);
    EXPECT_EQ(frames->Plays(), 2);
    for (const auto& [delay, picture] : {std::pair{80, &a}, {120, &b}, {80, &a}}) {
        ASSERT_TRUE(frames->Next(error)) << error;
        EXPECT_EQ(frames->Delay(), delay);
        FrameSink sink;
        ASSERT_TRUE(frames->Deliver(sink, {}).ok);
        EXPECT_EQ(sink.frame.pixels, picture->pixels) << delay;
    }
}

// Three frames of one colour each, on an 8 x 8 screen, 20 ms apart.
std::string ColourGif(const TempDir& dir, int loops, int delay = 2)
{
    auto solid = [&](std::uint8_t index) {
        return GifFrame{0, 0, 8, 8, std::vector<std::uint8_t>(64, index), delay};
    };
    return dir.Write("colours.gif",
                     EncodeGif(8, 8, kPalette, {solid(0), solid(1), solid(2)}, -1, false, loops));
}

struct Played
{
    std::string bytes;
    int status = -1;
};

// The converter on a 40 x 12 terminal; `then` runs in the shell beside it,
// with its process id in $p.
Played PlayOnTerminal(const std::vector<std::string>& args, const std::string& then = "")
{
    TempDir tmp;
    std::string command =
        "env -u NO_COLOR TERM=xterm-256color COLORTERM=truecolor " + ShellQuote(VARNOLITE_CONVERT);
    for (const std::string& a : args)
        command += " " + ShellQuote(a);
    // With job control on, a job in the background still takes Ctrl+C.
    const std::string inner = "stty cols 40 rows 12; set -m; " + command + " & p=$!; " + then +
                              " wait $p; echo \"status=$?\"";
    Shell("timeout 30 script -qec " + ShellQuote(inner) + " /dev/null </dev/null >" +
          ShellQuote(tmp.path() + "out"));
    Played played;
    played.bytes = ReadFile(tmp.path() + "out");
    std::smatch m;
    if (std::regex_search(played.bytes, m, std::regex("status=(\\d+)")))
        played.status = std::stoi(m[1]);
    return played;
}

// The frames drawn: the first, and one for each move back up over the one before.
size_t FramesDrawn(const std::string& bytes, size_t& rowsUp)
{
    static const std::regex up("\x1b\\[(\\d+)A");
    size_t count = 1;
    rowsUp = 0;
    for (auto it = std::sregex_iterator(bytes.begin(), bytes.end(), up);
         it != std::sregex_iterator(); ++it, ++count)
        rowsUp = std::stoul((*it)[1]);
    return count;
}

constexpr char kHide[] = "\x1b[?25l";
constexpr char kShowAndReset[] = "\x1b[0m\x1b[?25h";

// The cursor shown and the colours reset, and nothing drawn after.
bool EndsReset(const std::string& bytes)
{
    const size_t reset = bytes.rfind(kShowAndReset);
    return reset != std::string::npos &&
           bytes.find("\x1b[", reset + sizeof kShowAndReset - 1) == std::string::npos;
}

TEST(AnimationOnATerminal, PlaysTheFramesInPlaceAsOftenAsAsked)
{
    TempDir dir;
    const struct
    {
        int fileLoops; // -1: the file has no loop count
        std::vector<std::string> options;
        size_t frames;
    } cases[] = {
        {-1, {}, 3},
        {1, {}, 6}, // once more than the count
        {0, {"--loops", "2"}, 6},
        {0, {"--frames", "4"}, 4},
        {2, {"--frames", "20"}, 9},
        {-1, {"--loops", "1", "--frames", "2"}, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {ColourGif(dir, c.fileLoops), "-w", "8"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const Played played = PlayOnTerminal(args);
        const std::string what =
            "loops " + std::to_string(c.fileLoops) + " " + (c.options.empty() ? "" : c.options[0]);
        EXPECT_EQ(played.status, 0) << what;
        size_t rowsUp = 0;
        EXPECT_EQ(FramesDrawn(played.bytes, rowsUp), c.frames) << what;
        const std::string art = played.bytes.substr(0, played.bytes.find("status="));
        // Each frame goes back up over all the rows of the one before.
        const size_t rows = static_cast<size_t>(std::count(art.begin(), art.end(), '\n') /
                                                static_cast<long>(c.frames));
        EXPECT_EQ(rowsUp, rows) << what;
        EXPECT_TRUE(played.bytes.starts_with(kHide)) << what;
        EXPECT_TRUE(EndsReset(played.bytes)) << what;
    }
}

TEST(AnimationOnATerminal, ASignalEndsThePlayingWithTheCursorShown)
{
    TempDir dir;
    const std::string gif = ColourGif(dir, 0, 5);
    for (const auto& [name, number] : {std::pair{"INT", 2}, {"TERM", 15}, {"HUP", 1}}) {
        const Played played =
            PlayOnTerminal({gif, "-w", "8"}, "sleep 2; kill -" + std::string(name) + " $p;");
        EXPECT_EQ(played.status, 128 + number) << name;
        size_t rowsUp = 0;
        EXPECT_GE(FramesDrawn(played.bytes, rowsUp), 2u) << name; // it was playing
        EXPECT_TRUE(EndsReset(played.bytes)) << name;
    }
}

// What a 40 x 12 tmux pane shows once `command` has run in it, colours included.
std::vector<std::string> PaneAfter(const std::string& command, const TempDir& dir)
{
    // A server of its own each time: one just told to stop may still hold a shared socket.
    static int panes = 0;
    const std::string socket =
        "varnolite-test-" + std::to_string(::getpid()) + "-" + std::to_string(++panes);
    const std::string done = dir.path() + "done";
    std::remove(done.c_str());
    const std::string inner = "env -u NO_COLOR TERM=xterm-256color COLORTERM=truecolor sh -c " +
                              ShellQuote(command) + "; touch " + ShellQuote(done) + "; sleep 60";
    Shell("tmux -L " + socket + " new-session -d -x 40 -y 12 " + ShellQuote(inner));
    for (int i = 0; i < 300 && !std::ifstream(done); ++i)
        Shell("sleep 0.1");
    const std::string shown = dir.path() + "pane";
    Shell("tmux -L " + socket + " capture-pane -p -e >" + ShellQuote(shown) + "; tmux -L " +
          socket + " kill-server");
    std::vector<std::string> lines;
    std::istringstream in(ReadFile(shown));
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TEST(AnimationOnATerminal, FramesDrawnByTheirChangesLeaveTheLastFrameWhole)
{
    TempDir dir;
    // A frame that changes the left half, then one that changes a corner.
    std::vector<std::uint8_t> all(64), half(32), corner(4);
    for (size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i % 3);
    std::fill(half.begin(), half.end(), 2);
    std::fill(corner.begin(), corner.end(), 1);
    const std::string gif = ShellQuote(
        dir.Write("parts.gif",
                  EncodeGif(8, 8, kPalette,
                            {{0, 0, 8, 8, all, 2}, {0, 0, 4, 8, half, 2}, {6, 6, 2, 2, corner, 2}},
                            -1, false, -1)));
    const std::string size = " -w 16 -H 8";
    const std::vector<std::string> played =
        PaneAfter(ShellQuote(VARNOLITE_CONVERT) + " " + gif + size, dir);
    // The frames whole, one over another, as a file of them shows them.
    const std::vector<std::string> whole =
        PaneAfter(ShellQuote(VARNOLITE_CONVERT) + " " + gif + size +
                      " --format ansi --style mosaic --frames 3 | cat",
                  dir);
    ASSERT_GE(played.size(), 8u);
    ASSERT_GE(whole.size(), 8u);
    for (size_t row = 0; row < 8; ++row)
        EXPECT_EQ(played[row], whole[row]) << "row " << row;
    // The last frame is on the screen, not the first.
    EXPECT_NE(played[7].find("38;2;0;255;0"), std::string::npos) << played[7];

    // Drawn by their changes, the later frames are a fraction of the first.
    const Played bytes = PlayOnTerminal({dir.path() + "parts.gif", "-w", "16", "-H", "8"});
    const size_t second = bytes.bytes.find("\x1b[8A");
    const size_t third = bytes.bytes.find("\x1b[8A", second + 1);
    ASSERT_NE(third, std::string::npos);
    EXPECT_LT((third - second) * 2, second);
    EXPECT_LT((bytes.bytes.size() - third) * 4, second);
}

// What a command writes, standard error after standard output.
std::string Output(const std::string& command, int& status)
{
    TempDir tmp;
    status = Shell(command + " >" + ShellQuote(tmp.path() + "out") + " 2>" +
                   ShellQuote(tmp.path() + "err"));
    return ReadFile(tmp.path() + "out") + ReadFile(tmp.path() + "err");
}

std::string Convert(const std::string& args, int& status)
{
    return Output(ShellQuote(VARNOLITE_CONVERT) + " " + args, status);
}

TEST(AnimationIntoAPipe, TheFirstFrameUnlessMoreAreAsked)
{
    TempDir dir;
    const std::string gif = ShellQuote(ColourGif(dir, 0));
    int status = -1;
    const std::string first = Convert(gif + " -w 8 --format ansi", status);
    EXPECT_EQ(status, 0);
    size_t rowsUp = 0;
    EXPECT_EQ(FramesDrawn(first, rowsUp), 1u);
    EXPECT_NE(first.find("\x1b[38;2;255;0;0m"), std::string::npos); // red, the first frame's
    EXPECT_EQ(first.find("\x1b[38;2;0;255;0m"), std::string::npos);

    // Frames one after another, without hiding the cursor, the first as before.
    const std::string three = Convert(gif + " -w 8 --format ansi --frames 3", status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FramesDrawn(three, rowsUp), 3u);
    EXPECT_EQ(three.find(kHide), std::string::npos);
    EXPECT_TRUE(three.starts_with(first));
    EXPECT_NE(three.find("\x1b[38;2;0;0;255m"), std::string::npos);

    const std::string refused =
        Convert(gif + " --frames 2 -o " + ShellQuote(dir.path() + "a.html"), status);
    EXPECT_EQ(status, 2);
    EXPECT_NE(refused.find("--frames and --loops apply to terminal text and WebP"),
              std::string::npos)
        << refused;
}

TEST(AnimationAsWebp, FramesAndDelaysReadBackWithWebpmux)
{
    TempDir dir;
    const std::string gif =
        dir.Write("d.gif", EncodeGif(8, 8, kPalette,
                                     {{0, 0, 8, 8, std::vector<std::uint8_t>(64, 0), 20},
                                      {0, 0, 8, 8, std::vector<std::uint8_t>(64, 1), 50},
                                      {0, 0, 8, 8, std::vector<std::uint8_t>(64, 2), 0}},
                                     -1, false, 4));
    const std::string png = dir.Write("still.png", EncodePng(PhotoLike(8, 8), PngKind::Rgb));
    const struct
    {
        std::string args;
        std::vector<int> durations; // empty: a still picture
        std::string loops;
    } cases[] = {
        {ShellQuote(gif) + " --format webp -w 8", {200, 500, 100}, "5"},
        {ShellQuote(gif) + " --loops 0 --frames 2 -w 8", {200, 500}, "0"},
        {ShellQuote(png) + " -w 8", {}, ""},
    };
    for (const auto& c : cases) {
        const std::string out = dir.path() + "art.webp";
        int status = -1;
        const std::string said = Convert(c.args + " -o " + ShellQuote(out), status);
        ASSERT_EQ(status, 0) << c.args << said;
        const std::string info = Output("webpmux -info " + ShellQuote(out), status);
        ASSERT_EQ(status, 0) << info;
        std::vector<int> durations;
        // "  1:    70    16    no        0        0      200       none ..."
        static const std::regex frame(R"(\n\s*\d+:\s+\d+\s+\d+\s+\w+\s+\d+\s+\d+\s+(\d+))");
        for (auto it = std::sregex_iterator(info.begin(), info.end(), frame);
             it != std::sregex_iterator(); ++it)
            durations.push_back(std::stoi((*it)[1]));
        EXPECT_EQ(durations, c.durations) << c.args << "\n" << info;
        if (c.durations.empty()) {
            EXPECT_EQ(info.find("animation"), std::string::npos) << info;
        } else {
            EXPECT_NE(info.find("Loop Count : " + c.loops), std::string::npos) << info;
        }
    }
    // Painting and encoding a frame counts in the budget too.
    int status = -1;
    const std::string refused = Convert(ShellQuote(gif) + " -w 400 --max-memory 64M -o " +
                                            ShellQuote(dir.path() + "big.webp"),
                                        status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(refused.find("more than the 64 MB allowed"), std::string::npos) << refused;
}

} // namespace
