// Shared numbers of the sync-processor: run results, the sizes its work
// tables are built for, and the message texts of its string table.
#pragma once

#include "Filacio.h"

#include <climits>
#include <cmath>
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
constexpr std::size_t kSourceWindowBytes = std::size_t{4} << 20;
constexpr LONG kMaxOutputScans = 5000000; // output scans of one run
constexpr LONGLONG kMaxOutputBytes = 0x7ffffffe;
constexpr LONG kLargeChannelScans = 1500000; // per-channel progress above this
constexpr int kMaxRenames = 999;             // numbered renames of one run

// Sample statuses.
constexpr uint16_t kMissingStatus = kqformat::kStatusNoValue; // low byte keeps alarm bits
constexpr uint16_t kMissingBits = 0x0600;                     // either bit marks a missing sample

// Channel type words (the 16-bit type word without its flag bits).
using kqformat::kTypeFloat;
using kqformat::kTypeInt16;
using kqformat::kTypeInt32;
using kqformat::kTypeUInt16;
using kqformat::kTypeUInt32;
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

// Scan numbers and PC times come from file headers as any 64-bit values; the
// arithmetic on them saturates instead of overflowing on a damaged header,
// and gives the plain result for every header that is not.

// Scans from first to last (inclusive); 0 when last lies before first, at
// most 0x7fffffff.
inline LONG ClampedScanCount(LONGLONG first, LONGLONG last) {
    long long d = 0;
    if (__builtin_sub_overflow(last, first, &d)) return last > first ? 0x7fffffff : 0;
    return d < 0 ? 0 : d >= 0x7fffffff ? 0x7fffffff : static_cast<LONG>(d + 1);
}
// Scans strictly between a last scan number and a later first one; 0 when
// they meet or overlap.
inline long long ScansBetween(LONGLONG previousLast, LONGLONG first) {
    long long d = 0;
    if (__builtin_sub_overflow(first, previousLast, &d))
        return first > previousLast ? LLONG_MAX : 0;
    return d > 1 ? d - 1 : 0;
}
inline long long SaturatedSum(long long a, long long b) {
    long long sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? LLONG_MAX : LLONG_MIN;
    return sum;
}
// A time or count worked out in floating point, back as a 64-bit value:
// the nearest end of the range when it lies beyond, 0 for no number.
inline LONGLONG ClampedLongLong(double v) {
    if (std::isnan(v)) return 0;
    if (v >= 9.2e18) return LLONG_MAX;
    if (v <= -9.2e18) return LLONG_MIN;
    return static_cast<LONGLONG>(v);
}
// The difference of two PC times as a double.
inline double PcDifference(LONGLONG later, LONGLONG earlier) {
    return static_cast<double>(later) - static_cast<double>(earlier);
}

// The output grid: a start rounded up and an end rounded down to the scan
// interval c (ms), and the number of grid points from a to b.
KQTime GridRoundUp(const KQTime& time, LONG c);
KQTime GridRoundDown(const KQTime& time, LONG c);
LONG GridStepCount(const KQTime& a, const KQTime& b, long long step);

// A writer failure and its system error as a run result; never 0. The
// caller removes the unfinished temporary whatever the failure.
int WriteFailureResult(int writerResult, DWORD systemError);
