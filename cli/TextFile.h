#pragma once

// The text that paints the picture, read from a file or standard input.

#include <cstddef>
#include <string>

namespace cli {

// The UTF-8 text of `path` ("-" for standard input), at most `cells`
// visible characters of it; a byte-order mark is dropped. Throws Failure for
// a file that cannot be read, is no regular file or is not UTF-8.
std::string ReadTextFile(const std::string& path, size_t cells);

} // namespace cli
