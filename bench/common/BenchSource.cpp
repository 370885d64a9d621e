/*
 * Writes measurements whose contents are computed from scan and channel numbers, and provides the
 * plain file copy and the clock for timing. GenerateSource describes the header and supplies the
 * record filler, while WriteSingleFifoFile does the writing for any record layout: headers first,
 * then scans in pieces through one reused buffer. Scan numbers are absolute, so the files of a
 * chain join up when each firstScan is the previous one plus its scans.
 */
#include "BenchSource.h"

#include "Filacio.h"
#include "KqFixture.h"

#include <algorithm>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace kqbench {
namespace {
// Scans go to the writer in pieces of about this many bytes.
constexpr int kPieceBytes = 4 << 20;
} // namespace

// A sawtooth from -10000 to 9999 for scans from 0 up, steeper with each channel: scan 7 of channel
// 2 gives 21 - 10000 = -9979. A reader can recompute any sample from its position.
SHORT Value(long long scan, int channel) {
    return static_cast<SHORT>((scan * (channel + 1)) % 20000 - 10000);
}

bool GenerateSource(const std::string& path, const SourceFile& s) {
    const int channels = s.channels;
    // PC, then unit time, then a two-byte status and a two-byte value per channel: 80 bytes for 16
    // channels.
    const int scanBytes = 8 + 8 + channels * 4;
    const long long first = s.firstScan;
    const int scans = s.scans;
    kqfixture::File f = kqfixture::PlainChannelFile(kqfixture::Order::Little, channels);
    f.guid.fill(3);
    f.fileNumber = s.fileNumber;
    f.startCondition = s.first ? 1 : 0;
    f.endCondition = s.last ? 1 : 2;
    const long long firstMs = int64_t{kStartSeconds} * 1000 + first * 100;
    const long long lastMs = firstMs + (scans - 1) * 100LL;
    f.startPC = firstMs;
    f.endPC = lastMs;
    f.startTime[0] = static_cast<int32_t>(firstMs / 1000);
    f.startTime[1] = static_cast<int32_t>(firstMs % 1000);
    f.endTime[0] = static_cast<int32_t>(lastMs / 1000);
    f.endTime[1] = static_cast<int32_t>(lastMs % 1000);
    f.units[0].identity = s.unitIdentity;
    auto image = kqfixture::BuildHeader(f, kqfixture::HostOrder());

    return WriteSingleFifoFile(
        path, image, first, scans, channels, scanBytes, f.startTime, f.endTime,
        [&](long long k, char* p) {
            // The PC time wavers from -3 to +3 ms around the 100 ms grid (-3, -1, 1, 3, -2 for
            // scans 0 to 4) but still rises from scan to scan. The unit time below stays on the
            // grid.
            const int64_t pc = kStartPC + k * 100 + (k * 7919) % 7 - 3;
            const long long ms = int64_t{kStartSeconds} * 1000 + k * 100;
            const int32_t t[2] = {static_cast<int32_t>(ms / 1000), static_cast<int32_t>(ms % 1000)};
            std::memcpy(p, &pc, 8);
            std::memcpy(p + 8, t, 8);
            for (int c = 0; c < channels; ++c) {
                const SHORT v[2] = {0, Value(k, c)};
                std::memcpy(p + 16 + c * 4, v, 4);
            }
        });
}

bool GenerateSingleSource(const std::string& path, int channels, int scans) {
    SourceFile source;
    source.fileNumber = 1;
    source.first = source.last = true;
    source.scans = scans;
    source.channels = channels;
    return GenerateSource(path, source);
}

bool WriteSingleFifoFile(const std::string& path, std::vector<uint8_t>& header, long long firstScan,
                         int scans, int channels, int scanBytes, const int32_t firstTime[2],
                         const int32_t lastTime[2],
                         const std::function<void(long long scan, char* record)>& fill) {
    CFilacio w;
    DWORD error = 0;
    // Computed in int, so the whole file section must stay below 2^31 bytes, about 26.8 million
    // scans of 80 bytes. The unit's size further down includes this one: 10 such scans give 876
    // here and 904 there.
    const LONG fifoSize = 4 + 72 + scans * scanBytes;
    KQFileUnitHeaderR0100 uh{24, 0, 1, 0, 1};
    KQFileFifoHeaderR0102 fh{};
    fh.size = 72;
    fh.flags = 0x31;
    fh.interval = 100;
    fh.firstScan = firstScan;
    // Inclusive: 50 scans from number 100 end at 149.
    fh.lastScan = firstScan + scans - 1;
    fh.firstTime = KQTime{firstTime[0], firstTime[1]};
    fh.lastTime = KQTime{lastTime[0], lastTime[1]};
    fh.recordFactor = 1;
    fh.word52 = channels;
    fh.bytesPerScan = scanBytes;
    // A nonzero result means failure, and || stops at the first one. The order is that of the
    // file: each header has to be written before what it encloses.
    if (w.OpenForWrite(path.c_str(), &error) ||
        w.EditWriteKqFileHeader(reinterpret_cast<KQFileHeaderR0102*>(header.data()), &error) ||
        w.EditWriteKqFileUnitDataSizeHeader(4 + 24 + fifoSize, &uh, &error) ||
        w.EditWriteKqFileFifoDataSizeHeader(fifoSize, &fh, &error))
        return false;
    // 80-byte records go 52428 to a piece. The inner max avoids dividing by zero, the outer one
    // keeps a record larger than a piece from giving none, which would stall the loop below.
    const int pieceScans = std::max(1, kPieceBytes / std::max(1, scanBytes));
    std::vector<char> piece(static_cast<std::size_t>(pieceScans) *
                            static_cast<std::size_t>(scanBytes));
    for (int done = 0; done < scans;) {
        const int n = std::min(pieceScans, scans - done);
        // The buffer is reused, so fill must set all scanBytes of its record; bytes it skips would
        // keep values from an earlier piece.
        for (int i = 0; i < n; ++i)
            fill(firstScan + done + i, piece.data() + static_cast<std::size_t>(i) * scanBytes);
        if (w.EditWriteKqFileFifoChannelData(n * scanBytes, 1, piece.data(), &error)) return false;
        done += n;
    }
    return true;
}

// Reads a file whole and writes it to another, in large pieces, and flushes
// the copy to its disk: the programs measured against it make every output
// durable before they end.
bool CopyBytes(const std::string& from, const std::string& to, long long* bytes) {
    // The target is emptied before anything is read, so the two paths must not name the same file.
    // If either open fails the loop is skipped and the other descriptor is still closed.
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    bool ok = in >= 0 && out >= 0;
    std::vector<char> buffer(1 << 20);
    while (ok) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        // A short write counts as failure. *bytes is added to, not set, and after a failure it
        // keeps the pieces already copied.
        ok = ::write(out, buffer.data(), static_cast<size_t>(got)) == got;
        if (ok) *bytes += got;
    }
    if (ok) ok = ::fsync(out) == 0;
    if (in >= 0) ::close(in);
    if (out >= 0) ::close(out);
    return ok;
}

double SecondsSince(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

} // namespace kqbench
