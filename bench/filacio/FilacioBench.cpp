// Throughput of the library's scan reads against a plain sequential read of
// the same file. Two files of 5,000,000 scans with 16 int16 channels, PC and
// unit times are generated in a temporary folder (one ring, one with channel
// blocks), read whole, and removed. Prints MB/s and the ratio to the plain read.
#include "Filacio.h"
#include "KqFixture.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kScans = 5'000'000;
constexpr int kChannels = 16;
constexpr int kScanBytes = 8 + 8 + kChannels * 4;
constexpr int kPiece = 65536; // scans generated per write

SHORT Value(int scan, int channel) {
    return static_cast<SHORT>((scan * (channel + 1)) % 20000 - 10000);
}

bool Check(int rc, const char* what) {
    if (rc) std::fprintf(stderr, "filacio_bench: %s failed with %d\n", what, rc);
    return rc == 0;
}

bool Generate(const std::string& path, bool ring) {
    const kqfixture::File f = kqfixture::PlainChannelFile(kqfixture::Order::Little, kChannels);
    auto image = kqfixture::BuildHeader(f, kqfixture::HostOrder());

    CFilacio w;
    DWORD error = 0;
    const LONG fifoSize = 4 + 72 + static_cast<LONG>(kScans) * kScanBytes;
    KQFileUnitHeaderR0100 uh{24, 0, 1, 0, 1};
    KQFileFifoHeaderR0102 fh{};
    fh.size = 72;
    fh.flags = (ring ? 0x01 : 0) | 0x30;
    fh.interval = 10;
    fh.firstScan = 0;
    fh.lastScan = kScans - 1;
    fh.recordFactor = 1;
    fh.bytesPerScan = ring ? kScanBytes : 0;
    if (!Check(w.OpenForWrite(path.c_str(), &error), "create") ||
        !Check(w.EditWriteKqFileHeader(reinterpret_cast<KQFileHeaderR0102*>(image.data()), &error),
               "header") ||
        !Check(w.EditWriteKqFileUnitDataSizeHeader(4 + 24 + fifoSize, &uh, &error), "unit") ||
        !Check(w.EditWriteKqFileFifoDataSizeHeader(fifoSize, &fh, &error), "fifo"))
        return false;
    std::vector<char> piece(static_cast<std::size_t>(kPiece) * kScanBytes);
    std::vector<LONGLONG> pcs(kPiece);
    std::vector<KQTime> kqs(kPiece);
    if (ring) {
        for (int s0 = 0; s0 < kScans; s0 += kPiece) {
            const int n = std::min(kPiece, kScans - s0);
            for (int k = 0; k < n; ++k) {
                char* r = piece.data() + static_cast<std::size_t>(k) * kScanBytes;
                const LONGLONG pc = 1000LL * (s0 + k);
                const KQTime t{(s0 + k) / 100, (s0 + k) % 100 * 10};
                std::memcpy(r, &pc, 8);
                std::memcpy(r + 8, &t, 8);
                for (int c = 0; c < kChannels; ++c) {
                    const SHORT sample[2] = {0, Value(s0 + k, c)};
                    std::memcpy(r + 16 + 4 * c, sample, 4);
                }
            }
            if (!Check(w.EditWriteKqFileFifoChannelData(n * kScanBytes, 1, piece.data(), &error),
                       "ring"))
                return false;
        }
        return true;
    }
    for (int column = -2; column < kChannels; ++column) {
        for (int s0 = 0; s0 < kScans; s0 += kPiece) {
            const int n = std::min(kPiece, kScans - s0);
            int rc;
            if (column == -2) {
                for (int k = 0; k < n; ++k)
                    pcs[k] = 1000LL * (s0 + k);
                rc = w.EditWriteKqFileFifoPCKQTimeData(n, pcs.data(), nullptr, &error);
            } else if (column == -1) {
                for (int k = 0; k < n; ++k)
                    kqs[k] = KQTime{(s0 + k) / 100, (s0 + k) % 100 * 10};
                rc = w.EditWriteKqFileFifoPCKQTimeData(n, nullptr, kqs.data(), &error);
            } else {
                for (int k = 0; k < n; ++k) {
                    const SHORT sample[2] = {0, Value(s0 + k, column)};
                    std::memcpy(piece.data() + 4 * k, sample, 4);
                }
                rc = w.EditWriteKqFileFifoChannelData(n, 4, piece.data(), &error);
            }
            if (!Check(rc, "columns")) return false;
        }
    }
    return true;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// A plain sequential read in 1 MiB pieces into one buffer (the bytes stay in
// the cache), or of the whole file into memory (every byte lands in memory,
// as the library's reads deliver them).
double PlainRead(const std::string& path, std::vector<char>& whole, bool intoMemory) {
    const auto t0 = std::chrono::steady_clock::now();
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::size_t at = 0;
    for (ssize_t n; (n = ::read(fd, whole.data() + at, 1 << 20)) > 0;)
        if (intoMemory) at += static_cast<std::size_t>(n);
    ::close(fd);
    return Seconds(t0);
}

struct Outputs {
    std::vector<std::vector<char>> samples;
    std::vector<LONGLONG> pcs;
    std::vector<KQTime> kqs;
    Outputs()
        : samples(kChannels, std::vector<char>(4LL * kScans, 1)), pcs(kScans, 1), kqs(kScans) {}
};

double LibraryRead(const std::string& path, bool ring, bool stamps, Outputs& out) {
    const auto t0 = std::chrono::steady_clock::now();
    CFilacio file;
    if (!Check(file.openReadFileInfo(path.c_str()), "open")) return -1;
    if (ring) {
        // All channels in one pass; the time stamps, when asked for, in another.
        if (stamps && !Check(file.GetKqFileFifoData(0, 0, 0, out.pcs.data(), out.kqs.data(),
                                                    nullptr, kScans, 4, 0),
                             "stamps"))
            return -1;
        KQDllChReadBuffer buffers[kChannels];
        for (int c = 0; c < kChannels; ++c)
            buffers[c] = KQDllChReadBuffer{2, 4, out.samples[c].data(), 0};
        if (!Check(file.GetKqFileFifoData(0, 0, 0, kScans, kChannels, buffers), "channels"))
            return -1;
    } else {
        if (!Check(file.GetKqFileFifoData(0, 0, 0, stamps ? out.pcs.data() : nullptr,
                                          stamps ? out.kqs.data() : nullptr, out.samples[0].data(),
                                          kScans, 4, 0),
                   "channel 0"))
            return -1;
        for (int c = 1; c < kChannels; ++c)
            if (!Check(file.GetKqFileFifoData(0, 0, c, nullptr, nullptr, out.samples[c].data(),
                                              kScans, 4, 0),
                       "channel"))
                return -1;
    }
    const double s = Seconds(t0);
    // Spot checks that the reads delivered the file's values.
    SHORT v;
    std::memcpy(&v, out.samples[7].data() + 4LL * 4321 + 2, 2);
    if (v != Value(4321, 7) || (stamps && out.pcs[kScans - 1] != 1000LL * (kScans - 1))) {
        std::fprintf(stderr, "filacio_bench: wrong values read\n");
        return -1;
    }
    return s;
}

} // namespace

int main() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "filacio_bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const std::filesystem::path dir = pattern;
    int status = 0;
    Outputs out;
    for (bool ring : {true, false}) {
        const std::string path = (dir / (ring ? "ring.kqd" : "blocks.kqd")).string();
        if (!Generate(path, ring)) {
            status = 1;
            break;
        }
        const double mb = std::filesystem::file_size(path) / 1e6;
        double plain = 1e9, memory = 1e9, channels = 1e9, everything = 1e9;
        std::vector<char> whole(std::filesystem::file_size(path) + (1 << 20), 1);
        PlainRead(path, whole, false); // into the page cache
        for (int round = 0; round < 3 && status == 0; ++round) {
            plain = std::min(plain, PlainRead(path, whole, false));
            memory = std::min(memory, PlainRead(path, whole, true));
            const double a = LibraryRead(path, ring, false, out);
            const double b = LibraryRead(path, ring, true, out);
            if (a < 0 || b < 0) status = 1;
            channels = std::min(channels, a);
            everything = std::min(everything, b);
        }
        const char* name = ring ? "ring" : "channel blocks";
        std::printf("%s, %.1f MB\n", name, mb);
        std::printf("  plain read, 1 MiB buffer       %8.1f MB/s\n", mb / plain);
        std::printf("  plain read into memory         %8.1f MB/s\n", mb / memory);
        std::printf("  library, 16 channels           %8.1f MB/s  ratio %.2f (to memory %.2f)\n",
                    mb / channels, plain / channels, memory / channels);
        std::printf("  library, 16 channels + times   %8.1f MB/s  ratio %.2f (to memory %.2f)\n",
                    mb / everything, plain / everything, memory / everything);
        std::filesystem::remove(path);
    }
    std::filesystem::remove_all(dir);
    return status;
}
