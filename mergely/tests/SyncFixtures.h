// Small measurements for the sync-processor's tests, written through the
// data file library's writer: one unit per FIFO desc, ring FIFOs with PC
// and unit time columns, sample values that tell channel and scan apart.
#pragma once

#include "FixtureWriter.h"
#include "KqFixture.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace synctest {

// Unit start of every measurement: a whole minute, PC clock equal to it.
constexpr int32_t kStartSeconds = 1700000040;
constexpr int64_t kStartPC = int64_t{kStartSeconds} * 1000;

struct FifoDesc {
    int32_t interval = 100;
    int32_t factor = 1;
    std::vector<int32_t> types = {0x0002};
    int unit = 0;  // unit index in the file
    int scans = 0; // 0: the file's scan count
};

struct FileDesc {
    int64_t number = 1;
    int32_t startCondition = 1, endCondition = 1;
    uint8_t guid = 7;
    int32_t creator = 6;
    int64_t firstScan = 0; // global scan number of the first scan
    int32_t scans = 10;
    std::vector<FifoDesc> fifos = {FifoDesc{}};
    int64_t unitIdentity = 0x1234;
    int32_t unitWord = 0;
    // PC time of global scan k of a FIFO with the given step (ms).
    std::function<int64_t(int64_t k, int64_t step)> pcTime = [](int64_t k, int64_t step) {
        return kStartPC + k * step;
    };
    // Value of channel c at global scan k.
    std::function<int32_t(int c, int64_t k)> value = [](int c, int64_t k) {
        return static_cast<int32_t>(c * 1000 + k);
    };
    std::vector<int64_t> markTimes;
    kqfixture::Order order = kqfixture::Order::Little;
};

// Channel number of channel c of FIFO desc f (unit * 1000 + n).
kqfixture::File MakeFile(const FileDesc& desc);
// Writes the file through the library's writer; the path.
std::string WriteFile(const std::string& folder, const std::string& name, const FileDesc& desc);

// A fresh folder under the test's temporary home, ending with '/'.
std::string FreshFolder(const std::string& name);

// Whether a temporary of the output (written beside it, renamed over it when
// complete) is left in its folder.
bool TemporaryLeftBeside(const std::string& output);

// The suite's bin folder: $KQ_BIN_DIR, else beside the tests folder of the
// build tree; ends with '/'.
std::string BinFolder();
// Runs the program with arguments to its end and answers its exit code; a
// run that hangs is killed after a while (137), so a blocking open fails the
// test instead of stalling it.
int RunProgram(const std::string& arguments, const char* program = "MergelyE");

// A file number of a backup-data file: unit key, FIFO key and a sequence.
int64_t BackupNumber(int unitKey, int fifoKey, int32_t sequence);

} // namespace synctest
