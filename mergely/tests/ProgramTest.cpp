// MergelyE run as a program, the way a user or script starts it without a
// viewer.
#include "SyncFixtures.h"

#include "Filacio.h"

#include <gtest/gtest.h>

#include "MergelyJob.h"

#include "platform/Files.h"
#include "platform/Folders.h"
#include "platform/SafeFile.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using namespace synctest;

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
    // A missing input cannot be opened (1), in either mode.
    EXPECT_EQ(RunProgram("/IFN=\"" + folder + "none.kqd\" /SWF=0"), 1);
    EXPECT_EQ(RunProgram("/IFN=\"" + folder + "none.kqd\" /OFN=none.kqc /TYP=1 /SWF=0"), 1);
    // A name the build's code page cannot hold is refused as an input that
    // cannot be opened, never read as the file its '?' would name.
    std::filesystem::copy_file(input, folder + "?.kqd");
    EXPECT_EQ(RunProgram("/IFN=\"" + folder + "\xC3\xBC.kqd\" /OFN=u.kqs /SWF=0", "MergelyJ"), 1);
    EXPECT_EQ(RunProgram("/IFN=\"" + folder + "\xE6\xB8\xAC.kqd\" /OFN=u.kqs /SWF=0"), 1);
    EXPECT_FALSE(std::filesystem::exists(folder + "u.kqs"));
    std::filesystem::remove(folder + "?.kqd");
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

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two files of one measurement; the first alone is synchronised first, so
// that p1.kqs is an older output the second run replaces.
struct TwoPartMeasurement {
    explicit TwoPartMeasurement(const std::string& name, int32_t secondScans = 50,
                                std::vector<int32_t> types = {0x0002}) {
        folder = FreshFolder(name);
        FileDesc first, second;
        first.number = 1;
        first.endCondition = 2;
        first.scans = 50;
        first.fifos = {FifoDesc{100, 1, types}};
        second.number = 2;
        second.startCondition = 0;
        second.firstScan = 50;
        second.scans = secondScans;
        second.fifos = {FifoDesc{100, 1, types}};
        input = WriteFile(folder, "p1.kqd", first);
        EXPECT_EQ(RunProgram("/IFN=\"" + input + "\" /SWF=0"), 0);
        old = Contents(output());
        EXPECT_FALSE(old.empty());
        WriteFile(folder, "p2.kqd", second);
    }
    std::string output() const { return folder + "p1.kqs"; }
    std::string folder, input, old;
};

TEST(MergelyProgram, ALinkAtTheOldTemporaryNameIsNeverFollowed) {
    TwoPartMeasurement m("program_link");
    const std::string precious = m.folder + "precious.txt";
    std::ofstream(precious) << "keep me";
    for (const char* name : {"p1.kqs.tmp", "p1.kqc.tmp"})
        std::filesystem::create_symlink(precious, m.folder + name);

    EXPECT_EQ(RunProgram("/IFN=\"" + m.input + "\" /SWF=0"), 0);
    EXPECT_EQ(RunProgram("/IFN=\"" + m.input + "\" /OFN=p1.kqc /TYP=1 /SWF=0"), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(m.folder + "p1.kqc"));
    EXPECT_EQ(Contents(precious), "keep me");
    for (const char* name : {"p1.kqs.tmp", "p1.kqc.tmp"}) {
        EXPECT_TRUE(std::filesystem::is_symlink(m.folder + name)) << name;
        EXPECT_EQ(std::filesystem::read_symlink(m.folder + name), precious) << name;
    }
    // The new output is a file of its own that holds both parts.
    EXPECT_FALSE(std::filesystem::is_symlink(m.output()));
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(m.output().c_str()), 0);
    KQFileFifoHeaderR0102 h{};
    ASSERT_EQ(file.GetKqFileFifoHeader(0, 0, &h), 0);
    EXPECT_EQ(h.lastScan, 99);
    EXPECT_FALSE(TemporaryLeftBeside(m.output()));
}

TEST(MergelyProgram, AKillInTheMiddleOfAJobLeavesTheOlderOutputWhole) {
    // A second part long enough that the job takes a while.
    TwoPartMeasurement m("program_kill", 500000, {0x0002, 0x0002, 0x0004});
    const std::string program = BinFolder() + "MergelyE";
    const std::string argument = "/IFN=" + m.input;
    // The folder is watched, so that the job is killed the moment its
    // temporary appears.
    const int watch = inotify_init1(IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(inotify_add_watch(watch, m.folder.c_str(), IN_CREATE), 0);
    const pid_t child = fork();
    if (child == 0) {
        freopen("/dev/null", "w", stderr);
        execl(program.c_str(), program.c_str(), argument.c_str(), "/SWF=0", nullptr);
        _exit(127);
    }
    ASSERT_GT(child, 0);
    bool writing = false;
    alignas(inotify_event) char events[4096];
    pollfd ready{watch, POLLIN, 0};
    while (!writing && poll(&ready, 1, 60000) == 1) {
        const ssize_t got = read(watch, events, sizeof events);
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && kq::IsTemporaryOf(event->name, m.output())) writing = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(watch);
    ASSERT_TRUE(writing) << "no temporary appeared";
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(Contents(m.output()), m.old);

    // The next run completes and replaces it, and the killed run's
    // temporary is gone with it.
    EXPECT_EQ(RunProgram("/IFN=\"" + m.input + "\" /SWF=0"), 0);
    for (const auto& entry : std::filesystem::directory_iterator(m.folder))
        EXPECT_FALSE(kq::IsTemporaryOf(entry.path().filename().string(), m.output()))
            << entry.path();
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(m.output().c_str()), 0);
    KQFileFifoHeaderR0102 h{};
    ASSERT_EQ(file.GetKqFileFifoHeader(0, 0, &h), 0);
    EXPECT_EQ(h.lastScan, 500049);
}

// A FIFO neither as the input nor beside it in the measurement's folder (as
// a data file or as an output) makes a run wait: the input is refused as a
// file that cannot be opened, the others are skipped.
TEST(MergelyProgram, FifosAreRefusedWithoutWaiting) {
    const std::string folder = FreshFolder("program_fifo");
    FileDesc a, b;
    a.number = (int64_t{1} << 32) | 3;
    b.number = (int64_t{2} << 32) | 3;
    const std::string input = WriteFile(folder, "a.kqd", a);
    WriteFile(folder, "b.kqd", b);
    for (const char* name : {"fifo.kqd", "old.kqs", "old.kqc", "pipe.kqd"})
        ASSERT_EQ(mkfifo((folder + name).c_str(), 0600), 0) << name;

    EXPECT_EQ(RunProgram("/IFN=\"" + input + "\" /SWF=0"), 0);
    EXPECT_EQ(RunProgram("/IFN=\"" + input + "\" /TYP=1 /SWF=0"), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "a.kqs"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "a.kqc"));
    // A FIFO at the output's name keeps its name: the output is renamed.
    std::filesystem::remove(folder + "a.kqs");
    std::filesystem::remove(folder + "a.kqc");
    EXPECT_EQ(RunProgram("/IFN=\"" + input + "\" /OFN=old.kqs /SWF=0"), 0);
    EXPECT_EQ(RunProgram("/IFN=\"" + input + "\" /OFN=old.kqc /TYP=1 /SWF=0"), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "old-1.kqs"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder + "old-1.kqc"));
    EXPECT_TRUE(std::filesystem::is_fifo(folder + "old.kqs"));
    for (const char* mode : {"0", "1"})
        EXPECT_EQ(RunProgram("/IFN=\"" + folder + "pipe.kqd\" /TYP=" + mode + " /SWF=0"), 1)
            << mode;
    EXPECT_TRUE(std::filesystem::is_fifo(folder + "pipe.kqd"));
}

// The program's whole run in this process, so that the file-fault seam makes
// the medium full or write-protected: nobody is there to agree to another
// folder, so the run ends with the failure and the older output stays.
TEST(MergelyProgram, AFullOrProtectedMediumWithoutAUserEndsWithTheFailure) {
    TwoPartMeasurement m("program_full");
    const std::string fallback = kq::CacheFolder("Mergely/Temp") + "p1.kqs";
    struct Case {
        const char* call;
        int error;
        int result;
        const char* said;
    };
    const Case cases[] = {{"WriteFile", ENOSPC, SYNC_DISK_FULL, "E3160"},
                          {"CreateTemporary", EROFS, SYNC_WRITE_PROTECTED, "E3158"}};
    for (const Case& c : cases) {
        for (const char* messages : {"/SWF=0", "/SWF=1"}) {
            SCOPED_TRACE(std::string(c.call) + " " + messages);
            kq::SetFileErrnoHook([&](const char* call, const char* path) {
                const std::string p = path;
                const bool output = p.find("p1.kqs") != std::string::npos;
                return output && std::string(call) == c.call ? c.error : 0;
            });
            CHeadlessViewerLink viewer;
            CHeadlessStatusDisplay status;
            testing::internal::CaptureStderr();
            const int result = RunMergely({"/IFN=" + m.input, messages}, viewer, status);
            const std::string said = testing::internal::GetCapturedStderr();
            kq::SetFileErrnoHook(nullptr);
            EXPECT_EQ(result, c.result);
            EXPECT_EQ(Contents(m.output()), m.old);
            EXPECT_FALSE(TemporaryLeftBeside(m.output()));
            EXPECT_FALSE(std::filesystem::exists(fallback));
            EXPECT_EQ(said.find("Change path"), std::string::npos) << said;
            if (std::string(messages) == "/SWF=1") {
                EXPECT_NE(said.find(c.said), std::string::npos) << said;
            } else {
                EXPECT_EQ(said, "");
            }
        }
    }
}

} // namespace
