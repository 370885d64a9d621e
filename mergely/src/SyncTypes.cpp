#include "SyncTypes.h"

#include "platform/Files.h"
#include "platform/Flavour.h"
#include "platform/Resources.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>

// The texts live in the program's string table (English or Japanese by the
// build); a program linked without one gets empty texts. Loaded once per
// flavour: the worker thread and the dialog share them.
const char* MergelyString(int id) {
    static std::mutex mutex;
    static std::map<std::pair<bool, int>, std::string> loaded; // entries never move or go
    std::lock_guard<std::mutex> lock(mutex);
    const std::pair<bool, int> key{kq::IsJapaneseBuild(), id};
    auto found = loaded.find(key);
    if (found == loaded.end()) found = loaded.emplace(key, kq::LoadStringText(id)).first;
    return found->second.c_str();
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
