// Synchronises a generated measurement of five chained files, each with one
// ring FIFO of 16 int16 channels (100 ms scans, PC and unit times), and
// copies the same source bytes in the same run. Prints the output samples
// per second, both throughputs in MB/s and their ratio.
//   mergely_bench [--scans-per-file N]   (default 1,000,000)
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

constexpr int kFiles = 5;
constexpr int kChannels = 16;
constexpr int kScanBytes = 8 + 8 + kChannels * 4;
constexpr int kPiece = 65536;
constexpr int32_t kStartSeconds = 1700000040;
constexpr int64_t kStartPC = int64_t{kStartSeconds} * 1000;

SHORT Value(long long scan, int channel) {
    return static_cast<SHORT>((scan * (channel + 1)) % 20000 - 10000);
}

bool Generate(const std::string& path, int number, long long first, int scans) {
    kqfixture::File f;
    f.order = kqfixture::Order::Little;
    f.guid.fill(3);
    f.fileNumber = number;
    f.startCondition = number == 1 ? 1 : 0;
    f.endCondition = number == kFiles ? 1 : 2;
    const long long firstMs = int64_t{kStartSeconds} * 1000 + first * 100;
    const long long lastMs = firstMs + (scans - 1) * 100LL;
    f.startPC = firstMs;
    f.endPC = lastMs;
    f.startTime[0] = static_cast<int32_t>(firstMs / 1000);
    f.startTime[1] = static_cast<int32_t>(firstMs % 1000);
    f.endTime[0] = static_cast<int32_t>(lastMs / 1000);
    f.endTime[1] = static_cast<int32_t>(lastMs % 1000);
    for (int c = 0; c < kChannels; ++c) {
        kqfixture::Channel ch;
        ch.number = c;
        ch.scanPosition = c;
        f.channels.push_back(ch);
    }
    f.units.resize(1);
    f.units[0].fifos.resize(1); // the header needs the unit count only
    auto image = kqfixture::BuildHeader(f, kqfixture::HostOrder());

    CFilacio w;
    DWORD error = 0;
    const LONG fifoSize = 4 + 72 + scans * kScanBytes;
    KQFileUnitHeaderR0100 uh{24, 0, 1, 0, 1};
    KQFileFifoHeaderR0102 fh{};
    fh.size = 72;
    fh.flags = 0x31;
    fh.interval = 100;
    fh.firstScan = first;
    fh.lastScan = first + scans - 1;
    fh.firstTime = KQTime{f.startTime[0], f.startTime[1]};
    fh.lastTime = KQTime{f.endTime[0], f.endTime[1]};
    fh.recordFactor = 1;
    fh.word52 = kChannels;
    fh.bytesPerScan = kScanBytes;
    if (w.OpenForWrite(path.c_str(), &error) ||
        w.EditWriteKqFileHeader(reinterpret_cast<KQFileHeaderR0102*>(image.data()), &error) ||
        w.EditWriteKqFileUnitDataSizeHeader(4 + 24 + fifoSize, &uh, &error) ||
        w.EditWriteKqFileFifoDataSizeHeader(fifoSize, &fh, &error))
        return false;
    std::vector<char> piece(static_cast<std::size_t>(kPiece) * kScanBytes);
    for (int done = 0; done < scans;) {
        const int n = std::min(kPiece, scans - done);
        for (int i = 0; i < n; ++i) {
            const long long k = first + done + i;
            char* p = piece.data() + static_cast<std::size_t>(i) * kScanBytes;
            const int64_t pc = kStartPC + k * 100 + (k * 7919) % 7 - 3;
            const long long ms = int64_t{kStartSeconds} * 1000 + k * 100;
            const int32_t t[2] = {static_cast<int32_t>(ms / 1000), static_cast<int32_t>(ms % 1000)};
            std::memcpy(p, &pc, 8);
            std::memcpy(p + 8, t, 8);
            for (int c = 0; c < kChannels; ++c) {
                const SHORT s[2] = {0, Value(k, c)};
                std::memcpy(p + 16 + c * 4, s, 4);
            }
        }
        if (w.EditWriteKqFileFifoChannelData(n * kScanBytes, 1, piece.data(), &error)) return false;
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

} // namespace

int main(int argc, char** argv) {
    int scans = 1000000;
    for (int i = 1; i + 1 < argc; ++i)
        if (!std::strcmp(argv[i], "--scans-per-file")) scans = std::atoi(argv[i + 1]);
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("mergely_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string base = folder.string() + "/";

    for (int n = 1; n <= kFiles; ++n)
        if (!Generate(base + "m" + std::to_string(n) + ".kqd", n, (n - 1LL) * scans, scans)) {
            std::fprintf(stderr, "mergely_bench: cannot generate the measurement\n");
            return 1;
        }

    long long sourceBytes = 0;
    auto start = std::chrono::steady_clock::now();
    for (int n = 1; n <= kFiles; ++n)
        Copy(base + "m" + std::to_string(n) + ".kqd", base + "copy" + std::to_string(n),
             &sourceBytes);
    const double copySeconds = Seconds(start);
    for (int n = 1; n <= kFiles; ++n)
        std::filesystem::remove(base + "copy" + std::to_string(n));

    CHeadlessViewerLink viewer;
    CHeadlessStatusDisplay status;
    start = std::chrono::steady_clock::now();
    const int result = RunMergely({"/IFN=" + base + "m1.kqd", "/TYP=0", "/SWF=0"}, viewer, status);
    const double syncSeconds = Seconds(start);
    std::filesystem::remove_all(folder);
    if (result != 0) {
        std::fprintf(stderr, "mergely_bench: synchronising failed with %d\n", result);
        return 1;
    }

    const double samples = static_cast<double>(kFiles) * scans * kChannels;
    const double copyRate = sourceBytes / copySeconds / 1e6;
    const double syncRate = sourceBytes / syncSeconds / 1e6;
    std::printf("mergely_bench: %d files x %d channels x %d scans, %.1f MB of source\n", kFiles,
                kChannels, scans, sourceBytes / 1e6);
    std::printf("  synchronise: %.2f s, %.1f M output samples/s, %.1f MB/s of source\n",
                syncSeconds, samples / syncSeconds / 1e6, syncRate);
    std::printf("  copy:        %.2f s, %.1f MB/s\n", copySeconds, copyRate);
    std::printf("  ratio: %.2f of the copy (goal 0.25)\n", syncRate / copyRate);
    return 0;
}
