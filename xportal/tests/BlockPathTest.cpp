// Conversions that span many chunks of records: the rows written a block at
// a time by several workers give the very file the single-cell writes give,
// and progress follows the rows in order.
#include "CoreChoice.h"
#include "ConversionFixture.h"
#include "TestCall.h"
#include "XportalState.h"
#include "Filacio.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <iterator>
#include <vector>

using namespace xptest;

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class BlockPathTest : public testing::Test {
protected:
    void SetUp() override {
        setenv("TZ", "UTC", 1);
        tzset();
        base.input = Save(folder, "many.kqd", ManyRecordsFile(kRecords));
        base.lastRecord = kRecords - 1;
        base.progress = 1;
        DllSetHWND(0x4321);
        DllSetConvertSoftID("Pkg", "1.0", "Soft", "2.0");
    }
    void TearDown() override {
        xportal::SetProgressPoster(nullptr);
        xportal::SetSheetOutput(nullptr);
    }
    // The file and the percents posted, written through blocks or through
    // the single-cell writes of the default output seam.
    std::pair<std::string, std::vector<LPARAM>> Convert(Call call, bool singleCells) {
        static int count = 0;
        std::vector<LPARAM> percents;
        xportal::SetProgressPoster(
            [&](HWND, UINT, WPARAM, LPARAM percent) { percents.push_back(percent); });
        xportal::CSheetOutput cellByCell;
        xportal::SetSheetOutput(singleCells ? &cellByCell : nullptr);
        call.output = folder.File("out" + std::to_string(++count));
        EXPECT_EQ(call.Run(), 0);
        xportal::SetSheetOutput(nullptr);
        return {Bytes(call.output), percents};
    }

    static constexpr int kRecords = 23456; // five chunks, the last one short
    Folder folder;
    Call base;
};

TEST_F(BlockPathTest, BlocksGiveTheFileOfSingleCells) {
    struct Case {
        const char* what;
        void (*change)(Call&);
    } cases[] = {
        {"text, every record", [](Call&) {}},
        {"text, step 7 from record 3",
         [](Call& c) {
             c.firstRecord = 3;
             c.step = 7;
         }},
        {"text, step beyond a chunk", [](Call& c) { c.step = 6001; }},
        {"text, groups with an exponent channel",
         [](Call& c) {
             c.byChannel = 0;
             c.firstGroup = 1;
             c.lastGroup = 2;
         }},
        {"text, transposed",
         [](Call& c) {
             c.transpose = 1;
             c.step = 3;
         }},
        {"worksheet",
         [](Call& c) {
             c.kind = XPORTAL_LOTUS;
             c.firstRecord = 100;
             c.lastRecord = 8100;
         }},
        {"workbook, groups",
         [](Call& c) {
             c.kind = XPORTAL_EXCEL;
             c.byChannel = 0;
             c.firstGroup = 1;
             c.lastGroup = 1;
         }},
    };
    for (const Case& c : cases) {
        Call call = base;
        c.change(call);
        auto [blocks, blockPercents] = Convert(call, false);
        auto [cells, cellPercents] = Convert(call, true);
        EXPECT_GT(cells.size(), 500u) << c.what;
        EXPECT_TRUE(blocks == cells) << c.what;
        EXPECT_EQ(blockPercents, cellPercents) << c.what;
        ASSERT_FALSE(blockPercents.empty()) << c.what;
        EXPECT_EQ(blockPercents.back(), 100) << c.what;
    }
}

// A file of many channels is read in chunks of fewer records than a narrow
// one; its rows still follow their records across the chunks' edges, with
// a step that does not divide a chunk, on one worker or several.
TEST_F(BlockPathTest, WideRowsFollowTheirRecordsAcrossChunks) {
    constexpr int kWide = 300, kWideRecords = 3000;
    kqfixture::File file = ManyRecordsFile(kWideRecords);
    auto value = [](int record, int channel) {
        return (record * 3 + channel * 101) % 20000 - 10000;
    };
    for (int i = 0; i < kWide; ++i) {
        kqfixture::Channel c;
        c.number = 1100 + i;
        c.type = 0x0002;
        c.scanPosition = 5 + i;
        c.tag = "W";
        file.channels.push_back(c);
    }
    file.units[0].fifos[0].word52 += kWide; // the FIFO's channel count
    for (int k = 0; k < kWideRecords; ++k)
        for (int i = 0; i < kWide; ++i)
            file.units[0].fifos[0].scans[static_cast<size_t>(k)].samples.push_back(
                {0, value(k, i)});
    Call call = base;
    call.input = Save(folder, "wide.kqd", file);
    call.firstRecord = 3;
    call.lastRecord = kWideRecords - 2;
    call.step = 7;
    call.progress = 0;
    for (bool oneCore : {true, false}) {
        call.output = folder.File(oneCore ? "wide1.txt" : "wide.txt");
        {
            const kqfixture::CoreChoice cores(oneCore);
            ASSERT_EQ(call.Run(), 0);
        }
        const auto rows = ReadTextSheet(call.output);
        ASSERT_GT(rows.size(), 26u);
        // The wide channels' columns, by their heading.
        std::vector<size_t> columns;
        for (int i = 0; i < kWide; ++i) {
            char heading[16];
            std::snprintf(heading, sizeof heading, "CH%05d", 1100 + i + 1);
            const auto& names = rows[22];
            const auto at = std::find(names.begin(), names.end(), heading);
            ASSERT_NE(at, names.end()) << heading;
            columns.push_back(static_cast<size_t>(at - names.begin()));
        }
        const size_t expectedRows = (kWideRecords - 2 - 3) / 7 + 1;
        ASSERT_EQ(rows.size(), 26 + expectedRows);
        for (size_t j = 0; j < expectedRows; ++j) {
            const int record = 3 + 7 * static_cast<int>(j);
            for (int i = 0; i < kWide; ++i)
                ASSERT_EQ(rows[26 + j][columns[static_cast<size_t>(i)]],
                          std::to_string(value(record, i)))
                    << "row " << j << ", channel " << i << (oneCore ? ", one core" : "");
        }
    }
}

// One read of the data file fails, each time a later one, in a run of
// several chunks: the run either gives the whole file (a read it could do
// without, such as another thread opening the file again) or ends with the
// read's result and leaves neither the output nor a temporary. On one core
// the reads come in a fixed order, so reads of the body are sure to fail;
// on all cores the threads meet the failures wherever they happen to be.
TEST_F(BlockPathTest, AnyFailedReadEndsTheRunWithItsResultAndLeavesNoFile) {
    for (bool oneCore : {true, false}) {
        const kqfixture::CoreChoice cores(oneCore);
        for (int kind : {XPORTAL_TEXT, XPORTAL_LOTUS, XPORTAL_EXCEL}) {
            // On all cores one writer of each flow: blocks side by side, in order.
            if (!oneCore && kind == XPORTAL_LOTUS) continue;
            Call call = base;
            call.kind = kind;
            call.lastRecord = kind == XPORTAL_LOTUS ? 8000 : 12000; // two or three chunks
            call.output = folder.File("whole");
            // Reads done when the first row of the body is posted.
            std::atomic<int> reads{0};
            int headReads = -1;
            xportal::SetProgressPoster([&](HWND, UINT, WPARAM, LPARAM) {
                if (headReads < 0) headReads = reads;
            });
            kq::SetFileFaultHook([&](const char* what, const char*) -> DWORD {
                if (std::strcmp(what, "ReadFile") == 0) ++reads;
                return 0;
            });
            ASSERT_EQ(call.Run(), 0);
            const std::string whole = Bytes(call.output);
            std::filesystem::remove(call.output);
            int bodyFailures = 0;
            for (int failing = 1; failing < 1000; ++failing) {
                SCOPED_TRACE(testing::Message() << "kind " << kind << ", read " << failing
                                                << (oneCore ? ", one core" : ""));
                reads = 0;
                kq::SetFileFaultHook([&](const char* what, const char*) -> DWORD {
                    return std::strcmp(what, "ReadFile") == 0 && ++reads == failing
                               ? ERROR_READ_FAULT
                               : 0;
                });
                call.output = folder.File("out");
                const int result = call.Run();
                if (result == 0) {
                    EXPECT_TRUE(Bytes(call.output) == whole);
                    std::filesystem::remove(call.output);
                    if (reads < failing) break; // every read done
                    continue;
                }
                EXPECT_EQ(result, FILE_ACCESS_READ);
                bodyFailures += failing >= headReads;
                for (const auto& entry : std::filesystem::directory_iterator(folder.File("")))
                    EXPECT_EQ(entry.path().filename(), "many.kqd") << "left behind";
            }
            kq::SetFileFaultHook(nullptr);
            xportal::SetProgressPoster(nullptr);
            if (oneCore) {
                EXPECT_GT(bodyFailures, 1) << kind;
            }
        }
    }
}

// The file system refuses the output half way through (a file size limit):
// whichever thread meets the refusal, the run ends with the output failure
// and leaves neither the output nor a temporary, on one core and on all.
TEST_F(BlockPathTest, AnOutputRefusedHalfWayEndsTheRunAndLeavesNoFile) {
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    for (bool oneCore : {true, false}) {
        const kqfixture::CoreChoice cores(oneCore);
        for (int kind : {XPORTAL_TEXT, XPORTAL_EXCEL}) {
            SCOPED_TRACE(testing::Message() << "kind " << kind << (oneCore ? ", one core" : ""));
            Call call = base;
            call.kind = kind;
            call.output = folder.File("whole");
            ASSERT_EQ(call.Run(), 0);
            const auto size = std::filesystem::file_size(call.output);
            std::filesystem::remove(call.output);
            rlimit limit = saved;
            limit.rlim_cur = size / 2;
            ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
            call.output = folder.File("out");
            const int result = call.Run();
            setrlimit(RLIMIT_FSIZE, &saved);
            EXPECT_EQ(result, XPORTAL_E_OUTPUT);
            for (const auto& entry : std::filesystem::directory_iterator(folder.File("")))
                EXPECT_EQ(entry.path().filename(), "many.kqd") << "left behind";
        }
    }
    std::signal(SIGXFSZ, oldHandler);
}

} // namespace
