#include "SyncTypes.h"

#include "platform/Files.h"
#include "platform/Resources.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

namespace {
// A text of the program's own string table (the other language's build
// carries its translations there); null when the program has none.
const char* ProgramString(int id) {
    static std::mutex mutex;
    static std::map<int, std::string> loaded; // entries never move or go
    std::lock_guard<std::mutex> lock(mutex);
    auto found = loaded.find(id);
    if (found == loaded.end()) found = loaded.emplace(id, kq::LoadStringText(id)).first;
    return found->second.empty() ? nullptr : found->second.c_str();
}
} // namespace

const char* MergelyString(int id) {
    if (const char* text = ProgramString(id)) return text;
    static const std::pair<int, const char*> table[] = {
        {1, "Status:"},
        {2, "Searching files..."},
        {3, "Collecting information to synchronize and combine files..."},
        {4, "Synchronizing channel data..."},
        {5, "Invalid argument."},
        {6, "File open error."},
        {7, "File read error."},
        {8, "Not an KQ file."},
        {9, "File write error."},
        {10, "This is the latest synchronized file.\nNo need to synchronize."},
        {11, "Wrong command line parameter."},
        {12, "Processing Ch.%05d data... "},
        {13, "Total data size is 0.\nCan not synchronize/combine data."},
        {14, "The media is write protected.\nCan not synchronize/combine data."},
        {15, "Access denied.\nCan not synchronize/combine data."},
        {16, "The disk is full.\nCan not synchronize/combine data."},
        {17, "Bad path.\nCan not synchronize/combine data."},
        {18, "The media is write protected.\nChange path to %s, and continue?"},
        {19, "The disk is full.\nChange path to %s, and continue?"},
        {20, "Access denied.\nChange file name to %s, and continue?"},
        {21, "Total data size exceeds 5M points.\nNot all files can be combined/synchronized."},
        {22, "The synchronized data file exists.\n(%s)"},
        {23, "The combined/synchronized file size exceeds 2GB.\nNot all files can be "
             "combined/synchronized."},
        {24, "This file is invalid, can not synchronize/combine."},
        {25, "Some channels do not have enough information to synchronize."},
        {26, "The combined data file exists.\n(%s)"},
        {27, "Combining files..."},
        {28, "Synchronizing Process Status"},
        {29, "Combining Process Status"},
        {30, "This is the latest combined file.\nNo need to combine."},
    };
    for (const auto& [number, text] : table)
        if (number == id) return text;
    return "";
}

namespace {
// The hour or minute the grid of a coarse interval is laid from.
long long GridPeriod(LONG c) {
    return c <= 60000 ? 60000 : 3600000;
}
} // namespace

KQTime GridRoundUp(const KQTime& time, LONG c) {
    if (c <= 0 || c > 3600000) return time;
    long long v = TimeMillis(time);
    if (c > 1000) {
        const long long rem = (v % GridPeriod(c)) % c;
        if (rem != 0) v += c - rem;
    } else if (v % c != 0) {
        v += c - (time.milliseconds % c);
    }
    return MillisTime(v);
}

KQTime GridRoundDown(const KQTime& time, LONG c) {
    if (c <= 0 || c > 3600000) return time;
    long long v = TimeMillis(time);
    if (c > 1000) {
        const long long p = GridPeriod(c);
        const long long m = v % p;
        if (m % c != 0) v = (v / p) * p + (m / c) * c;
    } else if (v % c != 0) {
        v -= time.milliseconds % c;
    }
    return MillisTime(v);
}

LONG GridStepCount(const KQTime& a, const KQTime& b, long long step) {
    const long long d = TimeMillis(b) - TimeMillis(a);
    if (d < 0 || step <= 0) return 0;
    const long long n = d / step + 1;
    return n > 0x7fffffff ? 0x7fffffff : static_cast<LONG>(n);
}

int WriteFailureResult(int writerResult, DWORD systemError) {
    switch (systemError) {
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
        return SYNC_BAD_PATH;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return SYNC_ACCESS_DENIED;
    case ERROR_WRITE_PROTECT:
        return SYNC_WRITE_PROTECTED;
    case ERROR_DISK_FULL:
        return SYNC_DISK_FULL;
    default:
        // A failure reported without a result of its own is a write error.
        return writerResult != 0 ? writerResult : SYNC_WRITE_ERROR;
    }
}
