/*
 * Escapes plain text for manual page source. AppendEscaped guards a leading dot with \& and
 * rewrites backslashes, apostrophes and word-starting hyphens. EscapeItalicising walks the text
 * while tracking double quotes and wraps whole-word matches in \fI and \fR; Escape is the same
 * walk with no word.
 */
#include "Troff.h"

#include <cctype>

namespace troff {

namespace {

bool IsWordCharacter(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// text[i] escaped; its neighbours decide whether it starts a line or a word.
void AppendEscaped(std::string& out, std::string_view text, size_t i)
{
    const char c = text[i];
    // A dot at the start of a line would be read as a request; \& in front keeps it text.
    if (c == '.' && (i == 0 || text[i - 1] == '\n'))
        out += "\\&";
    if (c == '\\')
        out += "\\e";
    else if (c == '\'')
        out += "\\(aq";
    else if (c == '-' && (i == 0 || !IsWordCharacter(text[i - 1])))
        out += "\\-";
    else
        out += c;
}

} // namespace

std::string Escape(std::string_view text)
{
    return EscapeItalicising(text, {});
}

std::string EscapeItalicising(std::string_view text, std::string_view word)
{
    std::string out;
    size_t italicEnd = 0; // the italic word ends before this character
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t end = i + word.size();
        // The flag flips on every '"' before the test, so an opening quote counts as quoted: in
        // `uses n "n"` only the first n is italic.
        quoted = quoted != (text[i] == '"');
        if (!quoted && !word.empty() && text.substr(i, word.size()) == word &&
            (i == 0 || !IsWordCharacter(text[i - 1])) &&
            (end >= text.size() || !IsWordCharacter(text[end]))) {
            out += "\\fI";
            italicEnd = end;
        }
        // A quoted text stays on one line, blanks and all.
        if (quoted && text[i] == ' ')
            out += "\\ ";
        else
            AppendEscaped(out, text, i);
        // \fR follows the word's last character: a word of length 1 at i = 3 ends italics right
        // after i = 3.
        if (i + 1 == italicEnd)
            out += "\\fR";
    }
    return out;
}

std::string OptionName(std::string_view name)
{
    std::string out;
    for (char c : name)
        out += c == '-' ? std::string("\\-") : std::string(1, c);
    return out;
}

std::string AsSentence(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        if (c == '\n')
            c = ' ';
    }
    if (!out.empty() && out.back() != '.')
        out += '.';
    return out;
}

} // namespace troff
