// Writes rows of numbers with 3 decimals through Sheetcvt and through a
// plain snprintf + fwrite loop of the same text, in alternating pairs after a
// warm-up, each run in a child process on one core (affinity to CPU 0) or on
// all of them; prints the median ratio of the two speeds with its spread, the
// wall and CPU seconds and the peak memory of the Sheetcvt run. Text goes
// cell by cell and in blocks of rows (FCvtWriteCells); the LOTUS and EXCEL
// types in blocks at their largest sheet sizes, against the plain loop
// writing the same cells as text. Lines starting with "goal|" are gathered
// by scripts/bench into one table.
//
// Usage: sheetcvt_bench [--rows N] [--pairs 5] [--cores 1,all]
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

bool PlainLoop(const std::string& path, int rows) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    char cell[64];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            int n = std::snprintf(cell, sizeof cell, "%.3f", Value(r, c));
            std::fwrite(cell, 1, static_cast<size_t>(n), f);
            std::fwrite(c + 1 < kColumns ? "\t" : "\r\n", 1, c + 1 < kColumns ? 1 : 2, f);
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
bool Blocks(const std::string& path, int type, int rows) {
    constexpr int kBlockRows = 1000;
    int16_t h = FCvtOpen(path.c_str(), type);
    if (h < 0 || FCvtInit(h, 0, 0, rows, kColumns) != 0) return false;
    std::vector<SheetcvtCell> cells(static_cast<size_t>(kBlockRows) * kColumns);
    for (int first = 0; first < rows; first += kBlockRows) {
        const int count = std::min(kBlockRows, rows - first);
        for (int r = 0; r < count; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                SheetcvtCell& cell = cells[static_cast<size_t>(r) * kColumns + c];
                cell.u.value = Value(first + r, c);
                cell.kind = SHEETCVT_CELL_DOUBLE;
                cell.digits = 3;
            }
        }
        if (FCvtWriteCells(h, first, 0, count, kColumns, cells.data()) != 0) return false;
    }
    return FCvtClose(h) == 0;
}

} // namespace

int main(int argc, char** argv) {
    int rows = 1000000;
    int pairs = 5;
    std::vector<std::string> cores = {"1", "all"};
    for (int i = 1; i + 1 < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--rows")
            rows = std::max(1000, std::atoi(argv[++i]));
        else if (a == "--pairs")
            pairs = std::max(1, std::atoi(argv[++i]));
        else if (a == "--cores")
            cores = SplitList(argv[++i]);
    }
    const std::string folder =
        std::filesystem::temp_directory_path() / ("sheetcvt_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    struct Case {
        const char* name;
        int type;
        int rows;
        bool blocks;
    } cases[] = {
        {"text, single cells", SHEETCVT_TEXT, rows, false},
        {"text, blocks", SHEETCVT_TEXT, rows, true},
        {"LOTUS, blocks", SHEETCVT_LOTUS, SHEETCVT_LOTUS_MAX_ROWS, true},
        {"EXCEL, blocks", SHEETCVT_EXCEL, SHEETCVT_EXCEL_MAX_ROWS, true},
    };
    std::printf("%-22s %6s %9s %8s %13s %8s %8s %8s %8s\n", "Sheetcvt", "cores", "rows",
                "ratio", "spread", "wall s", "CPU s", "plain s", "peak MB");
    int failures = 0;
    for (const Case& c : cases) {
        const std::string ours = folder + "/ours", plain = folder + "/plain.txt";
        auto write = [&] {
            return c.blocks ? Blocks(ours, c.type, c.rows) : SingleCells(ours, c.type, c.rows);
        };
        auto loop = [&] { return PlainLoop(plain, c.rows); };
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
            PrintGoal(std::string("Sheetcvt ") + c.name + " ÷ snprintf+fwrite, " + coreText +
                          (oneCore ? " core" : " cores"),
                      f, 0);
        }
    }
    std::filesystem::remove_all(folder);
    return failures ? 1 : 0;
}
