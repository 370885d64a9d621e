// Reading a long run of scan records in a few contiguous pieces at once. A
// large read is bound by copying bytes out of the page cache and spreading
// them over the caller's arrays; both split cleanly by record, so each piece
// reads and spreads its own records with positioned reads on the shared
// descriptor.
#include "RecordWalk.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>
#include <unistd.h>

namespace filacio {

namespace {

// Bytes each piece reads at a time: large enough to keep system calls few,
// small enough that the buffer stays in the core's own cache while its
// records are spread.
constexpr long long kPieceChunkBytes = 256 * 1024;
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
    const LONG perChunk = static_cast<LONG>(std::max<long long>(1, kPieceChunkBytes / stride));
    const std::size_t chunkBytes =
        static_cast<std::size_t>(std::min(count, perChunk)) * static_cast<std::size_t>(stride);
    std::unique_ptr<BYTE[]> chunk(new (std::nothrow) BYTE[chunkBytes]);
    if (!chunk) {
        result.failed = true;
        return result;
    }
    while (result.arrived < count) {
        const LONG n = std::min(count - result.arrived, perChunk);
        const std::size_t bytes = static_cast<std::size_t>(n) * static_cast<std::size_t>(stride);
        const long long at = offset + static_cast<long long>(result.arrived) * stride;
        std::size_t got = 0;
        while (got < bytes) {
            const ssize_t r = ::pread(fd, chunk.get() + got, bytes - got,
                                      static_cast<off_t>(at + static_cast<long long>(got)));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) break; // a failure, or the end of the file
            got += static_cast<std::size_t>(r);
        }
        const LONG whole = static_cast<LONG>(got / static_cast<std::size_t>(stride));
        if (whole > 0) sink.take(chunk.get(), whole, stride);
        result.arrived += whole;
        if (got < bytes) {
            result.failed = true;
            return result;
        }
    }
    return result;
}

} // namespace

int PiecesFor(long long bytes) {
    const long long byLength = bytes / kMinPieceBytes;
    const long long cores = std::max(1u, std::thread::hardware_concurrency());
    return static_cast<int>(std::max(1LL, std::min({byLength, cores, (long long)kMaxPieces})));
}

LONG ReadRecordPieces(int fd, long long offset, LONG count, LONG stride, RecordSink& sink,
                      int pieces) {
    if (count <= 0) return 0;
    pieces = std::clamp<int>(pieces, 1, static_cast<int>(count));
    std::vector<LONG> first(pieces + 1);
    for (int p = 0; p <= pieces; ++p)
        first[p] = static_cast<LONG>(static_cast<long long>(count) * p / pieces);
    std::vector<std::unique_ptr<RecordSink>> sinks(pieces);
    std::vector<PieceResult> results(pieces);
    auto run = [&](int p) {
        results[p] = ReadPiece(fd, offset + static_cast<long long>(first[p]) * stride,
                               first[p + 1] - first[p], stride, *sinks[p]);
    };
    for (int p = 0; p < pieces; ++p)
        sinks[p] = sink.from(first[p]);
    std::vector<std::thread> threads;
    threads.reserve(pieces - 1);
    for (int p = 1; p < pieces; ++p) {
        try {
            threads.emplace_back(run, p);
        } catch (const std::system_error&) {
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

} // namespace filacio
