/*
 * Checks the picture format table four ways: by the first bytes of a file, by file-name extension,
 * through the decoder's message for unknown data, and against the README's hand-written table.
 * Bytes and Sniffed let each case be a plain string in and a format name out. PictureFormats()
 * drives both the message check and the expected README rows, so a row added to the table is
 * checked with no test edits, but the README must be updated to match.
 */
#include "core/codecs/PictureFormats.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::span<const unsigned char> Bytes(std::string_view s)
{
    // The span views the string's own characters with no copy, so it is valid only while the
    // string_view's data lives.
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

std::string Sniffed(std::string_view head)
{
    const PictureFormat* f = SniffPictureFormat(Bytes(head));
    // A null result becomes "none", so unrecognised heads compare as ordinary strings in the table
    // below.
    return f != nullptr ? std::string(f->name) : "none";
}

} // namespace

TEST(PictureFormats, EachFormatIsKnownByItsFirstBytesAndNearMissesAreNot)
{
    using namespace std::string_view_literals;
    struct Case
    {
        std::string_view head;
        const char* format;
    };
    // Each near miss is a short or altered form of a matching head; the empty head must match
    // nothing.
    const Case cases[] = {
        {"\xFF\xD8\xFF\xE0"sv, "JPEG"},
        {"\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR"sv, "PNG"},
        {"GIF87a\x10\0"sv, "GIF"},
        {"GIF89a"sv, "GIF"},
        {"GIF88a"sv, "none"},
        {"\x89PNG\r\n\x1a"sv, "none"}, // one byte short of the signature
        {"\x89PNG\n\r\x1a\n"sv, "none"},
        {"\xFF"sv, "none"},
        {""sv, "none"},
        {"hello, world\n"sv, "none"},
    };
    // Printing through std::string shows the escaped bytes of the failing head.
    for (const Case& c : cases)
        EXPECT_EQ(Sniffed(c.head), c.format) << testing::PrintToString(std::string(c.head));
}

TEST(PictureFormats, FileNamesAreMatchedByTheirLastExtensionInAnyCase)
{
    struct Case
    {
        const char* path;
        bool picture;
    };
    // Only the text after the final dot counts, in any case: an extension in the middle, on a
    // directory, missing after the dot or with extra letters does not match.
    const Case cases[] = {
        {"/home/a/photo.jpg", true}, {"/home/a/PHOTO.JPEG", true},
        {"scan.Png", true},          {"anim.gif", true},
        {"notes.jpg.txt", false},    {"/pictures.png/notes", false},
        {"/home/a/jpg", false},      {"photo.", false},
        {"photo.jpgx", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasPictureExtension(c.path), c.picture) << c.path;
}

TEST(PictureFormats, UnknownFileMessageNamesEveryFormat)
{
    // Every override refuses or returns nothing; the test needs only the error that the unknown
    // bytes produce.
    class NoSink : public CPictureSink
    {
    public:
        bool Begin(DWORD, DWORD, bool, bool, std::string&) override { return false; }
        bool WantsRow(DWORD) const override { return false; }
        RowBuffers Row(DWORD) override { return {}; }
        void RowDone(DWORD) override {}
    } sink;
    const auto r = CPictureDecoder::DecodeMemory(Bytes("hello, world\n"), sink);
    ASSERT_FALSE(r.ok);
    EXPECT_TRUE(r.error.starts_with("This file is not a picture Varnolite can open (")) << r.error;
    for (const PictureFormat& f : PictureFormats())
        EXPECT_NE(r.error.find(f.name), std::string::npos) << f.name << ": " << r.error;
}

// The README's table of formats is written by hand; it must say what the
// format table holds, row for row.
TEST(PictureFormats, ReadmeListsTheFormatTable)
{
    std::ifstream in(VARNOLITE_SOURCE_DIR "/README.md");
    ASSERT_TRUE(in) << "README.md not found";
    std::vector<std::string> rows;
    bool inSection = false;
    // Each "## " heading switches collection on only for the exact formats heading; within it,
    // lines starting "| " are rows, except the header starting "| format ".
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with("## "))
            inSection = line == "## Picture formats";
        else if (inSection && line.starts_with("| ") && !line.starts_with("| format "))
            rows.push_back(line);
    }
    std::vector<std::string> expected;
    for (const PictureFormat& f : PictureFormats()) {
        // Extensions are joined with ", ", e.g. {jpg, jpeg} gives "`.jpg`, `.jpeg`".
        std::string row = "| " + std::string(f.name) + " | ";
        for (size_t i = 0; i < f.extensions.size(); ++i)
            row += (i > 0 ? ", `." : "`.") + std::string(f.extensions[i]) + "`";
        row += " | " + std::string(f.packages) + " |";
        expected.push_back(row);
    }
    // Comparing whole vectors also fails on reordered, missing or extra rows.
    EXPECT_EQ(rows, expected) << "the README's \"Picture formats\" rows should read:\n"
                              << testing::PrintToString(expected);
}
