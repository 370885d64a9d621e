// Converts a generated data file of 1,000,000 records x 16 int16 channels to
// text with the ConvaroE program and copies a file of the output's size with
// cp in the same run; prints both throughputs in output MB/s and their ratio.
//
// Usage: convaro_bench [records]   (default 1000000; other options ignored)
// ConvaroE is looked up in $KQ_BIN_DIR, else in ../bin beside this program.
#include "KqFixture.h"
#include "kqproto/Conversion.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {
constexpr int kChannels = 16;

kqfixture::File BenchFile(int records) {
    using namespace kqfixture;
    constexpr int32_t kStart = 1767225600;
    constexpr int64_t kStartPC = 1767225600000LL;
    File f;
    f.creator = 6;
    f.startPC = kStartPC;
    f.endPC = kStartPC + int64_t{records - 1} * 100;
    f.startTime[0] = kStart;
    f.endTime[0] = kStart + (records - 1) / 10;
    f.endTime[1] = ((records - 1) % 10) * 100;
    for (int c = 0; c < kChannels; ++c) {
        Channel ch;
        ch.type = 0x0002;
        ch.number = c;
        ch.tag = "TAG" + std::to_string(c);
        ch.unitText = "V";
        ch.scanPosition = c;
        ch.decimals = 2;
        f.channels.push_back(ch);
    }
    Unit unit;
    Fifo fifo;
    fifo.interval = 100;
    fifo.word52 = kChannels; // the FIFO's channel count
    fifo.firstTime[0] = kStart;
    fifo.lastTime[0] = f.endTime[0];
    fifo.lastTime[1] = f.endTime[1];
    fifo.scans.resize(static_cast<size_t>(records));
    for (int k = 0; k < records; ++k) {
        Scan& s = fifo.scans[k];
        s.pcTime = kStartPC + int64_t{k} * 100;
        s.seconds = kStart + k / 10;
        s.milliseconds = (k % 10) * 100;
        s.samples.resize(kChannels);
        for (int c = 0; c < kChannels; ++c)
            s.samples[c].value =
                static_cast<int32_t>(std::lround(20000 * std::sin(k * 0.001 * (c + 1))));
    }
    unit.fifos = {std::move(fifo)};
    f.units = {std::move(unit)};
    return f;
}

std::string ConvaroProgram() {
    if (const char* bin = std::getenv("KQ_BIN_DIR")) return std::string(bin) + "/ConvaroE";
    return (fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin" / "ConvaroE")
        .string();
}

double Timed(const std::string& command, int* status) {
    auto start = std::chrono::steady_clock::now();
    *status = std::system(command.c_str());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main(int argc, char** argv) {
    int records = 1000000;
    if (argc > 1 && std::atoi(argv[1]) > 0) records = std::atoi(argv[1]);
    const fs::path folder =
        fs::temp_directory_path() / ("convaro_bench." + std::to_string(getpid()));
    fs::create_directories(folder);
    const std::string data = (folder / "bench.kqd").string();
    const std::string output = (folder / "bench.txt").string();
    const std::string request = (folder / "request.ini").string();
    {
        auto bytes = kqfixture::Build(BenchFile(records));
        if (!kqfixture::SaveBytes(data, bytes)) {
            std::fprintf(stderr, "cannot write %s\n", data.c_str());
            return 1;
        }
    }
    std::ofstream(request) << "[" << kqreq::kSection << "]\n"
                           << kqreq::kInputFile << "=" << data << "\n"
                           << kqreq::kOutputFile << "=" << output << "\n"
                           << kqreq::kConversionType << "=" << kqreq::kAscii << "\n";

    int status = 0;
    const double convert = Timed("'" + ConvaroProgram() + "' '" + request + "'", &status);
    if (status != 0 || !fs::exists(output)) {
        std::fprintf(stderr, "ConvaroE failed (status %d)\n", status);
        return 1;
    }
    const double megabytes = static_cast<double>(fs::file_size(output)) / 1e6;
    // The copy reads a file of the output's size and writes it again.
    const double copy =
        Timed("cp '" + output + "' '" + (folder / "copy.txt").string() + "'", &status);
    std::printf("records %d x %d channels, text output %.1f MB\n", records, kChannels, megabytes);
    std::printf("ConvaroE to text   %7.3f s = %8.1f MB/s\n", convert, megabytes / convert);
    std::printf("cp of the same size %7.3f s = %8.1f MB/s\n", copy, megabytes / copy);
    std::printf("ratio conversion / copy: %.3f (goal at least 0.333)\n", copy / convert);
    std::error_code ec;
    fs::remove_all(folder, ec);
    return 0;
}
