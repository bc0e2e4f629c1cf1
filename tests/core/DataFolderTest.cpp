/*
 * Checks where the data folder is placed and how embedded files and generated pages reach the
 * disk. GetDataFolderFor is run against temporary executable folders in three cases: beside the
 * executable, through the XDG_DATA_HOME fallback, and for an installed copy recognised by
 * IsInstalledCopy. Each fallback test sets XDG_DATA_HOME only around the call and restores it
 * before checking. The embedded template and sample picture are written with WriteEmbeddedFile,
 * read back byte for byte, then read through ReadPageTemplate. WritePageFile and WriteOwnFile are
 * run against old pages, folders, symlinks and FIFOs to fix what they replace, refuse and leave
 * behind.
 */
#include "core/page/DataFolder.h"
#include "core/ProductInfo.h"
#include "core/page/PageFile.h"
#include "core/picture/CxImage.h"
#include "res/EmbeddedResources.h"
#include "res/ResourceIds.h"
#include "tests/support/PictureFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <sys/stat.h>

using namespace fixtures;
namespace fs = std::filesystem;

namespace {

// Splits text at each occurrence of end. The piece after the last separator is always pushed, so
// text ending in the separator gives a trailing empty string and empty text gives one empty
// string. Example: "a\r\nb" split on "\r\n" gives {"a","b"}, and "a\n" split on "\n" gives
// {"a",""}.
std::vector<std::string> SplitLines(const std::string& text, const std::string& end)
{
    std::vector<std::string> lines;
    size_t pos = 0;
    // pos jumps past the whole separator, so a two-byte end such as "\r\n" is never matched across
    // its middle.
    for (size_t next; (next = text.find(end, pos)) != std::string::npos; pos = next + end.size())
        lines.push_back(text.substr(pos, next - pos));
    lines.push_back(text.substr(pos));
    return lines;
}

// Counts only the entries directly inside dir, folders included, without descending; used to prove
// no temporary file was left beside a written page.
size_t CountFiles(const std::string& dir)
{
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

} // namespace

TEST(DataFolder, CreatedBesideTheExecutable)
{
    // TempDir paths end with a slash, so the expected folder is the executable's path with "Data/"
    // appended.
    TempDir exe;
    const std::string folder = GetDataFolderFor(exe.path());
    EXPECT_EQ(folder, exe.path() + "Data/");
    EXPECT_TRUE(fs::is_directory(folder));
    // Deleted while running: the next call brings it back.
    fs::remove_all(folder);
    EXPECT_EQ(GetDataFolderFor(exe.path()), folder);
    EXPECT_TRUE(fs::is_directory(folder));
}

TEST(DataFolder, FallsBackToTheUserDataFolderWhenTheExecutableFolderCannotHoldIt)
{
    TempDir exe, home;
    // A regular file named Data takes the place, so no folder of that name can be made beside the
    // executable.
    exe.Write("Data", std::string("a file where the folder should be"));
    const char* old = std::getenv("XDG_DATA_HOME");
    // The value is copied before setenv, because the pointer getenv returned may not stay valid
    // once the environment changes.
    std::string saved = old != nullptr ? old : "";
    ::setenv("XDG_DATA_HOME", (home.path() + "share").c_str(), 1);
    // Starts at BesideExecutable so that the check below proves the call overwrote it.
    DataFolderPlace place = DataFolderPlace::BesideExecutable;
    const std::string folder = GetDataFolderFor(exe.path(), &place);
    // Restored right after the call and before any check, so later tests see the environment as it
    // was; the variable is unset again if it was unset before.
    if (old != nullptr)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(folder, home.path() + "share/varnolite/Data/");
    EXPECT_EQ(place, DataFolderPlace::FallBack);
    EXPECT_TRUE(fs::is_directory(folder));
}

// An installed copy: bin/ with the install's desktop entry beside it.
TEST(DataFolder, InstalledCopyIsKnownByItsDesktopEntryBesideBin)
{
    TempDir root;
    // The entry is looked for under share/applications beside the bin folder, named after the
    // application id.
    const std::string entry = std::string("share/applications/") + kApplicationId + ".desktop";
    fs::create_directories(root.path() + "usr/bin");
    fs::create_directories(root.path() + "usr/share/applications");
    root.Write("usr/" + entry, std::string("[Desktop Entry]\n"));
    fs::create_directories(root.path() + "build/app/share/applications");
    root.Write("build/app/" + entry, std::string("[Desktop Entry]\n"));
    fs::create_directories(root.path() + "opt/bin");
    // These desktop entry paths exist but are folders, both inside bin and beside it, so only a
    // regular file may count as the entry.
    fs::create_directories(root.path() + "dir/bin/share/applications/" + kApplicationId +
                           ".desktop");
    fs::create_directories(root.path() + "dir/share/applications/" + kApplicationId + ".desktop");
    struct Case
    {
        std::string dir;
        bool installed;
    } cases[] = {
        {"usr/bin/", true},    {"usr/bin", true},
        {"usr/bin//", true},   {"opt/bin/", false}, // no desktop entry: a copy someone put there
        {"build/app/", false},                      // not a bin folder
        {"dir/bin/", false},                        // a folder where the entry should be
    };
    // The folder is streamed into the failure message to tell which case broke; "usr/bin",
    // "usr/bin/" and "usr/bin//" must all be recognised alike.
    for (const Case& c : cases)
        EXPECT_EQ(IsInstalledCopy(root.path() + c.dir), c.installed) << c.dir;
}

TEST(DataFolder, InstalledCopyKeepsItsDataInTheUserFolderEvenWhenBinIsWritable)
{
    TempDir root, home;
    fs::create_directories(root.path() + "bin");
    fs::create_directories(root.path() + "share/applications");
    root.Write(std::string("share/applications/") + kApplicationId + ".desktop",
               std::string("[Desktop Entry]\n"));
    const char* old = std::getenv("XDG_DATA_HOME");
    const std::string saved = old != nullptr ? old : "";
    ::setenv("XDG_DATA_HOME", (home.path() + "share").c_str(), 1);
    DataFolderPlace place = DataFolderPlace::BesideExecutable;
    // The bin folder is writable here, so only the desktop entry beside it sends the data to the
    // user folder.
    const std::string folder = GetDataFolderFor(root.path() + "bin/", &place);
    if (old != nullptr)
        ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else
        ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(folder, home.path() + "share/varnolite/Data/");
    EXPECT_EQ(place, DataFolderPlace::Installed);
    // Nothing is created in bin, not even an empty Data folder.
    EXPECT_FALSE(fs::exists(root.path() + "bin/Data"));
    // Made whole at once: the first conversion may come before start-up's writes.
    EXPECT_TRUE(fs::is_regular_file(folder + "sample.txt"));
    EXPECT_TRUE(fs::is_regular_file(folder + "images/sample.png"));
}

TEST(DataFolder, TemplateIsWrittenAsEmbeddedAndReadWithNewlines)
{
    TempDir dir;
    const std::string path = dir.path() + "sample.txt";
    dir.Write("sample.txt", std::string("edited by hand\n"));
    // Written over a hand-edited copy: the result must equal the embedded bytes exactly, so an
    // existing file is replaced, not kept.
    ASSERT_TRUE(WriteEmbeddedFile(IDR_PAGE_TEMPLATE, kEmbeddedFileType, path));
    const std::string onDisk = ReadFile(path);
    auto embedded = res::FindEmbedded(IDR_PAGE_TEMPLATE, kEmbeddedFileType);
    ASSERT_TRUE(embedded);
    EXPECT_EQ(onDisk, std::string(embedded->begin(), embedded->end()));

    // 25 lines, CR LF between them, none after the last.
    std::vector<std::string> lines = SplitLines(onDisk, "\r\n");
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[0], "<html>");
    EXPECT_EQ(lines[2], "<title>##IMAGE</title>");
    EXPECT_EQ(lines[3], "<META http-equiv=Content-Type content=\"text/html; charset=utf-8\">");
    EXPECT_TRUE(lines[8].starts_with("<META content=http") && lines[8].ends_with(" "));
    EXPECT_EQ(lines[9], "name=vs_targetSchema>");
    EXPECT_EQ(lines[10], "<LINK rel=\"bookmark\" type=\"text/html\" title=\"Varnolite\" "
                         "href=\"https://varnolite.org/\">");
    EXPECT_EQ(lines[12], "<STYLE type=\"text/css\"> .TS {FONT-SIZE: ##8px; FONT-WEIGHT: normal; "
                         "FONT-FAMILY: ##Arial }");
    EXPECT_EQ(lines[19], "<body bgColor=##bgColor><div nowrap class = TS align =center>");
    EXPECT_EQ(lines[20], "##ASCII");
    EXPECT_EQ(lines[24], "</html>");
    EXPECT_TRUE(lines[11].empty() && lines[18].empty() && lines[22].empty());

    std::string tmpl;
    // ReadPageTemplate turns each CR LF into a bare newline and adds one after the last line, so
    // the 25 lines split on "\n" give 26 pieces, the last one empty.
    ASSERT_TRUE(ReadPageTemplate(path, tmpl));
    EXPECT_EQ(tmpl.find('\r'), std::string::npos);
    EXPECT_EQ(SplitLines(tmpl, "\n").size(), 26u); // "\n" after every line, "</html>" too
    EXPECT_TRUE(tmpl.ends_with("</body>\n</html>\n"));
    // Reading the written file gives the same text as EmbeddedPageTemplate, so both routes agree.
    EXPECT_EQ(tmpl, EmbeddedPageTemplate());

    // A failed read also clears the string left over from the previous call.
    EXPECT_FALSE(ReadPageTemplate(dir.path() + "missing.txt", tmpl));
    EXPECT_TRUE(tmpl.empty());
}

TEST(DataFolder, SamplePictureIsOurOwnRgbaPng)
{
    TempDir dir;
    fs::create_directory(dir.path() + "images");
    const std::string path = dir.path() + "images/sample.png";
    ASSERT_TRUE(WriteEmbeddedFile(IDR_SAMPLE_PICTURE, kEmbeddedFileType, path));
    const std::string bytes = ReadFile(path);
    // More than 33 bytes ensures the PNG signature and the whole IHDR chunk are present; offset 25
    // is its colour type field.
    ASSERT_GT(bytes.size(), 33u);
    EXPECT_EQ(bytes[25], 6) << "colour type 6: RGB with alpha";
    CxImage img(path, CXIMAGE_FORMAT_JPG);
    ASSERT_TRUE(img.IsValid()) << img.GetLastError();
    EXPECT_EQ(img.GetWidth(), 128u);
    EXPECT_EQ(img.GetHeight(), 94u);
    EXPECT_TRUE(img.AlphaIsValid());

    // Writing fails when the parent folder is missing, rather than creating it; an id with no
    // matching resource fails as well.
    EXPECT_FALSE(WriteEmbeddedFile(IDR_SAMPLE_PICTURE, kEmbeddedFileType,
                                   dir.path() + "no-such-folder/sample.png"));
    EXPECT_FALSE(WriteEmbeddedFile(12345, kEmbeddedFileType, dir.path() + "x"));
}

TEST(PageFile, WritesCrLfInOnePieceAndReplacesTheOldPage)
{
    TempDir dir;
    const std::string path = dir.path() + "sample.html";
    dir.Write("sample.html", std::string("old page"));
    std::string error;
    // The page is given with bare newlines; on disk each becomes CR LF, the empty line included,
    // and the old content is gone entirely.
    ASSERT_TRUE(WritePageFile(path, "<html>\nline\n\n</html>\n", &error)) << error;
    EXPECT_EQ(ReadFile(path), "<html>\r\nline\r\n\r\n</html>\r\n");
    EXPECT_EQ(CountFiles(dir.path()), 1u) << "no temporary file left";
}

TEST(PageFile, FailureIsReportedAndLosesNothing)
{
    TempDir dir;
    // Target is a folder: the rename fails, the folder and its content stay.
    fs::create_directory(dir.path() + "page.html");
    dir.Write("page.html/keep", std::string("keep"));
    std::string error;
    // The call returns false and fills error instead of throwing.
    EXPECT_FALSE(WritePageFile(dir.path() + "page.html", "x\n", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(dir.path() + "page.html/keep"), "keep");
    // Only page.html remains in the folder, so the temporary file written before the failed rename
    // was deleted.
    EXPECT_EQ(CountFiles(dir.path()), 1u) << "temporary file removed";

    error.clear();
    // A missing parent folder also fails, and the message names the page's path.
    EXPECT_FALSE(WritePageFile(dir.path() + "missing/page.html", "x\n", &error));
    EXPECT_NE(error.find("missing/page.html"), std::string::npos) << error;
}

TEST(PageFile, OwnFilesAreReplacedByNameAndNeverWaitedOn)
{
    TempDir dir;
    // Write returns the full path of the file it made.
    const std::string precious = dir.Write("precious.txt", std::string("keep me"));
    struct Case
    {
        const char* name;
        bool written;
    };
    const std::string link = dir.path() + "link", dangling = dir.path() + "dangling",
                      fifo = dir.path() + "fifo", folder = dir.path() + "folder";
    // A symlink to a real file, a symlink to nothing, a FIFO and a folder each stand where a page
    // could be written.
    fs::create_symlink(precious, link);
    fs::create_symlink(dir.path() + "nowhere", dangling);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directory(folder);
    // For both links and a fresh name, a regular file must end up at the path itself;
    // symlink_status looks at the link and not its target, so writing through a link would fail
    // this check.
    for (const std::string& path : {link, dangling, dir.path() + "new"}) {
        std::string error;
        EXPECT_TRUE(WriteOwnFile(path, "page", &error)) << path << ": " << error;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path))) << path;
        EXPECT_EQ(ReadFile(path), "page");
    }
    // The link's target keeps its content and the dangling link's target is never created: links
    // are replaced by name, not followed.
    EXPECT_EQ(ReadFile(precious), "keep me");
    EXPECT_FALSE(fs::exists(dir.path() + "nowhere"));
    // A FIFO with no reader would block an open for writing or reading.
    for (const std::string& path : {fifo, folder}) {
        std::string error;
        EXPECT_FALSE(WriteOwnFile(path, "page", &error)) << path;
        // Both are refused with the same message, and the FIFO is not opened, so the loop does not
        // hang.
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    std::string pageTemplate = "x";
    // Reading a FIFO is refused as well and clears the string, which started as "x".
    EXPECT_FALSE(ReadPageTemplate(fifo, pageTemplate));
    EXPECT_TRUE(pageTemplate.empty());
    EXPECT_TRUE(IsBlockingTarget(fifo));
    // /dev/null is a character device and counts as blocking; a regular file and a missing path do
    // not.
    EXPECT_TRUE(IsBlockingTarget("/dev/null"));
    EXPECT_FALSE(IsBlockingTarget(precious));
    EXPECT_FALSE(IsBlockingTarget(dir.path() + "absent"));
}
