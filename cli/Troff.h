#pragma once

// Plain text made safe for a manual page's source.

#include <string>
#include <string_view>

namespace troff {

// `text` as troff shows it literally: backslashes and apostrophes escaped,
// a hyphen that starts a word (an option, a lone '-') as a minus sign, and a
// line that would start with a request guarded.
std::string Escape(std::string_view text);

// `text` escaped, with every whole-word `word` outside double quotes in
// italics (a quoted default is shown as it is).
std::string EscapeItalicising(std::string_view text, std::string_view word);

// An option's name: every hyphen a minus sign, as typed in a terminal.
std::string OptionName(std::string_view name);

// Line breaks as blanks and a full stop at the end.
std::string AsSentence(std::string_view text);

} // namespace troff
