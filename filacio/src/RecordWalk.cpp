// Reading a long run of scan records in a few contiguous pieces at once. A
// large read is bound by copying bytes out of the page cache and spreading
// them over the caller's arrays; both split cleanly by record, so each piece
// reads and spreads its own records with positioned reads on the shared
// descriptor.
#include "RecordWalk.h"

#include "HeaderLayout.h"
#include "platform/WorkerPool.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <thread>
#include <vector>
#include <unistd.h>

namespace filacio {

namespace {

// Bytes each piece reads at a time: large enough to keep system calls and
// the per-batch start of the spreading few, small enough that the buffer
// stays in the core's own second-level cache while its records are spread.
constexpr long long kPieceChunkBytes = 512 * 1024;
constexpr long long kSmallChunkBytes = 16 * 1024;
static_assert(kSmallChunkBytes >= kMaxScanBytes);
// A piece must be long enough to pay for starting a thread.
constexpr long long kMinPieceBytes = 2LL << 20;
// Past a few pieces memory bandwidth, not the cores, sets the pace.
constexpr int kMaxPieces = 4;

struct PieceResult {
    LONG arrived = 0; // records taken whole, in order
    bool failed = false;
};

PieceResult ReadPiece(int fd, long long offset, LONG count, LONG stride, RecordSink& sink) {
    PieceResult result;
    // A short piece, or one without room for the large buffer, goes in
    // small steps.
    BYTE small[kSmallChunkBytes];
    const long long want = std::min(kPieceChunkBytes, static_cast<long long>(count) * stride);
    std::unique_ptr<BYTE[]> large;
    if (want > kSmallChunkBytes) large.reset(new (std::nothrow) BYTE[want]);
    BYTE* chunk = large ? large.get() : small;
    const LONG perChunk = static_cast<LONG>((large ? want : kSmallChunkBytes) / stride);
    while (result.arrived < count) {
        const LONG n = std::min(count - result.arrived, perChunk);
        const std::size_t bytes = static_cast<std::size_t>(n) * static_cast<std::size_t>(stride);
        const long long at = offset + static_cast<long long>(result.arrived) * stride;
        std::size_t got = 0;
        while (got < bytes) {
            const ssize_t r = ::pread(fd, chunk + got, bytes - got,
                                      static_cast<off_t>(at + static_cast<long long>(got)));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break; // a failure, or the end of the file
            got += static_cast<std::size_t>(r);
        }
        const LONG whole = static_cast<LONG>(got / static_cast<std::size_t>(stride));
        if (whole > 0) sink.take(chunk, whole, stride);
        result.arrived += whole;
        if (got < bytes) {
            result.failed = true;
            break;
        }
    }
    sink.finish();
    return result;
}

// The pieces of a run, all but the first on threads of their own.
LONG ReadInPieces(int fd, long long offset, LONG count, LONG stride, RecordSink& sink, int pieces) {
    std::vector<LONG> first(pieces + 1);
    for (int p = 0; p <= pieces; ++p)
        first[p] = static_cast<LONG>(static_cast<long long>(count) * p / pieces);
    std::vector<std::unique_ptr<RecordSink>> sinks(pieces);
    for (int p = 0; p < pieces; ++p)
        sinks[p] = sink.from(first[p]);
    std::vector<PieceResult> results(pieces);
    auto run = [&](int p) {
        results[p] = ReadPiece(fd, offset + static_cast<long long>(first[p]) * stride,
                               first[p + 1] - first[p], stride, *sinks[p]);
    };
    std::vector<std::thread> threads;
    threads.reserve(pieces - 1);
    for (int p = 1; p < pieces; ++p) {
        try {
            threads.emplace_back(run, p);
        } catch (...) {
            run(p); // no thread to be had: this piece on the caller's
        }
    }
    run(0);
    for (std::thread& t : threads)
        t.join();

    LONG arrived = 0;
    for (int p = 0; p < pieces; ++p) {
        arrived += results[p].arrived;
        if (results[p].failed) break;
    }
    sink.skip(arrived);
    return arrived;
}

} // namespace

int PiecesFor(long long bytes) {
    // A process kept to one core gains nothing from pieces on threads,
    // which only take turns there.
    const long long cores = kq::WorkerPool::UsableCores();
    const long long byLength = bytes / kMinPieceBytes;
    return static_cast<int>(std::max(1LL, std::min({byLength, cores, (long long)kMaxPieces})));
}

LONG ReadRecordPieces(int fd, long long offset, LONG count, LONG stride, RecordSink& sink,
                      int pieces) {
    if (count <= 0 || stride <= 0 || stride > kMaxScanBytes) return 0;
    pieces = std::clamp<int>(pieces, 1, static_cast<int>(count));
    if (pieces > 1) {
        try {
            return ReadInPieces(fd, offset, count, stride, sink, pieces);
        } catch (const std::bad_alloc&) {
            // No room to split the run: nothing was read yet, so one pass.
        }
    }
    return ReadPiece(fd, offset, count, stride, sink).arrived;
}

} // namespace filacio
