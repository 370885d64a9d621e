// Whole-file writes that leave either the old file or the new one.
#pragma once

#include <string>

namespace unitsim {

// Writes `text` to a temporary created exclusively beside `path` (links
// are not followed), flushes it to disk and renames it over `path`. On
// failure the old file stays whole and the result is false.
bool WriteFileSafely(const std::string& path, const std::string& text);

} // namespace unitsim
