// The calling contract every caller relies on, for each file type: handles,
// results, and removal of a file after any failure.
#include "SheetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace sheetcvt::test {
namespace {

// Runs the same contract tests once per row of kTypes, so each file type has to give the same
// results for the same misuse. The limits drive two opposite checks: one row or column more must
// be refused at FCvtInit, while a sheet of exactly that size must be accepted. A limit of 0 leaves
// out the refusal cases and makes the acceptance test use 100000 rows by 1000 columns instead.
struct TypeCase {
    int type;
    int32_t maxRows;    // 0: no limit
    int32_t maxColumns; // 0: no limit
};
const TypeCase kTypes[] = {{SHEETCVT_TEXT, 0, 0},
                           {SHEETCVT_LOTUS, 8192, 256},
                           {SHEETCVT_LOTUS_J, 8192, 256},
                           {SHEETCVT_EXCEL, 65536, 256}};

class ContractTest : public testing::TestWithParam<TypeCase> {
protected:
    // Must stay declared before path_, whose initialiser calls folder_.File; members are
    // initialised in declaration order.
    TempFolder folder_;
    std::string path_ = folder_.File("out");
};

TEST_P(ContractTest, OpenFailsForMissingFolderAndUnknownType) {
    EXPECT_LT(FCvtOpen(folder_.File("no/such/folder/x").c_str(), GetParam().type), 0);
    // The path is usable here, so only the type can cause the refusal, and the next check shows
    // that no file appears under the name.
    EXPECT_LT(FCvtOpen(path_.c_str(), 4), 0);
    EXPECT_FALSE(std::filesystem::exists(path_));
    EXPECT_LT(FCvtOpen(nullptr, GetParam().type), 0);
}

TEST_P(ContractTest, HandlesAreSmallPositiveAndDistinct) {
    int16_t a = FCvtOpen(path_.c_str(), GetParam().type);
    // Opened while the first handle is still open, since only handles open together have to
    // differ.
    int16_t b = FCvtOpen((path_ + "2").c_str(), GetParam().type);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(FCvtInit(a, 0, 0, 2, 2) & 0xFFFF, 0);
    EXPECT_EQ(FCvtWriteString(a, 1, 1, "x") & 0xFFFF, 0);
    EXPECT_EQ(FCvtClose(a), 0);
    EXPECT_EQ(FCvtClose(b), 0); // closed without a size: an empty sheet
    EXPECT_TRUE(std::filesystem::exists(path_));
    EXPECT_TRUE(std::filesystem::exists(path_ + "2"));
    // A closed handle is no longer valid.
    EXPECT_EQ(FCvtWriteString(a, 0, 0, "x"), SHEETCVT_E_HANDLE);
    EXPECT_EQ(FCvtClose(a), SHEETCVT_E_HANDLE);
}

// Each failure gives a non-zero low word, sticks to the handle and removes
// the file at close.
TEST_P(ContractTest, FailuresRemoveTheFile) {
    const TypeCase& t = GetParam();
    using Steps = std::function<int(int16_t)>;
    struct Case {
        const char* name;
        Steps steps;
        int expected;
    };
    // Steps returns just its last call's result. Results of the setup calls are dropped, but a
    // setup failure would stick and show up as a wrong code.
    std::vector<Case> cases = {
        {"init twice",
         [](int16_t h) {
             FCvtInit(h, 0, 0, 3, 3);
             return FCvtInit(h, 0, 0, 3, 3);
         },
         SHEETCVT_E_ORDER},
        {"write before init", [](int16_t h) { return FCvtWriteDouble(h, 0, 0, 1.0, 1); },
         SHEETCVT_E_ORDER},
        {"negative size", [](int16_t h) { return FCvtInit(h, 0, 0, -1, 3); }, SHEETCVT_E_SIZE},
        {"row past the end",
         [](int16_t h) {
             // Three rows are numbered 0 to 2, so row 3 is the first one outside.
             FCvtInit(h, 0, 0, 3, 3);
             return FCvtWriteString(h, 3, 0, "x");
         },
         SHEETCVT_E_RANGE},
        {"column past the end",
         [](int16_t h) {
             FCvtInit(h, 0, 0, 3, 3);
             return FCvtWriteExp(h, 0, 3, 1.0, 4);
         },
         SHEETCVT_E_RANGE},
        {"negative row",
         [](int16_t h) {
             FCvtInit(h, 0, 0, 3, 3);
             return FCvtWriteDouble(h, -1, 0, 1.0, 0);
         },
         SHEETCVT_E_RANGE},
        {"cell written twice",
         [](int16_t h) {
             FCvtInit(h, 0, 0, 3, 3);
             // Another row is written between the two writes of cell 1,2, so the repeat must be
             // noticed even when it isn't the latest cell.
             FCvtWriteString(h, 1, 2, "a");
             FCvtWriteDouble(h, 2, 0, 1.0, 0);
             return FCvtWriteDouble(h, 1, 2, 2.0, 1);
         },
         SHEETCVT_E_TWICE},
        {"null text",
         [](int16_t h) {
             FCvtInit(h, 0, 0, 3, 3);
             return FCvtWriteString(h, 0, 0, nullptr);
         },
         SHEETCVT_E_ARGUMENT},
    };
    // Tests maxRows alone for both cases, so a type must limit both dimensions or neither. Each
    // case exceeds one limit and keeps the other count at 1: with 8192 rows it asks for 8193 by 1.
    if (t.maxRows > 0) {
        cases.push_back({"one row more than the type holds",
                         [&](int16_t h) { return FCvtInit(h, 0, 0, t.maxRows + 1, 1); },
                         SHEETCVT_E_SIZE});
        cases.push_back({"one column more than the type holds",
                         [&](int16_t h) { return FCvtInit(h, 0, 0, 1, t.maxColumns + 1); },
                         SHEETCVT_E_SIZE});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one path, so each must close its handle before the next opens it.
        int16_t h = FCvtOpen(path_.c_str(), t.type);
        ASSERT_GT(h, 0);
        int rc = c.steps(h);
        EXPECT_EQ(rc & 0xFFFF, c.expected);
        // The failure sticks: a later valid call fails the same way.
        EXPECT_EQ(FCvtWriteString(h, 0, 1, "later") & 0xFFFF, c.expected);
        EXPECT_EQ(FCvtClose(h), c.expected);
        EXPECT_FALSE(std::filesystem::exists(path_));
    }
}

TEST_P(ContractTest, LimitsAreAccepted) {
    const TypeCase& t = GetParam();
    int32_t rows = t.maxRows ? t.maxRows : 100000;
    int32_t columns = t.maxColumns ? t.maxColumns : 1000;
    int16_t h = FCvtOpen(path_.c_str(), t.type);
    ASSERT_GT(h, 0);
    EXPECT_EQ(FCvtInit(h, 0, 0, rows, columns), 0);
    // The last cell comes first, 8191,255 for an 8192 by 256 sheet, and then 0,0, so this also
    // needs writes to be accepted against row order.
    EXPECT_EQ(FCvtWriteDouble(h, rows - 1, columns - 1, 1.5, 1), 0);
    EXPECT_EQ(FCvtWriteDouble(h, 0, 0, 2.5, 1), 0);
    EXPECT_EQ(FCvtClose(h), 0);
    EXPECT_TRUE(std::filesystem::exists(path_));
}

// The type number makes the test name, and names must be unique within the suite, so kTypes can't
// list a type twice.
INSTANTIATE_TEST_SUITE_P(Types, ContractTest, testing::ValuesIn(kTypes),
                         [](const auto& info) { return "Type" + std::to_string(info.param.type); });

} // namespace
} // namespace sheetcvt::test
