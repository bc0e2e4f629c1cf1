#pragma once

// Opens /dev/null on each of descriptors 0, 1 and 2 that a program was
// started without (`2>&-`), before anything else takes the number: a file
// opened later would otherwise be written to as standard error, or closed
// under a library that points standard error elsewhere.
void EnsureStandardDescriptors();
