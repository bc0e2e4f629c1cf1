#pragma once

// What the converter says when something goes wrong, and how it says it.

#include <string>
#include <string_view>

namespace cli {

inline constexpr char kProgram[] = "varnolite-convert";

// Thrown for anything the user must correct in the command; the message is
// one sentence. Exit status 2.
struct UsageError
{
    std::string message;
};

// A picture that could not be converted or written. Exit status 1.
struct Failure
{
    std::string message;
};

// The message with control characters and bytes that are not UTF-8 written
// as escapes: a file name must not move the cursor or recolour the terminal.
std::string Printable(std::string_view message);

// "varnolite-convert: message" on standard error.
void Report(const std::string& message);
// "varnolite-convert: picture: message" on standard error.
void ReportFailure(const std::string& picture, const std::string& message);

} // namespace cli
