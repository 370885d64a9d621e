// Throughput of the library's scan reads against a plain read() loop over
// the same file, in alternating pairs in this process (caches warm), on one
// core and on all. Each file holds one ring FIFO with PC and unit times:
// 5,000,000 scans of 32 mixed channels (24 int16, 4 int32, 4 float), a
// quarter as many scans of 128 mixed channels (a file of about the same
// size) and 5,000,000 scans of 16 int16 channels. The library reads the time
// stamps and every channel in one pass into memory. Prints the median ratio
// of the two speeds with its spread, wall and CPU seconds of both sides and
// the peak memory of the process; lines starting with "goal|" are gathered
// by scripts/bench. The output arrays are taken the way the viewer takes a
// channel's samples (kq::AllocateLargeBuffer, huge pages where offered), so
// that page faults and TLB misses cost what they cost there.
// Under each one-core case two "floor" lines pair the same read() loop with
// a loop that reads the file in the library's piece size and writes the same
// bytes on into the output arrays, with no spreading at all: once with
// streamed 32-byte stores, which write whole cache lines without first
// reading them in (the cheapest way this machine has to fill memory, so the
// true bound of any spreading read), and once with memcpy.
//   filacio_bench [--scans N] [--pairs 5] [--cores 1,all] [--cases 32m,128m,16i]
//                 [--profile N] [--hash]
//   (N is the scans of the 32- and 16-channel files; default 5,000,000)
//   --profile N reads each case N times through the library on one core,
//   with no pairs, for a profiler to watch (perf record under taskset).
//   --hash reads each case once and prints a hash of every output array, to
//   compare the library's results before and after a change.
#include "BenchFile.h"
#include "BenchSource.h"
#include "Filacio.h"
#include "PairedRun.h"
#include "platform/LargeBuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>
#ifdef __x86_64__
#include <immintrin.h>
#endif

using namespace kqbench;

namespace {

// The read() loop: the whole file in 1 MiB pieces into one buffer.
bool PlainRead(const std::string& path, std::vector<char>& buffer) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    ssize_t n;
    while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) {
    }
    ::close(fd);
    return n == 0;
}

struct FreeLarge {
    void operator()(void* p) const { kq::FreeLargeBuffer(p); }
};

// Memory taken as the viewer takes a channel's samples, once for all cases:
// after a case frees its arrays the system may have no huge pages left to
// give the next one (the next file's page cache takes them), and the cases
// would then differ by their page size, not by their spreading.
class OutputMemory {
public:
    // Room for `bytes` of arrays in at most `arrays` pieces.
    bool reserve(std::size_t bytes, std::size_t arrays) {
        m_size = bytes + arrays * kAlign;
        m_bytes.reset(static_cast<char*>(kq::AllocateLargeBuffer(m_size)));
        if (m_bytes) std::memset(m_bytes.get(), 1, m_size); // the pages in place
        return m_bytes != nullptr;
    }
    void clear() { m_used = 0; }
    // An array of `size` bytes starting on a page, or null when out of room.
    char* take(std::size_t size) {
        const std::size_t at = (m_used + kAlign - 1) / kAlign * kAlign;
        if (!m_bytes || at + size > m_size) return nullptr;
        m_used = at + size;
        return m_bytes.get() + at;
    }

private:
    static constexpr std::size_t kAlign = 4096;
    std::unique_ptr<char, FreeLarge> m_bytes;
    std::size_t m_size = 0, m_used = 0;
};

struct LargeArray {
    char* bytes = nullptr;
    std::size_t size = 0;
    char* data() const { return bytes; }
};

LargeArray TakeArray(OutputMemory& memory, std::size_t size) {
    LargeArray a;
    a.bytes = memory.take(size);
    a.size = a.bytes ? size : 0;
    return a;
}

// Every scan's stamps and samples, kept between the rounds so that the
// pages are in place.
struct Outputs {
    std::vector<LargeArray> samples;
    std::vector<KQDllChReadBuffer> buffers;
    LargeArray pcs;
    LargeArray kqs;
};

bool LibraryRead(const std::string& path, int scans, int channels, OutputMemory& memory,
                 Outputs& out) {
    CFilacio file;
    if (file.openReadFileInfo(path.c_str())) return false;
    KQFileFifoHeaderR0102 fh{};
    if (file.GetKqFileFifoHeader(0, 0, &fh) || fh.lastScan - fh.firstScan + 1 != scans)
        return false;
    if (out.buffers.empty()) {
        // One buffer of the stored sample size per channel, in scan order.
        for (int c = 0; c < channels; ++c) {
            KQFileChannelR0102 ch{};
            if (file.GetKqFileChannelInfo(c, &ch)) return false;
            const int size = kqformat::StoredSampleSize(ch.type) == 4 ? 4 : 6;
            out.samples.push_back(TakeArray(memory, static_cast<std::size_t>(scans) * size));
            if (!out.samples.back().data()) return false;
            out.buffers.push_back(KQDllChReadBuffer{size == 4 ? 2 : 4, size, nullptr, 0});
        }
        out.pcs = TakeArray(memory, static_cast<std::size_t>(scans) * sizeof(LONGLONG));
        out.kqs = TakeArray(memory, static_cast<std::size_t>(scans) * sizeof(KQTime));
        if (!out.pcs.data() || !out.kqs.data()) return false;
    }
    for (std::size_t c = 0; c < out.buffers.size(); ++c)
        out.buffers[c].next = out.samples[c].data();
    return file.GetKqFileFifoScans(0, 0, 0, 0, scans, static_cast<LONG>(out.buffers.size()),
                                   out.buffers.data(), reinterpret_cast<LONGLONG*>(out.pcs.data()),
                                   reinterpret_cast<KQTime*>(out.kqs.data())) == 0;
}

#ifdef __x86_64__
// n bytes from `from` to `to` with streamed stores; the bytes before the
// first 32-byte boundary of `to` and a tail short of 32 bytes are copied
// plainly.
__attribute__((target("avx2"))) void StreamCopy32(char* to, const char* from, std::size_t n) {
    std::size_t i = std::min(n, (32 - reinterpret_cast<std::uintptr_t>(to) % 32) % 32);
    std::memcpy(to, from, i);
    for (; i + 32 <= n; i += 32)
        _mm256_stream_si256(reinterpret_cast<__m256i*>(to + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)));
    std::memcpy(to + i, from + i, n - i);
}
#endif

// memcpy, or streamed 32-byte stores where the machine has them.
using CopyFunction = void (*)(char*, const char*, std::size_t);

void PlainCopy(char* to, const char* from, std::size_t n) {
    std::memcpy(to, from, n);
}

CopyFunction StreamedCopy() {
#ifdef __x86_64__
    if (__builtin_cpu_supports("avx2")) return StreamCopy32;
#endif
    return nullptr;
}

// The floor of any spreading read: the whole file through read() in the
// library's piece size, each piece written on into the output arrays the
// library fills (the same pages, filled in order, one after another), so that
// it reads and writes the library's bytes with no spreading at all.
bool ReadAndWrite(const std::string& path, Outputs& out, CopyFunction copy) {
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    std::vector<char> piece(256 * 1024);
    std::vector<std::pair<char*, std::size_t>> arrays;
    arrays.emplace_back(out.pcs.data(), out.pcs.size);
    arrays.emplace_back(out.kqs.data(), out.kqs.size);
    for (const LargeArray& a : out.samples)
        arrays.emplace_back(a.data(), a.size);
    std::size_t array = 0, at = 0;
    ssize_t n;
    while ((n = ::read(fd, piece.data(), piece.size())) > 0) {
        for (std::size_t done = 0; done < static_cast<std::size_t>(n) && array < arrays.size();) {
            const std::size_t m =
                std::min(static_cast<std::size_t>(n) - done, arrays[array].second - at);
            copy(arrays[array].first + at, piece.data() + done, m);
            done += m;
            at += m;
            if (at == arrays[array].second) {
                ++array;
                at = 0;
            }
        }
    }
    ::close(fd);
#ifdef __x86_64__
    _mm_sfence();
#endif
    return n == 0;
}

} // namespace

int main(int argc, char** argv) {
    int scans = 5'000'000, pairs = 5, profile = 0;
    bool hash = false;
    std::vector<std::string> cores = {"1", "all"};
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool valued = i + 1 < argc;
        if (a == "--hash")
            hash = true;
        else if (a == "--scans" && valued)
            scans = std::max(1000, std::atoi(argv[++i]));
        else if (a == "--pairs" && valued)
            pairs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--cores" && valued)
            cores = SplitList(argv[++i]);
        else if (a == "--cases" && valued)
            only = SplitList(argv[++i]);
        else if (a == "--profile" && valued)
            profile = std::max(1, std::atoi(argv[++i]));
    }
    std::string pattern =
        (std::filesystem::temp_directory_path() / "filacio_bench.XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const std::filesystem::path dir = pattern;
    std::printf("%-40s %6s %7s %13s %8s %8s %8s %8s %8s %8s\n", "Filacio read", "cores", "ratio",
                "spread", "wall s", "CPU s", "read s", "read CPU", "peak MB", "MB/s");
    int failures = 0;
    struct Case {
        const char* key;
        const char* name;
        int channels;
        bool mixed;
        int scanShare; // the case reads scans / scanShare scans
    } cases[] = {{"32m", "32 mixed ch", 32, true, 1},
                 {"128m", "128 mixed ch", 128, true, 4},
                 {"16i", "16 int16 ch", 16, false, 1}};
    const int allScans = scans;
    // Room for the largest case's arrays: each scan's bytes, stamps
    // included, in arrays of their own.
    OutputMemory memory;
    {
        std::size_t most = 0, arrays = 0;
        for (const Case& c : cases) {
            const std::size_t n = static_cast<std::size_t>(std::max(1000, allScans / c.scanShare));
            const std::size_t perScan =
                c.mixed ? convarobench::ScanBytes(c.channels) : 16 + 4 * c.channels;
            most = std::max(most, n * perScan);
            arrays = std::max<std::size_t>(arrays, c.channels + 2);
        }
        if (!memory.reserve(most, arrays)) {
            std::fprintf(stderr, "filacio_bench: no memory for the outputs\n");
            return 1;
        }
    }
    for (const Case& c : cases) {
        if (!only.empty() && std::find(only.begin(), only.end(), c.key) == only.end()) continue;
        const int scans = std::max(1000, allScans / c.scanShare);
        const std::string path = (dir / "ring.kqd").string();
        SourceFile source;
        source.first = source.last = true;
        source.scans = scans;
        source.channels = c.channels;
        if (!(c.mixed ? convarobench::MakeMixedFile(path, c.channels, scans)
                      : GenerateSource(path, source))) {
            std::fprintf(stderr, "filacio_bench: cannot write %s\n", path.c_str());
            ++failures;
            continue;
        }
        const double mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
        std::vector<char> buffer(1 << 20);
        Outputs out;
        memory.clear();
        if (profile) {
            CoreScope scope(true);
            for (int k = 0; k < profile; ++k)
                if (!LibraryRead(path, scans, c.channels, memory, out)) {
                    std::fprintf(stderr, "filacio_bench: the read of %s failed\n", c.name);
                    ++failures;
                    break;
                }
        }
        if (hash) {
            if (!LibraryRead(path, scans, c.channels, memory, out)) {
                ++failures;
            } else {
                // FNV-1a over the stamps and every channel's samples.
                uint64_t h = 14695981039346656037ull;
                auto add = [&](const LargeArray& a) {
                    for (std::size_t i = 0; i < a.size; ++i)
                        h = (h ^ static_cast<unsigned char>(a.data()[i])) * 1099511628211ull;
                };
                add(out.pcs);
                add(out.kqs);
                for (const LargeArray& a : out.samples)
                    add(a);
                std::printf("%-40s hash %016llx\n", c.name, static_cast<unsigned long long>(h));
            }
        }
        for (const std::string& coreText : profile || hash ? std::vector<std::string>{} : cores) {
            const bool oneCore = coreText == "1";
            CoreScope scope(oneCore);
            const PairedFigures f = RunPairs(
                [&] {
                    return InProcess(
                        [&] { return LibraryRead(path, scans, c.channels, memory, out); });
                },
                [&] { return InProcess([&] { return PlainRead(path, buffer); }); }, pairs);
            char name[80];
            std::snprintf(name, sizeof name, "%s x %d scans, stamps+all", c.name, scans);
            if (!f.ok) {
                std::printf("%-40s %6s failed\n", name, coreText.c_str());
                ++failures;
                continue;
            }
            std::printf("%-40s %6s %7.3f %6.3f-%6.3f %8.3f %8.3f %8.3f %8.3f %8.1f %8.0f\n", name,
                        coreText.c_str(), f.median, f.low, f.high, f.wall, f.cpu, f.baseWall,
                        f.baseCpu, f.peakMB, mb / f.wall);
            PrintGoal(std::string("Filacio stamps + ") + c.name + " ÷ read(), " + coreText +
                          (oneCore ? " core" : " cores"),
                      f, oneCore ? 0.5 : 0);
            // What the same bytes cost when read and written with no
            // spreading, on one core (the loop has no threads).
            if (!oneCore) continue;
            const std::pair<const char*, CopyFunction> floors[] = {
                {"  floor: read + streamed stores", StreamedCopy()},
                {"  floor: read + memcpy", PlainCopy}};
            for (const auto& [floorName, copy] : floors) {
                if (!copy) continue;
                const PairedFigures floor = RunPairs(
                    [&] { return InProcess([&] { return ReadAndWrite(path, out, copy); }); },
                    [&] { return InProcess([&] { return PlainRead(path, buffer); }); }, pairs);
                if (!floor.ok) continue;
                std::printf("%-40s %6s %7.3f %6.3f-%6.3f %8.3f %8.3f %8.3f %8.3f %8.1f %8.0f\n",
                            floorName, coreText.c_str(), floor.median, floor.low, floor.high,
                            floor.wall, floor.cpu, floor.baseWall, floor.baseCpu, floor.peakMB,
                            mb / floor.wall);
            }
        }
        std::filesystem::remove(path);
    }
    std::filesystem::remove_all(dir);
    return failures ? 1 : 0;
}
