// Conversions that span many chunks of records: the rows written a block at
// a time by several workers give the very file the single-cell writes give,
// and progress follows the rows in order.
#include "ConversionFixture.h"
#include "TestCall.h"
#include "XportalState.h"

#include <gtest/gtest.h>

#include <cstdlib>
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

} // namespace
