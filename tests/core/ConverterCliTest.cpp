// Runs the real varnolite-convert executable.

#include "core/CxImage.h"
#include "core/DataFolder.h"
#include "core/PageBuilder.h"
#include "core/PageFile.h"
#include "core/ProductInfo.h"
#include "res/EmbeddedResources.h"
#include "res/ResourceIds.h"
#include "tests/support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/wait.h>

using namespace fixtures;

namespace {

struct RunResult
{
    int status = -1;
    std::string out;
    std::string err;
};

std::string Quote(const std::string& s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

RunResult Convert(const std::vector<std::string>& args)
{
    TempDir tmp;
    std::string cmd = Quote(VARNOLITE_CONVERT);
    for (const std::string& a : args)
        cmd += " " + Quote(a);
    cmd += " >" + Quote(tmp.path() + "out") + " 2>" + Quote(tmp.path() + "err");
    RunResult r;
    int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = ReadFile(tmp.path() + "out");
    r.err = ReadFile(tmp.path() + "err");
    return r;
}

std::string ExpectedPage(const CxImage& img, const ConversionSettings& s, const std::string& title)
{
    auto page = BuildPage(img, s, title, EmbeddedPageTemplate(), kProductWebAddress);
    return page ? ToCrLf(*page) : std::string();
}

} // namespace

TEST(ConverterCli, DefaultsConvertTheSampleToStandardOutput)
{
    RunResult r = Convert({});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.err.empty());
    auto bytes = res::FindEmbedded(IDR_SAMPLE_PICTURE, kEmbeddedFileType);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(r.out ==
                ExpectedPage(CxImage(*bytes, CXIMAGE_FORMAT_JPG), ConversionSettings(), "sample"));
    EXPECT_NE(r.out.find("<title>sample</title>\r\n"), std::string::npos);
}

TEST(ConverterCli, OptionsReachThePageAndTheFile)
{
    TempDir dir;
    const std::string picture = dir.Write("My Trip.v2.jpg", EncodeJpeg(PhotoLike(150, 90)));
    const std::string textFile = dir.Write("words.txt", std::string("Ünïcode\r\nline "));
    const std::string page = dir.path() + "page.html";
    RunResult r = Convert({picture, "-o", page, "--text-file", textFile, "--font", "DejaVu Serif",
                           "--font-size=12", "--chars", "77", "--aspect", "80", "--background",
                           "#a1B2c3", "--crop", "140,80,10,5"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty());

    CxImage img(picture, CXIMAGE_FORMAT_JPG);
    img.Crop(10, 5, 140, 80, nullptr);
    ConversionSettings s = ConversionSettings::FromSliders("Ünïcode\r\nline ", "DejaVu Serif", 6,
                                                           17, 80, RGB(0xA1, 0xB2, 0xC3));
    EXPECT_TRUE(ReadFile(page) == ExpectedPage(img, s, "My Trip.v2"));
}

TEST(ConverterCli, BadRequestsGetOneLineAndWriteNothing)
{
    TempDir dir;
    const std::string page = dir.path() + "page.html";
    const std::string notPicture = dir.Write("notes.jpg", std::string("just text"));
    const std::string latin1 = dir.Write("latin1.txt", std::string("caf\xe9"));
    const std::vector<std::vector<std::string>> cases = {
        {"--chars", "59"},
        {"--chars", "181"},
        {"--font-size", "5"},
        {"--aspect", "101"},
        {"--aspect", "ten"},
        {"--background", "red"},
        {"--background", "#12345"},
        {"--crop", "1,2,3"},
        {"--colour", "#000000"},
        {"--text", ""},
        {"--text-file", latin1},
        {"--text-file", dir.path() + "none.txt"},
        {"--text", "a", "--text-file", latin1},
        {"--font", "x</style><script>"},
        {"--chars"},
        {notPicture},
        {dir.path() + "missing.png"},
        {notPicture, dir.path() + "second.png"},
    };
    for (std::vector<std::string> args : cases) {
        args.push_back("-o");
        args.push_back(page);
        RunResult r = Convert(args);
        EXPECT_EQ(r.status, 1) << args[0];
        EXPECT_TRUE(r.out.empty()) << args[0];
        EXPECT_TRUE(r.err.starts_with("varnolite-convert: ")) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_FALSE(std::filesystem::exists(page)) << args[0];
    }
}

TEST(ConverterCli, HelpAndVersion)
{
    RunResult help = Convert({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--chars N"), std::string::npos);
    RunResult version = Convert({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("varnolite-convert ") + kProductVersion + "\n");
}
