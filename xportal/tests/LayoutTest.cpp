/*
 * Saves small data files, converts them and compares the cells that reach a recording sheet, row
 * by row. The fixture prepares the input and a registered sheet; a test then changes the file or
 * the call, runs the conversion and looks at the rows. Rows 0 to 21 describe the file and the
 * conversion, rows 22 to 25 hold headings, and the body starts at row 26 with its data from column
 * 4. A test that converts more than once creates a further recording sheet for the extra run,
 * which takes the output over from the fixture's.
 */
#include "ConversionFixture.h"
#include "TestCall.h"
#include "RecordingSheet.h"

#include "DisplaySettingFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>

using namespace xptest;
using Cells = std::vector<std::string>;

namespace {
class LayoutTest : public testing::Test {
protected:
    void SetUp() override {
        // The expected clock times are UTC; tzset makes the C library take up the changed TZ
        // before a conversion formats its times.
        setenv("TZ", "UTC", 1);
        tzset();
        // The library keeps these strings between calls, so all four are set again for every test
        // and none is left over from an earlier one.
        DllSetConvertSoftID("Pkg", "1.0", "Soft", "2.0");
        call.input = Save(folder, "small.kqd", SmallFile());
        call.output = folder.File("out.txt");
    }
    // Meant for one run per test: closes adds up, and a second run into the same sheet would
    // report its cells as written twice. A failed ASSERT leaves this helper but not the calling
    // test. The front() of an empty list is never reached, since the message is evaluated on
    // failure alone.
    void Convert(int expected = 0) {
        ASSERT_EQ(call.Run(), expected);
        EXPECT_TRUE(sheet.faults.empty()) << sheet.faults.front();
        EXPECT_EQ(sheet.closes, 1);
    }
    // A display-setting file for the small file's unit 1 whose group 1 holds
    // 1001 in exponent form and 1003, with one mark exactly at record 3.
    std::string WriteSettings(LONGLONG fileNumber, LONG format) {
        CDisplaySettingFile file;
        GUID guid;
        std::memcpy(&guid, kGuid.data(), 16);
        // The file number ties the settings to a data file; with another number the conversion
        // ignores them.
        file.SetIdentity(guid, 0, fileNumber, 1);
        BYTE* body = file.GetBody();
        kqv::PutLong(body + kqv::kBodyFormat, format);
        BYTE* slots = body + kqv::kBodyGroups + kqv::kGroupSlots;
        // Slots are 80 bytes apart with the channel number at offset 4. All 32 get -1 first, so
        // that just the two slots filled below name a channel.
        for (int s = 0; s < 32; ++s)
            kqv::PutLong(slots + s * 80 + 4, -1);
        kqv::PutLong(slots + 4, 1001);
        // The value at offset 16 selects exponent form, here for channel 1001; slot 1 is left
        // alone and 1003 comes out with fixed decimals.
        kqv::PutLong(slots + 16, 1);
        kqv::PutLong(slots + 80 + 4, 1003);
        BYTE mark[32] = {};
        mark[0] = 1;
        // Record 0 lies at kStartPC and records are 100 ms apart, so +300 ms is exactly record 3.
        kqv::PutLongLong(mark + 8, kStartPC + 300);
        file.SetMarks(mark, 1);
        std::string data = folder.File("settings.kqd");
        // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and cannot
        // be used in a function that returns a string.
        EXPECT_TRUE(file.Write(data.c_str(), ".kqv"));
        return data + ".kqv";
    }

    Folder folder;
    // Registers itself when constructed, so conversions write here from the start of the test.
    RecordingSheet sheet;
    Call call;
};
} // namespace

TEST_F(LayoutTest, HeaderBlockDescribesFileAndConversion) {
    Convert();
    EXPECT_EQ(sheet.type, 3);
    EXPECT_EQ(sheet.rows, 11 + 26);
    EXPECT_EQ(sheet.columns, 5 + 4);
    // Rows 2 and 3 stay unwritten and compare equal to an empty list. The file has 6 channels over
    // both FIFOs, of which the 5 in FIFO 0 are converted.
    const std::vector<Cells> expected = {
        {"S:Pkg", "", "S:1.0"},
        {"S:Soft", "", "S:2.0"},
        {},
        {},
        {"S:File Name", "", "S:small.kqd"},
        {"S:File Recovery", "", "S:Recovered"},
        {"S:Creator", "", "S:Zorvex"},
        {"S:Sync-Process", "", "S:Not Done"},
        {"S:Start Condition", "", "S:Start Point"},
        {"S:End Condition", "", "S:Incomplete"},
        {"S:Start Time", "", "S:2023/11/14", "S:22:13:20", "N:0.300"},
        {"S:End Time", "", "S:2023/11/14", "S:22:13:21", "N:0.200"},
        {"S:File Message", "", "S:Test run"},
        {"S:File No.", "", "N:42"},
        {"S:Num. of Ch.", "", "N:6"},
        {"S:Num. of Ref. File", "", "N:2"},
        {"S:Ref. File No.", "", "N:5", "S:-", "N:7"},
        {"S:Record Interval", "", "N:0.100", "S:Second"},
        {"S:Converted Step", "", "N:1"},
        {"S:Num. of Converted Ch.", "", "N:5"},
        {"S:Num. of Converted Data", "", "N:11"},
        {"S:Converted Group"},
    };
    for (int row = 0; row < 22; ++row)
        EXPECT_EQ(sheet.Row(row), expected[row]) << "row " << row;
}

TEST_F(LayoutTest, NormalLayoutValuesStatusesAndMarks) {
    // Columns follow the channel number, not the scan order in which the file stores the samples:
    // 1000 is in column 4 and 1004 in column 8. Decimals come from the channel, such as two for
    // 1000 and none for 1002.
    Convert();
    const std::vector<Cells> expected = {
        {"", "", "", "S:Ch.", "S:CH01001", "S:CH01002", "S:CH01003", "S:CH01004", "S:CH01005"},
        {"", "", "", "S:Tag No.", "S:TAG1000", "S:TAG1001", "S:TAG1002", "S:TAG1003", "S:TAG1004"},
        {"", "", "", "S:Tag Comment", "S:int16 channel", "S:uint16 channel", "S:uint32 channel",
         "S:int32 channel", "S:float channel"},
        {"S:Mark", "S:Date", "S:Time", "S:Second", "S:degC", "S:mm", "S:rpm", "S:V", "S:Pa"},
        {"S:", "S:2023/11/14", "S:22:13:20", "N:0.250", "N:123.45", "N:6553.5", "N:4294967295",
         "N:-1234.567", "N:123400.00"},
        {"S:", "S:2023/11/14", "S:22:13:20", "N:0.350", "S:     +OVER", "N:10.1", "N:7",
         "N:-1234.566", "N:123401.00"},
        {"S:Trigger", "S:2023/11/14", "S:22:13:20", "N:0.450", "S:     -OVER", "N:10.2", "N:14",
         "N:-1234.565", "N:123402.00"},
    };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(sheet.Row(22 + i), expected[i]) << "row " << 22 + i;

    // Column 0 (mark) and column 4 (the int16 channel with its status words).
    const char* marks[] = {"", "", "Trigger", "", "", "Marked", "", "", "", "", ""};
    // Status texts are padded on the left to ten characters. The record without a value and the
    // one with an unnamed state both give ten spaces.
    const char* int16[] = {"N:123.45",     "S:     +OVER", "S:     -OVER", "S:      SKIP",
                           "S:   ILLEGAL", "S:      LACK", "S:   INVALID", "S:          ",
                           "S:          ", "N:123.36",     "N:123.35"};
    for (int k = 0; k < 11; ++k) {
        auto row = sheet.Row(26 + k);
        // Checked with ASSERT because the lines below index into the row.
        ASSERT_EQ(row.size(), 9u);
        EXPECT_EQ(row[0], std::string("S:") + marks[k]) << k;
        EXPECT_EQ(row[4], int16[k]) << k;
    }
    // Record 10 lies at 250 + 10 * 100 = 1250 ms after the start second, which carries into the
    // next second and leaves 0.250.
    EXPECT_EQ(sheet.Row(36)[2], "S:22:13:21");
    EXPECT_EQ(sheet.Row(36)[3], "N:0.250");
}

TEST_F(LayoutTest, TransposedLayoutRecordsAcrossChannelsDown) {
    call.transpose = 1;
    call.firstChannel = 1003;
    call.lastChannel = 1004;
    call.lastRecord = 2;
    Convert();
    // The two directions trade places: two channels below the 26 heading rows, and three records
    // to the right of the four heading columns.
    EXPECT_EQ(sheet.rows, 2 + 26);
    EXPECT_EQ(sheet.columns, 3 + 4);
    const std::vector<Cells> expected = {
        {"", "", "", "S:Mark", "S:", "S:", "S:Trigger"},
        {"", "", "", "S:Date", "S:2023/11/14", "S:2023/11/14", "S:2023/11/14"},
        {"", "", "", "S:Time", "S:22:13:20", "S:22:13:20", "S:22:13:20"},
        {"S:Ch.", "S:Tag No.", "S:Tag Comment", "S:Second", "N:0.250", "N:0.350", "N:0.450"},
        {"S:CH01004", "S:TAG1003", "S:int32 channel", "S:V", "N:-1234.567", "N:-1234.566",
         "N:-1234.565"},
        {"S:CH01005", "S:TAG1004", "S:float channel", "S:Pa", "N:123400.00", "N:123401.00",
         "N:123402.00"},
    };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(sheet.Row(22 + i), expected[i]) << "row " << 22 + i;
    EXPECT_EQ(sheet.Row(19), (Cells{"S:Num. of Converted Ch.", "", "N:2"}));
    EXPECT_EQ(sheet.Row(20), (Cells{"S:Num. of Converted Data", "", "N:3"}));
}

TEST_F(LayoutTest, StepThreeClampsTheLastRecord) {
    call.step = 3;
    call.lastRecord = 1000; // beyond the FIFO: lowered to record 10
    call.firstChannel = call.lastChannel = 1000;
    Convert();
    // With the last record lowered to 10, step 3 takes records 0, 3, 6 and 9, that is 10 / 3 + 1 =
    // 4 rows. Record 9 lies at 1.150 s, so its second cell shows 0.150.
    EXPECT_EQ(sheet.rows, 4 + 26);
    EXPECT_EQ(sheet.columns, 5);
    EXPECT_EQ(sheet.Row(18), (Cells{"S:Converted Step", "", "N:3"}));
    EXPECT_EQ(sheet.Row(20), (Cells{"S:Num. of Converted Data", "", "N:4"}));
    const char* seconds[] = {"N:0.250", "N:0.550", "N:0.850", "N:0.150"};
    const char* values[] = {"N:123.45", "S:      SKIP", "S:   INVALID", "N:123.36"};
    for (int k = 0; k < 4; ++k) {
        auto row = sheet.Row(26 + k);
        ASSERT_EQ(row.size(), 5u) << k;
        EXPECT_EQ(row[3], seconds[k]) << k;
        EXPECT_EQ(row[4], values[k]) << k;
    }
}

TEST_F(LayoutTest, GroupModeFromDisplaySettings) {
    call.byChannel = 0;
    call.firstGroup = call.lastGroup = 1;
    call.kind = XPORTAL_EXCEL;
    call.lastRecord = 3;
    // Matching settings replace the group, the time format and the marks of the data file.
    // Relative time counts from record 0, so record 1 shows day 000, 00:00:00 and 0.100.
    call.displaySetting = WriteSettings(kFileNumber, 0x200FF); // relative time
    Convert();
    EXPECT_EQ(sheet.type, 33);
    EXPECT_EQ(sheet.Row(21), (Cells{"S:Converted Group", "", "N:1", "S:-", "N:1"}));
    EXPECT_EQ(sheet.Row(19), (Cells{"S:Num. of Converted Ch.", "", "N:2"}));
    EXPECT_EQ(sheet.Row(22), (Cells{"", "", "", "S:Ch.", "S:CH01002", "S:CH01004"}));
    EXPECT_EQ(sheet.Row(25), (Cells{"S:Mark", "S:Days", "S:Time", "S:Second", "S:mm", "S:V"}));
    // The settings' marks replace the file's: record 3 is marked, record 2
    // (the file's trigger) is not.
    EXPECT_EQ(sheet.Row(27),
              (Cells{"S:", "S:000", "S:00:00:00", "N:0.100", "E:1.010e+01", "N:-1234.566"}));
    EXPECT_EQ(sheet.Row(28)[0], "S:");
    EXPECT_EQ(sheet.Row(29)[0], "S:Marked");
}

TEST_F(LayoutTest, SettingsOfAnotherDataFileAreIgnored) {
    call.byChannel = 0;
    call.firstGroup = 1;
    call.lastGroup = 2;
    call.lastRecord = 2;
    call.displaySetting = WriteSettings(kFileNumber + 1, 0x200FF);
    Convert();
    // The file's own groups: 1 = {1004 exponent, 1000}, 2 = {1002, 1000};
    // channel 1005 of group 2 belongs to another FIFO.
    EXPECT_EQ(sheet.Row(22),
              (Cells{"", "", "", "S:Ch.", "S:CH01005", "S:CH01001", "S:CH01003", "S:CH01001"}));
    // "Date" instead of "Days", and the trigger at record 2, show that the time format and marks
    // of the settings are ignored along with their groups.
    EXPECT_EQ(sheet.Row(25)[1], "S:Date");
    EXPECT_EQ(sheet.Row(28), (Cells{"S:Trigger", "S:2023/11/14", "S:22:13:20", "N:0.450",
                                    "S:1.234E+005", "S:     -OVER", "N:14", "S:     -OVER"}));
}

TEST_F(LayoutTest, RelativeTimeCountsDays) {
    auto file = SmallFile();
    auto& fifo = file.units[0].fifos[0];
    // 3600000 ms times a factor of 24 puts the records 86400 s apart, so record 1 is exactly one
    // day after record 0.
    fifo.interval = 3600000;
    fifo.recordFactor = 24;
    call.input = Save(folder, "days.kqd", file);
    call.displaySetting = WriteSettings(kFileNumber, 0x200FF);
    call.firstChannel = call.lastChannel = 1003;
    call.lastRecord = 1;
    Convert();
    EXPECT_EQ(sheet.Row(17), (Cells{"S:Record Interval", "", "N:86400.000", "S:Second"}));
    EXPECT_EQ(sheet.Row(27), (Cells{"S:", "S:001", "S:00:00:00", "N:0.000", "N:-1234.566"}));

    // Takes the output over from the fixture's sheet, so the result is checked here and not
    // through Convert. The transposed layout writes days with five digits, the normal one with
    // three.
    RecordingSheet transposed;
    call.transpose = 1;
    ASSERT_EQ(call.Run(), 0);
    EXPECT_EQ(transposed.Row(23), (Cells{"", "", "", "S:Days", "S:00000", "S:00001"}));
    EXPECT_EQ(transposed.Row(24), (Cells{"", "", "", "S:Time", "S:00:00:00", "S:00:00:00"}));
}

TEST_F(LayoutTest, NoConvertedChannelStillHasFiveColumns) {
    call.firstChannel = call.lastChannel = 4242;
    Convert();
    // The four leading columns plus one: the width does not drop below five even with no channel
    // to fill the fifth.
    EXPECT_EQ(sheet.columns, 5);
    EXPECT_EQ(sheet.Row(22), (Cells{"", "", "", "S:Ch."}));
    EXPECT_EQ(sheet.Row(26).size(), 4u);
}

TEST_F(LayoutTest, TextExponentCellsHaveThreeExponentDigits) {
    auto file = SmallFile();
    const float values[] = {123400.0f, -0.00012f, 0.0f};
    // Sample 2 is channel 1004, third in the scan order. The field holds an integer, so the float
    // goes in by its bit pattern and not by its value.
    for (int k = 0; k < 3; ++k)
        file.units[0].fifos[0].scans[k].samples[2].value = std::bit_cast<int32_t>(values[k]);
    call.input = Save(folder, "exp.kqd", file);
    call.byChannel = 0;
    call.firstGroup = call.lastGroup = 1; // 1004 in exponent form
    call.lastRecord = 2;
    Convert();
    EXPECT_EQ(sheet.Row(26)[4], "S:1.234E+005");
    EXPECT_EQ(sheet.Row(27)[4], "S:-1.200E-004");
    EXPECT_EQ(sheet.Row(28)[4], "S:0.000E+000");
}

TEST_F(LayoutTest, ClockRatioPlacesMarksWithinTwoPercent) {
    // 100 s of unit time; the PC clock ran `pcSpan` ms meanwhile. A trigger
    // at PC +106 s lands within half a 10 s record of record 10 (+100 s)
    // only when the ratio is used.
    struct Case {
        int creator;
        int64_t pcSpan;
        const char* mark;
    } cases[] = {
        {2, 101000, "S:Trigger"}, // 1.01 kept
        {2, 102000, "S:Trigger"}, // 1.02, the bound, kept
        {2, 103000, "S:"},        // 1.03 replaced by 1.0
        {1, 101000, "S:"},        // creators 1 and 6 always use 1.0
    };
    // With ratio 1.01 the trigger at 106 s becomes about 104.95 s, less than 5 s after record 10.
    // With 1.0 it stays 6 s after it and shows nowhere, as no later record is converted.
    for (const auto& c : cases) {
        auto file = SmallFile();
        file.creator = c.creator;
        file.endTime[0] = kStartSeconds + 100;
        file.endPC = kStartPC + c.pcSpan;
        file.units[0].fifos[0].interval = 10000;
        file.marks = {file.marks[0]};
        file.marks[0].pcTime = kStartPC + 106000;
        call.input = Save(folder, "ratio.kqd", file);
        // A new sheet for each case, since cells of an earlier run would count as written twice.
        RecordingSheet ratio;
        ASSERT_EQ(call.Run(), 0);
        EXPECT_EQ(ratio.Row(36)[0], c.mark) << c.pcSpan;
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(ratio.Row(26 + k)[0], "S:") << k;
    }
}

// Rows are made in groups of records; a mark must land on the record
// nearest to it also at a group's edges and the file's ends, on every step.
// Records lie 100 ms apart; a mark shows on a record when it lies on it, or
// up to 50 ms before it, or less than 50 ms after it.
TEST_F(LayoutTest, MarksLandOnTheirRecordAtEveryRowOfTheBody) {
    constexpr int kRecords = 1100;
    // The offsets sit on both sides of the limits: -50 still shows on record 0 and -51 does not,
    // +49 shows on the last record and +50 does not. Records 255, 511, 768 and 1023 lie at or
    // beside multiples of 256. Record 700 has two near marks.
    struct Near {
        int record;
        int offset; // ms from the record's time
        bool trigger;
    } marks[] = {{0, -50, false}, {0, -51, true},  {255, 0, true},    {255, 50, false},
                 {511, 49, true}, {768, -50, false}, {1023, 25, true}, {kRecords - 1, 49, false},
                 {kRecords - 1, 50, true}, {700, 10, false}, {700, -10, true}};
    kqfixture::File f = ManyRecordsFile(kRecords);
    f.marks.clear();
    for (const Near& m : marks) {
        kqfixture::Mark mark;
        // The cast is needed because 0x8001 exceeds the largest int16_t; the stored value is
        // negative.
        mark.flags = m.trigger ? static_cast<int16_t>(0x8001) : 0x0101;
        mark.pcTime = kStartPC + 100LL * m.record + m.offset;
        mark.text = "m";
        f.marks.push_back(mark);
    }
    call.input = Save(folder, "marks.kqd", f);
    call.lastRecord = kRecords - 1;
    for (int step : {1, 3, 256}) {
        SCOPED_TRACE(step);
        call.step = step;
        RecordingSheet recording;
        ASSERT_EQ(call.Run(), 0);
        for (int k = 0; k * step < kRecords; ++k) {
            const long long g = 100LL * k * step;
            std::string expected;
            // A later near mark replaces an earlier one, so record 700 shows the trigger at -10. A
            // mark exactly on the record ends the search and wins over near ones. The mark at 255
            // + 50 lies 50 ms before record 256 and shows there, not on 255.
            for (const Near& m : marks) {
                const long long w = 100LL * m.record + m.offset;
                if (w == g || (w < g && g - w <= 50) || (w > g && w - g < 50))
                    expected = m.trigger ? "Trigger" : "Marked";
                if (w == g) break;
            }
            // k counts converted rows, not records: with step 256, row 27 holds record 256.
            ASSERT_EQ(recording.Row(26 + k)[0], "S:" + expected) << "record " << k * step;
        }
    }
}

// Header values at the ends of their types (interval, record factor, FIFO
// and file times, mark times) give times and marks without overflowing: the
// conversion completes and every cell lies inside the sheet.
TEST_F(LayoutTest, ExtremeHeaderTimesConvert) {
    struct Case {
        const char* what;
        void (*damage)(kqfixture::File&);
    } cases[] = {
        {"largest interval and factor",
         [](kqfixture::File& f) {
             // The product of both is about 4.6e18, which still fits 64 bits, but ten such
             // intervals up to record 10 do not.
             f.units[0].fifos[0].interval = INT32_MAX;
             f.units[0].fifos[0].recordFactor = INT32_MAX;
         }},
        {"smallest interval and factor",
         [](kqfixture::File& f) {
             f.units[0].fifos[0].interval = INT32_MIN;
             f.units[0].fifos[0].recordFactor = INT32_MAX;
         }},
        {"FIFO times at the ends",
         [](kqfixture::File& f) {
             f.units[0].fifos[0].firstTime[0] = INT32_MAX;
             f.units[0].fifos[0].firstTime[1] = INT32_MIN;
         }},
        {"file and mark times at the ends",
         [](kqfixture::File& f) {
             f.creator = 2; // clock ratio from the file's spans
             // The span from startPC to endPC is 2^64 - 1, more than a signed 64-bit difference
             // can hold; so is the distance from startPC to the marks.
             f.startPC = INT64_MIN;
             f.endPC = INT64_MAX;
             f.startTime[0] = INT32_MAX;
             f.startTime[1] = INT32_MAX;
             for (auto& mark : f.marks)
                 mark.pcTime = INT64_MAX;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        kqfixture::File f = SmallFile();
        c.damage(f);
        call.input = Save(folder, "damaged.kqd", f);
        // Both layouts place times differently, so each is run. The checks cover the result and
        // the cell positions, not the times shown.
        for (int transpose : {0, 1}) {
            RecordingSheet recording;
            call.transpose = transpose;
            EXPECT_EQ(call.Run(), 0);
            EXPECT_TRUE(recording.faults.empty());
        }
    }
}
