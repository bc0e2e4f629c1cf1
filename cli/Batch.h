#pragma once

// Many pictures in one run: several at a time, their results in order.

#include "CommandLine.h"
#include "OutputPlan.h"

namespace cli {

// Converts each picture into DIR (or, without -O, one after another to
// standard output), `jobs` at a time. Returns the exit status.
// A picture that fails is reported on standard error and the others go on.
int ConvertMany(const Arguments& a, const Plan& p);

} // namespace cli
