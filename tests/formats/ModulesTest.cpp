// The less common formats and the text engine are modules: a run maps only
// those it uses, finds them only in the program's own places, and a missing
// one is said for its pictures while the rest of a batch converts.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// status is the converter's exit code, or -1 when the shell did not exit normally; err is
// everything written to standard error.
struct Outcome
{
    int status = -1;
    std::string err;
};

// Reads the whole file as bytes; a missing file gives an empty string.
std::string Read(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// `env` and `args` go to the shell as they are: the callers quote.
Outcome Convert(const std::string& program, const std::string& args, const std::string& env = "")
{
    // The error file is named after the process id, so test processes running side by side do not
    // share it. Standard output is discarded.
    const fs::path err = fs::path(testing::TempDir()) / ("modules-" + std::to_string(::getpid()));
    const std::string cmd =
        env + " timeout 30 '" + program + "' " + args + " >/dev/null 2>'" + err.string() + "'";
    const int raw = std::system(cmd.c_str());
    // Aggregate order: the status first, then the captured error text; the file is removed once it
    // has been read.
    Outcome r{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(err)};
    fs::remove(err);
    return r;
}

std::string Fixture(const std::string& name)
{
    return std::string(FIXTURES) + "/" + name;
}

// A JPEG made from the fixtures' source picture.
std::string Jpeg()
{
    // Built by cjpeg from the source PPM on the first call and reused on later calls while the
    // file still exists. A failing cjpeg is only a non-fatal expectation, so the caller still gets
    // the path.
    const fs::path jpeg = fs::path(testing::TempDir()) / "modules-plain.jpg";
    if (!fs::exists(jpeg)) {
        const std::string cmd =
            "cjpeg -outfile '" + jpeg.string() + "' '" + Fixture("src/plain.ppm") + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    return jpeg.string();
}

// A scratch folder holding a copy of the converter in bin/ and of its
// modules' folder beside it, as an installed prefix has them.
class ProgramCopy
{
public:
    // Starts from an empty root, which removes anything left under the same process id. It copies
    // the converter into bin/ and each file of the build's module folder into root/MODULE_DIR.
    // That folder is found as "..", then MODULE_DIR, from the program's folder, so the copy has
    // the build's layout.
    ProgramCopy()
        : m_root(fs::path(testing::TempDir()) / ("modules-copy-" + std::to_string(::getpid())))
    {
        fs::remove_all(m_root);
        fs::create_directories(m_root / "bin");
        fs::copy_file(VARNOLITE_CONVERT, Program());
        const fs::path modules = fs::path(VARNOLITE_CONVERT).parent_path() / ".." / MODULE_DIR;
        fs::create_directories(ModuleDir());
        for (const auto& entry : fs::directory_iterator(modules))
            fs::copy_file(entry.path(), ModuleDir() / entry.path().filename());
    }
    // The tree is deleted when the copy is destroyed. Copying is forbidden, so two objects never
    // own or remove the same tree.
    ~ProgramCopy() { fs::remove_all(m_root); }
    ProgramCopy(const ProgramCopy&) = delete;
    ProgramCopy& operator=(const ProgramCopy&) = delete;

    std::string Program() const { return (m_root / "bin" / "varnolite-convert").string(); }
    fs::path ModuleDir() const { return m_root / MODULE_DIR; }
    fs::path Root() const { return m_root; }

private:
    fs::path m_root;
};

} // namespace

// Each run sets LD_DEBUG=files, so the dynamic loader reports every library it loads on standard
// error, which Convert captures. The names are matched as substrings, so "varnolite-codec-"
// catches any codec module.
TEST(ConverterModules, ARunMapsOnlyTheModulesOfWhatItReadsAndWrites)
{
    // The loader's record of every library it maps, start-up and later.
    struct Case
    {
        std::string args;
        std::vector<std::string> mapped;
        std::vector<std::string> notMapped;
    };
    const std::vector<std::string> everyModule = {
        "varnolite-codec-", "varnolite-text", "libheif",  "libavif",  "libjxl",
        "libtiff",          "libwebp",        "libpango", "libcairo", "libfontconfig",
        "libX11",           "varnolite-exif", "libexif"};
    const std::string jpeg = "'" + Jpeg() + "'";
    // A version query, a JPEG in any text output and a PNG without EXIF map nothing. HEIC and TIFF
    // map only their own codec and library. Drawing a PNG page maps the text engine and its
    // libraries.
    const std::vector<Case> cases = {
        {"-V", {}, everyModule},
        {jpeg + " -o /dev/null", {}, everyModule},
        {jpeg + " --format ansi -o /dev/null", {}, everyModule},
        {"'" + Fixture("heic/plain.heic") + "' -o /dev/null",
         {"varnolite-codec-heic.so", "libheif"},
         {"varnolite-codec-avif", "varnolite-codec-jxl", "varnolite-text", "libpango"}},
        {"'" + Fixture("tiff/plain.tif") + "' -o /dev/null",
         {"varnolite-codec-tiff.so", "libtiff"},
         {"varnolite-codec-heic", "varnolite-text"}},
        // Only a picture holding an EXIF block maps the EXIF reader.
        {"'" + Fixture("png/oriented.png") + "' -o /dev/null",
         {"varnolite-exif.so", "libexif"},
         {"varnolite-codec-", "varnolite-text"}},
        {"'" + Fixture("png/plain.png") + "' -o /dev/null", {}, everyModule},
        {jpeg + " --format png -o /dev/null",
         {"varnolite-text.so", "libpango", "libcairo", "libfontconfig"},
         {"varnolite-codec-"}},
        {jpeg + " --html modern --grid fixed -o /dev/null",
         {"varnolite-text.so"},
         {"varnolite-codec-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = Convert(VARNOLITE_CONVERT, c.args, "LD_DEBUG=files");
        // The run must succeed before its loader log is examined; with ASSERT a failed run skips
        // the remaining cases.
        ASSERT_EQ(r.status, 0) << r.err;
        for (const std::string& name : c.mapped)
            EXPECT_NE(r.err.find(name), std::string::npos) << name << " is not mapped";
        for (const std::string& name : c.notMapped)
            EXPECT_EQ(r.err.find(name), std::string::npos) << name << " is mapped";
    }
}

TEST(ConverterModules, AMissingModuleIsSaidForItsPicturesAndTheRestOfTheBatchConverts)
{
    ProgramCopy copy;
    // With the HEIC module gone, the batch also holds a JPEG and a TIFF that need no HEIC module.
    fs::remove(copy.ModuleDir() / "varnolite-codec-heic.so");
    const fs::path out = copy.Root() / "pages";
    const std::string batch = "'" + Fixture("heic/plain.heic") + "' '" + Jpeg() + "' '" +
                              Fixture("tiff/alpha.tif") + "' -O '" + out.string() + "'";
    // The build's own modules, offered through the environment, are not taken.
    const fs::path buildModules = fs::path(VARNOLITE_CONVERT).parent_path() / ".." / MODULE_DIR;
    // LD_LIBRARY_PATH points at the build's module folder. The missing-module failure below shows
    // that the program does not search the environment's paths for its modules.
    const Outcome r =
        Convert(copy.Program(), batch, "LD_LIBRARY_PATH='" + buildModules.string() + "'");
    // The batch exits with 1 and writes exactly one error line, naming the HEIC picture and the
    // missing file. Only the HEIC page is absent; the JPEG's page, named after modules-plain.jpg,
    // and the TIFF's page are still written.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("plain.heic: Reading HEIC pictures needs varnolite's HEIC module, which "
                         "is not installed beside the program"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("varnolite-codec-heic.so"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(out / "plain.html"));
    EXPECT_TRUE(fs::exists(out / "modules-plain.html"));
    EXPECT_TRUE(fs::exists(out / "alpha.html"));

    // Beside the program is the other place it looks.
    fs::copy_file(buildModules / "varnolite-codec-heic.so",
                  copy.Root() / "bin/varnolite-codec-heic.so");
    // With the module copied next to the program in bin/, the same picture converts, so bin/ is
    // the second place the program searches.
    const Outcome beside =
        Convert(copy.Program(), "'" + Fixture("heic/plain.heic") + "' -o /dev/null");
    EXPECT_EQ(beside.status, 0) << beside.err;
}

TEST(ConverterModules, AMissingTextEngineIsSaidByTheRunsThatDraw)
{
    ProgramCopy copy;
    // Without the text engine, a run that writes the default page output still succeeds; only a
    // run asking for PNG output fails.
    fs::remove(copy.ModuleDir() / "varnolite-text.so");
    const std::string jpeg = "'" + Jpeg() + "'";
    EXPECT_EQ(Convert(copy.Program(), jpeg + " -o /dev/null").status, 0);
    const Outcome png = Convert(copy.Program(), jpeg + " --format png -o /dev/null");
    EXPECT_EQ(png.status, 1);
    EXPECT_NE(png.err.find("Drawing PNG pictures needs varnolite's text engine module, which is "
                           "not installed beside the program"),
              std::string::npos)
        << png.err;
}

TEST(ConverterModules, AMissingExifReaderIsSaidForThePicturesThatHoldAnOrientation)
{
    ProgramCopy copy;
    // Without the EXIF module, the oriented PNG fails with its own sentence, while the cjpeg-made
    // JPEG in the same batch still gets its page.
    fs::remove(copy.ModuleDir() / "varnolite-exif.so");
    const fs::path out = copy.Root() / "pages";
    const Outcome r = Convert(copy.Program(), "'" + Fixture("png/oriented.png") + "' '" + Jpeg() +
                                                  "' -O '" + out.string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("oriented.png: Reading a picture's EXIF orientation needs varnolite's "
                         "EXIF module, which is not installed beside the program"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("varnolite-exif.so"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(out / "oriented.html"));
    EXPECT_TRUE(fs::exists(out / "modules-plain.html"));
}
