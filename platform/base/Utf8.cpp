/*
 * Every function here steps through UTF-8 with DecodeAt, so validity checks, counting, replacement
 * and splitting all agree on where a character starts and ends. DecodeAt classifies the lead byte,
 * checks the continuation bytes and rejects overlong, surrogate and out-of-range values. Any
 * failure returns the default Decoded of length 1, so every loop advances by at least one byte and
 * none can stall. SplitGraphemes lays utf8proc's stateful break rules over that walk, and
 * ColumnWidth asks utf8proc for the widths of a cluster's code points.
 */
#include "platform/base/Utf8.h"

#include <utf8proc.h>

#include <algorithm>

namespace utf8 {

Decoded DecodeAt(std::string_view text, std::size_t pos)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char c = byte(pos);
    std::size_t len = 0;
    char32_t cp = 0;
    if (c < 0x80) {
        return Decoded{c, 1, true};
    } else if (c >= 0xC2 && c <= 0xDF) {
        // Lead bytes begin at 0xC2 because 0xC0 and 0xC1 could only start two-byte forms of values
        // below 0x80; those, stray continuation bytes 0x80 to 0xBF, and 0xF5 and up all fall to
        // the invalid branch.
        len = 2;
        cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        cp = c & 0x07;
    } else {
        return Decoded{};
    }
    // A sequence cut off by the end of the text fails at its lead byte only. The bytes after it
    // are then stray continuations, each invalid on its own, so a trailing E2 82 counts as two
    // characters.
    if (pos + len > text.size())
        return Decoded{};
    for (std::size_t k = 1; k < len; ++k) {
        // On a bad continuation only the lead byte is consumed, so the offending byte is examined
        // again as a possible lead: C3 41 gives U+FFFD, then 'A'.
        if ((byte(pos + k) & 0xC0) != 0x80)
            return Decoded{};
        cp = (cp << 6) | (byte(pos + k) & 0x3F);
    }
    // For three and four bytes the lead byte alone cannot exclude these: E0 80 80 decodes to 0
    // (overlong), ED A0 80 to 0xD800 (a surrogate), and F4 90 80 80 to 0x110000.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
        return Decoded{};
    return Decoded{cp, len, true};
}

bool IsValid(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = DecodeAt(text, i);
        if (!d.valid)
            return false;
        i += d.length;
    }
    return true;
}

std::size_t CompleteLength(std::string_view bytes)
{
    // Only the last three bytes can belong to a character that goes on.
    for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
        const auto c = static_cast<unsigned char>(bytes[bytes.size() - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        // A lead byte that announces more bytes than the tail holds marks a cut character. For 61
        // E2 82, E2 is found at back 2 and announces 3, so the length is 1. For 61 E2 82 AC, E2
        // announces 3 at back 3, so all four bytes are kept.
        const std::size_t announced = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        return announced > back ? bytes.size() - back : bytes.size();
    }
    return bytes.size();
}

std::u32string Decode(std::string_view text)
{
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = DecodeAt(text, i);
        out.push_back(d.codePoint);
        i += d.length;
    }
    return out;
}

std::string Encode(char32_t cp)
{
    std::string out;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = kReplacement;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::string MakeValid(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = DecodeAt(text, i);
        // Each invalid byte grows to three bytes, so the result can be up to three times the
        // input; the reserve covers only all-valid text.
        out += d.valid ? text.substr(i, d.length) : kReplacementBytes;
        i += d.length;
    }
    return out;
}

std::vector<std::string_view> SplitGraphemes(std::string_view text)
{
    std::vector<std::string_view> clusters;
    std::size_t start = 0;      // first byte of the cluster being gathered
    std::size_t kept = 0;       // end of its kept part
    std::size_t count = 0;      // code points kept
    char32_t previous = 0;      // its last code point
    bool open = false;          // a valid cluster is being gathered
    utf8proc_int32_t state = 0; // the segmentation rules' memory (emoji, flags)
    const auto close = [&]() {
        if (open)
            clusters.push_back(text.substr(start, kept - start));
        open = false;
    };
    for (std::size_t i = 0; i < text.size();) {
        const Decoded d = DecodeAt(text, i);
        if (!d.valid) {
            close();
            clusters.push_back(kReplacementBytes);
            state = 0;
        } else if (!open || (previous == U'\r' && d.codePoint == U'\n') ||
                   utf8proc_grapheme_break_stateful(static_cast<utf8proc_int32_t>(previous),
                                                    static_cast<utf8proc_int32_t>(d.codePoint),
                                                    &state)) {
            // A new cluster starts at the first valid code point, after an invalid byte (open is
            // false), between CR and LF even though the segmentation rules would join them, or
            // wherever utf8proc reports a break.
            close();
            start = i;
            kept = i;
            count = 0;
            open = true;
        }
        if (d.valid) {
            previous = d.codePoint;
            // Code points past the cap still update previous and the break state, so the cluster
            // ends where it would without the cap; only kept stops growing, and the view is cut
            // there.
            if (count < kMaxClusterCodePoints) {
                kept = i + d.length;
                ++count;
            }
        }
        i += d.length;
    }
    close();
    return clusters;
}

int ColumnWidth(std::string_view cluster)
{
    int width = 0;
    for (std::size_t i = 0; i < cluster.size();) {
        const Decoded d = DecodeAt(cluster, i);
        // U+FE0F anywhere in the cluster decides at once. Otherwise the widest code point wins, so
        // a letter followed by a width-0 accent stays at 1.
        if (d.codePoint == U'\uFE0F')
            return 2;
        width = std::max(width, static_cast<int>(utf8proc_charwidth(
                                    static_cast<utf8proc_int32_t>(d.codePoint))));
        i += d.length;
    }
    return std::min(width, 2);
}

std::size_t CharacterCount(std::string_view text)
{
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++n)
        i += DecodeAt(text, i).length;
    return n;
}

std::size_t ByteOffset(std::string_view text, std::size_t index)
{
    std::size_t i = 0;
    for (std::size_t n = 0; n < index && i < text.size(); ++n)
        i += DecodeAt(text, i).length;
    return i;
}

} // namespace utf8
