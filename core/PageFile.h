#pragma once

// Writing a page to disk.

#include <string>
#include <string_view>

// The page as it is stored: every "\n" becomes "\r\n".
std::string ToCrLf(std::string_view page);

// Writes the page (CR LF line ends, no byte-order mark) to `path` in one
// piece: through a temporary file in the same folder that is renamed into
// place, so a failed write never leaves a half page or loses the old one.
// On failure returns false with a sentence for the user in *error.
bool WritePageFile(const std::string& path, std::string_view page, std::string* error = nullptr);

// Replaces the file at `path` with `bytes` the same way (temporary file,
// then rename). Used for the page and for the embedded files.
bool WriteWholeFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);
