// Every picture format, in every case that matters, through the real
// converter: a picture gives the page of the same pixels as PNG; a damaged or
// cut-short one gives one plain sentence and no page.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Outcome
{
    int status = -1;
    std::string out;
    std::string err;
};

std::string Read(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

Outcome Convert(const std::string& picture)
{
    const std::string dir = testing::TempDir();
    const std::string out = dir + "format-out-" + std::to_string(::getpid());
    const std::string err = out + ".err";
    const std::string cmd = std::string("timeout 20 '") + VARNOLITE_CONVERT + "' '" + picture +
                            "' >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(cmd.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Read(out);
    r.err = Read(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

enum class Expect { SamePageAsPng, PlainSentence };

struct Case
{
    const char* format; // the fixtures' folder
    const char* ext;
    const char* variant;
    Expect expect;
};

} // namespace

TEST(PictureFormatTable, EachFormatGivesThePageOfItsPixelsOrOnePlainSentence)
{
    const char* const pictures[][2] = {
        {"webp", "webp"}, {"avif", "avif"}, {"heic", "heic"}, {"jxl", "jxl"}, {"tiff", "tif"}};
    std::vector<Case> cases;
    for (const auto& p : pictures) {
        for (const char* v : {"plain", "alpha", "oriented"})
            cases.push_back({p[0], p[1], v, Expect::SamePageAsPng});
        for (const char* v : {"damaged", "truncated"})
            cases.push_back({p[0], p[1], v, Expect::PlainSentence});
    }
    // PNG's own eXIf orientation; its bad files have tests of their own.
    for (const char* v : {"plain", "alpha", "oriented"})
        cases.push_back({"png", "png", v, Expect::SamePageAsPng});
    // BMP has no orientation, but layouts of its own.
    for (const char* v : {"plain", "alpha", "rle8", "bits565", "topdown"})
        cases.push_back({"bmp", "bmp", v, Expect::SamePageAsPng});
    for (const char* v : {"damaged", "truncated"})
        cases.push_back({"bmp", "bmp", v, Expect::PlainSentence});

    const std::string root = FIXTURES;
    for (const Case& c : cases) {
        const std::string picture = root + "/" + c.format + "/" + c.variant + "." + c.ext;
        SCOPED_TRACE(picture);
        ASSERT_TRUE(std::filesystem::exists(picture));
        const Outcome r = Convert(picture);
        if (c.expect == Expect::SamePageAsPng) {
            const Outcome png = Convert(root + "/expected/" + c.format + "/" + c.variant + ".png");
            ASSERT_EQ(png.status, 0) << png.err;
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            // The same title too: both files are named after the variant.
            EXPECT_TRUE(r.out == png.out) << "the page differs from the PNG's";
        } else {
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            const std::string prefix = "varnolite-convert: ";
            ASSERT_TRUE(r.err.starts_with(prefix)) << r.err;
            const std::string sentence = r.err.substr(prefix.size());
            // One line, one sentence, no library's words after a colon.
            EXPECT_EQ(std::count(sentence.begin(), sentence.end(), '\n'), 1) << sentence;
            EXPECT_TRUE(sentence.ends_with(".\n")) << sentence;
            EXPECT_EQ(sentence.find(':'), std::string::npos) << sentence;
            // A header damaged past recognition is no longer that format at all.
            EXPECT_TRUE(sentence.starts_with("The ") ||
                        sentence.starts_with("This file is not a picture Varnolite can open"))
                << sentence;
        }
    }
}
