// Collecting the files of one measurement and chaining them in file-number
// order from the starting file to the ending file.
#include "SyncFixtures.h"

#include "BackupFiles.h"
#include "FileLinkManager.h"
#include "SPDocument.h"
#include "UnitModel.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

namespace {
using namespace synctest;

// The defaults describe an ordinary file of the measurement under test, so a case spells out only
// what differs: a fourth value of 9 makes a file of another measurement, a fifth of 1 a backup
// file.
struct Piece {
    int64_t number;
    int32_t start, end;
    uint8_t guid = 7;
    int32_t creator = 6;
    int32_t scans = 5;
};

// Writes the pieces (scan numbers following the file numbers) and collects
// from the input; the chained file numbers.
std::vector<int64_t> Chain(const std::string& name, const std::vector<Piece>& pieces, int64_t input,
                           int* result, int* backups = nullptr) {
    const std::string folder = FreshFolder(name);
    std::string inputPath;
    int index = 0;
    for (const Piece& p : pieces) {
        FileDesc desc;
        desc.number = p.number;
        desc.startCondition = p.start;
        desc.endCondition = p.end;
        desc.guid = p.guid;
        desc.creator = p.creator;
        desc.scans = p.scans;
        // Five matches the default scan count, so neighbouring numbers join without a gap: file 3
        // holds scans 15-19 and file 4 holds 20-24. The mask keeps the high bits of backup numbers
        // out of the scan number.
        desc.firstScan = (p.number & 0xffff) * 5;
        const std::string path = WriteFile(folder, "f" + std::to_string(index++) + ".kqd", desc);
        // The guid check keeps a decoy with the same number from becoming the input, and the first
        // match wins.
        if (p.number == input && p.guid == 7 && inputPath.empty()) inputPath = path;
    }
    CHeadlessViewerLink viewer;
    CGKQSPDocument document(&viewer, nullptr);
    document.m_showMessages = false;
    *result = document.CollectSyncFiles(inputPath.c_str());
    if (backups) {
        *backups = 0;
        // Counted after collecting, which has by then dropped files past the chain's end, so this
        // is the number kept rather than found. A file listed under two FIFOs would count twice.
        for (const auto& u : document.m_backupManager->m_units)
            for (const auto& f : u->fifos)
                *backups += static_cast<int>(f->files.size());
    }
    std::vector<int64_t> numbers;
    for (const auto& file : document.m_linkManager->Chain())
        numbers.push_back(file->m_fileNumber);
    return numbers;
}

TEST(Chaining, FollowsStartAndEndConditions) {
    struct Case {
        const char* name;
        std::vector<Piece> pieces;
        int64_t input;
        std::vector<int64_t> chain;
    };
    // Start 1 begins a measurement and start 0 continues one; end 2 says another file follows and
    // end 1 closes it. In "whole", input 5 leads back to 3, which has start 1, and on to 7, which
    // has end 1, so 9 stays out. A missing number also ends the walk: file 1 expects a successor,
    // but only 3 and 4 exist, leaving {1}.
    const Case cases[] = {
        {"whole",
         {{3, 1, 2}, {4, 0, 2}, {5, 0, 2}, {6, 0, 2}, {7, 0, 1}, {9, 1, 1}},
         5,
         {3, 4, 5, 6, 7}},
        {"input-not-divided", {{4, 1, 2}, {5, 0, 1}, {6, 0, 1}}, 5, {4, 5}},
        {"missing-middle", {{1, 1, 2}, {3, 0, 2}, {4, 0, 1}}, 1, {1}},
        {"backward-stops-at-start", {{1, 0, 2}, {2, 1, 2}, {3, 0, 1}}, 3, {2, 3}},
        {"start-number-zero", {{0, 0, 2}, {1, 0, 1}}, 0, {0, 1}},
        // Another measurement's file with the chain's next number is ignored.
        {"decoy", {{1, 1, 2}, {2, 0, 2, 9}, {2, 0, 2}, {3, 0, 1}}, 1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        // A value no result is expected to have, so a result left unset fails the check below.
        int result = -99;
        EXPECT_EQ(Chain(c.name, c.pieces, c.input, &result), c.chain) << c.name;
        EXPECT_EQ(result, 0) << c.name;
    }
}

// A backup needs both the number and the creator. The two files by creator 1 are counted, while
// the one by creator 6 lands neither in the chain nor among the backups.
TEST(Chaining, BackupFilesGoApartByCreator) {
    int result = 0, backups = 0;
    const std::vector<Piece> pieces = {
        {1, 1, 1},
        {BackupNumber(0, 0, 1), 0, 0, 7, 1},
        {BackupNumber(0, 1, 2), 0, 0, 7, 1},
        {BackupNumber(0, 0, 3), 0, 0, 7, 6}, // a backup number from another creator
    };
    EXPECT_EQ(Chain("backups", pieces, 1, &result, &backups), std::vector<int64_t>{1});
    EXPECT_EQ(backups, 2);
}

TEST(Chaining, ResultsWithoutAUsableChain) {
    // An unreadable input matches nothing.
    const std::string folder = FreshFolder("unreadable");
    {
        std::FILE* f = std::fopen((folder + "junk.kqd").c_str(), "wb");
        std::fputs("not a data file", f);
        // Closing first puts the text on disk before the collector opens the file.
        std::fclose(f);
    }
    CHeadlessViewerLink viewer;
    CGKQSPDocument document(&viewer, nullptr);
    EXPECT_EQ(document.CollectSyncFiles((folder + "junk.kqd").c_str()), SYNC_INVALID_FILE);

    // No channel to write: total size 0.
    const std::string empty = FreshFolder("empty");
    FileDesc desc;
    // The empty type list gives the FIFO no channels, so the file is readable but contributes
    // nothing to the output size.
    desc.fifos = {FifoDesc{100, 1, {}}};
    const std::string path = WriteFile(empty, "e.kqd", desc);
    CGKQSPDocument second(&viewer, nullptr);
    EXPECT_EQ(second.CollectSyncFiles(path.c_str()), SYNC_TOTAL_SIZE_ZERO);
}

TEST(Chaining, SizeLimitStopsTheChainWithAWarning) {
    const std::string folder = FreshFolder("limit");
    // Two files of 3,000,000 scans of a channel-less FIFO would pass five
    // million output scans together; headers only are read.
    for (int n = 1; n <= 2; ++n) {
        FileDesc desc;
        desc.number = n;
        desc.startCondition = n == 1;
        // Both files claim a successor, so the end condition cannot be what stops the chain after
        // file 1.
        desc.endCondition = 2;
        desc.firstScan = (n - 1) * 3000000LL;
        // One stored scan keeps the file small; the times set below make it look like 3,000,000.
        desc.scans = 1;
        kqfixture::File f = MakeFile(desc);
        // Stretch the recorded times so the grid spans the whole range.
        const int64_t endMs =
            int64_t{kStartSeconds} * 1000 + desc.firstScan * 100 + 2999999LL * 100;
        // Times are split into whole seconds and a millisecond rest. File 1 ends 299,999,900 ms
        // after the start, which is 299,999 s and 900 ms; file 2 begins 100 ms later, so the two
        // form 6,000,000 grid points.
        f.endTime[0] = static_cast<int32_t>(endMs / 1000);
        f.endTime[1] = static_cast<int32_t>(endMs % 1000);
        // The PC clock gets the same millisecond values as the recorded times, so both clocks run
        // at one rate.
        f.endPC = endMs;
        const int64_t startMs = int64_t{kStartSeconds} * 1000 + desc.firstScan * 100;
        f.startTime[0] = static_cast<int32_t>(startMs / 1000);
        f.startTime[1] = static_cast<int32_t>(startMs % 1000);
        f.startPC = startMs;
        DWORD error = 0;
        ASSERT_EQ(
            kqfixture::WriteThroughFilacio(f, folder + "f" + std::to_string(n) + ".kqd", &error),
            0);
    }
    // Stays in place for both runs, so the second one can show that it added no box.
    kq::RecordingMessageBoxes boxes;
    CHeadlessViewerLink viewer;
    CGKQSPDocument document(&viewer, nullptr);
    // Reaching the limit is a warning: the result is still 0 and the chain keeps the file that
    // fitted.
    EXPECT_EQ(document.CollectSyncFiles((folder + "f1.kqd").c_str()), 0);
    EXPECT_EQ(document.m_linkManager->ChainedCount(), 1);
    EXPECT_TRUE(document.m_linkManager->LimitReached());
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(boxes.Shown()[0].text.find("W3165"), std::string::npos);

    // Without messages the same run still says so, on standard error; the
    // result stays what it was.
    CGKQSPDocument silent(&viewer, nullptr);
    silent.m_showMessages = false;
    // The capture covers just this call and has to be collected before the text can be checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(silent.CollectSyncFiles((folder + "f1.kqd").c_str()), 0);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_NE(said.find("W3165"), std::string::npos) << said;
    EXPECT_NE(said.find("Total data size exceeds 5M points."), std::string::npos) << said;
}

} // namespace

namespace {

// The same three files are collected twice, with and without the mark on the unit, so the mark
// alone explains the difference in scan count and in backup files kept.
TEST(BackupFiles, ExtendTheFifoPastTheChainAndDropFilesBeyondIt) {
    for (bool excluded : {false, true}) {
        const std::string folder = FreshFolder(excluded ? "extend-excluded" : "extend");
        FileDesc main;
        main.scans = 100;
        // The high half is 0x8000, which is the value CheckBackup skips.
        main.unitWord = excluded ? static_cast<int32_t>(0x80000001u) : 0;
        const std::string input = WriteFile(folder, "main.kqd", main);
        // Copying main keeps the unit identity and the FIFO layout, which is how the backup finds
        // its unit and FIFO. Scans 50-149 overlap the chain's 0-99 and end past it, hence the 150
        // expected below.
        FileDesc reaching = main;
        reaching.number = BackupNumber(0, 0, 1);
        reaching.creator = 1;
        reaching.firstScan = 50;
        WriteFile(folder, "b1.kqd", reaching);
        FileDesc after = reaching;
        after.number = BackupNumber(0, 0, 2);
        // Scans 200-249 start after the chain's end, and the file before has already settled the
        // count, so this one is dropped.
        after.firstScan = 200;
        after.scans = 50;
        WriteFile(folder, "b2.kqd", after);

        CHeadlessViewerLink viewer;
        CGKQSPDocument document(&viewer, nullptr);
        document.m_showMessages = false;
        ASSERT_EQ(document.CollectSyncFiles(input.c_str()), 0);
        const auto& fifo = document.m_backupManager->m_units.at(0)->fifos.at(0);
        if (excluded) {
            // A unit marked as rounded by the conversion is not extended.
            EXPECT_EQ(document.m_linkManager->GetScanCount(0, 0), 100);
            EXPECT_EQ(fifo->files.size(), 2u);
        } else {
            EXPECT_EQ(document.m_linkManager->GetScanCount(0, 0), 150);
            // Stops the test here on a wrong size, since the next check reads the first element.
            ASSERT_EQ(fifo->files.size(), 1u);
            EXPECT_EQ(static_cast<int32_t>(fifo->files[0]->m_fileNumber), 1);
        }
        // Gap data exist per channel number in either case.
        ASSERT_NE(document.m_lackManager, nullptr);
        EXPECT_NE(document.m_lackManager->Find(0), nullptr);
    }
}

} // namespace
