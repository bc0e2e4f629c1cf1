#pragma once

#include "core/ConversionSettings.h"
#include "core/output/CellWriter.h"
#include "core/sampling/RowSource.h"

#include <string>

// Samples the picture on the grid the settings give and hands the cells to
// `writer` row by row as they are sampled, so that nothing the size of the
// output is held here. Fails (false, a sentence in *error) when the text is
// empty, the settings are out of range, the picture is missing or gives more
// than `maxRows` rows (0: no limit), its pixels cannot be read, or the writer
// cannot go on.
bool WriteCellGrid(CRowSource& source, const ConversionSettings& settings, CCellWriter& writer,
                   std::string* error = nullptr, size_t maxRows = 0);
