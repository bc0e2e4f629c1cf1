#pragma once

// What the option table makes: --help, --version, the manual page's synopsis
// and options, and the bash, zsh and fish completions. Each is an option's
// handler: it prints its text and marks the command finished.

#include "CommandLine.h"

#include <string>

namespace cli {

void PrintUsage(Arguments& a, const std::string&, const std::string&);
void PrintVersion(Arguments& a, const std::string&, const std::string&);
void PrintCompletions(Arguments& a, const std::string&, const std::string& shell);
void PrintManualSection(Arguments& a, const std::string&, const std::string& section);

} // namespace cli
