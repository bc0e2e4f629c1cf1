#pragma once

// A timing log for the benchmarks, never seen by a user: when the
// environment variable VARNOLITE_TRACE names a file at start-up, each Mark
// appends "<milliseconds since the epoch> <event>" to it. Without the
// variable Mark does nothing.

#include <string_view>

namespace trace {

inline constexpr const char kVariable[] = "VARNOLITE_TRACE";

void Mark(std::string_view event);

} // namespace trace
