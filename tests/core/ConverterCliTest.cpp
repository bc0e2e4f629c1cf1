// Runs the real varnolite-convert executable.

#include "core/ProductInfo.h"
#include "core/page/DataFolder.h"
#include "core/page/PageBuilder.h"
#include "core/page/PageFile.h"
#include "core/picture/CxImage.h"
#include "platform/base/Utf8.h"
#include "res/EmbeddedResources.h"
#include "res/ResourceIds.h"
#include "tests/support/PictureFixtures.h"
#include "tests/support/ShellQuote.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace fixtures;

namespace {

// A sanitized build writes the largest pages some times slower.
#ifdef __SANITIZE_ADDRESS__
constexpr unsigned kHangSeconds = 120;
#else
// The limit each converter run gets, through timeout in Convert and through alarm in
// ConvertMeasured. A run that passes it counts as hung, so a sanitized build gets the larger value
// to cover its slower writing of large pages.
constexpr unsigned kHangSeconds = 20;
#endif

// What one run of the converter gave back: its exit status, then the whole of its standard output
// and standard error as bytes.
struct RunResult
{
    // -1 when the shell's wait status shows no normal exit, for example death by a signal. A run
    // that timeout stops still exits normally, with status 124.
    int status = -1;
    std::string out;
    std::string err;
};

// A hang (a blocking open, an endless read) ends as status 124, not 1.
RunResult Convert(const std::vector<std::string>& args, const std::string& stdinPath = "/dev/null",
                  const std::string& runAs = "")
{
    // Both output streams go to files in a fresh scratch folder and are read back only after the
    // command has ended.
    TempDir tmp;
    // One shell string carries the whole run: timeout, then runAs, then the quoted executable.
    // runAs is pasted in as it stands, so a non-empty prefix must end with its own space, as in
    // "env VARNOLITE_NAMED_TEMPORARY=1 ".
    std::string cmd =
        "timeout " + std::to_string(kHangSeconds) + " " + runAs + ShellQuote(VARNOLITE_CONVERT);
    // Each argument is quoted on its own, so a name with spaces, a newline or shell characters
    // reaches the converter as exactly one word.
    for (const std::string& a : args)
        cmd += " " + ShellQuote(a);
    // Standard input defaults to /dev/null, which the converter takes as "no picture piped in" and
    // so converts its built-in sample.
    cmd += " <" + ShellQuote(stdinPath) + " >" + ShellQuote(tmp.path() + "out") + " 2>" +
           ShellQuote(tmp.path() + "err");
    RunResult r;
    // std::system waits for the shell, and therefore for timeout and the converter, before
    // returning the raw wait status.
    int raw = std::system(cmd.c_str());
    // Only a normal exit yields a status; anything else is recorded as -1 so that it can never
    // equal an expected 0, 1 or 2.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    // The files are complete here because the command has already finished.
    r.out = ReadFile(tmp.path() + "out");
    r.err = ReadFile(tmp.path() + "err");
    return r;
}

// Builds the page the converter should print by calling the same page builder in-process, with the
// embedded template and the product address. The result is turned into CRLF line endings, as the
// converter writes them, so the two can be compared byte for byte.
std::string ExpectedPage(const CxImage& img, const ConversionSettings& s, const std::string& title)
{
    auto page = BuildPage(img, s, title, EmbeddedPageTemplate(), kProductWebAddress);
    // A failed build gives an empty string, which can never equal a real page.
    return page ? ToCrLf(*page) : std::string();
}

} // namespace

// With no arguments and /dev/null on standard input, the converter renders the embedded sample
// JPEG with default settings and the title "sample" to standard output.
TEST(ConverterCli, DefaultsConvertTheSampleToStandardOutput)
{
    RunResult r = Convert({});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty());
    // The sample's bytes are fetched the same way the converter finds them, so the expected page
    // uses the very same picture.
    auto bytes = res::FindEmbedded(IDR_SAMPLE_PICTURE, kEmbeddedFileType);
    ASSERT_TRUE(bytes);
    // EXPECT_TRUE on == keeps a failure message to the outcome of the comparison rather than
    // printing two whole pages.
    EXPECT_TRUE(r.out ==
                ExpectedPage(CxImage(*bytes, CXIMAGE_FORMAT_JPG), ConversionSettings(), "sample"));
    // The title line ends in CRLF, which shows that the page's line endings really are CRLF.
    EXPECT_NE(r.out.find("<title>sample</title>\r\n"), std::string::npos);
}

// Each option must reach the page exactly as the matching setting does when the library is called
// in-process. With -o set, the page goes to the file and nothing goes to standard output.
TEST(ConverterCli, OptionsReachThePageAndTheFile)
{
    TempDir dir;
    // The space and the second dot in the name test the title: only the last extension is dropped,
    // which gives "My Trip.v2".
    const std::string picture = dir.Write("My Trip.v2.jpg", EncodeJpeg(PhotoLike(150, 90)));
    // The text has non-ASCII letters and a CRLF, and the settings below expect it unchanged, byte
    // for byte.
    const std::string textFile = dir.Write("words.txt", std::string("Ünïcode\r\nline "));
    const std::string page = dir.path() + "page.html";
    // "--font-size=12" checks the joined option form; every other option here gives its value as a
    // separate word.
    RunResult r = Convert({picture, "-o", page, "--text-file", textFile, "--font", "DejaVu Serif",
                           "--font-size=12", "--chars", "77", "--aspect", "80", "--background",
                           "#a1B2c3", "--crop", "140,80,10,5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty());

    // The expected picture is cropped in-process to the same rectangle. The --crop value
    // 140,80,10,5 appears here in Crop's own argument order, with the CLI's last pair first.
    CxImage img(picture, CXIMAGE_FORMAT_JPG);
    img.Crop(10, 5, 140, 80, nullptr);
    ConversionSettings s;
    s.text = "Ünïcode\r\nline ";
    s.fontFace = "DejaVu Serif";
    s.fontSizePx = 12;
    s.charsPerLine = 77;
    // --aspect 80 goes through the same AspectFactor mapping that the converter applies to its 0
    // to 100 value.
    s.aspectFactor = ConversionSettings::AspectFactor(80);
    // The mixed-case "#a1B2c3" must match upper-case hex, so hex digits in --background are read
    // without regard to case.
    s.backgroundColour = RGB(0xA1, 0xB2, 0xC3);
    EXPECT_TRUE(ReadFile(page) == ExpectedPage(img, s, "My Trip.v2"));
}

// Every rejected request must give the exact status, print nothing on standard output, print
// exactly one line beginning with the program name on standard error, and leave the -o path
// uncreated.
TEST(ConverterCli, BadRequestsGetOneLineAndWriteNothing)
{
    TempDir dir;
    const std::string page = dir.path() + "page.html";
    // Has a picture's extension but holds plain text, so it fails only once its content is read,
    // which gives status 1.
    const std::string notPicture = dir.Write("notes.jpg", std::string("just text"));
    // Ends in a lone 0xE9 byte, which is not valid UTF-8, so the text file is refused as a file
    // error (status 1). Combined with --text, it is refused earlier as a wrong command (status 2).
    const std::string latin1 = dir.Write("latin1.txt", std::string("caf\xe9"));
    // 2: the command is wrong; 1: a picture or text file is.
    const std::vector<std::pair<int, std::vector<std::string>>> cases = {
        {2, {"--chars", "59"}},
        {2, {"--chars", "181"}},
        {2, {"-w", "0"}},
        {2, {"--width", "4097"}},
        {2, {"-H", "0"}},
        {2, {"--font-size", "5"}},
        {2, {"--aspect", "101"}},
        {2, {"--aspect", "ten"}},
        {2, {"--background", "reddish"}},
        {2, {"--background", "#12345"}},
        {2, {"--colors", "many"}},
        {2, {"--crop", "1,2,3"}},
        {2, {"--sample", "bilinear"}},
        {2, {"--alpha", "yes"}},
        {2, {"--colour", "#000000"}},
        {2, {"--manual-section", "prose"}},
        {2, {"--text", ""}},
        {2, {"--text", "a", "--text-file", latin1}},
        {2, {"--font", "x</style><script>"}},
        {2, {"--font", "x'y\\"}},
        {2, {"--font", "a\\62 c"}},
        {2, {"--font", "/*"}},
        {2, {"--font", "Sans*/x"}},
        {2, {"--name", "{stem}/{ext}"}},
        {2, {"--chars"}},
        {2, {"--html", "plain"}},
        {2, {"--scale", "5"}},
        {2, {"--max-rows", "-1"}},
        {2, {"--max-memory", "lots"}},
        {2, {"--max-memory", "0"}},
        {2, {"--name", "{ext}"}},
        {2, {"--size", "80"}},
        {2, {"--size", "80x0"}},
        {2, {"--size", "80x24", "-w", "40"}},
        {2, {notPicture, dir.path() + "second.png"}}, // -o names one page
        {1, {"--text-file", latin1}},
        {1, {"--text-file", dir.path() + "none.txt"}},
        {1, {notPicture}},
        {1, {dir.path() + "missing.png"}},
        {1, {"--max-rows", "3"}},
    };
    // The structured binding copies each table entry, so the push_back calls below change only
    // this iteration's argument list.
    for (auto [status, args] : cases) {
        // Every case gets the same -o page. For the case with two pictures this is the very thing
        // that makes the command wrong, since -o names a single page.
        args.push_back("-o");
        args.push_back(page);
        RunResult r = Convert(args);
        // args[0] identifies the failing case in the message.
        EXPECT_EQ(r.status, status) << args[0];
        EXPECT_TRUE(r.out.empty()) << args[0];
        EXPECT_TRUE(r.err.starts_with("varnolite-convert: ")) << r.err;
        // Exactly one newline: a multi-line usage dump or a second error would fail here.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // Even failures found only after input was read must not leave a page, or an empty one, at
        // the -o path.
        EXPECT_FALSE(std::filesystem::exists(page)) << args[0];
    }
}

// --help must list every setting both in the usage summary and in the option list with its range
// and default. --version and -V must each print only the program name and version.
TEST(ConverterCli, HelpAndVersion)
{
    RunResult help = Convert({"--help"});
    EXPECT_EQ(help.status, 0);
    // Every setting's option, in the usage line with its span and below
    // with its range and start.
    for (const char* part :
         {"--chars N", "[--text TEXT | --text-file FILE]", "[--font-size 6..16]",
          "[--chars 60..180]", "[--aspect 0..100]",
          "--font-size PX    font size in pixels, 6 to 16 (default 8)\n",
          "characters per line, 60 to 180 (default 104)\n", "0 to 100 (default 50); higher\n"})
        EXPECT_NE(help.out.find(part), std::string::npos) << part;
    // The help text ends by naming the product's bug address.
    EXPECT_NE(help.out.find(std::string("Report bugs at ") + kProductBugAddress),
              std::string::npos);
    // Each help line is measured in grapheme clusters, not bytes, so non-ASCII text still counts
    // one per visible character against the 80-column limit.
    std::istringstream lines(help.out);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LE(utf8::SplitGraphemes(line).size(), 80u) << line;
    // Both spellings must print the same single line and exit with 0.
    for (const char* v : {"--version", "-V"}) {
        RunResult version = Convert({v});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, std::string("varnolite-convert ") + kProductVersion + "\n");
    }
}

// Makes a character device node of the memory driver (minor 3: null, 7:
// full) at `path`; false where nodes cannot be made or opened (not root, or
// a folder on a nodev file system).
bool MakeCharacterDevice(const std::string& path, unsigned minor)
{
    // Major number 1 is the memory driver named above. mknod for a character device needs
    // privilege, so an ordinary user gets false here.
    if (::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, minor)) != 0)
        return false;
    // Creating the node is not enough: on a folder mounted without device support, opening it
    // fails. The node is then removed so that no unusable entry is left behind.
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) {
        ::unlink(path.c_str());
        return false;
    }
    ::close(fd);
    // The node stays in place for the caller, which passes its path to -o.
    return true;
}

// Each kind of thing already at the -o path must end up correctly written or else left intact. No
// run may leave a ".varnolite-" temporary file behind in the folder.
TEST(ConverterCli, OutputNeverDamagesWhatItReplaces)
{
    // The temporary the converter creates lives in this folder, so the other user in the read-only
    // case must be able to create files here.
    TempDir dir;
    ::chmod(dir.path().c_str(), 0777); // the read-only case runs as another user
    // Mode 644 on the picture lets the other user of the read-only case read it.
    const std::string picture = dir.Write("pic.png", EncodePng(PhotoLike(60, 40), PngKind::Rgb));
    ::chmod(picture.c_str(), 0644);
    const std::string text = dir.Write("text.txt", std::string("words "));
    // The reference page is made with the same arguments written to standard output, and every
    // written target is compared with it.
    const std::string page = Convert({picture, "--text-file", text}).out;
    ASSERT_FALSE(page.empty());
    // A user who may write the folder but not the file: as root, take
    // another user's rights, since root may write any file.
    const std::string other =
        ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";

    // What stands at the output path before the run.
    enum class Kind {
        Regular,
        Missing,
        Symlink,
        ReadOnly,
        NullDevice,
        FullDevice,
        Fifo,
        Picture,
        TextFile
    };
    // ok selects an expected status of 0 or 1. message must occur in standard error. An empty
    // fragment is found in any text, so for the passing cases only the status is checked.
    struct Case
    {
        const char* name;
        Kind kind;
        bool ok;
        const char* message; // a fragment of the error
    };
    const Case cases[] = {
        {"regular, mode 600", Kind::Regular, true, ""},
        {"missing", Kind::Missing, true, ""},
        {"symbolic link", Kind::Symlink, true, ""},
        {"read-only", Kind::ReadOnly, false, "Permission denied"},
        {"/dev/null", Kind::NullDevice, true, ""},
        {"/dev/full", Kind::FullDevice, false, "No space left on device"},
        {"fifo", Kind::Fifo, true, ""},
        {"the picture", Kind::Picture, false, "made from"},
        {"the text file", Kind::TextFile, false, "made from"},
    };
    // Numbers the cases so that each one writes to its own out<n>.html and no case sees another's
    // file.
    int n = 0;
    for (const Case& c : cases) {
        // target is the file inspected afterwards. output is what -o receives, and it differs from
        // target for the link, picture and text-file cases.
        const std::string target = dir.path() + "out" + std::to_string(++n) + ".html";
        std::string output = target;
        std::string runAs;
        std::string fifoGot;
        std::thread reader;
        switch (c.kind) {
        // An existing page with mode 600: afterwards it must hold the new page and still have mode
        // 600.
        case Kind::Regular:
            dir.Write("out" + std::to_string(n) + ".html", std::string("old"));
            ::chmod(target.c_str(), 0600);
            break;
        case Kind::Missing:
            break;
        // A relative symbolic link to an existing file: the link must survive as a link, and the
        // page must land in the file it points at.
        case Kind::Symlink:
            dir.Write("out" + std::to_string(n) + ".html", std::string("old"));
            output = dir.path() + "link" + std::to_string(n) + ".html";
            ASSERT_EQ(::symlink(("out" + std::to_string(n) + ".html").c_str(), output.c_str()), 0);
            break;
        // Mode 444 would not stop root, so the run takes the other user's rights. It must fail
        // with "Permission denied" and leave "old" in place.
        case Kind::ReadOnly:
            dir.Write("out" + std::to_string(n) + ".html", std::string("old"));
            ::chmod(target.c_str(), 0444);
            runAs = other;
            break;
        case Kind::NullDevice:
        case Kind::FullDevice:
            // A node of the test's own: a writer that replaced devices must
            // not take the machine's /dev/null or /dev/full with it.
            if (!MakeCharacterDevice(target, c.kind == Kind::NullDevice ? 3 : 7)) {
                std::fprintf(stderr, "note: %s case left out (no device nodes here)\n", c.name);
                continue;
            }
            output = target;
            break;
        case Kind::Fifo:
            // A FIFO with its own reader thread. The converter's open for writing waits until a
            // reader opens, so without this thread the run would block until timeout.
            ASSERT_EQ(::mkfifo(target.c_str(), 0600), 0);
            // The reader takes everything written until the converter closes its end. The result
            // is compared once the thread is joined.
            reader = std::thread([&] { fifoGot = ReadFile(target); });
            break;
        // Naming an input of the run as the output must be refused with "made from", and the input
        // must be left unchanged.
        case Kind::Picture:
            output = picture;
            break;
        case Kind::TextFile:
            output = text;
            break;
        }
        // Records the input that may be overwritten: the picture for the picture case, the text
        // file otherwise. It is checked only in those two cases.
        const std::string before = c.kind == Kind::Picture ? ReadFile(picture) : ReadFile(text);
        // Every case runs with the same picture and text and differs only in -o and in whose
        // rights are used.
        RunResult r = Convert({picture, "--text-file", text, "-o", output}, "/dev/null", runAs);
        // By now the converter has exited, which closed its end of any FIFO and ended the reader's
        // ReadFile.
        if (reader.joinable())
            reader.join();
        // Failing cases must exit with 1, a file error, never with 2 or with a timeout's 124.
        EXPECT_EQ(r.status, c.ok ? 0 : 1) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.name << ": " << r.err;
        struct stat st;
        switch (c.kind) {
        case Kind::Regular:
            // Both the content and the permission bits carry over, as the mode check below
            // asserts.
            EXPECT_TRUE(ReadFile(target) == page) << c.name;
            ASSERT_EQ(::stat(target.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << c.name;
            break;
        case Kind::Missing:
            EXPECT_TRUE(ReadFile(target) == page) << c.name;
            break;
        case Kind::Symlink:
            EXPECT_TRUE(std::filesystem::is_symlink(output)) << c.name;
            EXPECT_TRUE(ReadFile(target) == page) << c.name;
            break;
        case Kind::ReadOnly:
            EXPECT_EQ(ReadFile(target), "old") << c.name;
            break;
        case Kind::NullDevice:
        case Kind::FullDevice:
            // The path must still be a character device, so the converter wrote through the node
            // rather than putting a new regular file in its place.
            ASSERT_EQ(::stat(output.c_str(), &st), 0);
            EXPECT_TRUE(S_ISCHR(st.st_mode)) << c.name << " is still a device";
            break;
        case Kind::Fifo:
            EXPECT_TRUE(fifoGot == page) << c.name;
            break;
        case Kind::Picture:
        case Kind::TextFile:
            EXPECT_TRUE(ReadFile(output) == before) << c.name;
            break;
        }
        // After every case, including the failures, the folder must hold no temporary file.
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_FALSE(e.path().filename().string().starts_with(".varnolite-")) << c.name;
    }
}

// Inputs that are not regular files, or crops outside the picture, are refused by name. A huge
// text file is read only as far as the page needs.
TEST(ConverterCli, InputIsBoundedAndChecked)
{
    TempDir dir;
    const std::string picture = dir.Write("pic.png", EncodePng(PhotoLike(60, 40), PngKind::Rgb));
    // No process ever writes to this FIFO, so a converter that simply opened it for reading would
    // block until the hang limit.
    const std::string fifo = dir.path() + "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case
    {
        std::vector<std::string> args;
        const char* message;
        int status = 1;
    };
    const Case cases[] = {
        {{fifo}, "not a regular file"},
        {{picture, "--text-file", fifo}, "not a regular file"},
        {{picture, "--text-file", "/dev/zero"}, "not a regular file"},
        {{picture, "--text-file", dir.path()}, "is a folder, not a text file"},
        {{picture, "--crop", "10,10,10,30"}, "60 x 40 pixels"},
        {{picture, "--crop", "100,0,200,40"}, "60 x 40 pixels"},
        {{"-", "--text-file", "-"}, "not both", 2},
    };
    for (const Case& c : cases) {
        RunResult r = Convert(c.args);
        // The last argument names the case in the message.
        EXPECT_EQ(r.status, c.status) << c.args.back();
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }

    // A 4 GiB text file (sparse, all NULs) is read only as far as the page needs.
    const std::string huge = dir.path() + "huge.txt";
    {
        // ftruncate makes a 4 GiB sparse file: no data blocks are stored, and every byte reads as
        // zero.
        const int fd = ::open(huge.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ftruncate(fd, 4LL << 30), 0);
        ::close(fd);
    }
    // Success within the hang limit shows that the converter stops reading the text once it has
    // enough characters for every cell.
    RunResult r = Convert({picture, "--text-file", huge});
    EXPECT_EQ(r.status, 0) << r.err;
    // NUL is a control character: every cell shows U+FFFD.
    EXPECT_NE(r.out.find(">\xEF\xBF\xBD</Font>"), std::string::npos);
}

// A picture read from standard input, whether it arrives as a file or through a pipe, must render
// just as the same picture opened by name.
TEST(ConverterCli, PictureFromStandardInputStreamsLikeAFile)
{
    TempDir dir;
    const std::string jpeg = dir.Write("photo.jpg", EncodeJpeg(PhotoLike(300, 200)));
    const std::string png =
        dir.Write("photo.png", EncodePng(PhotoLike(90, 70), PngKind::Rgba, true));
    // One JPEG and one PNG with alpha, each converted both by name and as "-", with a crop
    // applied.
    for (const std::string& picture : {jpeg, png}) {
        RunResult fromFile = Convert({picture, "--crop", "5,5,80,60"});
        RunResult fromStdin = Convert({"-", "--crop", "5,5,80,60"}, picture);
        ASSERT_EQ(fromStdin.status, 0) << fromStdin.err;
        // Pages are compared from "</title>" on, because the title comes from the file name, and
        // standard input has none.
        const size_t titleEnd = fromFile.out.find("</title>");
        ASSERT_NE(titleEnd, std::string::npos);
        EXPECT_TRUE(fromFile.out.substr(titleEnd) ==
                    fromStdin.out.substr(fromStdin.out.find("</title>")))
            << picture;
    }
    // Through a pipe, which cannot be read twice.
    TempDir tmp;
    // Piping through cat gives the converter an unseekable standard input, which Convert's
    // redirect from a file would not give.
    const std::string cmd = "cat " + ShellQuote(jpeg) + " | " + ShellQuote(VARNOLITE_CONVERT) +
                            " - >" + ShellQuote(tmp.path() + "out");
    // A return of 0 from std::system means the converter exited with status 0.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string piped = ReadFile(tmp.path() + "out");
    const std::string file = Convert({jpeg}).out;
    EXPECT_TRUE(piped.substr(piped.find("</title>")) == file.substr(file.find("</title>")));

    // Without PICTURE a file or pipe on standard input is the picture; -o - is
    // standard output. /dev/null, as scripts leave it, still means the sample.
    RunResult implicit = Convert({"-o", "-"}, jpeg);
    // Here no PICTURE argument is given and the JPEG file is on standard input.
    ASSERT_EQ(implicit.status, 0) << implicit.err;
    EXPECT_TRUE(implicit.out.substr(implicit.out.find("</title>")) ==
                file.substr(file.find("</title>")));
    // "-o -" must mean standard output; it must not create a file named "-" in the current folder.
    EXPECT_FALSE(std::filesystem::exists("-"));
    // /dev/null on standard input still selects the built-in sample.
    EXPECT_NE(Convert({}).out.find("<title>sample</title>"), std::string::npos);
}

// Short hex and colour names, in either case, must give the same page as the full hex value.
TEST(ConverterCli, BackgroundTakesShortHexAndColourNames)
{
    // The reference page, which must contain the colour in upper-case hex.
    const std::string white = Convert({"--background", "#FFFFFF"}).out;
    ASSERT_NE(white.find("#FFFFFF"), std::string::npos);
    // "#fff" expands each digit twice, and both "white" and "White" must give byte-identical pages
    // to "#FFFFFF".
    for (const char* c : {"#fff", "white", "White"}) {
        RunResult r = Convert({"--background", c});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.out == white) << c;
    }
}

// --sample and --alpha each change only the cell colours they govern, and giving the default
// values explicitly changes nothing.
TEST(ConverterCli, QualityOptionsChangeOnlyWhatTheyAsk)
{
    // Opaque red checks on transparent green ones, a transparent green
    // pixel at every cell's corner, where point sampling looks.
    TempDir dir;
    // Pixels where x + y is even are fully transparent green and the others opaque red. A cell's
    // top-left pixel is always even, so it is green.
    const Picture checks = Painted(16, 8, [](int x, int y) {
        return (x + y) % 2 == 0 ? Rgba{0, 255, 0, 0} : Rgba{255, 0, 0, 255};
    });
    const std::string picture = dir.Write("checks.png", EncodePng(checks, PngKind::Rgba));
    // Four cells across, each showing "#". The check below expects exactly four cells, one per
    // quarter of the picture.
    const std::vector<std::string> cells = {picture, "-w", "4", "--text", "#"};
    const std::string plain = Convert(cells).out;
    struct Case
    {
        std::vector<std::string> options;
        const char* colour; // of every cell
    } cases[] = {
        {{}, "#00FF00"},
        {{"--sample", "area"}, "#BCBC00"}, // red and green averaged in linear light
        {{"--alpha", "blend", "--background", "white"}, "#FFFFFF"},
        {{"--sample", "area", "--alpha", "blend", "--background", "#00f"}, "#BC00BC"},
        {{"--sample", "area", "--alpha", "blend"}, "#BC0000"}, // onto black
    };
    // Captures the colour of each "#" cell in the page.
    static const std::regex cell("<Font color=(#[0-9A-F]{6})>#</Font>");
    for (const Case& c : cases) {
        std::vector<std::string> args = cells;
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult r = Convert(args);
        ASSERT_EQ(r.status, 0) << r.err;
        size_t n = 0;
        // n counts the cells, so a page with more or fewer cells fails even when every colour
        // matches.
        for (std::sregex_iterator it(r.out.begin(), r.out.end(), cell), end; it != end; ++it, ++n)
            EXPECT_EQ((*it)[1].str(), c.colour) << c.options.size();
        EXPECT_EQ(n, 4u);
    }
    // The defaults, given, change no byte.
    std::vector<std::string> defaults = cells;
    // Explicit "--sample point --alpha ignore" must produce exactly the plain page.
    defaults.insert(defaults.end(), {"--sample", "point", "--alpha", "ignore"});
    EXPECT_TRUE(Convert(defaults).out == plain);
    // Terminal text takes the same colours.
    std::vector<std::string> ansi = cells;
    // The area-averaged colour must come out the same in 24-bit terminal escapes: 188, 188, 0, the
    // decimal form of #BCBC00.
    ansi.insert(ansi.end(), {"--format", "ansi", "--colors", "24bit", "--sample", "area"});
    EXPECT_NE(Convert(ansi).out.find("\x1b[38;2;188;188;0m#"), std::string::npos);
}

// A width larger than the picture's repeats pixels: each pixel fills a whole number of columns and
// lines.
TEST(ConverterCli, WidthBeyondThePictureEnlargesIt)
{
    // 4 x 2 pixels, each its own colour.
    TempDir dir;
    // Pixel (x, y) gets red 60x and green 200y, so every pixel's colour names its position. Blue 9
    // marks picture colours in the escapes.
    const Picture p = Painted(4, 2, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(x * 60), static_cast<std::uint8_t>(y * 200), 9};
    });
    const std::string picture = dir.Write("tiny.png", EncodePng(p, PngKind::Rgb));
    // A colour in force is not written again: each '#' has the last one.
    static const std::regex cell("\x1b\\[38;2;([0-9]+);([0-9]+);9m|#");
    struct Case
    {
        std::vector<std::string> options;
        // For example, "-w 8" on the 4-pixel-wide picture shows each pixel twice across.
        int columns;            // each pixel this many times across
        // For example, "-H 4" on the 2-pixel-tall picture shows each pixel row on two lines: 0, 0,
        // 1, 1.
        std::vector<int> lines; // the pixel row each line shows
    } cases[] = {
        {{"-w", "8"}, 2, {0, 1}},
        {{"-w", "12", "-H", "4"}, 3, {0, 0, 1, 1}},
        // --chars keeps one character per pixel; rows twice as tall as wide.
        {{"-w", "8", "--chars", "60"}, 1, {0}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {picture, "--text",   "#",    "--format",
                                         "ansi",  "--colors", "24bit"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        RunResult r = Convert(args);
        ASSERT_EQ(r.status, 0) << r.err;
        // Builds "red,green " for each character of each line. For "-w 12" a line starts "0,0 0,0
        // 0,0 60,0 ..." because each pixel appears three times.
        std::string expected;
        for (int y : c.lines) {
            for (int x = 0; x < 4; ++x)
                for (int k = 0; k < c.columns; ++k)
                    expected += std::to_string(x * 60) + "," + std::to_string(y * 200) + " ";
            expected += "\n";
        }
        std::string got;
        std::istringstream lines(r.out);
        // Decodes the output the same way, line by line. A "#" seen before any colour escape adds
        // an empty entry, which cannot match.
        for (std::string line; std::getline(lines, line);) {
            std::string ink;
            for (std::sregex_iterator it(line.begin(), line.end(), cell), end; it != end; ++it) {
                if ((*it)[1].matched)
                    ink = (*it)[1].str() + "," + (*it)[2].str() + " ";
                else
                    got += ink;
            }
            got += "\n";
        }
        // options[1], the width value, identifies the case.
        EXPECT_EQ(got, expected) << c.options[1];
    }
}

// A batch into one folder: a broken picture and a name clash are each reported, and every other
// page is written exactly as a single conversion would write it.
TEST(ConverterCli, ManyPicturesIntoAFolder)
{
    TempDir dir;
    std::vector<std::string> pictures;
    // Five pictures, each of a different width, so that their pages differ.
    for (int i = 0; i < 5; ++i)
        pictures.push_back(dir.Write("p" + std::to_string(i) + ".png",
                                     EncodePng(PhotoLike(40 + i, 30, i + 1), PngKind::Rgb)));
    // Its content is text, so reading it fails partway through the batch.
    const std::string broken = dir.Write("broken.jpg", std::string("not a picture"));
    std::filesystem::create_directory(dir.path() + "a");
    // Same file name as p0.png in another folder, so its page name collides with p0's.
    const std::string twin = dir.Write("a/p0.png", EncodePng(PhotoLike(20, 20), PngKind::Rgb));
    struct Case
    {
        std::vector<std::string> extra;
        const char* name; // of p0's page
    } cases[] = {
        {{"-j", "1"}, "p0.html"},
        {{"-j", "3", "--name", "{stem}-art.{ext}"}, "p0-art.html"},
        {{"--format", "ansi"}, "p0.ans"},
    };
    for (const Case& c : cases) {
        // One output folder per case. The test does not create it, so the run must.
        const std::string out = dir.path() + "out-" + c.name + "/";
        std::vector<std::string> args = pictures;
        // The broken picture goes third, so conversions after a failure are checked too. The twin
        // goes last, after p0, so it is the twin's page that would replace p0's.
        args.insert(args.begin() + 2, broken);
        args.push_back(twin);
        args.push_back("-O");
        args.push_back(out);
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        RunResult r = Convert(args);
        // Status 1 because at least one picture failed, even though the others were written.
        EXPECT_EQ(r.status, 1) << r.err;
        // One line for the broken picture, one for the twin whose page would
        // replace p0's; the others are all written.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 2) << r.err;
        EXPECT_NE(r.err.find("broken.jpg: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("would replace"), std::string::npos) << r.err;
        for (size_t i = 0; i < pictures.size(); ++i) {
            std::string name = c.name;
            // Replaces the digit after "p" in p0's page name, turning "p0-art.html" into
            // "p3-art.html" for i = 3. This works only for single-digit i.
            name.replace(1, 1, std::to_string(i));
            const std::vector<std::string> one = {pictures[i], "-o", "-"};
            std::vector<std::string> alone = one;
            // Only a --format option changes a page's content. -j and --name change only
            // scheduling and file names, so they are left out of the reference run.
            if (c.extra.front() == "--format")
                alone.insert(alone.end(), c.extra.begin(), c.extra.end());
            // Each page in the folder must equal the same picture converted alone to standard
            // output.
            EXPECT_TRUE(ReadFile(out + name) == Convert(alone).out) << out + name;
        }
    }
    // Every picture good: status 0; without -O the results follow each other
    // on standard output in the order given.
    RunResult both = Convert({pictures[0], pictures[1], "-j", "2"});
    EXPECT_EQ(both.status, 0) << both.err;
    // With -j 2 the two pages may be made in either order, but they must reach standard output in
    // argument order.
    EXPECT_TRUE(both.out == Convert({pictures[0]}).out + Convert({pictures[1]}).out);
}

// A new page has nothing to lose: only a page that replaces a file is
// flushed, and each folder written into once per run.
TEST(ConverterCli, OnlyReplacedPagesAreFlushed)
{
    // strace is run once only to see whether it exists; without it the test is skipped.
    if (std::system("strace -V >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is missing (run scripts/setup)";
    TempDir dir;
    std::vector<std::string> pictures;
    for (int i = 0; i < 3; ++i)
        pictures.push_back(dir.Write("p" + std::to_string(i) + ".png",
                                     EncodePng(PhotoLike(30 + i, 20, i + 1), PngKind::Rgb)));
    // fileSyncs counts fsync or fdatasync calls on anything but the folder itself.
    struct Case
    {
        const char* name;
        std::vector<std::string> args;     // after the pictures; "OUT" is the run's folder
        std::vector<std::string> existing; // pages there before the run
        int fileSyncs;
    } cases[] = {
        {"batch of new pages", {"-O", "OUT", "-j", "2"}, {}, 0},
        {"batch replacing one page", {"-O", "OUT", "-j", "2"}, {"p1.html"}, 1},
        {"one new page", {"-o", "OUT/one.html"}, {}, 0},
        {"one page replacing a file", {"-o", "OUT/one.html"}, {"one.html"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case's index in the table names its folder, such as out-0.
        const std::string out = dir.path() + "out-" + std::to_string(&c - cases);
        std::filesystem::create_directory(out);
        for (const std::string& name : c.existing)
            dir.Write(out.substr(dir.path().size()) + "/" + name, std::string("old"));
        // The -o cases name one page, so only the first picture is passed to them.
        const bool one = c.args.front() == "-o";
        // LeakSanitizer cannot stop a traced process to look for leaks.
        std::string cmd = "env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
                          "strace -f -y -e trace=fsync,fdatasync -o " +
                          ShellQuote(out + ".trace") + " " + ShellQuote(VARNOLITE_CONVERT);
        // -o cases get only the first picture; -O cases get all three.
        for (size_t i = 0; i < (one ? 1 : pictures.size()); ++i)
            cmd += " " + ShellQuote(pictures[i]);
        // A leading "OUT" becomes the case's folder, so "OUT/one.html" turns into
        // "<folder>/one.html".
        for (std::string arg : c.args) {
            if (arg.starts_with("OUT"))
                arg.replace(0, 3, out);
            cmd += " " + ShellQuote(arg);
        }
        // Both streams are thrown away; only the trace file and the pages are examined.
        ASSERT_EQ(std::system((cmd + " >/dev/null 2>&1").c_str()), 0) << cmd;
        // -y names each descriptor's file: "fsync(3</path/out-0>) = 0".
        int folderSyncs = 0, fileSyncs = 0;
        std::istringstream trace(ReadFile(out + ".trace"));
        for (std::string line; std::getline(trace, line);) {
            // "sync(" matches both fsync and fdatasync lines.
            if (line.find("sync(") == std::string::npos)
                continue;
            // With -y, a descriptor on the folder itself shows as "<folder>" with the bracket
            // right after the name. A file inside it shows as "<folder>/name" and so counts as a
            // file sync.
            if (line.find("<" + out + ">") != std::string::npos)
                ++folderSyncs;
            else
                ++fileSyncs;
        }
        // Every run, batch or single page, new or replacing, syncs its folder exactly once.
        EXPECT_EQ(folderSyncs, 1) << ReadFile(out + ".trace");
        EXPECT_EQ(fileSyncs, c.fileSyncs) << ReadFile(out + ".trace");
        // Each page that existed before must have been replaced.
        for (const std::string& name : c.existing)
            EXPECT_NE(ReadFile(out + "/" + name), "old") << name;
    }
}

// ANSI output must give each cell the same colour as the HTML page, row for row, with a reset at
// the end of each row.
TEST(ConverterCli, TerminalTextPaintsTheSameGrid)
{
    TempDir dir;
    const std::string picture = dir.Write("pic.jpg", EncodeJpeg(PhotoLike(120, 80)));
    RunResult html = Convert({picture, "--text", "ab\r\n", "--chars", "60"});
    RunResult ansi = Convert({picture, "--text", "ab\r\n", "--chars", "60", "--format", "ansi"});
    ASSERT_EQ(ansi.status, 0) << ansi.err;

    // Captures the three hex bytes of each HTML cell colour.
    static const std::regex htmlCell("<Font color=#([0-9A-F]{2})([0-9A-F]{2})([0-9A-F]{2})>");
    // A colour in force is not written again: each character has the last one.
    static const std::regex ansiCell("\x1b\\[38;2;([0-9]+);([0-9]+);([0-9]+)m|\x1b\\[0m|\n|(.)");
    std::vector<std::string> expected, got;
    // Converts each HTML cell colour to decimal "r,g,b", the form the ANSI escapes use.
    for (std::sregex_iterator it(html.out.begin(), html.out.end(), htmlCell), end; it != end; ++it)
        expected.push_back(std::to_string(std::stoi((*it)[1], nullptr, 16)) + "," +
                           std::to_string(std::stoi((*it)[2], nullptr, 16)) + "," +
                           std::to_string(std::stoi((*it)[3], nullptr, 16)));
    std::string chars;
    std::string ink;
    // Alternatives: a colour escape, a reset, a newline, or any other single character. Resets and
    // newlines are consumed without being counted, so only real characters become cells.
    for (std::sregex_iterator it(ansi.out.begin(), ansi.out.end(), ansiCell), end; it != end;
         ++it) {
        // A colour escape only sets the colour in force. Each following character takes it until
        // the next escape.
        if ((*it)[1].matched) {
            ink = (*it)[1].str() + "," + (*it)[2].str() + "," + (*it)[3].str();
        } else if ((*it)[4].matched) {
            got.push_back(ink);
            chars += (*it)[4].str();
        }
    }
    EXPECT_EQ(got, expected);
    // Line breaks of the text show as blanks: each row is one line, reset at its end.
    EXPECT_EQ(chars.substr(0, 8), "ab  ab  ");
    // Each ANSI row ends in one newline, and each HTML row ends in "</Font><br>", so the two
    // counts must match.
    const auto rows = static_cast<size_t>(std::count(ansi.out.begin(), ansi.out.end(), '\n'));
    size_t htmlRows = 0;
    for (size_t pos = 0; (pos = html.out.find("</Font><br>", pos)) != std::string::npos; ++pos)
        ++htmlRows;
    EXPECT_EQ(rows, htmlRows);
    size_t resets = 0;
    // Each row ends with a reset directly before its newline, and the output ends with one.
    for (size_t pos = 0; (pos = ansi.out.find("\x1b[0m\n", pos)) != std::string::npos; ++pos)
        ++resets;
    EXPECT_EQ(resets, htmlRows);
    EXPECT_TRUE(ansi.out.ends_with("\x1b[0m\n"));
    // An unknown --format value is a wrong command, so it gives status 2.
    EXPECT_EQ(Convert({"--format", "jpeg"}).status, 2);
}

// Text and names that look like markup, placeholders or terminal escapes end up only as cell
// characters or as escaped names. Cell count and page size stay bounded.
TEST(ConverterCli, HostileTextAndNamesStayInTheirPlace)
{
    TempDir dir;
    const auto png = EncodePng(PhotoLike(60, 40), PngKind::Rgb);
    const std::string picture = dir.Write("pic.png", png);
    // A real file whose name holds a newline and an escape byte.
    const std::string oddName = dir.Write("bad\n\x1b[31mname.png", png);
    // "a" followed by 500000 copies of a two-byte sequence, forming one grapheme about 1 MB long.
    std::string accents = "a";
    for (int i = 0; i < 500000; ++i)
        accents += "\xCC\x81";
    const std::string endless = dir.Write("accents.txt", accents);
    // Three mark bytes, then "ab". The mark must not show up anywhere in the page.
    const std::string bom = dir.Write("bom.txt", std::string("\xEF\xBB\xBF"
                                                             "ab"));
    // Captures the characters of each coloured cell.
    static const std::regex cell("<Font color=#[0-9A-F]{6}>([^<]*)</Font>");
    const auto cells = [](const std::string& page) {
        std::vector<std::string> out;
        for (std::sregex_iterator it(page.begin(), page.end(), cell), end; it != end; ++it)
            out.push_back((*it)[1].str());
        return out;
    };
    // Every case must produce the same number of cells as a plain run of the same picture.
    const size_t plainCells = cells(Convert({picture}).out).size();
    ASSERT_GT(plainCells, 100u);

    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        std::vector<std::string> inPage; // each must be there
        std::vector<std::string> notInPage;
        std::string firstCells; // the first three cells' characters
    };
    // "a" plus the first 30 copies, 61 bytes in all. Each of the first three cells must hold
    // exactly this, so one cell keeps at most 30 of the following marks.
    const std::string capped = accents.substr(0, 1 + 2 * 30);
    const Case cases[] = {
        {"one endless character",
         {picture, "--text-file", endless},
         {},
         {},
         capped + capped + capped},
        {"byte-order mark", {picture, "--text-file", bom}, {}, {"\xEF\xBB\xBF"}, "aba"},
        {"face naming the art",
         {picture, "--font", "##ASCII"},
         {"FONT-FAMILY: ##ASCII }"},
         {},
         "TYP"},
        {"face naming the title",
         {picture, "--font", "##IMAGE"},
         {"FONT-FAMILY: ##IMAGE }", "<title>pic</title>"},
         {},
         "TYP"},
        {"text naming the title",
         {picture, "--text", "##IMAGE"},
         {"<title>pic</title>"},
         {},
         "##I"},
        {"control characters in the name",
         {oddName},
         {"<title>bad\uFFFD\uFFFD[31mname</title>"},
         {"\x1b"},
         "TYP"},
    };
    for (const Case& c : cases) {
        // Every case must convert; none of these inputs is an error.
        RunResult r = Convert(c.args);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        const std::vector<std::string> got = cells(r.out);
        // The cell count stays the same whatever the text holds.
        EXPECT_EQ(got.size(), plainCells) << c.name;
        ASSERT_GE(got.size(), 3u) << c.name;
        // For cases without their own text, the first three cells show the start of the default
        // text, the same as a plain run.
        EXPECT_EQ(got[0] + got[1] + got[2], c.firstCells) << c.name;
        // The face strings must appear verbatim in the style, and the title must stay "pic" rather
        // than be filled from the font or the text.
        for (const std::string& want : c.inPage)
            EXPECT_NE(r.out.find(want), std::string::npos) << c.name << ": " << want;
        for (const std::string& unwanted : c.notInPage)
            EXPECT_EQ(r.out.find(unwanted), std::string::npos) << c.name;
        // No cell holds more than a bounded character, so the page is bounded by its cells.
        EXPECT_LT(r.out.size(), 8192 + got.size() * (27 + 31 * 4)) << c.name;
    }

    // A name cannot reach the terminal as escape sequences.
    RunResult r = Convert({dir.path() + "no\x1b[2J\nfile.png"});
    // The file does not exist, so this is a file error with status 1.
    EXPECT_EQ(r.status, 1);
    // The name appears in the error with the escape byte and the newline spelled out as \x1B and
    // \n.
    EXPECT_NE(r.err.find("no\\x1B[2J\\nfile.png"), std::string::npos) << r.err;
    // No raw escape byte reaches standard error.
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
    // The newline inside the name does not add a second line.
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

// When -o names an open descriptor, the page must be written through that descriptor, after what
// it already holds, rather than replacing the file it refers to.
TEST(ConverterCli, DescriptorNamesWriteThroughTheOpenDescriptor)
{
    TempDir dir;
    const std::string picture = dir.Write("pic.png", EncodePng(PhotoLike(60, 40), PngKind::Rgb));
    const std::string page = Convert({picture}).out;
    ASSERT_FALSE(page.empty());
    const std::string log = dir.path() + "log.txt";
    struct Case
    {
        const char* output;
        const char* redirect; // the shell's, around the converter
    };
    // Each redirect appends to the log, either directly or through cat. A page written by
    // replacing or truncating the file would lose "old line".
    const Case cases[] = {
        {"/dev/stdout", ">> LOG"},     {"-", ">> LOG"},
        {"/dev/stderr", "2>> LOG"},    {"/dev/fd/3", "3>> LOG"},
        {"/proc/self/fd/1", ">> LOG"}, {"/dev/stdout", "| cat >> LOG"},
        {"/dev/fd/1", "| cat >> LOG"},
    };
    for (const Case& c : cases) {
        {
            // The log is reset for each case.
            std::FILE* f = std::fopen(log.c_str(), "w");
            ASSERT_NE(f, nullptr);
            std::fputs("old line\n", f);
            std::fclose(f);
        }
        std::string redirect = c.redirect;
        // LOG becomes the quoted log path.
        redirect.replace(redirect.find("LOG"), 3, ShellQuote(log));
        // Built by hand because Convert adds its own redirections of standard output and standard
        // error, which would replace these.
        const std::string cmd = "timeout 20 " + ShellQuote(VARNOLITE_CONVERT) + " " +
                                ShellQuote(picture) + " -o " + ShellQuote(c.output) + " " +
                                redirect;
        EXPECT_EQ(std::system(cmd.c_str()), 0) << c.output << " " << c.redirect;
        // The old line must survive, followed by exactly one page.
        EXPECT_TRUE(ReadFile(log) == "old line\n" + page) << c.output << " " << c.redirect;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_FALSE(e.path().filename().string().starts_with(".varnolite-"));
    }
    // A descriptor that is not open is an error, not a file of that name.
    RunResult closed = Convert({picture, "-o", "/dev/fd/9"});
    // /dev/fd/9 is not open in the converter, so this is a file error naming the path; no file of
    // that name is created.
    EXPECT_EQ(closed.status, 1);
    EXPECT_NE(closed.err.find("/dev/fd/9"), std::string::npos) << closed.err;
}

namespace {

// Recomputes the CRC of the PNG chunk whose type starts at `type`.
void FixChunkCrc(std::vector<unsigned char>& png, size_t type)
{
    // The chunk's length is the 4 bytes before its type, most significant first. IHDR's length,
    // for example, is 13.
    const size_t length = (size_t{png[type - 4]} << 24) | (size_t{png[type - 3]} << 16) |
                          (size_t{png[type - 2]} << 8) | png[type - 1];
    // Bitwise CRC-32 over the type and the data, 4 + length bytes. Each step shifts right and
    // applies the polynomial whenever the low bit was set; 0u - (crc & 1) is all ones exactly
    // then.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = type; i < type + 4 + length; ++i) {
        crc ^= png[i];
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    // The CRC is stored most significant byte first, right after the data, at type + 4 + length.
    // For IHDR that is type + 17 to type + 20.
    for (int k = 0; k < 4; ++k)
        png[type + 4 + length + static_cast<size_t>(k)] =
            static_cast<unsigned char>(crc >> (24 - 8 * k));
}

// Offset of the first occurrence of what in bytes, or bytes.size() when it does not occur.
size_t Find(const std::vector<unsigned char>& bytes, std::string_view what)
{
    const auto same = [](unsigned char a, char b) { return a == static_cast<unsigned char>(b); };
    return static_cast<size_t>(
        std::search(bytes.begin(), bytes.end(), what.begin(), what.end(), same) - bytes.begin());
}

} // namespace

// Each damaged picture gives status 1 and exactly one error line with a plain-language
// explanation.
TEST(ConverterCli, DamagedPicturesAreExplainedInPlainWords)
{
    TempDir dir;
    const auto png = EncodePng(PhotoLike(60, 40), PngKind::Rgb);
    struct Case
    {
        const char* name;
        std::vector<unsigned char> bytes;
        const char* message;
    };
    std::vector<Case> cases;
    {
        auto b = png;
        // IHDR data is 13 bytes long, so this offset is the first byte of its CRC. Flipping it
        // makes the chunk fail its checksum.
        b[Find(b, "IHDR") + 4 + 13] ^= 0xFF; // the header's CRC
        cases.push_back(
            {"header checksum", b, "The PNG file is damaged: a part of it fails its checksum."});
    }
    {
        auto b = png;
        const size_t idat = Find(b, "IDAT");
        // Reads only the low two bytes of IDAT's length, which is enough while that chunk is
        // shorter than 64 KiB.
        const size_t length = (size_t{b[idat - 2]} << 8) | b[idat - 1];
        // The last byte of IDAT's data is the end of the compressed stream's own checksum. The
        // chunk's CRC is then recomputed, so only the data check fails.
        b[idat + 4 + length - 1] ^= 0xFF; // the compressed data's own checksum
        FixChunkCrc(b, idat);
        cases.push_back(
            {"data checksum", b, "The PNG file is damaged: its data fails its checksum."});
    }
    {
        auto b = png;
        // Offset 8 of the IHDR data is the bit depth, and 3 is not a depth PNG allows. The CRC is
        // recomputed so the error is about the header, not a checksum.
        b[Find(b, "IHDR") + 4 + 8] = 3; // bit depth
        FixChunkCrc(b, Find(b, "IHDR"));
        cases.push_back({"bit depth", b, "The PNG file is damaged: its header is invalid."});
    }
    const auto jpeg = EncodeJpeg(PhotoLike(60, 40));
    const char* damaged = "The JPEG picture is damaged and cannot be read.";
    const char* cut = "The picture file ends before the picture does; it is incomplete or damaged.";
    {
        // The start-of-image marker followed by zeros up to 4096 bytes, so no marker follows where
        // one should.
        std::vector<unsigned char> b = {0xFF, 0xD8};
        b.resize(4096, 0); // no marker where one belongs, to the end
        cases.push_back({"start marker and zeros", b, damaged});
    }
    {
        auto b = jpeg;
        // The byte after the DHT marker and its two-byte length holds the table's class and
        // number. Setting it to 0x45 makes the table number invalid.
        b[Find(b, "\xFF\xC4") + 4] = 0x45; // a table number libjpeg calls "Bogus DHT index"
        cases.push_back({"table number", b, damaged});
    }
    // Cut inside the header and where a header block ends: incomplete, not damaged.
    for (std::string_view at : {"\xFF\xC4", "\xFF\xDA"}) {
        for (size_t extra : {0, 7}) {
            auto b = jpeg;
            b.resize(Find(b, at) + extra);
            cases.push_back({"cut", b, cut});
        }
    }
    for (const Case& c : cases) {
        // Every case overwrites the same file before its run.
        const std::string picture =
            dir.Write("damaged.pic", std::string(c.bytes.begin(), c.bytes.end()));
        RunResult r = Convert({picture});
        EXPECT_EQ(r.status, 1) << c.name;
        // The whole of standard error must be exactly the program prefix, the message and one
        // newline.
        EXPECT_EQ(r.err, std::string("varnolite-convert: ") + c.message + "\n") << c.name;
    }
}

namespace {

// Like RunResult, plus the child's peak resident size as wait4 reports it, in kilobytes.
struct Measured
{
    int status = -1;
    std::string out;
    std::string err;
    long maxRssKb = 0;
};

// Runs the converter itself, not through a shell, so that the peak memory
// measured is its own. `feed`, when given, writes its standard input through
// a pipe until it returns or the converter stops reading.
Measured ConvertMeasured(const std::vector<std::string>& args,
                         const std::function<void(int)>& feed = nullptr)
{
    // With SIGPIPE ignored, writing into a pipe the converter has closed fails with an error
    // instead of killing the test. WriteRepeated then returns on that failure.
    std::signal(SIGPIPE, SIG_IGN);
    TempDir tmp;
    const std::string out = tmp.path() + "out", err = tmp.path() + "err";
    // argv[0] is the executable path, which execv also uses as the program to run.
    std::vector<std::string> words = {VARNOLITE_CONVERT};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into words, which stays alive until execv in the child.
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    int fds[2] = {-1, -1};
    Measured m;
    // Both ends are close-on-exec. dup2 onto 0 makes a copy without that flag, so the converter
    // holds only the read end and sees end of input once the writer closes.
    if (feed && ::pipe2(fds, O_CLOEXEC) != 0)
        return m;
    // Between fork and exec the child only opens files, duplicates descriptors, sets the alarm and
    // executes.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Without feed, standard input is /dev/null, as in Convert.
        const int in = feed ? fds[0] : ::open("/dev/null", O_RDONLY);
        const int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // 126 marks a failure to set up the streams, and 127 below marks a failed exec.
        if (in < 0 || o < 0 || e < 0 || ::dup2(in, 0) < 0 || ::dup2(o, 1) < 0 || ::dup2(e, 2) < 0)
            ::_exit(126);
        ::alarm(kHangSeconds); // a hang ends here, not in the test's timeout
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    std::thread writer;
    if (feed) {
        ::close(fds[0]);
        // The writer runs alongside the wait, so a converter that reads slowly or stops early
        // cannot deadlock the test.
        writer = std::thread([&] {
            feed(fds[1]);
            ::close(fds[1]);
        });
    }
    int raw = 0;
    struct rusage usage = {};
    // wait4 returns the status and the resource use of this child alone. Death by the alarm's
    // signal leaves the status at -1.
    if (pid > 0 && ::wait4(pid, &raw, 0, &usage) == pid) {
        m.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        m.maxRssKb = usage.ru_maxrss;
    }
    // The child has exited, so a feed still writing soon fails its write and returns.
    if (writer.joinable())
        writer.join();
    m.out = ReadFile(out);
    m.err = ReadFile(err);
    return m;
}

// A JPEG metadata block of the largest size: `marker`, then `tag` and zeros.
std::string MetadataBlock(unsigned char marker, std::string_view tag = "")
{
    // 2 marker bytes, a length field of 0xFFFF, and 65533 payload bytes: 65537 bytes in all. The
    // length, 65535, counts its own two bytes plus the payload.
    std::string b(4 + 65533, '\0');
    b[0] = '\xFF';
    b[1] = static_cast<char>(marker);
    b[2] = b[3] = '\xFF';
    // The tag fills the start of the payload; the rest stays zero.
    b.replace(4, tag.size(), tag);
    return b;
}

// Writes `chunk` to `fd` until `bytes` are written or the reader is gone.
void WriteRepeated(int fd, const std::string& chunk, std::uint64_t bytes)
{
    // Counts whole chunks, so the total written is bytes rounded up to a multiple of the chunk
    // size. With bytes = 1 and any chunk, the chunk is written exactly once.
    for (std::uint64_t done = 0; done < bytes; done += chunk.size()) {
        // Repeats partial writes until the whole chunk has gone out.
        for (size_t at = 0; at < chunk.size();) {
            const ssize_t n = ::write(fd, chunk.data() + at, chunk.size() - at);
            // Zero or an error, such as a closed pipe with SIGPIPE ignored, ends the whole write.
            if (n <= 0)
                return;
            at += static_cast<size_t>(n);
        }
    }
}

// The page from "</title>" on, or an empty string when it has none, so that runs with different
// titles can be compared.
std::string AfterTitle(const std::string& page)
{
    const size_t at = page.find("</title>");
    return at == std::string::npos ? std::string() : page.substr(at);
}

// Well above the converter's own few MB (about 11 MB, 16 MB more for a
// header kept from a pipe), leaving room for a sanitized build; well below
// what keeping the input whole takes.
constexpr long kFewMegabytesKb = 128 * 1024;

} // namespace

// About 350 MB of metadata blocks before the EXIF block must pass through in bounded memory, and
// the EXIF orientation must still apply.
TEST(ConverterCli, JpegMetadataStreamsPastWithoutBeingKept)
{
    TempDir dir;
    JpegOptions turned;
    // Orientation 6 in the EXIF block, so the page shows the picture turned.
    turned.exifOrientation = 6;
    const auto jpeg = EncodeJpeg(PhotoLike(48, 32), turned);
    const std::string plain = dir.Write("plain.jpg", std::string(jpeg.begin(), jpeg.end()));

    // 350 MB of other blocks (XMP in APP1 mostly, APP2, APP13) ahead of the
    // EXIF block, which must still turn the picture.
    const std::string padded = dir.path() + "padded.jpg";
    {
        std::FILE* f = std::fopen(padded.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        // Writes the start-of-image marker first, so all the padding sits between it and the
        // picture's own EXIF block.
        std::fwrite(jpeg.data(), 1, 2, f);
        const std::string xmp = MetadataBlock(0xE1, "http://ns.adobe.com/xap/1.0/");
        const std::string blocks[] = {xmp,
                                      xmp,
                                      xmp,
                                      xmp,
                                      xmp,
                                      xmp,
                                      xmp,
                                      MetadataBlock(0xE2, "ICC_PROFILE"),
                                      MetadataBlock(0xED, "Photoshop 3.0")};
        // 5400 blocks of 65537 bytes, about 354 MB. Each cycle of nine is seven XMP APP1 blocks,
        // one APP2 and one APP13.
        for (int i = 0; i < 5400; ++i)
            std::fwrite(blocks[i % 9].data(), 1, blocks[i % 9].size(), f);
        std::fwrite(jpeg.data() + 2, 1, jpeg.size() - 2, f);
        ASSERT_EQ(std::fclose(f), 0);
    }
    Measured r = ConvertMeasured({padded});
    ASSERT_EQ(r.status, 0) << r.err;
    // The same page after the title as the unpadded picture, so the orientation was still applied.
    EXPECT_EQ(AfterTitle(r.out), AfterTitle(Convert({plain}).out));
    EXPECT_LT(r.maxRssKb, kFewMegabytesKb);
}

// A picture on a pipe whose header data never ends must be refused after 16 MB with one exact
// message, without memory growing with the stream. Metadata just under that bound must still reach
// the pixels.
TEST(ConverterCli, EndlessHeaderOnStandardInputIsRefusedInBoundedMemory)
{
    std::string pngStart = "\x89PNG\r\n\x1a\n";
    {
        const auto png = EncodePng(Solid(10, 10, {1, 2, 3}), PngKind::Rgb);
        // The 8-byte signature plus the 25-byte IHDR chunk: 4 length, 4 type, 13 data and 4 CRC
        // bytes.
        pngStart.assign(png.begin(), png.begin() + 8 + 25); // signature and header chunk
    }
    // A tEXt chunk: length bytes 0, 1, 0, 0, which is 65536 most significant first; then the type,
    // the keyword "a" and its NUL; then 'x' bytes and a 4-byte CRC. That makes 12 + 65536 bytes.
    std::vector<unsigned char> text(12 + 65536, 'x'); // a tEXt chunk
    std::memcpy(text.data(), "\0\1\0\0tEXta\0", 10);
    // The chunk's type starts at offset 4, after the length.
    FixChunkCrc(text, 4);
    struct Case
    {
        const char* name;
        std::string start;
        std::string repeated;
    };
    const Case cases[] = {
        {"JPEG", "\xFF\xD8", MetadataBlock(0xE1)},
        {"PNG", pngStart, std::string(text.begin(), text.end())},
    };
    for (const Case& c : cases) {
        Measured r = ConvertMeasured({"-"}, [&](int fd) {
            // The start is written once; then the repeated block is written until 4 GiB, or until
            // the converter closes its input.
            WriteRepeated(fd, c.start, c.start.size());
            WriteRepeated(fd, c.repeated, 4ull << 30);
        });
        EXPECT_EQ(r.status, 1) << c.name << ": " << r.err;
        // The refusal names the 16 MB limit and tells the user to save the picture to a file.
        EXPECT_EQ(r.err, "varnolite-convert: The picture on standard input has more than 16 MB of "
                         "data before its pixels; Varnolite keeps at most that much of a stream. "
                         "Save the picture to a file and open the file.\n")
            << c.name;
        // The peak stays far below the 16 MB kept plus everything that was piped in.
        EXPECT_LT(r.maxRssKb, kFewMegabytesKb) << c.name;
    }

    // Metadata within the bound still reaches the pixels through a pipe.
    JpegOptions turned;
    // The same turned picture as in the padded-file test.
    turned.exifOrientation = 6;
    const auto jpeg = EncodeJpeg(PhotoLike(48, 32), turned);
    TempDir dir;
    const std::string plain = dir.Write("plain.jpg", std::string(jpeg.begin(), jpeg.end()));
    Measured r = ConvertMeasured({"-"}, [&](int fd) {
        WriteRepeated(fd, std::string(jpeg.begin(), jpeg.begin() + 2), 2);
        // 200 full APP2 blocks, about 13 MB, under the 16 MB bound, followed by the rest of the
        // picture after its start marker.
        WriteRepeated(fd, MetadataBlock(0xE2), 200 * 65537);
        WriteRepeated(fd, std::string(jpeg.begin() + 2, jpeg.end()), jpeg.size() - 2);
    });
    ASSERT_EQ(r.status, 0) << r.err;
    // The page must match the one from the plain file, orientation included.
    EXPECT_EQ(AfterTitle(r.out), AfterTitle(Convert({plain}).out));
}

// A signal during a half-written page must leave only the old page in the folder, unchanged,
// whether the temporary file is unnamed or named. The process must still die of that signal.
TEST(ConverterCli, InterruptedConversionLeavesNothingBehind)
{
    // The writer thread may still be writing when the converter is killed.
    std::signal(SIGPIPE, SIG_IGN);
    // A picture large enough that its first half keeps the conversion in progress.
    const auto png = EncodePng(PhotoLike(400, 800), PngKind::Rgb);
    struct Case
    {
        bool named; // the file system's unnamed temporary files asked not to be used
        int signal;
    };
    // SIGKILL, which no handler can see, is paired only with the unnamed temporary. The named
    // cases use the catchable SIGINT, SIGTERM and SIGHUP.
    const Case cases[] = {
        {false, SIGINT}, {false, SIGKILL}, {true, SIGINT}, {true, SIGTERM}, {true, SIGHUP}};
    for (const Case& c : cases) {
        const std::string name =
            std::string(c.named ? "named, " : "unnamed, ") + strsignal(c.signal);
        TempDir dir;
        const std::string page = dir.Write("page.html", std::string("the old page"));
        int fds[2];
        ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::dup2(fds[0], 0);
            // Set only in the child after fork, so the test's own environment is unchanged.
            if (c.named)
                ::setenv("VARNOLITE_NAMED_TEMPORARY", "1", 1);
            ::execl(VARNOLITE_CONVERT, VARNOLITE_CONVERT, "-", "-o", page.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[0]);
        // Half the picture, then the pipe stays open: the page is half written.
        std::thread writer([&] {
            // Writes the first half once. The parent still holds the write end afterwards, so the
            // converter waits for more input instead of seeing the end.
            WriteRepeated(fds[1], std::string(png.begin(), png.begin() + png.size() / 2), 1);
        });
        // Waits until the converter holds a file in the folder.
        bool writing = false;
        // Polls the converter's open descriptors for up to about 10 seconds, 1000 tries of 10 ms,
        // until one refers to a path inside the test folder.
        for (int tries = 0; tries < 1000 && !writing; ++tries) {
            std::error_code ec;
            for (const auto& fd :
                 std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
                const std::string target = std::filesystem::read_symlink(fd.path(), ec).string();
                // Matches by path prefix, so any open file under the folder, temporary or page,
                // counts as writing.
                writing = writing || target.starts_with(dir.path());
            }
            if (!writing)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(writing) << name;
        ::kill(pid, c.signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        writer.join();
        ::close(fds[1]);
        // A handled signal must still end the process by that same signal, not by a normal exit.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << name << ": " << status;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        // Nothing but the old page may remain: no temporary file and no partial page.
        EXPECT_EQ(names, std::vector<std::string>{"page.html"}) << name;
        EXPECT_EQ(ReadFile(page), "the old page") << name;
    }
}

// Small files whose headers claim huge sizes, far-off pixels or unsupported encodings are refused
// in one sentence, in bounded memory, with no page written.
TEST(ConverterCli, TinyFilesThatClaimMuchAreRefusedInASentence)
{
    TempDir dir;
    // A Python script writes the hostile files into the h subfolder.
    ASSERT_EQ(
        std::system(("python3 " +
                     ShellQuote(std::string(VARNOLITE_SOURCE_DIR) + "/tests/core/make_hostile.py") +
                     " " + ShellQuote(dir.path() + "h"))
                        .c_str()),
        0);
    struct Case
    {
        const char* file;
        const char* said;
    };
    const Case cases[] = {
        // Rows, canvases and frames larger than the memory budget.
        {"wide.bmp", "too large (100000000 x 1 pixels)"},
        {"wide.tif", "too large (100000000 x 1 pixels)"},
        {"canvas.webp", "too large (10000 x 10000 pixels)"},
        {"huge.heic", "too large (60000 x 60000 pixels)"},
        // No buffer is filled ahead of the data that would fill it.
        {"wide20m.bmp", "ends before the picture does"},
        {"far.bmp", "pixels start further into the file than any picture needs"},
        // Kinds of picture the libraries do not read are said to be so.
        {"jpeg2000.tif", "stored in a way Varnolite cannot read"},
        {"palette16.tif", "stored in a way Varnolite cannot read"},
    };
    for (const Case& c : cases) {
        Measured r = ConvertMeasured({dir.path() + "h/" + c.file, "-o", dir.path() + "page.html"});
        EXPECT_EQ(r.status, 1) << c.file << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << c.file << ": " << r.err;
        // One error line each, so no library chatter joins the message.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_LT(r.maxRssKb, kFewMegabytesKb) << c.file;
        // No page is left at the -o path after a refusal.
        EXPECT_FALSE(std::filesystem::exists(dir.path() + "page.html")) << c.file;
    }

    // The gap before a BMP's pixels on a pipe is skipped in large reads:
    // 500 MB of it passes well within the hang limit.
    const std::string gap = ReadFile(dir.path() + "h/gap.bmp");
    // The gap.bmp file, then 480 MiB of zeros (503,316,480 bytes) in 1 MiB writes, must convert
    // within the hang limit and the memory bound.
    Measured r = ConvertMeasured({"-"}, [&](int fd) {
        WriteRepeated(fd, gap, gap.size());
        WriteRepeated(fd, std::string(1 << 20, '\0'), 480ull << 20);
    });
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_LT(r.maxRssKb, kFewMegabytesKb);
}

// JPEG XL layers shown for no time before the first frame are limited according to the
// --max-memory budget: too many is refused in one line, and a few convert.
TEST(ConverterCli, LayersBeforeTheFirstFrameAreBoundedByTheBudget)
{
    // Each layer shown for no time is blended over the whole canvas: 200
    // tiny ones on a 1000 x 1000 canvas (30 KB) took minutes to combine.
    TempDir dir;
    struct Case
    {
        const char* name;
        const char* canvas;
        const char* layers;
        const char* budget;
        const char* said; // null: converts
    };
    const Case cases[] = {
        {"many.jxl", "1000", "200", "512M", "stacks too many layers before its first frame"},
        {"few.jxl", "200", "10", "512M", nullptr},
        // The bound follows the budget.
        {"few.jxl", "200", "10", "8M", "layers before its first frame (at least"},
    };
    for (const Case& c : cases) {
        const std::string file = dir.path() + c.name;
        // Each file is made only once. few.jxl serves both of its cases, at different budgets.
        if (!std::filesystem::exists(file)) {
            // The generator gets the file, the canvas width and height, the layer count, then 8
            // and 8.
            ASSERT_EQ(std::system((ShellQuote(MAKE_JXL_LAYERS) + " " + ShellQuote(file) + " " +
                                   c.canvas + " " + c.canvas + " " + c.layers + " 8 8")
                                      .c_str()),
                      0)
                << c.name;
        }
        const std::string page = dir.path() + "page.html";
        // Removes the page left by an earlier case, so the checks below concern this run alone.
        std::filesystem::remove(page);
        Measured r = ConvertMeasured({file, "--max-memory", c.budget, "-o", page});
        // A null message means the run must convert and write a complete page.
        if (c.said == nullptr) {
            EXPECT_EQ(r.status, 0) << c.name << ": " << r.err;
            EXPECT_NE(ReadFile(page).find("</html>"), std::string::npos) << c.name;
            continue;
        }
        EXPECT_EQ(r.status, 1) << c.name << " " << c.budget << ": " << r.err;
        EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        // A refused file must not leave a page behind.
        EXPECT_FALSE(std::filesystem::exists(page)) << c.name;
    }
}

// A page name of the full 255 characters must still be written in both temporary-file modes, and
// no temporary may be left behind.
TEST(ConverterCli, OutputNamesAsLongAsTheFileSystemAllows)
{
    TempDir dir;
    const std::string picture = dir.Write("p.png", EncodePng(PhotoLike(30, 20), PngKind::Rgb));
    // 250 characters plus ".html" makes 255.
    const std::string page = dir.path() + std::string(250, 'n') + ".html"; // 255 characters
    // runAs is used here only to prefix an environment setting, and its trailing space separates
    // it from the executable.
    for (const char* runAs : {"", "env VARNOLITE_NAMED_TEMPORARY=1 "}) {
        std::filesystem::remove(page);
        RunResult r = Convert({picture, "-o", page}, "/dev/null", runAs);
        EXPECT_EQ(r.status, 0) << runAs << r.err;
        EXPECT_NE(ReadFile(page).find("</html>"), std::string::npos) << runAs;
        for (const auto& e : std::filesystem::directory_iterator(dir.path()))
            EXPECT_FALSE(e.path().filename().string().starts_with(".varnolite-"));
    }
}

// AVIF, HEIF and TIFF pictures on a pipe, each followed by 790 MiB of zeros, must convert as from
// a file, without reading the stream into memory.
TEST(ConverterCli, WholeFilePicturesOnStandardInputReadOnlyTheirOwnData)
{
    // Formats read whole, each followed on the pipe by far more zeros than
    // the picture: the stream is read as far as the picture goes, once.
    TempDir dir;
    const std::string png = dir.Write("p.png", EncodePng(PhotoLike(64, 48), PngKind::Rgb));
    // External encoders turn the same PNG into each format.
    const std::pair<const char*, std::string> encoders[] = {
        {"p.avif", "avifenc -s 10 " + ShellQuote(png) + " " + ShellQuote(dir.path() + "p.avif")},
        {"p.heic", "heif-enc " + ShellQuote(png) + " -o " + ShellQuote(dir.path() + "p.heic")},
        {"p.tif",
         "convert " + ShellQuote(png) + " -compress lzw " + ShellQuote(dir.path() + "p.tif")},
    };
    for (const auto& [name, encode] : encoders) {
        ASSERT_EQ(std::system((encode + " >/dev/null 2>&1").c_str()), 0) << encode;
        const std::string picture = ReadFile(dir.path() + name);
        Measured r = ConvertMeasured({"-"}, [&](int fd) {
            WriteRepeated(fd, picture, picture.size());
            WriteRepeated(fd, std::string(1 << 20, '\0'), 790ull << 20);
        });
        ASSERT_EQ(r.status, 0) << name << ": " << r.err;
        // The page must match converting the same file by name.
        EXPECT_EQ(AfterTitle(r.out), AfterTitle(Convert({dir.path() + name}).out)) << name;
        EXPECT_LT(r.maxRssKb, kFewMegabytesKb) << name;
    }
}

// A page whose name would equal an input of the run is refused before anything is converted.
// Naming pages from the whole file name keeps them apart.
TEST(ConverterCli, NoPageReplacesAnInputOfTheRun)
{
    TempDir dir;
    const auto jpeg = EncodeJpeg(PhotoLike(40, 30));
    const std::string jpg = dir.Write("holiday.jpg", std::string(jpeg.begin(), jpeg.end()));
    const std::string png = dir.Write("holiday.png", EncodePng(PhotoLike(30, 40), PngKind::Rgb));
    const std::string photo = ReadFile(png);
    // holiday.jpg's picture would be holiday.png: said before anything is
    // converted, and nothing is written.
    RunResult r = Convert({jpg, png, "-O", dir.path(), "--format", "png"});
    // The clash is found before any conversion, so the run fails with status 1.
    EXPECT_EQ(r.status, 1);
    // The PNG input must keep its bytes.
    EXPECT_TRUE(ReadFile(png) == photo) << "the photo was replaced";
    // The error names the input that would be replaced and suggests a --name pattern that avoids
    // the clash.
    EXPECT_NE(r.err.find("would replace \"" + png + "\", an input of this run"), std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("--name '{file}.{ext}'"), std::string::npos) << r.err;
    // Each picture's whole name keeps the pages apart.
    r = Convert({jpg, png, "-O", dir.path(), "--format", "png", "--name", "{file}.{ext}"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(ReadFile(png) == photo);
    // Both pages exist and begin with the PNG signature.
    for (const char* page : {"holiday.jpg.png", "holiday.png.png"})
        EXPECT_TRUE(ReadFile(dir.path() + page).starts_with("\x89PNG")) << page;
}

// Messages a decoding library prints itself must reach neither standard error nor, when standard
// error is closed, the file being written.
TEST(ConverterCli, ClosedStandardErrorLeavesOutputsAndPicturesAlone)
{
    TempDir dir;
    const std::string png = dir.Write("p.png", EncodePng(PhotoLike(64, 48), PngKind::Rgb));
    // A lossless JPEG XL copy of the PNG.
    ASSERT_EQ(std::system(("cjxl -d 0 " + ShellQuote(png) + " " + ShellQuote(dir.path() + "p.jxl") +
                           " >/dev/null 2>&1")
                              .c_str()),
              0);
    // An AVIF over which dav1d prints a line of its own.
    const std::string chatty = dir.path() + "chatty.avif";
    ASSERT_EQ(std::system(("python3 " +
                           ShellQuote(std::string(VARNOLITE_SOURCE_DIR) +
                                      "/tests/core/make_chatty_avif.py") +
                           " " + ShellQuote(png) + " " + ShellQuote(chatty))
                              .c_str()),
              0);
    // Checks that the fixture really makes dav1d print its line; a quiet fixture fails here
    // instead of passing without testing anything.
    ASSERT_EQ(std::system(("avifdec -c dav1d " + ShellQuote(chatty) + " " +
                           ShellQuote(dir.path() + "check.png") + " >/dev/null 2>" +
                           ShellQuote(dir.path() + "said"))
                              .c_str()),
              0);
    ASSERT_NE(ReadFile(dir.path() + "said").find("Unknown OBU type 9"), std::string::npos)
        << "the fixture is quiet";

    // Each picture is converted to each output format: three times three runs.
    for (const char* picture : {"p.png", "p.jxl", "chatty.avif"}) {
        for (const char* format : {"html", "png", "svg"}) {
            const std::string open = dir.path() + "open." + format;
            const std::string closed = dir.path() + "closed." + format;
            // The prefix of a run without Convert's redirections, so that standard error can be
            // closed below.
            const std::string command = "timeout 20 " + ShellQuote(VARNOLITE_CONVERT) + " " +
                                        ShellQuote(dir.path() + picture) + " -o ";
            // The library's line reaches neither the terminal...
            const RunResult r = Convert({dir.path() + picture, "-o", open});
            ASSERT_EQ(r.status, 0) << picture << " " << format << ": " << r.err;
            // With standard error open, the library's line must not appear there.
            EXPECT_EQ(r.err, "") << picture << " " << format;
            // ...nor, with standard error closed, the file written.
            EXPECT_EQ(std::system((command + ShellQuote(closed) + " 2>&-").c_str()), 0)
                << picture << " " << format;
            EXPECT_TRUE(ReadFile(closed) == ReadFile(open)) << picture << " " << format;
        }
    }
}

// Pages of a batch sent to standard output wait on disk rather than in memory, and still come out
// in argument order.
TEST(ConverterCli, SeveralPicturesToStandardOutputWaitOutsideMemory)
{
    // Four pages of about 75 MB each, two at a time: the first goes out as
    // soon as it is made, the others wait in files, in order.
    TempDir dir;
    const auto png = EncodePng(PhotoLike(320, 240), PngKind::Rgb);
    std::vector<std::string> args;
    for (int i = 1; i <= 4; ++i)
        args.push_back(dir.Write("m" + std::to_string(i) + ".png", png));
    // These options make each page about 75 MB.
    const std::vector<std::string> options = {"-w", "1500", "-H", "1500", "--max-rows", "0"};
    std::vector<std::string> all = args;
    all.insert(all.end(), options.begin(), options.end());
    all.insert(all.end(), {"-j", "2"});
    // Four pictures, two converted at a time.
    Measured r = ConvertMeasured(all);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> one = {args[0]};
    one.insert(one.end(), options.begin(), options.end());
    const std::string first = Convert(one).out;
    // A page this large shows that four of them could not fit within the memory bound.
    ASSERT_GT(first.size(), 50'000'000u);
    // The same picture four times, and the titles m1 to m4 are all the same length, so the output
    // is exactly four pages long.
    EXPECT_EQ(r.out.size(), 4 * first.size()); // the titles m1 ... m4 are as long
    EXPECT_EQ(r.out.compare(0, first.size(), first), 0);
    // m4's page must start after the first three pages.
    EXPECT_NE(r.out.find("<title>m4</title>", 3 * first.size()), std::string::npos);
    // The peak stays below 128 MiB although about 300 MB of pages passed through.
    EXPECT_LT(r.maxRssKb, kFewMegabytesKb);
}
