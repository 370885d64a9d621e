// Whole synchronising runs over fixture measurements, read back through the
// data file library.
#include "SyncFixtures.h"
#include "CoreChoice.h"

#include "MergelyJob.h"
#include "SyncFile.h"

#include "platform/Files.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>


namespace {
using namespace synctest;

// Keeps every progress report.
class RecordingStatus : public IStatusDisplay {
public:
    // Reports are kept in arrival order, so a test can look at the first and the last one.
    // Synchronise waits for the worker before it returns, and the list is read only after that.
    void ShowStageProgress(int percent, const std::string& text) override {
        stages.push_back({percent, text});
    }
    void ShowChannelProgress(int, const std::string&) override {}
    std::vector<std::pair<int, std::string>> stages;
};

// Runs the dialog as the command line would: set up, start, wait for the worker, then read the
// outcome. Without a link it uses a headless one and parent window 0. With a link it passes 0x42,
// the handle HoldingViewer::ParentExists accepts.
int Synchronise(const std::string& input, const std::string& output = "",
                std::string* outputPath = nullptr, IViewerLink* link = nullptr,
                RecordingStatus* recording = nullptr) {
    CHeadlessViewerLink headless;
    RecordingStatus ownStatus;
    RecordingStatus& status = recording ? *recording : ownStatus;
    // The link and the status are declared before the dialog that gets their addresses, so they
    // are destroyed after it.
    CMergelyDlg dialog(link ? link : &headless, &status);
    dialog.SetShowMessages(false);
    EXPECT_EQ(dialog.SetupCommandLine(input.c_str(), output.c_str(), link ? 0x42 : 0), 0);
    dialog.OnStartSync();
    dialog.WaitForWorker();
    // The path is read whatever the result is, because a run that ends with SYNC_SYNC_FILE_EXISTS
    // still names the file it found.
    if (outputPath) *outputPath = dialog.OutputPath();
    return dialog.Result();
}

// One sample read back from an output. The value is widened to 32 bits; for a float channel it
// holds the raw bit pattern, which the caller copies into a float.
struct Sample {
    uint16_t status;
    int32_t value;
};

// Channel `position` of FIFO `fifo` of the output, all n samples.
std::vector<Sample> Column(CFilacio& file, int fifo, int position, int type) {
    KQFileFifoHeaderR0102 h{};
    EXPECT_EQ(file.GetKqFileFifoHeader(0, fifo, &h), 0);
    // Both scan numbers are inclusive, so a FIFO from 0 to 299 has 300 samples.
    const int n = static_cast<int>(h.lastScan - h.firstScan + 1);
    // The low byte of the type is the value's size in bytes, and each sample has a two-byte status
    // in front. Type 0x0002 gives 4 bytes per sample, while 0x0004 and 0x0104 give 6.
    const int size = (type & 0xFF) + 2;
    std::vector<BYTE> raw(static_cast<std::size_t>(n) * size);
    EXPECT_EQ(
        file.GetKqFileFifoDataByIndex(0, fifo, position, nullptr, nullptr, raw.data(), n, size, 0),
        0);
    std::vector<Sample> out(n);
    for (int i = 0; i < n; ++i) {
        // Samples are packed, so with a 6-byte step the values do not fall on 4-byte boundaries.
        // Copying with memcpy avoids misaligned access.
        std::memcpy(&out[i].status, raw.data() + i * size, 2);
        // A 4-byte sample holds a 16-bit value, which is sign-extended whatever the high byte of
        // the type says. A stored 0xFFFF would come back as -1.
        if (size == 4) {
            int16_t v;
            std::memcpy(&v, raw.data() + i * size + 2, 2);
            out[i].value = v;
        } else {
            std::memcpy(&out[i].value, raw.data() + i * size + 2, 4);
        }
    }
    return out;
}

struct Facts {
    LONG processed = 0, creator = 0, startCondition = 0, endCondition = 0, channels = 0, units = 0;
};

// Picks the few header fields the tests compare; the other outputs of the long call go into
// throwaway variables. The facts start at zero, and the tests here expect only nonzero ones, so a
// field left unset shows up as a mismatch.
Facts HeaderFacts(CFilacio& file) {
    Facts f;
    int order = 0;
    LONG version = 0, rest[24] = {};
    SHORT type = 0, flags = 0;
    KQFileTimeZoneR0100 zone{};
    GUID guid{}, ref{};
    LONGLONG number = 0, pc[2] = {};
    KQTime t[2] = {};
    file.GetKqFileHeader(&order, &version, &type, &flags, &zone, &f.processed, &f.creator, &guid,
                         &number, &f.startCondition, &f.endCondition, &pc[0], &pc[1], &t[0], &t[1],
                         &rest[0], &rest[1], &f.channels, &rest[2], &rest[3], &rest[4], &rest[5],
                         &rest[6], &rest[7], &rest[8], &rest[9], &rest[10], &rest[11], &rest[12],
                         &rest[13], &rest[14], &rest[15], &rest[16], &ref, &rest[17], &f.units);
    return f;
}

// One file of a measurement with a 16-bit and a 32-bit channel at 100 ms. Chains in these tests
// pass start and end conditions 1/2 for the first file, 0/2 for a middle one and 0/1 for the last;
// a file that stands alone gets 1/1.
FileDesc Part(int64_t number, int32_t start, int32_t end, int64_t firstScan, int32_t scans) {
    FileDesc desc;
    desc.number = number;
    desc.startCondition = start;
    desc.endCondition = end;
    desc.firstScan = firstScan;
    desc.scans = scans;
    desc.fifos = {FifoDesc{100, 1, {0x0002, 0x0004}}};
    // The file's single mark sits at its own first scan: a file starting at scan 100 is marked 10
    // seconds after the start of the measurement.
    desc.markTimes = {kStartPC + firstScan * 100};
    return desc;
}

// Three files of 100 scans must come out as one column of 300. The default sample value is built
// from the global scan number, so a file that is lost, doubled or put in the wrong order shifts
// the values.
TEST(SyncRun, ChainOfRawFilesBecomesOneFileOnOneGrid) {
    const std::string folder = FreshFolder("chain");
    const std::string input = WriteFile(folder, "run1.kqd", Part(1, 1, 2, 0, 100));
    WriteFile(folder, "run2.kqd", Part(2, 0, 2, 100, 100));
    WriteFile(folder, "run3.kqd", Part(3, 0, 1, 200, 100));
    // The decoy has the number, conditions and scan range of run2 and differs in its guid and its
    // values. If the search took it by number alone, scans 100 to 199 would read -7.
    FileDesc decoy = Part(2, 0, 2, 100, 100);
    decoy.guid = 9;
    decoy.value = [](int, int64_t) { return -7; };
    WriteFile(folder, "other.kqd", decoy);

    std::string output;
    RecordingStatus status;
    ASSERT_EQ(Synchronise(input, "", &output, nullptr, &status), 0);
    EXPECT_EQ(output, folder + "run1.kqs");
    // Searching, then writing from 0 to all of the channels.
    ASSERT_FALSE(status.stages.empty());
    EXPECT_EQ(status.stages.front(), std::make_pair(0, std::string("Searching files...")));
    EXPECT_EQ(status.stages.back().second, "Synchronizing channel data...");
    EXPECT_GE(status.stages.back().first, 99);
    EXPECT_LE(status.stages.back().first, 100);
    EXPECT_FALSE(TemporaryLeftBeside(output));

    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
    const Facts head = HeaderFacts(file);
    EXPECT_EQ(head.processed, 1);
    // The sources carry creator 6. Creator 5 together with processed 1 marks a synchronised file,
    // and WriteOldOutput sets the same pair to imitate one.
    EXPECT_EQ(head.creator, 5);
    EXPECT_EQ(head.startCondition, 1);
    EXPECT_EQ(head.endCondition, 1);
    EXPECT_EQ(head.channels, 2);
    EXPECT_EQ(head.units, 1);
    LONGLONG refs[3] = {};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(file.GetKqFileRefFileNo(i, &refs[i]), 0);
    // Folding the three numbers into one checks their order too: 1, 2, 3 gives 123, while 2, 1, 3
    // would give 213.
    EXPECT_EQ(refs[0] * 100 + refs[1] * 10 + refs[2], 123);
    KQFileMarkR0100 mark{};
    EXPECT_EQ(file.GetKqFileMarkData(2, &mark), 0);
    EXPECT_EQ(file.GetKqFileMarkData(3, &mark), 3) << "three files, three marks";

    KQFileFifoHeaderR0102 h{};
    ASSERT_EQ(file.GetKqFileFifoHeader(0, 0, &h), 0);
    EXPECT_EQ(h.flags, 2);
    EXPECT_EQ(h.firstScan, 0);
    EXPECT_EQ(h.lastScan, 299);
    EXPECT_EQ(h.firstTime.seconds, kStartSeconds);
    // The last scan is 299 steps of 100 ms after the first, which is 29900 ms, or 29 seconds and
    // 900 milliseconds.
    EXPECT_EQ(h.lastTime.seconds, kStartSeconds + 29);
    EXPECT_EQ(h.lastTime.milliseconds, 900);
    KQFileChannelR0102 ch{};
    ASSERT_EQ(file.GetKqFileChannelInfo(1, &ch), 0);
    EXPECT_EQ(ch.fifoIndex, 0);
    EXPECT_EQ(ch.scanPosition, 1);

    const auto a = Column(file, 0, 0, 0x0002);
    const auto b = Column(file, 0, 1, 0x0004);
    ASSERT_EQ(a.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        ASSERT_EQ(a[i].status, 0) << i;
        ASSERT_EQ(a[i].value, i) << i;
        ASSERT_EQ(b[i].value, 1000 + i) << i;
    }
}

// The first file is big-endian and the second keeps the little-endian default, so the run has to
// bring both to one order. Reading the 32-bit channel back over both halves shows that the
// samples, not just the header, were converted.
TEST(SyncRun, OutputKeepsTheFirstFilesByteOrder) {
    const std::string folder = FreshFolder("order");
    FileDesc first = Part(1, 1, 2, 0, 30);
    first.order = kqfixture::Order::Big;
    const std::string input = WriteFile(folder, "b1.kqd", first);
    WriteFile(folder, "b2.kqd", Part(2, 0, 1, 30, 30));
    std::string output;
    ASSERT_EQ(Synchronise(input, "", &output), 0);
    const auto bytes = kqfixture::LoadBytes(output);
    ASSERT_GT(bytes.size(), 4u);
    EXPECT_EQ(bytes[3], 0) << "big-endian";
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
    const auto b = Column(file, 0, 1, 0x0004);
    ASSERT_EQ(b.size(), 60u);
    for (int i = 0; i < 60; ++i)
        ASSERT_EQ(b[i].value, 1000 + i) << i;
}

TEST(SyncRun, TwoUnitsAtTwoIntervalsGetTwoOutputFifos) {
    const std::string folder = FreshFolder("units");
    FileDesc desc;
    desc.scans = 100;
    // Both FIFOs cover the same 10 seconds, as 100 scans of 100 ms and as 10 scans of 1000 ms. The
    // differing intervals are what keeps them in separate output FIFOs; units with equal intervals
    // share one, as later tests show.
    desc.fifos = {FifoDesc{100, 1, {0x0002, 0x0202}, 0, 100}, FifoDesc{1000, 1, {0x0104}, 1, 10}};
    // Channels are counted across the FIFOs, so 0 and 1 belong to the first unit and 2 is the
    // float channel of the second. Its value is handed over as the bits of the float, since the
    // callback returns an integer.
    desc.value = [](int c, int64_t k) {
        if (c < 2) return static_cast<int32_t>(c * 1000 + k);
        const float v = 0.5f * static_cast<float>(k);
        int32_t bits;
        std::memcpy(&bits, &v, 4);
        return bits;
    };
    const std::string input = WriteFile(folder, "two.kqd", desc);

    std::string output;
    ASSERT_EQ(Synchronise(input, "", &output), 0);
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
    KQFileFifoHeaderR0102 fast{}, slow{};
    ASSERT_EQ(file.GetKqFileFifoHeader(0, 0, &fast), 0);
    ASSERT_EQ(file.GetKqFileFifoHeader(0, 1, &slow), 0);
    EXPECT_EQ(fast.interval, 100);
    EXPECT_EQ(fast.lastScan, 99);
    EXPECT_EQ(slow.interval, 1000);
    EXPECT_EQ(slow.lastScan, 9);

    const auto u0 = Column(file, 0, 1, 0x0202);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(u0[i].value, 1000 + i);
    const auto u1 = Column(file, 1, 0, 0x0104);
    for (int i = 0; i < 10; ++i) {
        float v;
        std::memcpy(&v, &u1[i].value, 4);
        EXPECT_EQ(u1[i].status, 0);
        EXPECT_FLOAT_EQ(v, 0.5f * i);
    }
}

// The files cover scans 0 to 99 and 150 to 249. The 50 scans between them must come from the
// backup file if there is one, and otherwise be present but flagged as having no value.
TEST(SyncRun, GapBetweenFilesIsFilledFromABackupFile) {
    for (bool withBackup : {false, true}) {
        const std::string folder = FreshFolder(withBackup ? "gap-backup" : "gap-none");
        FileDesc first = Part(1, 1, 2, 0, 100), second = Part(2, 0, 1, 150, 100);
        first.markTimes = second.markTimes = {};
        const std::string input = WriteFile(folder, "g1.kqd", first);
        WriteFile(folder, "g2.kqd", second);
        if (withBackup) {
            // The backup file holds exactly the missing scans, 100 to 149. Its values follow the
            // same formula as the others, so a filled column counts on without a break.
            FileDesc backup = Part(BackupNumber(0, 0, 1), 0, 0, 100, 50);
            backup.creator = 1;
            backup.markTimes = {};
            WriteFile(folder, "backup.kqd", backup);
        }
        std::string output;
        ASSERT_EQ(Synchronise(input, "", &output), 0);
        CFilacio file;
        ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
        const auto a = Column(file, 0, 0, 0x0002);
        ASSERT_EQ(a.size(), 250u);
        for (int i = 0; i < 250; ++i) {
            const bool inGap = i >= 100 && i < 150;
            if (inGap && !withBackup) {
                // A scan without a source keeps its place in the column with status 0x8600 and
                // value 0, so the scans after the gap stay at their own index.
                ASSERT_EQ(a[i].status, 0x8600) << i;
                ASSERT_EQ(a[i].value, 0) << i;
            } else {
                ASSERT_EQ(a[i].status, 0) << i << (withBackup ? " backup" : "");
                ASSERT_EQ(a[i].value, i) << i;
            }
        }
    }
}

TEST(SyncRun, JitteryOrCoarsePCStampsStillLineUp) {
    struct Case {
        const char* name;
        std::function<int64_t(int64_t, int64_t)> pc;
    };
    // The three clocks err in different ways. Jitter moves a stamp by -3 to +3 ms. The coarse
    // clock rounds down to 16 ms, so scan 1 reads 96 instead of 100. The fast clock gains one
    // percent, which at scan 399 adds up to 399 ms, almost four steps.
    const Case cases[] = {
        {"jitter",
         [](int64_t k, int64_t step) { return kStartPC + k * step + (k * 7919) % 7 - 3; }},
        {"coarse", [](int64_t k, int64_t step) { return kStartPC + (k * step) / 16 * 16; }},
        {"fast-pc-clock", [](int64_t k, int64_t step) { return kStartPC + k * step * 101 / 100; }},
    };
    for (const Case& c : cases) {
        const std::string folder = FreshFolder(c.name);
        FileDesc desc = Part(1, 1, 1, 0, 400);
        desc.pcTime = c.pc;
        const std::string input = WriteFile(folder, "j.kqd", desc);
        std::string output;
        ASSERT_EQ(Synchronise(input, "", &output), 0) << c.name;
        CFilacio file;
        ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
        const auto a = Column(file, 0, 0, 0x0002);
        ASSERT_EQ(a.size(), 400u);
        for (int i = 0; i < 400; ++i) {
            // Only the high byte of the status has to be zero here, so bits in the low byte are
            // tolerated. A scan left empty, with 0x8600, would still fail.
            ASSERT_EQ(a[i].status & 0xFF00, 0) << c.name << " " << i;
            ASSERT_EQ(a[i].value, i) << c.name << " " << i;
        }
    }
}

// An already synchronised file of the measurement made from the given files.
void WriteOldOutput(const std::string& path, std::vector<int64_t> refs) {
    // The file takes the first referenced number as its own and holds just 10 scans. These tests
    // look at its references and its name, not at its samples.
    kqfixture::File f = MakeFile(Part(refs.front(), 1, 1, 0, 10));
    f.processing = 1;
    f.creator = 5;
    f.refFiles = refs;
    DWORD error = 0;
    ASSERT_EQ(kqfixture::WriteThroughFilacio(f, path, &error), 0);
}

TEST(SyncRun, DecidesAgainstOutputsAlreadyThere) {
    // Each case gets its own folder with a chain of three files, so files left by one case cannot
    // influence the decision in the next.
    auto chain = [](const std::string& name) {
        const std::string folder = FreshFolder(name);
        WriteFile(folder, "run1.kqd", Part(1, 1, 2, 0, 20));
        WriteFile(folder, "run2.kqd", Part(2, 0, 2, 20, 20));
        WriteFile(folder, "run3.kqd", Part(3, 0, 1, 40, 20));
        return folder;
    };
    {
        // One that covers the chain already: 15 with its path.
        const std::string folder = chain("covered");
        WriteOldOutput(folder + "earlier.kqs", {1, 2, 3});
        std::string output;
        // The run starts from the middle file and still has to find the whole chain, whose numbers
        // 1, 2 and 3 are all among the references of the earlier output. It then reports that
        // file's path and writes nothing.
        EXPECT_EQ(Synchronise(folder + "run2.kqd", "", &output), SYNC_SYNC_FILE_EXISTS);
        EXPECT_EQ(output, folder + "earlier.kqs");
        EXPECT_FALSE(std::filesystem::exists(folder + "run2.kqs"));
        // Given the synchronised file itself: nothing new to do.
        EXPECT_EQ(Synchronise(folder + "earlier.kqs", "again.kqs"), SYNC_LATEST);
    }
    {
        // An older synchronisation of part of the chain goes once the new
        // file is in place; the same measurement's file at the output name
        // is replaced.
        const std::string folder = chain("superseded");
        // The references 1 and 2 cover only part of the chain, so this file does not stop the run
        // and is removed afterwards. The second file tests the other rule: it sits at the output
        // name and is overwritten.
        WriteOldOutput(folder + "part.kqs", {1, 2});
        WriteOldOutput(folder + "run1.kqs", {2});
        std::string output;
        EXPECT_EQ(Synchronise(folder + "run1.kqd", "", &output), 0);
        EXPECT_EQ(output, folder + "run1.kqs");
        EXPECT_FALSE(std::filesystem::exists(folder + "part.kqs"));
        CFilacio file;
        ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
        LONGLONG last = 0;
        // The old file at this name had one reference, so finding number 3 at index 2 proves that
        // the new output took its place.
        EXPECT_EQ(file.GetKqFileRefFileNo(2, &last), 0);
        EXPECT_EQ(last, 3);
    }
    {
        // An unrelated file holds the name: the output is renamed.
        const std::string folder = chain("unrelated");
        // Five bytes of plain text cannot be taken for an output of this measurement. The run must
        // move on to the name with -1 and leave these bytes alone, which the size check confirms.
        std::FILE* f = std::fopen((folder + "run1.kqs").c_str(), "wb");
        std::fputs("notes", f);
        std::fclose(f);
        std::string output;
        EXPECT_EQ(Synchronise(folder + "run1.kqd", "", &output), 0);
        EXPECT_EQ(output, folder + "run1-1.kqs");
        EXPECT_EQ(std::filesystem::file_size(folder + "run1.kqs"), 5u);
    }
}

// Fails the creation, a write or the commit of the temporary output with one
// error.
class OutputFault {
public:
    // The fault acts from construction to destruction, and at most the given number of times. With
    // a count of 1 the first matching call fails and a repeated attempt goes through. The hook
    // copies only the pointer to the call name, so that string must outlive this object.
    OutputFault(const char* call, DWORD error, int times = 1000) {
        kq::SetFileFaultHook([=, this](const char* c, const char* path) -> DWORD {
            if (std::strcmp(c, call) != 0 || !path) return 0;
            const std::string p = path;
            // Both the final name and the temporary one, which contains .kqs.~, count as output.
            // Source files end in .kqd, so reading them is never disturbed.
            const bool output = p.size() > 4 && p.compare(p.size() - 4, 4, ".kqs") == 0;
            if (p.find(".kqs.~") == std::string::npos && !output) return 0;
            if (m_hits >= times) return 0;
            ++m_hits;
            return error;
        });
    }
    // The hook counts its hits through this object, so it has to be removed before the object is
    // gone.
    ~OutputFault() { kq::SetFileFaultHook(nullptr); }

private:
    int m_hits = 0;
};

TEST(SyncRun, WriterErrorsMapToResults) {
    const std::string folder = FreshFolder("errors");
    const std::string input = WriteFile(folder, "e.kqd", Part(1, 1, 1, 0, 30));
    struct Case {
        const char* call;
        DWORD error;
        int result;
    };
    // The result depends on the step as well as on the error: 87 gives FILE_ACCESS_OPEN when the
    // temporary is created but SYNC_WRITE_ERROR when it is committed. Errors 5 and 112 give the
    // same result in either step where they are tried.
    const Case cases[] = {
        {"CreateTemporary", 5, SYNC_ACCESS_DENIED},
        {"CreateTemporary", 32, SYNC_ACCESS_DENIED},
        {"CreateTemporary", 19, SYNC_WRITE_PROTECTED},
        {"CreateTemporary", 3, SYNC_BAD_PATH},
        {"CreateTemporary", 53, SYNC_BAD_PATH},
        {"CreateTemporary", 161, SYNC_BAD_PATH},
        {"CreateTemporary", 112, SYNC_DISK_FULL},
        {"CreateTemporary", 87, FILE_ACCESS_OPEN},
        {"WriteFile", 112, SYNC_DISK_FULL},
        {"WriteFile", 31, SYNC_WRITE_ERROR},
        {"CommitTemporary", 87, SYNC_WRITE_ERROR},
        {"CommitTemporary", 5, SYNC_ACCESS_DENIED},
    };
    for (const Case& c : cases) {
        CHeadlessViewerLink viewer;
        // The document is driven directly, without the dialog. A run through the dialog tries
        // again after a denied creation, as the next test shows, and would hide the result being
        // checked here.
        CGKQSPDocument document(&viewer, nullptr);
        document.m_showMessages = false;
        ASSERT_EQ(document.CollectSyncFiles(input.c_str()), 0);
        int result = 0;
        {
            // The fault covers only creating and writing; the source files have been collected
            // before it. The checks below run while the document still exists, so the clean-up
            // must have happened by the time the failing call returned, not in the destructor.
            OutputFault fault(c.call, c.error);
            result = document.CreateSyncOutput((folder + "e.kqs").c_str());
            if (result == 0) result = document.WriteSyncFile();
        }
        EXPECT_EQ(result, c.result) << c.call << " " << c.error;
        // No failure leaves a part of a file behind.
        EXPECT_FALSE(TemporaryLeftBeside(folder + "e.kqs")) << c.call << " " << c.error;
        EXPECT_FALSE(std::filesystem::exists(folder + "e.kqs")) << c.call << " " << c.error;
    }
}

TEST(SyncRun, RetryAfterAccessDeniedWritesEveryMarkOnce) {
    const std::string folder = FreshFolder("retry");
    const std::string input = WriteFile(folder, "r1.kqd", Part(1, 1, 2, 0, 20));
    WriteFile(folder, "r2.kqd", Part(2, 0, 1, 20, 20));
    std::string output;
    {
        // Only the first creation fails. The dialog then tries the name with -1, and that attempt
        // succeeds.
        OutputFault fault("CreateTemporary", 5, 1);
        ASSERT_EQ(Synchronise(input, "", &output), 0);
    }
    EXPECT_EQ(output, folder + "r1-1.kqs");
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
    KQFileMarkR0100 mark{};
    EXPECT_EQ(file.GetKqFileMarkData(1, &mark), 0);
    // Two files with one mark each leave indexes 0 and 1, and index 2 answers 3 for past the end.
    // Marks or references added again by the second attempt would show up at index 2.
    EXPECT_EQ(file.GetKqFileMarkData(2, &mark), 3);
    LONGLONG ref = 0;
    EXPECT_EQ(file.GetKqFileRefFileNo(1, &ref), 0);
    EXPECT_EQ(file.GetKqFileRefFileNo(2, &ref), 3);
}

// A viewer that holds a file until it is asked to let it go.
class HoldingViewer : public IViewerLink {
public:
    // The handle shares the file for reading only, so it stands in the way of anyone who wants to
    // replace the file until Release closes it.
    explicit HoldingViewer(const std::string& path) {
        m_file = CreateFile(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                            nullptr);
    }
    ~HoldingViewer() override { Release(); }
    bool ParentExists(HWND parent) override { return parent == 0x42; }
    // Only a release request is honoured: the path is noted, the handle is closed before the call
    // returns, and 1 is the answer. Other messages get 0 and leave the file held.
    LRESULT SendCopyData(HWND, DWORD data, const char* path) override {
        if (data != CD_RELEASE_FILE) return 0;
        released.push_back(path);
        Release();
        return 1;
    }
    void PostJobDone() override {}
    void SendChildClosed(HWND) override {}
    // Resetting the handle makes repeated calls harmless, which matters because both the message
    // and the destructor call this. A file that could not be opened is skipped as well.
    void Release() {
        if (m_file != INVALID_HANDLE_VALUE) CloseHandle(m_file);
        m_file = INVALID_HANDLE_VALUE;
    }
    std::vector<std::string> released;

private:
    HANDLE m_file;
};

TEST(SyncRun, AnOutputTheViewerHoldsIsReleasedThenReplaced) {
    const std::string folder = FreshFolder("held");
    const std::string input = WriteFile(folder, "h1.kqd", Part(1, 1, 1, 0, 20));
    // The old output refers to number 0 and the new one to number 1, so the reference read at the
    // end tells which of the two is in place.
    WriteOldOutput(folder + "h1.kqs", {0});
    HoldingViewer viewer(folder + "h1.kqs");
    std::string output;
    EXPECT_EQ(Synchronise(input, "", &output, &viewer), 0);
    ASSERT_EQ(viewer.released.size(), 1u);
    EXPECT_EQ(viewer.released[0], folder + "h1.kqs");
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
    // Starting at -1 keeps a failed read from looking like the old reference 0 or the new
    // reference 1.
    LONGLONG ref = -1;
    EXPECT_EQ(file.GetKqFileRefFileNo(0, &ref), 0);
    EXPECT_EQ(ref, 1);
}

} // namespace

namespace {

TEST(SyncRun, OverlappingFilesStayWithinTheColumn) {
    // With backup data present the column runs from the first to the last
    // scan number, shorter than the overlapping files together.
    const std::string folder = FreshFolder("overlap");
    // The files overlap in scans 90 to 99: together they hold 200 samples, but the column runs
    // from 0 to 189 and has room for 190. Writing them one after the other would run past its end.
    const std::string input = WriteFile(folder, "o1.kqd", Part(1, 1, 2, 0, 100));
    WriteFile(folder, "o2.kqd", Part(2, 0, 1, 90, 100));
    FileDesc backup = Part(BackupNumber(0, 0, 1), 0, 0, 500, 10);
    backup.creator = 1;
    // The different unit identity sets this backup apart from the measured unit. Its scans 500 to
    // 509 must not lengthen the column, which the size of 190 confirms.
    backup.unitIdentity = 0x999;
    WriteFile(folder, "backup.kqd", backup);
    std::string output;
    ASSERT_EQ(Synchronise(input, "", &output), 0);
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
    const auto a = Column(file, 0, 0, 0x0002);
    ASSERT_EQ(a.size(), 190u);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a[i].value, i);
}

// A measurement that exercises every path of the windowed reading: all
// value types, status flags, channel time offsets, a wrapped ring, a gap
// between files, jittery stamps and a second unit on the same grid.
void WriteMixedMeasurement(const std::string& folder) {
    struct Part {
        int64_t number;
        int32_t start, end;
        int64_t firstScan;
        int32_t scans;
    };
    // The files cover scans 0 to 299, 300 to 549 and 577 to 776. That leaves a gap of 27 scans
    // from 550 to 576 and a column of 777 in all.
    const Part parts[] = {{1, 1, 2, 0, 300}, {2, 0, 2, 300, 250}, {3, 0, 1, 577, 200}};
    for (const Part& p : parts) {
        FileDesc d;
        d.number = p.number;
        d.startCondition = p.start;
        d.endCondition = p.end;
        d.firstScan = p.firstScan;
        d.scans = p.scans;
        // The first FIFO provides channels 0 to 5 and the second channels 6 and 7. The value
        // function below relies on this numbering: 4 and 7 are the float channels, 2 and 3 the
        // 32-bit integers.
        d.fifos = {FifoDesc{100, 1, {0x0002, 0x0202, 0x0004, 0x0204, 0x0104, 0x0802}, 0, 0},
                   FifoDesc{100, 1, {0x0002, 0x0104}, 1, 0}};
        // The clock gains 0.3 percent and each stamp is off by -5 to +5 ms, so stamps never fall
        // on an exact grid for long.
        d.pcTime = [](int64_t k, int64_t step) {
            return kStartPC + k * step * 1003 / 1000 + (k * 7919) % 11 - 5;
        };
        d.value = [](int c, int64_t k) {
            if (c == 4 || c == 7) {
                const float v = 0.37f * static_cast<float>(k) - 3.0f * static_cast<float>(c);
                int32_t bits;
                std::memcpy(&bits, &v, 4);
                return bits;
            }
            // Scan 0 gives -2000000000 and scan 776 gives -1041976008, so these large values stay
            // within 32 bits. The next channel instead keeps the low 32 bits of a product and
            // jumps across the whole range.
            if (c == 2) return static_cast<int32_t>(k * 1234567 - 2000000000LL);
            if (c == 3) return static_cast<int32_t>(static_cast<uint32_t>(k * 2654435761u));
            // The remainder keeps the result between -30000 and 29999, which fits a 16-bit
            // channel. The factor c + 3 gives each channel its own slope, so swapped channels
            // would be noticed.
            return static_cast<int32_t>((k * (c + 3)) % 60000 - 30000);
        };
        kqfixture::File f = MakeFile(d);
        const int32_t offsets[] = {0, 25000, -40000, 150000, 77, -1, 3000000};
        // The list has seven entries for eight channels, so channel 7 starts over with offset 0.
        for (std::size_t i = 0; i < f.channels.size(); ++i)
            f.channels[i].extra = offsets[i % 7];
        for (kqfixture::Unit& unit : f.units)
            for (kqfixture::Fifo& fifo : unit.fifos) {
                for (std::size_t s = 0; s < fifo.scans.size(); ++s)
                    for (std::size_t c = 0; c < fifo.scans[s].samples.size(); ++c) {
                        // The flags follow the global scan number, so their pattern runs on from
                        // file to file. The three divisors are different primes, which makes the
                        // flags occur alone and combined: scan 0 of channel 0 gets all of them,
                        // 0x0613.
                        const long long k = p.firstScan + static_cast<long long>(s);
                        uint16_t status = (k + c) % 97 == 0 ? 0x0200 : 0;
                        if ((k * 3 + c) % 61 == 0) status |= 0x0013;
                        if ((k + 5 * c) % 389 == 0) status |= 0x0400;
                        fifo.scans[s].samples[c].status = status;
                    }
                // The second file's ring is exactly full with 250 scans and its oldest one lies at
                // position 83. Reading it in time order therefore has to wrap from the end of the
                // ring to its beginning.
                if (p.number == 2) {
                    fifo.capacity = static_cast<int32_t>(fifo.scans.size());
                    fifo.oldest = static_cast<int32_t>(fifo.scans.size() / 3);
                }
            }
        DWORD error = 0;
        ASSERT_EQ(kqfixture::WriteThroughFilacio(
                      f, folder + "mix" + std::to_string(p.number) + ".kqd", &error),
                  0);
    }
}

std::vector<uint8_t> SynchroniseInWindows(const std::string& folder, std::size_t windowBytes) {
    CHeadlessViewerLink viewer;
    CGKQSPDocument document(&viewer, nullptr);
    document.m_showMessages = false;
    EXPECT_EQ(document.CollectSyncFiles((folder + "mix1.kqd").c_str()), 0);
    EXPECT_EQ(document.CreateSyncOutput((folder + "mix1.kqs").c_str()), 0);
    // The window size is set after the output is created and before it is written. Zero keeps the
    // default size, which serves as the reference for the comparison.
    if (windowBytes) document.m_syncFile->SetWindowBytes(windowBytes);
    EXPECT_EQ(document.WriteSyncFile(), 0);
    return kqfixture::LoadBytes(folder + "mix1.kqs");
}

TEST(SyncRun, WindowsOfAnySizeWriteTheSameFile) {
    const std::string whole = FreshFolder("windows-whole");
    WriteMixedMeasurement(whole);
    const std::vector<uint8_t> expected = SynchroniseInWindows(whole, 0);
    // A floor on the size keeps the comparison meaningful: two nearly empty files would be equal
    // as well.
    ASSERT_GT(expected.size(), 20000u);
    {
        // The columns read back as the resampling of the sources says.
        CFilacio file;
        ASSERT_EQ(file.openReadFileInfo((whole + "mix1.kqs").c_str()), 0);
        const auto a = Column(file, 0, 0, 0x0002);
        ASSERT_EQ(a.size(), 777u);
        EXPECT_EQ(a[560].status & 0xFF00, 0x8600) << "in the gap between the files";
        // Both units run at 100 ms and share one output FIFO, so the second unit's first channel
        // follows the six of the first unit at position 6.
        EXPECT_EQ(Column(file, 0, 6, 0x0002).size(), 777u) << "the second unit's first channel";
    }
    // One scan, and some scans per window; each window's outputs written as
    // they are made on one core, a window later on several.
    for (bool oneCore : {true, false}) {
        const kqfixture::CoreChoice cores(oneCore);
        for (std::size_t bytes : {1u, 500u}) {
            // Both rounds of the outer loop use the same folder name. The folder is made afresh
            // and the sources are written again, so the output of the first round is not there to
            // affect the second.
            const std::string folder = FreshFolder("windows-" + std::to_string(bytes));
            WriteMixedMeasurement(folder);
            EXPECT_EQ(SynchroniseInWindows(folder, bytes), expected)
                << bytes << " bytes, one core " << oneCore;
        }
    }
}

// The medium fills up while the columns are written, whichever window and
// thread meets it: the run ends with the failure and leaves no file.
TEST(SyncRun, AWriteFailingHalfWayEndsTheRunAndLeavesNoFile) {
    const std::string folder = FreshFolder("windows-full");
    WriteMixedMeasurement(folder);
    // The sources are written once and used by all six runs, which works because a failed run must
    // leave no output behind.
    for (bool oneCore : {true, false}) {
        const kqfixture::CoreChoice cores(oneCore);
        for (int writes : {8, 40, 120}) {
            // The writes may come from several threads, so the counter has to be atomic.
            std::atomic<int> seen{0};
            kq::SetFileFaultHook([&](const char* call, const char* path) -> DWORD {
                if (std::strcmp(call, "WriteFile") != 0 || !path ||
                    std::string(path).find(".kqs") == std::string::npos)
                    return 0;
                // The first writes pass and each later one fails. With a limit of 8 the ninth
                // write is the first to fail, and a repeated attempt would fail too.
                return ++seen > writes ? 112 : 0;
            });
            CHeadlessViewerLink viewer;
            CGKQSPDocument document(&viewer, nullptr);
            document.m_showMessages = false;
            ASSERT_EQ(document.CollectSyncFiles((folder + "mix1.kqd").c_str()), 0);
            ASSERT_EQ(document.CreateSyncOutput((folder + "mix1.kqs").c_str()), 0);
            // Small windows split the columns into many writes, so that even the limit of 120 is
            // reached before the file is complete.
            document.m_syncFile->SetWindowBytes(500);
            const int result = document.WriteSyncFile();
            // The hook refers to the local counter, so it is taken out before the counter goes out
            // of scope.
            kq::SetFileFaultHook(nullptr);
            EXPECT_GT(seen.load(), writes) << "the failure was never reached";
            EXPECT_EQ(result, SYNC_DISK_FULL) << writes << " writes, one core " << oneCore;
            EXPECT_FALSE(TemporaryLeftBeside(folder + "mix1.kqs")) << writes;
            EXPECT_FALSE(std::filesystem::exists(folder + "mix1.kqs")) << writes;
        }
    }
}

TEST(SyncRun, ManyChannelsAtOneRateReadBackAndAreRecognisedAgain) {
    // 3 units of 200 int16 channels at 1 s: one output FIFO of 600 channels,
    // far more than one scan record could hold.
    const std::string folder = FreshFolder("many-channels");
    FileDesc desc;
    desc.scans = 5;
    desc.fifos.clear();
    for (int unit = 0; unit < 3; ++unit)
        desc.fifos.push_back(FifoDesc{1000, 1, std::vector<int32_t>(200, 0x0002), unit, 0});
    // The step of 10 per channel keeps the values within 16 bits: the largest is 599 * 10 + 4 =
    // 5994, while the default step of 1000 would reach 599000. With five scans, no two samples
    // share a value.
    desc.value = [](int c, int64_t k) { return static_cast<int32_t>(c * 10 + k); };
    const std::string input = WriteFile(folder, "wide.kqd", desc);

    std::string output;
    ASSERT_EQ(Synchronise(input, "", &output), 0);
    EXPECT_EQ(output, folder + "wide.kqs");
    CFilacio file;
    ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
    EXPECT_EQ(HeaderFacts(file).channels, 600);
    const auto last = Column(file, 0, 599, 0x0002);
    ASSERT_EQ(last.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(last[i].status, 0) << i;
        EXPECT_EQ(last[i].value, 5990 + i) << i;
    }
    // A second run finds the output it wrote and writes no other.
    std::string again;
    // The output must be recognised by what its header and references say after a full write,
    // including this many channels. The run then reports its path instead of choosing the name
    // with -1.
    EXPECT_EQ(Synchronise(input, "", &again), SYNC_SYNC_FILE_EXISTS);
    EXPECT_EQ(again, output);
    EXPECT_FALSE(std::filesystem::exists(folder + "wide-1.kqs"));
}

// Two units at 100 ms; the second unit's FIFO starts `late` scans after the
// first's and stores PC times or not. Channel 0 of unit u holds u * 1000 + k
// at scan k.
kqfixture::File LateUnitFile(int late, bool pcTimes) {
    FileDesc desc;
    desc.scans = 40;
    desc.fifos = {FifoDesc{100, 1, {0x0002}, 0, 0}, FifoDesc{100, 1, {0x0002}, 1, 0}};
    kqfixture::File f = MakeFile(desc);
    kqfixture::Fifo& fifo = f.units[1].fifos[0];
    // The remaining scans keep their stamps and values, so the FIFO really starts later instead of
    // being shifted. At least one scan must remain, because the first time is taken from it below.
    fifo.scans.erase(fifo.scans.begin(), fifo.scans.begin() + late);
    // The scan number moves along with the removed scans. With 3 late, the first stored sample is
    // scan 3, stamped 300 ms after the start and holding 1003.
    fifo.firstScan += late;
    fifo.firstTime[0] = fifo.scans.front().seconds;
    fifo.firstTime[1] = fifo.scans.front().milliseconds;
    fifo.pcTimes = pcTimes;
    return f;
}

TEST(SyncRun, AFifoStartingOnTheGridKeepsItsFirstSampleWithOrWithoutPCTimes) {
    for (bool pcTimes : {false, true}) {
        for (int late : {0, 1, 3}) {
            SCOPED_TRACE(::testing::Message()
                         << (pcTimes ? "PC times" : "unit times") << ", " << late << " late");
            const std::string folder =
                FreshFolder("late" + std::to_string(late) + (pcTimes ? "-pc" : "-unit"));
            DWORD error = 0;
            ASSERT_EQ(kqfixture::WriteThroughFilacio(LateUnitFile(late, pcTimes),
                                                     folder + "late.kqd", &error),
                      0);
            std::string output;
            ASSERT_EQ(Synchronise(folder + "late.kqd", "", &output), 0);
            CFilacio file;
            ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
            const auto early = Column(file, 0, 0, 0x0002);
            const auto second = Column(file, 0, 1, 0x0002);
            // The column has the full 40 places although the FIFO stores only 40 - late scans,
            // because both units share one grid that starts with the earlier one.
            ASSERT_EQ(second.size(), 40u);
            for (int i = 0; i < 40; ++i) {
                ASSERT_EQ(early[i].value, i) << i;
                // The places before the FIFO's start are marked as empty, and the very next one
                // must already hold its first sample. With 1 late, index 0 is empty and index 1
                // holds 1001; losing that sample to rounding would fail here.
                if (i < late) {
                    ASSERT_EQ(second[i].status, 0x8600) << i;
                } else {
                    ASSERT_EQ(second[i].status, 0) << i;
                    ASSERT_EQ(second[i].value, 1000 + i) << i;
                }
            }
        }
    }
}

TEST(SyncRun, ChannelBlockSourcesAreReadWithOrWithoutABackupFile) {
    // A ring file, then a file of channel blocks 50 scans later; the gap
    // between them is filled from a backup file or left without values.
    for (bool withBackup : {false, true}) {
        SCOPED_TRACE(withBackup ? "backup" : "no backup");
        const std::string folder = FreshFolder(withBackup ? "blocks-backup" : "blocks");
        FileDesc first = Part(1, 1, 2, 0, 100), second = Part(2, 0, 1, 150, 100);
        first.markTimes = second.markTimes = {};
        const std::string input = WriteFile(folder, "c1.kqd", first);
        kqfixture::File blocks = MakeFile(second);
        // Clearing the ring flag makes the writer store channel blocks. The file is therefore
        // built and written in two steps here, while the first file and the backup stay rings, so
        // one column is put together from both layouts.
        blocks.units[0].fifos[0].ring = false;
        DWORD error = 0;
        ASSERT_EQ(kqfixture::WriteThroughFilacio(blocks, folder + "c2.kqd", &error), 0);
        if (withBackup) {
            FileDesc backup = Part(BackupNumber(0, 0, 1), 0, 0, 100, 50);
            backup.creator = 1;
            backup.markTimes = {};
            WriteFile(folder, "backup.kqd", backup);
        }
        std::string output;
        ASSERT_EQ(Synchronise(input, "", &output), 0);
        CFilacio file;
        ASSERT_EQ(file.openReadFileInfo(output.c_str()), 0);
        const auto a = Column(file, 0, 0, 0x0002);
        const auto b = Column(file, 0, 1, 0x0004);
        ASSERT_EQ(a.size(), 250u);
        for (int i = 0; i < 250; ++i) {
            // Without a backup the gap has no values to compare, so only the status is checked
            // before moving on to the next scan.
            if (i >= 100 && i < 150 && !withBackup) {
                ASSERT_EQ(a[i].status, 0x8600) << i;
                continue;
            }
            ASSERT_EQ(a[i].status, 0) << i;
            ASSERT_EQ(a[i].value, i) << i;
            ASSERT_EQ(b[i].value, 1000 + i) << i;
        }
    }
}

} // namespace
