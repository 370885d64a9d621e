// Converts generated measurements with the ConvaroE program and copies the
// same input with cp in the same run, in alternating pairs after a warm-up,
// on one core (the first CPU it may run on) and on all of them. The copy is
// flushed to its disk after cp ends, as the convertor flushes its output
// before it ends: on a disk the flush is most of either side's wait. For
// every channel count and output type it prints the median ratio of the two
// throughputs (input bytes per second of the conversion over those of the
// flushed copy) with its spread, the wall and CPU seconds and the peak
// memory of the conversion, the copy's cp and flush seconds, the ratio
// against the bare cp (no flush; on a RAM file system the two ratios are
// one) and the goal. Lines starting with "goal|" are gathered by
// scripts/bench into one table.
//
// Usage: convaro_bench [--records 1250000,5000000] [--channels 1,32,128,512]
//                      [--types ASCII,LOTUS,EXCEL]
//                      [--pairs 5] [--cores 1,all] [--load]
// Without --channels the text type runs on 1, 32, 128 and 512 channels and
// the spreadsheet types on 32 and 128.
//        convaro_bench --make-file CHANNELS RECORDS PATH   (writes one input)
// --records lists record counts of the 32-channel file, each measured in
// turn; other files get as many bytes. The start-up of the program weighs
// on small files (a 300,000-record input copies in a few hundredths of a
// second), so the default sizes are those of real long measurements.
// With --load the conversions run instead on all cores against one core,
// in alternating pairs, first quiet and then beside a competing load that
// the benchmark starts and stops itself (CompetingLoad.h): it prints the
// wall and CPU seconds of both, all cores ÷ one core, the loaded all-cores
// CPU ÷ the quiet one and the peak memory. Without --channels and --types
// that mode converts the 1- and 32-channel files to text.
// Options meant for other benchmark programs are ignored.
// ConvaroE is looked up in $KQ_BIN_DIR, else in ../bin beside this program.
#include "BenchFile.h"
#include "CompetingLoad.h"
#include "PairedRun.h"
#include "kqproto/Conversion.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

using namespace kqbench;

namespace {
std::string ConvaroProgram() {
    if (const char* bin = std::getenv("KQ_BIN_DIR")) return std::string(bin) + "/ConvaroE";
    return (fs::canonical("/proc/self/exe").parent_path().parent_path() / "bin" / "ConvaroE")
        .string();
}

std::string CpProgram() {
    for (const char* p : {"/bin/cp", "/usr/bin/cp"})
        if (::access(p, X_OK) == 0) return p;
    return "cp";
}

// Goals of the conversion over the copy of its input.
double Goal(const std::string& type, bool oneCore) {
    if (type == kqreq::kAscii) return oneCore ? 0.12 : 0.33;
    return 0.1;
}

const char* Extension(const std::string& type) {
    return type == kqreq::kAscii ? "txt" : type == kqreq::kLotus ? "wrk" : "xls";
}

void ClearFolder(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        fs::remove_all(entry.path(), ec);
}
} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> recordList = {"1250000", "5000000"};
    int pairs = 5;
    std::vector<std::string> channelList = {"1", "32", "128", "512"};
    bool allChannels = true; // the spreadsheet types only on 32 and 128
    std::vector<std::string> types = {kqreq::kAscii, kqreq::kLotus, kqreq::kExcel};
    std::vector<std::string> cores = {"1", "all"};
    const bool loadMode = LoadModeAsked(argc, argv);
    bool typesGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--make-file" && i + 3 < argc) {
            const bool ok =
                convarobench::MakeMixedFile(argv[i + 3], std::atoi(argv[i + 1]), std::atoi(argv[i + 2]));
            if (!ok) std::fprintf(stderr, "cannot write %s\n", argv[i + 3]);
            return ok ? 0 : 1;
        }
        if (ReadPairOption(argc, argv, i, pairs, cores)) continue;
        if (a == "--records" && more)
            recordList = SplitList(argv[++i]);
        else if (a == "--channels" && more)
            channelList = SplitList(argv[++i]), allChannels = false;
        else if (a == "--types" && more)
            types = SplitList(argv[++i]), typesGiven = true;
    }
    if (loadMode && allChannels) channelList = {"1", "32"};
    if (loadMode && !typesGiven) types = {kqreq::kAscii};
    const std::string convaro = ConvaroProgram();
    const std::string cp = CpProgram();
    // Beside each other on one file system: input, copy and outputs.
    const fs::path folder =
        fs::temp_directory_path() / ("convaro_bench." + std::to_string(getpid()));
    fs::create_directories(folder);
    const fs::path outputs = folder / "out";
    fs::create_directories(outputs);
    if (loadMode)
        PrintLoadHeader("conversion");
    else
        std::printf("%-30s %6s %7s %9s %9s %8s %8s %8s %8s %9s %6s\n", "conversion", "cores",
                    "ratio", "spread", "wall s", "CPU s", "cp s", "flush s", "peak MB", "÷ bare cp",
                    "goal");
    int failures = 0;
    for (const std::string& recordText : recordList) {
        const int records = std::max(1000, std::atoi(recordText.c_str()));
        for (const std::string& channelText : channelList) {
            const int channels = std::max(1, std::atoi(channelText.c_str()));
            // As many input bytes as the 32-channel file of `records` records.
            const long long scanBytes = convarobench::ScanBytes(channels);
            const long long bytes32 = records * static_cast<long long>(convarobench::ScanBytes(32));
            const int fileRecords = static_cast<int>(std::max<long long>(1000, bytes32 / scanBytes));
            std::vector<std::string> typesHere;
            for (const std::string& type : types)
                if (!allChannels || type == kqreq::kAscii || channels == 32 || channels == 128)
                    typesHere.push_back(type);
            if (typesHere.empty()) continue;
            const std::string data = (folder / ("bench" + channelText + ".kqd")).string();
            if (!convarobench::MakeMixedFile(data, channels, fileRecords)) {
                std::fprintf(stderr, "cannot write %s\n", data.c_str());
                ++failures;
                continue;
            }
            for (const std::string& type : typesHere) {
                const std::string request = (folder / "request.ini").string();
                std::ofstream(request) << "[" << kqreq::kSection << "]\n"
                                       << kqreq::kInputFile << "=" << data << "\n"
                                       << kqreq::kOutputFile << "="
                                       << (outputs / (std::string("out.") + Extension(type))).string()
                                       << "\n"
                                       << kqreq::kConversionType << "=" << type << "\n"
                                       << kqreq::kOverwrite << "=" << kqreq::kYes << "\n";
                const std::vector<std::string> convert = {convaro, request};
                if (loadMode) {
                    char name[64];
                    std::snprintf(name, sizeof name, "ConvaroE %s %d ch x %d rec", type.c_str(),
                                  channels, fileRecords);
                    const LoadFigures f =
                        MeasureUnderLoad([&](bool oneCore) { return RunProgram(convert, oneCore); },
                                         pairs, [&] { ClearFolder(outputs); });
                    PrintLoadFigures(name, f, 128);
                    if (!f.loaded.ok) ++failures;
                    continue;
                }
                const std::string copyPath = (folder / "copy.kqd").string();
                const std::vector<std::string> copy = {cp, data, copyPath};
                for (const std::string& coreText : cores) {
                    const bool oneCore = coreText == "1";
                    std::vector<double> bareCopies;
                    const PairedFigures f = RunPairs(
                        [&] { return RunProgram(convert, oneCore); },
                        [&] {
                            const RunFigures bare = RunProgram(copy, oneCore);
                            bareCopies.push_back(bare.wall);
                            return FlushedAfter(bare, copyPath);
                        },
                        pairs,
                        [&] {
                            ClearFolder(outputs);
                            fs::remove(folder / "copy.kqd");
                        });
                    char name[64];
                    std::snprintf(name, sizeof name, "%s %d ch x %d rec", type.c_str(), channels,
                                  fileRecords);
                    if (!f.ok) {
                        std::printf("%-30s %6s failed\n", name, coreText.c_str());
                        ++failures;
                        continue;
                    }
                    const double goal = Goal(type, oneCore);
                    const double bareCopy = Median(bareCopies);
                    std::printf("%-30s %6s %7.3f %4.3f-%4.3f %9.3f %8.3f %8.3f %8.3f %8.1f %9.3f %6.2f\n",
                                name, coreText.c_str(), f.median, f.low, f.high, f.wall, f.cpu,
                                bareCopy, std::max(0.0, f.baseWall - bareCopy), f.peakMB, bareCopy / f.wall, goal);
                    PrintGoal("ConvaroE " + type + " " + std::to_string(channels) + " ch ÷ cp, " +
                                  CoresName(coreText),
                              f, goal);
                    std::printf("goal|ConvaroE %s %d ch peak memory, %s|%.1f MB||128|%s\n",
                                type.c_str(), channels, CoresName(coreText).c_str(), f.peakMB,
                                f.peakMB < 128 ? "met" : "NOT met");
                    std::fflush(stdout);
                }
            }
            fs::remove(data);
        }
    }
    std::error_code ec;
    fs::remove_all(folder, ec);
    return failures ? 1 : 0;
}
