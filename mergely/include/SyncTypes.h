// Shared numbers of the sync-processor: run results, the sizes its work
// tables are built for, and the message texts of its string table.
#pragma once

#include "Filacio.h"

#include <cstddef>
#include <cstdint>

// Result of one run; travels as the exit code and in the copy-data code.
enum SyncRunResult : int {
    SYNC_OK = 0,
    SYNC_INVALID_ARGUMENT = -1,
    SYNC_OPEN_ERROR = 1,
    SYNC_READ_ERROR = 2,
    SYNC_NO_BLOCK = 3,
    SYNC_NOT_DATA_FILE = 4,
    SYNC_WRITE_ERROR = 5,
    SYNC_LATEST = 6,
    SYNC_TOTAL_SIZE_ZERO = 8,
    SYNC_WRITE_PROTECTED = 9,
    SYNC_DISK_FULL = 10,
    SYNC_ACCESS_DENIED = 11,
    SYNC_BAD_PATH = 12,
    SYNC_SYNC_FILE_EXISTS = 15,
    SYNC_INVALID_FILE = 16,
    SYNC_NAME_TAKEN = 17,
    SYNC_COMBINE_FILE_EXISTS = 21,
};

// Mode of a run.
constexpr int kModeSynchronise = 0;
constexpr int kModeCombine = 1;

// Sizes of the work tables.
constexpr int kMaxUnits = 21;
constexpr int kMaxFifosPerUnit = 4;
constexpr int kMaxOutputFifos = 4;
constexpr int kMaxChannels = 2000;
constexpr int kColumnSamples = 6553600; // samples of the channel data buffer
// Bytes of a window of scans of every channel of a source FIFO.
constexpr std::size_t kSourceWindowBytes = std::size_t{8} << 20;
constexpr LONG kMaxOutputScans = 5000000; // output scans of one run
constexpr LONGLONG kMaxOutputBytes = 0x7ffffffe;
constexpr LONG kLargeChannelScans = 1500000; // per-channel progress above this
constexpr int kMaxRenames = 999;             // numbered renames of one run

// Sample statuses.
constexpr uint16_t kMissingStatus = 0x8600; // no value; low byte keeps alarm bits
constexpr uint16_t kMissingBits = 0x0600;   // either bit marks a missing sample

// Channel type words (type & 0xF3FF).
constexpr LONG kTypeInt16 = 0x0002;
constexpr LONG kTypeUInt16 = 0x0202;
constexpr LONG kTypeInt32 = 0x0004;
constexpr LONG kTypeUInt32 = 0x0204;
constexpr LONG kTypeFloat = 0x0104;
constexpr LONG kTypeNoInterpolation = 0x0800;

// Texts of the string table by number.
const char* MergelyString(int id);

// Unit milliseconds of a KQTime.
inline long long TimeMillis(const KQTime& t) {
    return static_cast<long long>(t.seconds) * 1000 + t.milliseconds;
}
inline KQTime MillisTime(long long v) {
    return KQTime{static_cast<LONG>(v / 1000), static_cast<LONG>(v % 1000)};
}

// The output grid: a start rounded up and an end rounded down to the scan
// interval c (ms), and the number of grid points from a to b.
KQTime GridRoundUp(const KQTime& time, LONG c);
KQTime GridRoundDown(const KQTime& time, LONG c);
LONG GridStepCount(const KQTime& a, const KQTime& b, long long step);

// A writer failure and its system error as a run result; never 0. The
// caller removes a half-written output on a full disk.
int WriteFailureResult(int writerResult, DWORD systemError);
