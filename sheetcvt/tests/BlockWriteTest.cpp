// FCvtWriteCells: a block gives the same file as the single writes of its
// cells in row order, in every type, and fails where they would.
#include "SheetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace sheetcvt::test {
namespace {

SheetcvtCell Text(const char* text) {
    SheetcvtCell cell;
    cell.u.text = text;
    cell.kind = SHEETCVT_CELL_STRING;
    cell.digits = 0;
    return cell;
}
SheetcvtCell Fixed(double value, int32_t digits) {
    SheetcvtCell cell;
    cell.u.value = value;
    cell.kind = SHEETCVT_CELL_DOUBLE;
    cell.digits = digits;
    return cell;
}
SheetcvtCell Exp(double value, int32_t digits) {
    SheetcvtCell cell;
    cell.u.value = value;
    cell.kind = SHEETCVT_CELL_EXP;
    cell.digits = digits;
    return cell;
}

// The single write of one cell.
int32_t WriteOne(int16_t h, int32_t row, int32_t column, const SheetcvtCell& cell) {
    switch (cell.kind) {
    case SHEETCVT_CELL_STRING:
        return FCvtWriteString(h, row, column, cell.u.text);
    case SHEETCVT_CELL_DOUBLE:
        return FCvtWriteDouble(h, row, column, cell.u.value, cell.digits);
    default:
        return FCvtWriteExp(h, row, column, cell.u.value, cell.digits);
    }
}

// One write of a sheet: a block, or (rows 0) a single cell.
struct Write {
    int32_t row, column, rows, columns;
    std::vector<SheetcvtCell> cells;
};

// Writes the sheet once with blocks and once cell by cell; both files.
std::pair<std::string, std::string> BothWays(int32_t type, int32_t rows, int32_t columns,
                                             const std::vector<Write>& writes) {
    TempFolder folder;
    std::string files[2];
    for (int asBlocks = 0; asBlocks < 2; ++asBlocks) {
        std::string path = folder.File(asBlocks ? "blocks" : "cells");
        int16_t h = FCvtOpen(path.c_str(), type);
        EXPECT_GT(h, 0);
        EXPECT_EQ(FCvtInit(h, 0, 0, rows, columns), 0);
        for (const Write& w : writes) {
            if (asBlocks) {
                EXPECT_EQ(FCvtWriteCells(h, w.row, w.column, w.rows, w.columns, w.cells.data()), 0);
                continue;
            }
            for (int32_t r = 0; r < w.rows; ++r)
                for (int32_t c = 0; c < w.columns; ++c)
                    EXPECT_EQ(WriteOne(h, w.row + r, w.column + c,
                                       w.cells[static_cast<size_t>(r * w.columns + c)]),
                              0);
        }
        EXPECT_EQ(FCvtClose(h), 0);
        files[asBlocks] = ReadBytes(path);
    }
    return {files[0], files[1]};
}

// A block of rows x columns cells made by cell(row, column).
Write Block(int32_t row, int32_t column, int32_t rows, int32_t columns,
            const std::function<SheetcvtCell(int32_t, int32_t)>& cell) {
    Write w{row, column, rows, columns, {}};
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < columns; ++c)
            w.cells.push_back(cell(row + r, column + c));
    return w;
}

const std::string kLongText(300, 'x');

// Heading cells one at a time, a wide block of mixed cells large enough to
// be formatted by several threads, a block after rows never written, a
// row written in pieces from left to right, a block whose first row already
// holds cells on its left, and a block that lands on rows written long ago.
std::vector<Write> MixedSheet(int32_t rows) {
    std::vector<Write> writes;
    writes.push_back({0, 0, 1, 1, {Text("heading")}});
    writes.push_back({1, 3, 1, 1, {Fixed(0.5, 3)}});
    auto mixed = [](int32_t r, int32_t c) -> SheetcvtCell {
        switch ((r + c) % 7) {
        case 0:
            return Text(r % 3 ? "plain" : "tab\there \"quoted\"");
        case 1:
            return Fixed(r * 0.001 - c * 3.75, c % 5);
        case 2:
            return Exp(r * -12345.678 + c, 4);
        case 3:
            return Text(r % 50 == 0 ? kLongText.c_str() : "");
        case 4:
            return Fixed(-0.0004 * r, 3);
        case 5:
            return Fixed(std::ldexp(1.0, r % 60) + 0.5, 0); // halfway cases
        default:
            return Fixed(r * 1e7 / 3.0, 20); // digits beyond 15 are clamped
        }
    };
    writes.push_back(Block(2, 0, 1000, 20, mixed));
    writes.push_back(Block(1010, 2, 30, 5, mixed)); // rows 1002..1009 never written
    writes.push_back(Block(1040, 0, 1, 3, mixed));  // row 1040 in three pieces
    writes.push_back(Block(1040, 3, 1, 4, mixed));
    writes.push_back(Block(1040, 9, 1, 2, mixed));
    writes.push_back({1041, 0, 1, 1, {Text("left")}});
    writes.push_back(Block(1041, 1, 50, 6, mixed)); // starts beside a pending cell
    writes.push_back(Block(5, 20, 3, 2, mixed));    // right of rows written long ago
    // Texts 128 bytes apart (they share the writer's slots for texts met
    // before), of every length around the 32 bytes it moves at once, some
    // needing quotes, repeated in a changing order.
    static const struct Neighbours {
        char texts[40][128];
        Neighbours() : texts() {
            for (int i = 0; i < 40; ++i) {
                for (int k = 0; k < i; ++k)
                    texts[i][k] = static_cast<char>('a' + (i + k) % 26);
                if (i % 9 == 4) texts[i][i / 2] = '"';
            }
        }
    } neighbours;
    writes.push_back(Block(1100, 0, 40, 10, [](int32_t r, int32_t c) {
        return Text(neighbours.texts[(r * 7 + c * 3) % 40]);
    }));
    writes.push_back(Block(rows - 2, 0, 2, 1, mixed));
    return writes;
}

class BlockWriteTest : public testing::TestWithParam<int32_t> {};

TEST_P(BlockWriteTest, BlocksWriteWhatSingleCellsWrite) {
    const int32_t rows = 1200, columns = 22;
    auto [cells, blocks] = BothWays(GetParam(), rows, columns, MixedSheet(rows));
    EXPECT_GT(cells.size(), 10000u);
    EXPECT_EQ(blocks, cells);
}

INSTANTIATE_TEST_SUITE_P(Types, BlockWriteTest,
                         testing::Values(SHEETCVT_TEXT, SHEETCVT_LOTUS, SHEETCVT_EXCEL),
                         [](const auto& info) {
                             return info.param == SHEETCVT_TEXT    ? std::string("Text")
                                    : info.param == SHEETCVT_LOTUS ? std::string("Lotus")
                                                                   : std::string("Excel");
                         });

// Writes the cells as one block of a text sheet and expects its lines.
void ExpectTextSheet(int32_t rows, int32_t columns, const std::vector<SheetcvtCell>& cells,
                     const std::string& expected) {
    TempFolder folder;
    std::string path = folder.File("block.txt");
    int16_t h = FCvtOpen(path.c_str(), SHEETCVT_TEXT);
    ASSERT_GT(h, 0);
    ASSERT_EQ(FCvtInit(h, 0, 0, rows, columns), 0);
    ASSERT_EQ(FCvtWriteCells(h, 0, 0, rows, columns, cells.data()), 0);
    ASSERT_EQ(FCvtClose(h), 0);
    ExpectSameLines(ReadBytes(path), expected);
}

// Number texts of a block equal printf's, also where a block is formatted
// by several threads: rounding halfway cases, negative zero, huge and tiny
// values, the digit counts around powers of ten.
TEST(BlockNumbers, MatchPrintf) {
    const std::vector<double> values = {0.0,
                                        -0.0,
                                        0.5,
                                        1.5,
                                        2.5,
                                        -0.5,
                                        -1.5,
                                        -2.5,
                                        0.125,
                                        0.375,
                                        2.675,
                                        1.005,
                                        0.0005,
                                        0.0015,
                                        -0.0004,
                                        -0.0005,
                                        9.995,
                                        99.995,
                                        999.9995,
                                        9.99,
                                        99.99,
                                        100,
                                        1e6,
                                        1e9,
                                        999999999999999.5,
                                        1e15,
                                        1e15 + 1,
                                        4503599627370495.5,
                                        9007199254740993.0,
                                        1e16,
                                        1e22,
                                        1e300,
                                        -1e300,
                                        DBL_MAX,
                                        -DBL_MAX,
                                        DBL_MIN,
                                        5e-324,
                                        1e-20,
                                        123456.123456789,
                                        0.1,
                                        0.2,
                                        0.3,
                                        1.0 / 3,
                                        2.0 / 3,
                                        -7.0 / 9,
                                        12345.6789,
                                        std::numeric_limits<double>::infinity(),
                                        -std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::quiet_NaN()};
    const int32_t columns = 17; // 0..15 decimals, then the exponent form
    const int32_t repeats = 40; // enough cells for several threads
    const int32_t rows = static_cast<int32_t>(values.size()) * repeats;
    std::vector<SheetcvtCell> cells;
    std::string expected;
    char text[512];
    for (int32_t r = 0; r < rows; ++r) {
        const double v = values[static_cast<size_t>(r) % values.size()];
        for (int32_t c = 0; c < columns; ++c) {
            if (!std::isfinite(v)) {
                std::snprintf(text, sizeof text, "%s",
                              std::isnan(v) ? "NaN"
                              : v < 0       ? "-Inf"
                                            : "Inf");
                cells.push_back(c < 16 ? Fixed(v, c) : Exp(v, 4));
            } else if (c < 16) {
                std::snprintf(text, sizeof text, "%.*f", c, v);
                cells.push_back(Fixed(v, c));
            } else {
                std::snprintf(text, sizeof text, "%.3E", v);
                cells.push_back(Exp(v, 4));
            }
            expected += text;
            expected += c + 1 < columns ? "\t" : "\r\n";
        }
    }
    ExpectTextSheet(rows, columns, cells, expected);
}

// Rows of many number cells, as a conversion writes them, equal printf's:
// runs of numbers of few decimals broken at random places by texts, cells
// of many decimals, exponent cells and values that cannot be written in the
// quick way (eight or more digits once scaled, halfway between two texts,
// NaN), with negative values, negative zero and small negatives that show
// as "-0.00".
TEST(BlockNumbers, RowsOfManyNumbersMatchPrintf) {
    std::mt19937_64 random(22);
    auto uniform = [&](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    const int32_t rows = 400, columns = 45;
    std::vector<int32_t> decimals(columns);
    for (auto& d : decimals)
        d = static_cast<int32_t>(random() % 7);
    std::vector<SheetcvtCell> cells;
    std::string expected;
    char text[512];
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < columns; ++c) {
            const int32_t d = chance(3) ? 7 + static_cast<int32_t>(random() % 4) : decimals[c];
            const double scale = std::pow(10.0, d);
            double v;
            switch (random() % 9) {
            case 0: // a step of the last decimal, as a scaled integer channel gives
                v = static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) / scale;
                break;
            case 1: // around the eight-digit limit
                v = uniform(0.9e8, 1.1e8) / scale;
                break;
            case 2: // exactly halfway between two texts
                v = (std::floor(uniform(-1e5, 1e5)) + 0.5) / scale;
                break;
            case 3:
                v = uniform(-1e-3, 1e-3) / scale;
                break;
            case 4:
                v = chance(50) ? -0.0 : 0.0;
                break;
            case 5:
                v = uniform(-1e12, 1e12);
                break;
            default:
                v = uniform(-1e4, 1e4);
                break;
            }
            if (chance(4)) {
                cells.push_back(Text(chance(50) ? "     +OVER" : "a\"b"));
                expected += cells.back().u.text[0] == 'a' ? "\"a\"\"b\"" : "     +OVER";
            } else if (chance(2)) {
                cells.push_back(Exp(v, 4));
                std::snprintf(text, sizeof text, "%.3E", v);
                expected += text;
            } else if (chance(1)) {
                cells.push_back(Fixed(std::numeric_limits<double>::quiet_NaN(), d));
                expected += "NaN";
            } else {
                cells.push_back(Fixed(v, d));
                std::snprintf(text, sizeof text, "%.*f", d, v);
                expected += text;
            }
            expected += c + 1 < columns ? "\t" : "\r\n";
        }
    }
    ExpectTextSheet(rows, columns, cells, expected);
}

// Threads write blocks of disjoint rows in any order; the file holds them
// in row order, rows nobody wrote as empty lines, as one thread writing the
// same blocks one after the other would leave it.
TEST(BlockThreads, RowsReachTheFileInRowOrder) {
    const int32_t blockRows = 700, blocks = 24, columns = 9;
    const int32_t rows = 2 + blocks * blockRows + 5;
    auto cell = [](int32_t r, int32_t c) {
        return c % 3 ? Fixed(r * 0.25 - c, c) : Text(c ? "t\"x" : "row");
    };
    std::vector<Write> writes;
    writes.push_back({0, 0, 1, 1, {Text("head")}});
    for (int32_t b = 0; b < blocks; ++b) {
        if (b == 7) continue; // rows nobody writes
        writes.push_back(Block(2 + b * blockRows, 0, blockRows, columns, cell));
    }
    const std::string expected = BothWays(SHEETCVT_TEXT, rows, columns, writes).first;

    TempFolder folder;
    std::string path = folder.File("threads.txt");
    int16_t h = FCvtOpen(path.c_str(), SHEETCVT_TEXT);
    ASSERT_GT(h, 0);
    ASSERT_EQ(FCvtInit(h, 0, 0, rows, columns), 0);
    ASSERT_EQ(FCvtWriteString(h, 0, 0, "head"), 0);
    std::atomic<size_t> next{0};
    std::vector<int32_t> results(writes.size(), -1);
    auto worker = [&] {
        // Blocks are taken from the end, so that later rows come first.
        for (size_t i; (i = next.fetch_add(1)) + 1 < writes.size();) {
            const Write& w = writes[writes.size() - 1 - i];
            results[i] = FCvtWriteCells(h, w.row, w.column, w.rows, w.columns, w.cells.data());
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back(worker);
    for (auto& t : threads)
        t.join();
    for (size_t i = 0; i + 1 < writes.size(); ++i)
        EXPECT_EQ(results[i], 0) << i;
    ASSERT_EQ(FCvtClose(h), 0);
    EXPECT_TRUE(ReadBytes(path) == expected);
}

// A bad cell fails with the code its single write gives, after the cells
// before it; the failure sticks and the file is removed at close.
TEST(BlockFailures, FailWhereTheSingleWriteWould) {
    const SheetcvtCell good = Fixed(1, 0);
    SheetcvtCell badKind = good;
    badKind.kind = 9;
    struct Case {
        const char* what;
        int32_t row, column, rows, columns;
        std::vector<SheetcvtCell> cells;
        int32_t result;
    } cases[] = {
        {"row beyond the sheet", 3, 0, 2, 2, {good, good, good, good}, SHEETCVT_E_RANGE},
        {"column beyond the sheet", 0, 2, 1, 2, {good, good}, SHEETCVT_E_RANGE},
        {"null text", 0, 0, 1, 3, {good, Text(nullptr), good}, SHEETCVT_E_ARGUMENT},
        {"unknown kind", 0, 0, 2, 1, {good, badKind}, SHEETCVT_E_ARGUMENT},
        {"written twice", 1, 0, 1, 2, {good, good}, SHEETCVT_E_TWICE},
        {"negative count", 0, 0, -1, 2, {}, SHEETCVT_E_RANGE},
    };
    for (int32_t type : {SHEETCVT_TEXT, SHEETCVT_LOTUS, SHEETCVT_EXCEL}) {
        for (const Case& c : cases) {
            TempFolder folder;
            std::string path = folder.File("sheet");
            int16_t h = FCvtOpen(path.c_str(), type);
            ASSERT_GT(h, 0);
            ASSERT_EQ(FCvtInit(h, 0, 0, 4, 3), 0);
            ASSERT_EQ(FCvtWriteDouble(h, 1, 0, 5, 0), 0);
            EXPECT_EQ(FCvtWriteCells(h, 0, 0, 0, 3, nullptr), 0) << "an empty block writes nothing";
            EXPECT_EQ(FCvtWriteCells(h, c.row, c.column, c.rows, c.columns, c.cells.data()),
                      c.result)
                << c.what << " type " << type;
            EXPECT_EQ(FCvtWriteDouble(h, 2, 2, 1, 0), c.result) << c.what;
            EXPECT_EQ(FCvtClose(h), c.result) << c.what;
            EXPECT_FALSE(std::filesystem::exists(path)) << c.what;
        }
    }
    EXPECT_EQ(FCvtWriteCells(200, 0, 0, 1, 1, &good), SHEETCVT_E_HANDLE);
}

// A block marks exactly its own cells as written, whatever the sheet's width
// and wherever its rows fall in the marks' words: a later write inside it
// fails as a second write, one just beside it succeeds, and the worksheet's
// RANGE is the block.
TEST(BlockFailures, ABlockMarksExactlyItsCells) {
    struct Shape {
        int32_t sheetRows, sheetColumns, row, column, rows, columns;
    } shapes[] = {
        {40, 37, 3, 0, 20, 37},   // whole rows, crossing words at odd places
        {40, 64, 2, 0, 5, 64},    // whole rows of one word each
        {10, 256, 1, 0, 4, 256},  // widest rows
        {40, 37, 5, 3, 11, 30},   // part rows
        {200, 130, 7, 60, 9, 70}, // part rows over three words each
        {10, 5, 9, 4, 1, 1},      // the last cell
    };
    for (int32_t type : {SHEETCVT_LOTUS, SHEETCVT_EXCEL}) {
        for (const Shape& s : shapes) {
            struct Probe {
                int32_t row, column, result;
            };
            std::vector<Probe> probes = {
                {s.row, s.column, SHEETCVT_E_TWICE},
                {s.row, s.column + s.columns - 1, SHEETCVT_E_TWICE},
                {s.row + s.rows - 1, s.column, SHEETCVT_E_TWICE},
                {s.row + s.rows - 1, s.column + s.columns - 1, SHEETCVT_E_TWICE},
                {s.row + s.rows / 2, s.column + s.columns / 2, SHEETCVT_E_TWICE},
            };
            if (s.column > 0) probes.push_back({s.row, s.column - 1, 0});
            if (s.column + s.columns < s.sheetColumns)
                probes.push_back({s.row + s.rows - 1, s.column + s.columns, 0});
            if (s.row > 0) probes.push_back({s.row - 1, s.column, 0});
            if (s.row + s.rows < s.sheetRows) probes.push_back({s.row + s.rows, s.column, 0});
            const std::vector<SheetcvtCell> cells(static_cast<size_t>(s.rows) * s.columns,
                                                  Fixed(2.5, 1));
            for (const Probe& probe : probes) {
                TempFolder folder;
                const std::string path = folder.File("sheet");
                int16_t h = FCvtOpen(path.c_str(), type);
                ASSERT_GT(h, 0);
                ASSERT_EQ(FCvtInit(h, 0, 0, s.sheetRows, s.sheetColumns), 0);
                ASSERT_EQ(FCvtWriteCells(h, s.row, s.column, s.rows, s.columns, cells.data()), 0);
                const std::string where = "type " + std::to_string(type) + " sheet " +
                                          std::to_string(s.sheetColumns) + " columns, cell " +
                                          std::to_string(probe.row) + "," +
                                          std::to_string(probe.column);
                EXPECT_EQ(FCvtWriteDouble(h, probe.row, probe.column, 1, 0), probe.result) << where;
                EXPECT_EQ(FCvtClose(h), probe.result) << where;
                if (probe.result != 0 || type != SHEETCVT_LOTUS || probe.row < s.row ||
                    probe.column < s.column)
                    continue;
                // RANGE follows BOF: first column, first row, last column, last row.
                const std::string bytes = ReadBytes(path);
                const int32_t lastRow = std::max(s.row + s.rows - 1, probe.row);
                const int32_t lastColumn = std::max(s.column + s.columns - 1, probe.column);
                EXPECT_EQ(U16At(bytes, 10), static_cast<uint32_t>(s.column)) << where;
                EXPECT_EQ(U16At(bytes, 12), static_cast<uint32_t>(s.row)) << where;
                EXPECT_EQ(U16At(bytes, 14), static_cast<uint32_t>(lastColumn)) << where;
                EXPECT_EQ(U16At(bytes, 16), static_cast<uint32_t>(lastRow)) << where;
            }
        }
    }
}

} // namespace
} // namespace sheetcvt::test
