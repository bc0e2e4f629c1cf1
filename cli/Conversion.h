#pragma once

// One picture of the run, converted as the plan says.

#include "CommandLine.h"
#include "OutputPlan.h"
#include "core/page/PageFile.h"

#include <string>
#include <vector>

namespace cli {

// Converts `picture` ("-" for standard input, empty for the built-in sample)
// and writes the result to `to`, never onto one of `inputs`, to which the
// files it reads are added. Throws Failure.
void ConvertOne(const Arguments& a, const Plan& p, const std::string& picture,
                std::vector<FileId>& inputs, const Destination& to);

} // namespace cli
