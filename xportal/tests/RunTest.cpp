/*
 * Runs conversions of a small generated data file and checks the result code, the rows and cells
 * written and the progress messages. A fixture saves the input, catches progress in a vector and
 * holds the default call, which the tests then alter. A RecordingSheet is not handed to Run, yet
 * it records what the run writes, so it must exist before Run is called. The poster and the file
 * fault hook are set through global functions and outlive a single run, so teardown clears both.
 */
#include "ConversionFixture.h"
#include "TestCall.h"
#include "RecordingSheet.h"

#include "Filacio.h"
#include "kqproto/Messages.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <filesystem>

using namespace xptest;

namespace {
struct Posted {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class RunTest : public testing::Test {
protected:
    void SetUp() override {
        call.input = Save(folder, "small.kqd", SmallFile());
        call.output = folder.File("out.txt");
        xportal::SetProgressPoster([this](HWND w, UINT m, WPARAM wp, LPARAM lp) {
            posted.push_back({w, m, wp, lp});
        });
        // This is an arbitrary handle with no window behind it; PostedPercents checks that it
        // comes back with each message.
        DllSetHWND(0x1234);
    }
    void TearDown() override {
        // The poster captures this fixture, so it must be gone before the fixture is destroyed.
        xportal::SetProgressPoster(nullptr);
        // Covers a test that leaves before clearing its own hook, which would make file calls fail
        // in later tests.
        kq::SetFileFaultHook(nullptr);
    }
    // The percents a sheet of `rows` rows posts, one per distinct value;
    // rows 2 and 3 have no cells and post nothing.
    static std::vector<LPARAM> ExpectedPercents(int rows) {
        std::vector<LPARAM> percents;
        LPARAM last = 0;
        for (int row = 0; row < rows; ++row) {
            if (row == 2 || row == 3) continue;
            // Integer division rounds down: of 37 rows, row 0 gives 100 / 37 = 2, row 1 gives 5
            // and, after the two empty rows, row 4 gives 13.
            LPARAM p = row + 1 == rows ? 100 : (row + 1) * 100 / rows;
            // Starting from last = 0 means that 0 percent is never expected. With 200 rows, row 0
            // gives 0 and is dropped, and rows 1 and 4 give 1 and 2.
            if (p != last) percents.push_back(last = p);
        }
        return percents;
    }
    // Checks the window, message and wParam of each post while collecting, so a stray message
    // fails the test even if its percent fits.
    std::vector<LPARAM> PostedPercents() const {
        std::vector<LPARAM> percents;
        for (const auto& p : posted) {
            EXPECT_EQ(p.window, 0x1234u);
            EXPECT_EQ(p.message, UM_CONVERT_PROGRESS);
            EXPECT_EQ(p.wParam, 0u);
            percents.push_back(p.lParam);
        }
        return percents;
    }

    Folder folder;
    Call call;
    std::vector<Posted> posted;
};
} // namespace

TEST_F(RunTest, ProgressFollowsTheRowsOncePerPercentEndingAt100) {
    {
        RecordingSheet sheet;
        call.progress = 1;
        ASSERT_EQ(call.Run(), 0);
        EXPECT_EQ(PostedPercents(), ExpectedPercents(37));
        EXPECT_EQ(posted.back().lParam, 100);
    }
    // The vector gathers posts across runs, so it is emptied before the next one.
    posted.clear();
    {
        RecordingSheet sheet;
        call.progress = 1;
        call.transpose = 1;
        ASSERT_EQ(call.Run(), 0);
        // Transposed, the channels become the rows: 26 heading rows and 5 channels make 31.
        EXPECT_EQ(sheet.rows, 31);
        EXPECT_EQ(PostedPercents(), ExpectedPercents(31));
    }
    posted.clear();
    {
        RecordingSheet sheet;
        // The call still has transpose set from the block above; progress is the one setting
        // changed here.
        call.progress = 0;
        ASSERT_EQ(call.Run(), 0);
        EXPECT_TRUE(posted.empty());
    }
}

TEST_F(RunTest, BadArgumentsAreRefusedBeforeAnyOutput) {
    struct Case {
        const char* what;
        void (*change)(Call&);
        int result;
    } cases[] = {
        {"step 0", [](Call& c) { c.step = 0; }, XPORTAL_E_ARGUMENT},
        {"step -3", [](Call& c) { c.step = -3; }, XPORTAL_E_ARGUMENT},
        {"group 0",
         [](Call& c) {
             c.byChannel = 0;
             c.firstGroup = 0;
             // The range 0 to 1 is in order, so the refusal is due to group 0 itself.
             c.lastGroup = 1;
         },
         XPORTAL_E_ARGUMENT},
        {"groups reversed",
         [](Call& c) {
             c.byChannel = 0;
             c.firstGroup = 2;
             c.lastGroup = 1;
         },
         XPORTAL_E_ARGUMENT},
        {"records reversed",
         [](Call& c) {
             c.firstRecord = 5;
             c.lastRecord = 4;
         },
         XPORTAL_E_ARGUMENT},
        {"first record beyond the FIFO",
         [](Call& c) {
             // The FIFO holds records 0 to 10, so 11 is the first one past its end. The range
             // itself is in order, which gives the range error and not the argument error.
             c.firstRecord = 11;
             c.lastRecord = 20;
         },
         XPORTAL_E_RANGE},
        {"negative first record", [](Call& c) { c.firstRecord = -1; }, XPORTAL_E_RANGE},
        {"kind 3", [](Call& c) { c.kind = 3; }, XPORTAL_E_OUTPUT},
        {"unit without channels", [](Call& c) { c.unit = 2; }, XPORTAL_E_NO_CHANNEL},
        {"FIFO outside the unit", [](Call& c) { c.fifo = 5; }, FILE_ACCESS_RANGE},
        {"missing data file", [](Call& c) { c.input += ".missing"; }, FILE_ACCESS_OPEN},
    };
    for (const auto& c : cases) {
        RecordingSheet sheet;
        // Changing a copy keeps one case's settings out of the next.
        Call changed = call;
        c.change(changed);
        EXPECT_EQ(changed.Run(), c.result) << c.what;
        // The output must not even have been opened, so a refused call cannot overwrite an
        // existing file.
        EXPECT_FALSE(sheet.opened) << c.what;
    }
}

// Values at the ends of their types convert what lies in range instead of
// overflowing: a step past the last record gives the first record alone.
TEST_F(RunTest, ExtremeValuesStayInRange) {
    struct Case {
        const char* what;
        void (*change)(Call&);
        int result;
        int rows; // data rows written
    } cases[] = {
        {"largest step", [](Call& c) { c.step = INT_MAX; }, 0, 1},
        {"largest step less one", [](Call& c) { c.step = INT_MAX - 1; }, 0, 1},
        {"largest step, transposed",
         [](Call& c) {
             c.step = INT_MAX;
             c.transpose = 1;
         },
         0, 1},
        {"largest last record", [](Call& c) { c.lastRecord = INT_MAX; }, 0, 11},
        {"largest first record",
         [](Call& c) {
             // First and last are equal, so the order is valid and the refusal comes from the
             // FIFO's length.
             c.firstRecord = INT_MAX;
             c.lastRecord = INT_MAX;
         },
         XPORTAL_E_RANGE, 0},
        {"widest channel range",
         [](Call& c) {
             // The width of this range does not fit in an int, so computing last - first + 1 in
             // int would overflow.
             c.firstChannel = INT_MIN;
             c.lastChannel = INT_MAX;
         },
         0, 11},
        {"largest groups",
         [](Call& c) {
             c.byChannel = 0;
             c.firstGroup = INT_MAX;
             c.lastGroup = INT_MAX;
             c.step = INT_MAX;
         },
         0, 1},
        {"largest unit", [](Call& c) { c.unit = INT_MAX; }, XPORTAL_E_NO_CHANNEL, 0},
        {"smallest unit", [](Call& c) { c.unit = INT_MIN; }, XPORTAL_E_NO_CHANNEL, 0},
        {"largest FIFO", [](Call& c) { c.fifo = INT_MAX; }, FILE_ACCESS_RANGE, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingSheet sheet;
        Call changed = call;
        c.change(changed);
        EXPECT_EQ(changed.Run(), c.result);
        // Subtracts the headings: normally 26 rows, so 37 rows hold 11 records; transposed,
        // records run across after 4 leading columns, so 5 columns hold 1.
        if (c.result == 0)
            EXPECT_EQ(changed.transpose ? sheet.columns - 4 : sheet.rows - 26, c.rows);
    }
}

TEST_F(RunTest, OutputFailuresGiveFiveAndCloseTheFile) {
    {
        RecordingSheet sheet;
        sheet.openResult = -1;
        EXPECT_EQ(call.Run(), XPORTAL_E_OUTPUT);
        // A file that failed to open must not be closed.
        EXPECT_EQ(sheet.closes, 0);
    }
    // The index counts from 0 and the failing write is counted too: failing at 30 gives 31 writes,
    // and any more would mean writing went on after the error.
    for (int failAt : {0, 30, 80, 150}) {
        RecordingSheet sheet;
        sheet.failAtWrite = failAt;
        EXPECT_EQ(call.Run(), XPORTAL_E_OUTPUT) << failAt;
        EXPECT_EQ(sheet.writes, failAt + 1) << "writing stops at the failure";
        EXPECT_EQ(sheet.closes, 1);
    }
}

TEST_F(RunTest, FailedSampleReadIsReturned) {
    RecordingSheet sheet;
    // The data file's facts are read; the samples then cannot be.
    sheet.onInit = [] {
        kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
            // Returning 0 lets the other file calls through, so just ReadFile fails.
            return std::strcmp(call, "ReadFile") == 0 ? ERROR_READ_FAULT : 0;
        });
    };
    int result = call.Run();
    kq::SetFileFaultHook(nullptr);
    EXPECT_EQ(result, FILE_ACCESS_READ);
    EXPECT_EQ(sheet.closes, 1);
    EXPECT_FALSE(sheet.faults.empty()) << "the partial output is failed before it is closed";
    // No value cell was written from the unread samples.
    for (const auto& [key, text] : sheet.cells)
        EXPECT_LT(key.first, 26) << text;
}

TEST_F(RunTest, SyncProcessedFileConvertsBlockZeroForAnyUnit) {
    auto file = SmallFile();
    file.processing = 1;
    call.input = Save(folder, "sync.kqs", file);
    // In an unprocessed file a unit without channels is refused, as unit 2 is above; here the unit
    // must not matter.
    call.unit = 7;
    RecordingSheet sheet;
    ASSERT_EQ(call.Run(), 0);
    EXPECT_EQ(sheet.Row(7), (std::vector<std::string>{"S:Sync-Process", "", "S:Done"}));
    EXPECT_EQ(sheet.Row(19), (std::vector<std::string>{"S:Num. of Converted Ch.", "", "N:5"}));
}

TEST_F(RunTest, UnfinishedFileEndsAtItsLastRecord) {
    auto file = SmallFile();
    // Never closed: the end stamp is older than the start; the end then
    // comes from the last record on the line through both stamps.
    file.endPC = kStartPC - 1;
    file.endTime[0] = kStartSeconds;
    file.endTime[1] = 249;
    call.input = Save(folder, "open.kqd", file);
    // The expected time is in UTC, so the zone is fixed first; tzset makes the C library take up
    // the new value. Otherwise the hour would depend on the machine.
    setenv("TZ", "UTC", 1);
    tzset();
    RecordingSheet sheet;
    ASSERT_EQ(call.Run(), 0);
    // The last record of the longest FIFO (FIFO 1, 1000 ms) is at +1000 ms.
    EXPECT_EQ(sheet.Row(11), (std::vector<std::string>{"S:End Time", "", "S:2023/11/14",
                                                       "S:22:13:21", "N:0.200"}));
}
