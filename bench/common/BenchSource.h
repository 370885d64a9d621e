// Generated measurements for the benchmarks: one ring FIFO
// of int16 channels with PC and unit times at 100 ms, written through the
// data file library's writer in large pieces; and the plain copy they are
// measured against.
#pragma once

#include "platform/WinTypes.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kqbench {

constexpr int32_t kStartSeconds = 1700000040;
constexpr int64_t kStartPC = int64_t{kStartSeconds} * 1000;

struct SourceFile {
    int64_t fileNumber = 0;
    bool first = false; // starts the measurement
    bool last = false;  // ends it; any other file is divided at its end
    int32_t unitIdentity = 0;
    long long firstScan = 0;
    int scans = 0;
    int channels = 16;
};

// Writes a measurement of one unit with one ring FIFO at 100 ms through the
// data file library's writer: the file header image, then scans numbered
// from firstScan, each record of scanBytes filled by fill(scan, record).
// The times are the file's first and last (seconds, milliseconds).
bool WriteSingleFifoFile(const std::string& path, std::vector<uint8_t>& header, long long firstScan,
                         int scans, int channels, int scanBytes, const int32_t firstTime[2],
                         const int32_t lastTime[2],
                         const std::function<void(long long scan, char* record)>& fill);

SHORT Value(long long scan, int channel);
bool GenerateSource(const std::string& path, const SourceFile& source);
// A whole measurement in one file (number 1, first and last) of `channels`
// channels and `scans` scans.
bool GenerateSingleSource(const std::string& path, int channels, int scans);
// Reads a file whole and writes it to another, flushed to its disk; adds
// the bytes to *bytes.
bool CopyBytes(const std::string& from, const std::string& to, long long* bytes);
double SecondsSince(std::chrono::steady_clock::time_point since);

} // namespace kqbench
