// MergelyE run as a program, the way a user or script starts it without a
// viewer.
#include "SyncFixtures.h"

#include "Filacio.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace {
using namespace synctest;

// The suite's bin folder: $KQ_BIN_DIR, else beside the tests folder of the
// build tree.
std::string BinFolder() {
    if (const char* bin = std::getenv("KQ_BIN_DIR")) return std::string(bin) + "/";
    return std::filesystem::canonical("/proc/self/exe").parent_path().parent_path().string() +
           "/bin/";
}

int RunProgram(const std::string& arguments, const char* program = "MergelyE") {
    const std::string command = "'" + BinFolder() + program + "' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1000;
}

TEST(MergelyProgram, SynchronisesHeadlessAndExitsWithTheResult) {
    const std::string folder = FreshFolder("program");
    FileDesc first, second;
    first.number = 1;
    first.endCondition = 2;
    first.scans = 50;
    second.number = 2;
    second.startCondition = 0;
    second.firstScan = 50;
    second.scans = 50;
    const std::string input = WriteFile(folder, "p1.kqd", first);
    WriteFile(folder, "p2.kqd", second);

    EXPECT_EQ(RunProgram("/IFN=\"" + input + "\" /TYP=0 /SWF=0"), 0);
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo((folder + "p1.kqs").c_str()), 0);
    KQFileFifoHeaderR0102 h{};
    ASSERT_EQ(file.GetKqFileFifoHeader(0, 0, &h), 0);
    ASSERT_EQ(h.lastScan, 99);
    KQFileChannelR0102 ch{};
    ASSERT_EQ(file.GetKqFileChannelInfo(0, &ch), 0);
    EXPECT_EQ(ch.number, 0);
    KQDataShort samples[100] = {};
    ASSERT_EQ(file.GetKqFileFifoDataByIndex(0, 0, 0, nullptr, nullptr, samples, 100, 4, 0), 0);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(samples[i].value, i);
    EXPECT_EQ(h.firstTime.seconds, kStartSeconds);
    EXPECT_EQ(h.lastTime.seconds, kStartSeconds + 9);

    // The same input again: the file exists with the same content (15).
    EXPECT_EQ(RunProgram("/IFN=\"" + input + "\" /TYP=0 /SWF=0"), 15);
    // A wrong command line: -1 as the process sees it.
    EXPECT_EQ(RunProgram("/IFN=\"" + folder + "p1\" /SWF=0"), 255);
    // A missing input: no file to chain (16).
    EXPECT_EQ(RunProgram("/IFN=\"" + folder + "none.kqd\" /SWF=0"), 16);
    // The other language's build runs the same job.
    std::filesystem::remove(folder + "p1.kqs");
    EXPECT_EQ(RunProgram("/IFN=\"" + input + "\" /OFN=j.kqs /SWF=0", "MergelyJ"), 0);
    EXPECT_TRUE(std::filesystem::exists(folder + "j.kqs"));
}

TEST(MergelyProgram, CombinesHeadless) {
    const std::string folder = FreshFolder("program_combine");
    FileDesc a, b;
    a.number = (int64_t{1} << 32) | 3;
    b.number = (int64_t{2} << 32) | 3;
    b.scans = 4;
    const std::string input = WriteFile(folder, "a.kqd", a);
    WriteFile(folder, "b.kqd", b);

    EXPECT_EQ(RunProgram("/IFN=\"" + input + "\" /TYP=1 /SWF=0"), 0);
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo((folder + "a.kqc").c_str()), 0);
    KQFileFifoHeaderR0102 h{};
    ASSERT_EQ(file.GetKqFileFifoHeader(0, 1, &h), 0);
    EXPECT_EQ(h.lastScan, 3);
    // Run again: the combined file already covers the sets (21).
    EXPECT_EQ(RunProgram("/IFN=\"" + input + "\" /OFN=c.kqc /TYP=1 /SWF=0"), 21);
    EXPECT_FALSE(std::filesystem::exists(folder + "c.kqc"));
}

} // namespace
