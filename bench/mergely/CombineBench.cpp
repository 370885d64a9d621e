// Combines a generated measurement of four groups (one per FIFO series) of
// ten files, each file one ring FIFO of 8 int16 channels (100 ms scans, PC and
// unit times) - 32 channels in all - and copies the same source bytes in the
// same run. Prints both throughputs in MB/s and their ratio.
//   combine_bench [--scans-per-file N] [--channels-per-file C]
//   (defaults 500,000 and 8)
#include "MergelyJob.h"

#include "KqFixture.h"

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

constexpr int kGroups = 4;
constexpr int kFiles = 10;
int gChannels = 8;
int gScanBytes = 8 + 8 + 8 * 4;
constexpr int kPiece = 65536;
constexpr int32_t kStartSeconds = 1700000040;
constexpr int64_t kStartPC = int64_t{kStartSeconds} * 1000;

SHORT Value(long long scan, int channel) {
    return static_cast<SHORT>((scan * (channel + 1)) % 20000 - 10000);
}

bool Generate(const std::string& path, int key, int number, long long first, int scans) {
    kqfixture::File f;
    f.order = kqfixture::Order::Little;
    f.guid.fill(3);
    f.fileNumber = (int64_t{key} << 32) | number;
    f.startCondition = number == 1 ? 1 : 0;
    f.endCondition = number == kFiles ? 1 : 2;
    f.units.resize(1);
    f.units[0].identity = 1;
    const long long firstMs = int64_t{kStartSeconds} * 1000 + first * 100;
    const long long lastMs = firstMs + (scans - 1) * 100LL;
    f.startPC = firstMs;
    f.endPC = lastMs;
    f.startTime[0] = static_cast<int32_t>(firstMs / 1000);
    f.startTime[1] = static_cast<int32_t>(firstMs % 1000);
    f.endTime[0] = static_cast<int32_t>(lastMs / 1000);
    f.endTime[1] = static_cast<int32_t>(lastMs % 1000);
    for (int c = 0; c < gChannels; ++c) {
        kqfixture::Channel ch;
        ch.number = c;
        ch.scanPosition = c;
        f.channels.push_back(ch);
    }
    f.units[0].fifos.resize(1); // the header needs the unit count only
    auto image = kqfixture::BuildHeader(f, kqfixture::HostOrder());

    CFilacio w;
    DWORD error = 0;
    const LONG fifoSize = 4 + 72 + scans * gScanBytes;
    KQFileUnitHeaderR0100 uh{24, 0, 1, 0, 1}; // identity 1
    KQFileFifoHeaderR0102 fh{};
    fh.size = 72;
    fh.flags = 0x31;
    fh.interval = 100;
    fh.firstScan = first;
    fh.lastScan = first + scans - 1;
    fh.firstTime = KQTime{f.startTime[0], f.startTime[1]};
    fh.lastTime = KQTime{f.endTime[0], f.endTime[1]};
    fh.recordFactor = 1;
    fh.word52 = gChannels;
    fh.bytesPerScan = gScanBytes;
    if (w.OpenForWrite(path.c_str(), &error) ||
        w.EditWriteKqFileHeader(reinterpret_cast<KQFileHeaderR0102*>(image.data()), &error) ||
        w.EditWriteKqFileUnitDataSizeHeader(4 + 24 + fifoSize, &uh, &error) ||
        w.EditWriteKqFileFifoDataSizeHeader(fifoSize, &fh, &error))
        return false;
    std::vector<char> piece(static_cast<std::size_t>(kPiece) * gScanBytes);
    for (int done = 0; done < scans;) {
        const int n = std::min(kPiece, scans - done);
        for (int i = 0; i < n; ++i) {
            const long long k = first + done + i;
            char* p = piece.data() + static_cast<std::size_t>(i) * gScanBytes;
            const int64_t pc = kStartPC + k * 100 + (k * 7919) % 7 - 3;
            const long long ms = int64_t{kStartSeconds} * 1000 + k * 100;
            const int32_t t[2] = {static_cast<int32_t>(ms / 1000), static_cast<int32_t>(ms % 1000)};
            std::memcpy(p, &pc, 8);
            std::memcpy(p + 8, t, 8);
            for (int c = 0; c < gChannels; ++c) {
                const SHORT s[2] = {0, Value(k, c)};
                std::memcpy(p + 16 + c * 4, s, 4);
            }
        }
        if (w.EditWriteKqFileFifoChannelData(n * gScanBytes, 1, piece.data(), &error)) return false;
        done += n;
    }
    return true;
}

// Reads a file whole and writes it to another, in large pieces.
bool Copy(const std::string& from, const std::string& to, long long* bytes) {
    const int in = ::open(from.c_str(), O_RDONLY);
    const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || out < 0) return false;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        const ssize_t got = ::read(in, buffer.data(), buffer.size());
        if (got <= 0) break;
        if (::write(out, buffer.data(), static_cast<size_t>(got)) != got) return false;
        *bytes += got;
    }
    ::close(in);
    ::close(out);
    return true;
}

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

std::string Name(const std::string& base, int key, int n) {
    return base + "g" + std::to_string(key) + "_" + std::to_string(n) + ".kqd";
}

} // namespace

int main(int argc, char** argv) {
    int scans = 500000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--scans-per-file")) scans = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--channels-per-file")) gChannels = std::atoi(argv[i + 1]);
    }
    gScanBytes = 8 + 8 + gChannels * 4;
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("combine_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string base = folder.string() + "/";

    for (int key = 1; key <= kGroups; ++key)
        for (int n = 1; n <= kFiles; ++n)
            if (!Generate(Name(base, key, n), key, n, (n - 1LL) * scans, scans)) {
                std::fprintf(stderr, "combine_bench: cannot generate the measurement\n");
                std::filesystem::remove_all(folder);
                return 1;
            }

    long long sourceBytes = 0;
    auto start = std::chrono::steady_clock::now();
    for (int key = 1; key <= kGroups; ++key)
        for (int n = 1; n <= kFiles; ++n)
            Copy(Name(base, key, n), Name(base, key, n) + ".copy", &sourceBytes);
    const double copySeconds = Seconds(start);
    for (int key = 1; key <= kGroups; ++key)
        for (int n = 1; n <= kFiles; ++n)
            std::filesystem::remove(Name(base, key, n) + ".copy");

    CHeadlessViewerLink viewer;
    CHeadlessStatusDisplay status;
    start = std::chrono::steady_clock::now();
    const int result = RunMergely({"/IFN=" + Name(base, 1, 1), "/TYP=1", "/SWF=0"}, viewer, status);
    const double combineSeconds = Seconds(start);
    long long outputBytes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.path().extension() == ".kqc") outputBytes += entry.file_size();
    std::filesystem::remove_all(folder);
    if (result != 0) {
        std::fprintf(stderr, "combine_bench: combining failed with %d\n", result);
        return 1;
    }

    const double copyRate = sourceBytes / copySeconds / 1e6;
    const double combineRate = sourceBytes / combineSeconds / 1e6;
    std::printf("combine_bench: %d groups x %d files x %d channels x %d scans, %.1f MB of source, "
                "%.1f MB combined\n",
                kGroups, kFiles, gChannels, scans, sourceBytes / 1e6, outputBytes / 1e6);
    std::printf("  combine: %.2f s, %.1f MB/s of source\n", combineSeconds, combineRate);
    std::printf("  copy:    %.2f s, %.1f MB/s\n", copySeconds, copyRate);
    std::printf("  ratio: %.2f of the copy (goal 0.5)\n", combineRate / copyRate);
    return 0;
}
