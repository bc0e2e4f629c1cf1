#pragma once

// UTF-8, walked by one rule everywhere: overlong forms, surrogates, values
// past U+10FFFF, stray continuation bytes and cut-off sequences are
// invalid. Each invalid byte counts as one character, which callers that
// want replacement see as U+FFFD.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace utf8 {

constexpr char32_t kReplacement = U'\uFFFD';
constexpr std::string_view kReplacementBytes = "\xEF\xBF\xBD";

// The character starting at `pos`: its code point and byte length. An
// invalid byte decodes as U+FFFD of length 1, with `valid` false.
struct Decoded
{
    char32_t codePoint = kReplacement;
    std::size_t length = 1;
    bool valid = false;
};
Decoded DecodeAt(std::string_view text, std::size_t pos);

bool IsValid(std::string_view text);
// Length of `bytes` without the start of a character cut off at their end:
// a lead byte that announces more bytes than follow it. For text read in
// pieces, whose last piece may end inside a character.
std::size_t CompleteLength(std::string_view bytes);
// Code points, invalid bytes as U+FFFD.
std::u32string Decode(std::string_view text);
std::string Encode(char32_t codePoint);
// The text with each invalid byte replaced by U+FFFD.
std::string MakeValid(std::string_view text);
// The visible characters (extended grapheme clusters: a letter with its
// accents, an emoji with its modifiers) as views into `text`; each invalid
// byte is a cluster of its own, a view of kReplacementBytes. A CR LF line
// break stays two characters, as the text box counts it. A cluster keeps at
// most kMaxClusterCodePoints code points; the rest of it is dropped, so one
// character of endless accents cannot make every cell of a page endless.
std::vector<std::string_view> SplitGraphemes(std::string_view text);
// A starter and 30 marks after it, the usual stream-safe bound; the longest
// emoji sequences in use have about a third of that.
constexpr std::size_t kMaxClusterCodePoints = 31;
// Columns a terminal gives one visible character (from SplitGraphemes):
// 2 for wide East Asian characters and emoji (also a narrow symbol asked to
// show as an emoji with U+FE0F), 0 for one that only marks the character
// before it, otherwise 1.
int ColumnWidth(std::string_view cluster);
// Number of characters, an invalid byte counting as one.
std::size_t CharacterCount(std::string_view text);
// Byte offset of character `index` (clamped to the end).
std::size_t ByteOffset(std::string_view text, std::size_t index);

} // namespace utf8
