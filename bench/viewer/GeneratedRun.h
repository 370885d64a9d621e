// The common frame of a viewer benchmark over one generated measurement of
// 32 int16 channels.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace kqbench {

// What a measuring pass is given: the temporary folder, the measurement's
// path in it, the number of pairs and the name of the cores it runs on.
using GeneratedMeasure = std::function<bool(const std::filesystem::path& folder,
                                            const std::string& path, int pairs,
                                            const char* cores)>;

// Reads --scans N (default 5,000,000) and --pairs N, readies an offscreen
// English viewer that answers every message box with OK, generates the
// measurement as `fileName` in a fresh temporary folder, runs `measure` on
// one core and then on all, and removes the folder. The exit code of the
// benchmark named `bench`: 1 when the file cannot be made or a side fails.
int RunOnGeneratedMeasurement(const char* bench, const char* fileName, int argc, char** argv,
                              int defaultPairs, const GeneratedMeasure& measure);

} // namespace kqbench
