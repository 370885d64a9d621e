/*
 * Turns the command line into a scan and pair count, sets the process-wide viewer state, writes
 * the measurement and lends its path to the caller's callback. That state is set before the
 * callback runs, so viewer objects it creates already find it. The folder exists only while this
 * function runs, so the callback must keep nothing in it for later.
 */
#include "GeneratedRun.h"

#include "BenchSource.h"
#include "PairedRun.h"

#include "platform/Flavour.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kqbench {

int RunOnGeneratedMeasurement(const char* bench, const char* fileName, int argc, char** argv,
                              int defaultPairs, const GeneratedMeasure& measure) {
    int scans = 5000000, pairs = defaultPairs;
    // Stopping one short of argc keeps argv[i + 1] a real argument, so an option given last
    // without a value is ignored.
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--scans")) scans = std::atoi(argv[i + 1]);
        if (!std::strcmp(argv[i], "--pairs")) pairs = std::max(1, std::atoi(argv[i + 1]));
    }
    // The windows are drawn off screen; no message is expected.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; });
    // The process id keeps two runs at the same time out of each other's folder.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         (std::string(bench) + "." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / fileName).string();
    if (!GenerateSingleSource(path, 32, scans)) {
        std::filesystem::remove_all(folder);
        std::fprintf(stderr, "%s: cannot generate the measurement\n", bench);
        return 1;
    }
    std::printf("%s: 32 channels x %d scans, %.1f MB, median of %d pairs\n", bench, scans,
                std::filesystem::file_size(path) / 1e6, pairs);
    // Flushed before the one-core side forks, or the child would inherit the buffered line and
    // could print it again.
    std::fflush(stdout);
    const bool ok = MeasureOneCoreThenAll(
        [&](const char* cores) { return measure(folder, path, pairs, cores); });
    std::filesystem::remove_all(folder);
    if (!ok) {
        std::fprintf(stderr, "%s: a side failed\n", bench);
        return 1;
    }
    return 0;
}

} // namespace kqbench
