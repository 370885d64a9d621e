// Writes rows of numbers with 3 decimals through Sheetcvt and through a
// plain snprintf + fwrite loop of the same text, in alternating pairs after a
// warm-up, each run in a child process on one core (the first CPU it may run on) or on
// all of them; prints the median ratio of the two speeds with its spread, the
// wall and CPU seconds and the peak memory of the Sheetcvt run. Text goes
// cell by cell and in blocks of rows (FCvtWriteCells); the LOTUS and EXCEL
// types in blocks at their largest sheet sizes, against the plain loop
// writing the same cells as text. The worksheet and workbook sheets have the
// shape of a conversion's: a time label, then 32 numbers in fixed and
// exponent forms. Lines starting with "goal|" are gathered by scripts/bench
// into one table.
//
// Usage: sheetcvt_bench [--rows N] [--pairs 5] [--cores 1,all]
//                       [--types text,LOTUS,EXCEL]
// (default 1,000,000 text rows; other options ignored)
#include "PairedRun.h"
#include "Sheetcvt.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kqbench;

namespace {
constexpr int kColumns = 16;

double Value(int row, int column) {
    return row * 0.001 + column * 1.25 - 7.5;
}

// The sheets of a case: kColumns numbers with 3 decimals, or (shaped) a
// time label and kShapedNumbers numbers as a conversion writes them.
constexpr int kShapedNumbers = 32;

int ColumnsOf(bool shaped) {
    return shaped ? 1 + kShapedNumbers : kColumns;
}

void TimeLabel(int row, char* text, size_t size) {
    std::snprintf(text, size, "%02d:%02d:%02d", row / 3600 % 24, row / 60 % 60, row % 60);
}

// Cell (row, column) of a sheet; label is the room for a time label.
SheetcvtCell CellOf(int row, int column, bool shaped, char* label, size_t labelSize) {
    SheetcvtCell cell{};
    if (!shaped) {
        cell.u.value = Value(row, column);
        cell.kind = SHEETCVT_CELL_DOUBLE;
        cell.digits = 3;
    } else if (column == 0) {
        TimeLabel(row, label, labelSize);
        cell.u.text = label;
        cell.kind = SHEETCVT_CELL_STRING;
    } else {
        cell.u.value = Value(row, column) * (column % 4 == 0 ? 1e-7 : 1);
        cell.kind = column % 4 == 0 ? SHEETCVT_CELL_EXP : SHEETCVT_CELL_DOUBLE;
        cell.digits = column % 4 == 0 ? 6 : column % 5;
    }
    return cell;
}

bool PlainLoop(const std::string& path, int rows, bool shaped) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const int columns = ColumnsOf(shaped);
    char cell[64], label[16];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const SheetcvtCell v = CellOf(r, c, shaped, label, sizeof label);
            int n = v.kind == SHEETCVT_CELL_STRING
                        ? std::snprintf(cell, sizeof cell, "%s", v.u.text)
                    : v.kind == SHEETCVT_CELL_EXP
                        ? std::snprintf(cell, sizeof cell, "%.*E", v.digits - 1, v.u.value)
                        : std::snprintf(cell, sizeof cell, "%.*f", v.digits, v.u.value);
            std::fwrite(cell, 1, static_cast<size_t>(n), f);
            std::fwrite(c + 1 < columns ? "\t" : "\r\n", 1, c + 1 < columns ? 1 : 2, f);
        }
    }
    return std::fclose(f) == 0;
}

bool SingleCells(const std::string& path, int type, int rows) {
    int16_t h = FCvtOpen(path.c_str(), type);
    if (h < 0 || FCvtInit(h, 0, 0, rows, kColumns) != 0) return false;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (FCvtWriteDouble(h, r, c, Value(r, c), 3) != 0) return false;
    return FCvtClose(h) == 0;
}

// The same cells handed over in blocks of 1000 rows.
bool Blocks(const std::string& path, int type, int rows, bool shaped) {
    constexpr int kBlockRows = 1000;
    const int columns = ColumnsOf(shaped);
    int16_t h = FCvtOpen(path.c_str(), type);
    if (h < 0 || FCvtInit(h, 0, 0, rows, columns) != 0) return false;
    std::vector<SheetcvtCell> cells(static_cast<size_t>(kBlockRows) * columns);
    std::vector<char> labels(static_cast<size_t>(kBlockRows) * 16);
    for (int first = 0; first < rows; first += kBlockRows) {
        const int count = std::min(kBlockRows, rows - first);
        for (int r = 0; r < count; ++r)
            for (int c = 0; c < columns; ++c)
                cells[static_cast<size_t>(r) * columns + c] =
                    CellOf(first + r, c, shaped, &labels[static_cast<size_t>(r) * 16], 16);
        if (FCvtWriteCells(h, first, 0, count, columns, cells.data()) != 0) return false;
    }
    return FCvtClose(h) == 0;
}

} // namespace

int main(int argc, char** argv) {
    int rows = 1000000;
    int pairs = 5;
    std::vector<std::string> cores = {"1", "all"};
    std::vector<std::string> types = {"text", "LOTUS", "EXCEL"};
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (ReadPairOption(argc, argv, i, pairs, cores)) continue;
        if (a == "--rows")
            rows = std::max(1000, std::atoi(argv[++i]));
        else if (a == "--types")
            types = SplitList(argv[++i]);
    }
    const std::string folder =
        std::filesystem::temp_directory_path() / ("sheetcvt_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    struct Case {
        const char* typeName;
        const char* name;
        int type;
        int rows;
        bool blocks;
        bool shaped;
    } cases[] = {
        {"text", "text, single cells", SHEETCVT_TEXT, rows, false, false},
        {"text", "text, blocks", SHEETCVT_TEXT, rows, true, false},
        {"LOTUS", "LOTUS, blocks", SHEETCVT_LOTUS, SHEETCVT_LOTUS_MAX_ROWS, true, true},
        {"EXCEL", "EXCEL, blocks", SHEETCVT_EXCEL, SHEETCVT_EXCEL_MAX_ROWS, true, true},
    };
    std::printf("%-22s %6s %9s %8s %13s %8s %8s %8s %8s\n", "Sheetcvt", "cores", "rows", "ratio",
                "spread", "wall s", "CPU s", "plain s", "peak MB");
    int failures = 0;
    for (const Case& c : cases) {
        if (std::find(types.begin(), types.end(), c.typeName) == types.end()) continue;
        const std::string ours = folder + "/ours", plain = folder + "/plain.txt";
        auto write = [&] {
            return c.blocks ? Blocks(ours, c.type, c.rows, c.shaped)
                            : SingleCells(ours, c.type, c.rows);
        };
        auto loop = [&] { return PlainLoop(plain, c.rows, c.shaped); };
        for (const std::string& coreText : cores) {
            const bool oneCore = coreText == "1";
            const PairedFigures f = RunPairs([&] { return InChild(write, oneCore); },
                                             [&] { return InChild(loop, oneCore); }, pairs);
            if (!f.ok) {
                std::printf("%-22s %6s failed\n", c.name, coreText.c_str());
                ++failures;
                continue;
            }
            std::printf("%-22s %6s %9d %8.2f %6.2f-%6.2f %8.3f %8.3f %8.3f %8.1f\n", c.name,
                        coreText.c_str(), c.rows, f.median, f.low, f.high, f.wall, f.cpu,
                        f.baseWall, f.peakMB);
            PrintGoal(std::string("Sheetcvt ") + c.name + " ÷ snprintf+fwrite, " + CoresName(coreText),
                      f, 0);
        }
    }
    std::filesystem::remove_all(folder);
    return failures ? 1 : 0;
}
