/*
 * Turns a copy-data record into a request: a file to release, a job result, or nothing to act on.
 * The low 16 bits of dwData carry the code and the next 16 the result. A record that fails a check
 * comes back with its code but without a path.
 */
#include "ViewerCopyData.h"

#include "kqproto/Messages.h"

#include <cstring>

namespace {
// Results of the sync-processor that leave an output to open.
constexpr int kResultDone = 0;
constexpr int kResultSyncOutputExists = 15;
constexpr int kResultCombineOutputExists = 21;

// Call only after HoldsPath, which ensures that the terminator is found.
std::string PathOf(const COPYDATASTRUCT* data) {
    const char* bytes = static_cast<const char*>(data->lpData);
    const void* end = std::memchr(bytes, 0, kCopyDataBytes);
    return std::string(bytes, static_cast<const char*>(end) - bytes);
}

// The record holds one whole path: at least the protocol's size, with a
// terminator inside it.
bool HoldsPath(const COPYDATASTRUCT* data) {
    return data->lpData && data->cbData >= static_cast<DWORD>(kCopyDataBytes) &&
           std::memchr(data->lpData, 0, kCopyDataBytes) != nullptr;
}
} // namespace

CopyDataRequest ReadCopyData(const COPYDATASTRUCT* data, bool accepted, bool jobRunning) {
    CopyDataRequest request;
    if (!data) return request;
    request.code = static_cast<DWORD>(data->dwData & 0xFFFF);
    const bool result = request.code == CD_SYNC_RESULT || request.code == CD_COMBINE_RESULT;
    const bool release = request.code == (CD_RELEASE_FILE & 0xFFFF);
    if (!result && !release) return request;
    if (!accepted || !HoldsPath(data)) return request;
    // A result counts only while a job runs; a release needs no job.
    if (result && !jobRunning) return request;
    request.path = PathOf(data);
    if (release) {
        request.kind = CopyDataKind::Release;
        return request;
    }
    request.kind = CopyDataKind::JobResult;
    request.result = static_cast<int>((data->dwData >> 16) & 0xFFFF);
    // An "output exists" result opens the output only under its own code: 15 does so for a sync,
    // not for a combine.
    request.opensOutput =
        request.result == kResultDone ||
        (request.code == CD_SYNC_RESULT && request.result == kResultSyncOutputExists) ||
        (request.code == CD_COMBINE_RESULT && request.result == kResultCombineOutputExists);
    return request;
}
