/*
 * Checks the UTF-8 helpers: splitting text into grapheme clusters, validity, replacing bad bytes
 * with U+FFFD, decoding, counting characters, finding byte offsets, encoding, and finding where a
 * buffer's last whole character ends. Across all of them the cases expect the same treatment of
 * bad input, where each byte that cannot start or continue a valid sequence becomes its own
 * replacement character.
 */
#include "platform/base/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Copies each view into an owned string so the result compares by value with the expected list.
std::vector<std::string> Clusters(std::string_view text)
{
    std::vector<std::string> out;
    for (std::string_view c : utf8::SplitGraphemes(text))
        out.emplace_back(c);
    return out;
}

const std::string kFffd = "\xEF\xBF\xBD";

struct GraphemeCase
{
    const char* name;
    std::string text;
    std::vector<std::string> clusters;
};

TEST(Utf8, GraphemesKeepEachVisibleCharacterWhole)
{
    const std::string thumbsUpMedium = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const std::string france = "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7";
    const std::string germany = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
    const auto repeat = [](const std::string& s, size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const std::string acute = "\xCC\x81", zwj = "\xE2\x80\x8D";
    // Bad input gives one replacement per byte, even for overlong, surrogate and out-of-range
    // forms whose structure looks complete, and a combining mark after a replaced byte is not
    // attached to it. A cluster keeps at most 30 marks or joiners after its base and drops the
    // rest; the count restarts with each cluster, so two bases with 40 marks each give two
    // clusters of 31 characters.
    const std::vector<GraphemeCase> cases = {
        {"ascii", "Ab c", {"A", "b", " ", "c"}},
        {"combining accent", "e\xCC\x81x", {"e\xCC\x81", "x"}},
        {"skin tone", "a" + thumbsUpMedium, {"a", thumbsUpMedium}},
        {"joined family", family + "!", {family, "!"}},
        {"two flags", france + germany, {france, germany}},
        {"line break stays two", "a\r\nb", {"a", "\r", "\n", "b"}},
        {"overlong", "\xC0\x80", {kFffd, kFffd}},
        {"surrogate", "\xED\xA0\x80", {kFffd, kFffd, kFffd}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", {kFffd, kFffd, kFffd, kFffd}},
        {"cut off", "a\xE2\x82", {"a", kFffd, kFffd}},
        {"accent after bad byte starts its own", "\xFF\xCC\x81", {kFffd, "\xCC\x81"}},
        {"30 accents kept", "a" + repeat(acute, 30) + "b", {"a" + repeat(acute, 30), "b"}},
        {"endless accents capped",
         "a" + repeat(acute, 100000) + "b",
         {"a" + repeat(acute, 30), "b"}},
        {"endless joiners capped", "x" + repeat(zwj, 5000), {"x" + repeat(zwj, 30)}},
        {"cap per cluster",
         repeat("e" + repeat(acute, 40), 2),
         {"e" + repeat(acute, 30), "e" + repeat(acute, 30)}},
    };
    for (const GraphemeCase& c : cases)
        EXPECT_EQ(Clusters(c.text), c.clusters) << c.name;
}

TEST(Utf8, OneRuleForValidityCountsAndReplacement)
{
    EXPECT_TRUE(utf8::IsValid("caf\xC3\xA9 \xF0\x9F\x99\x82"));
    // Failures print only the byte count, which identifies the case without writing broken bytes
    // to the log.
    for (std::string bad : {"\xC0\xAF", "\xED\xBF\xBF", "\xF4\x90\x80\x80", "\x80", "\xE2\x82"})
        EXPECT_FALSE(utf8::IsValid(bad)) << bad.size();
    EXPECT_EQ(utf8::MakeValid("a\xC0\xAFz"), "a" + kFffd + kFffd + "z");
    EXPECT_EQ(utf8::Decode("\xC3\xA9\xFF"), std::u32string(U"\u00E9\uFFFD"));
    EXPECT_EQ(utf8::CharacterCount("\xC3\xA9\xFF"
                                   "a"),
              3u);
    // The invalid byte counts as one character, so index 2 lies after the first character's two
    // bytes plus that one byte, at offset 3.
    EXPECT_EQ(utf8::ByteOffset("\xC3\xA9\xFF"
                               "a",
                               2),
              3u);
    // An index past the end gives the string's length rather than failing.
    EXPECT_EQ(utf8::ByteOffset("ab", 9), 2u);
    EXPECT_EQ(utf8::Encode(U'\U0001F642'), "\xF0\x9F\x99\x82");
    // A surrogate value cannot be encoded and comes out as the replacement character.
    EXPECT_EQ(utf8::Encode(0xD800), kFffd);
}

// Text read in pieces keeps a character its piece cut off for the next one.
TEST(Utf8, CompleteLengthLeavesOffACutCharacter)
{
    const struct
    {
        std::string bytes;
        size_t length;
    } cases[] = {
        {"", 0},
        {"ab", 2},
        {"a\xC3\xA9", 3},        // whole two-byte character
        {"a\xC3", 1},            // its lead alone
        {"a\xE2\x82", 1},        // two of three bytes
        {"a\xE2\x82\xAC", 4},    // all three
        {"a\xF0\x9F\x99", 1},    // three of four
        {"\xF0\x9F\x99\x82", 4}, // all four
        {"a\x80\x80\x80", 4},    // stray continuation bytes are no lead
        {"\xC3\xA9\xC3", 2},     // a whole character, then a cut one
    };
    // Only a lead byte whose sequence is unfinished at the end is left out; stray continuation
    // bytes have no lead waiting for them and count toward the length.
    for (const auto& c : cases)
        EXPECT_EQ(utf8::CompleteLength(c.bytes), c.length) << c.bytes.size();
}

} // namespace
