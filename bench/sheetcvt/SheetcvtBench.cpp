// Writes 1,000,000 rows x 16 numbers with 3 decimals as text through Sheetcvt
// and through a plain snprintf + fwrite loop in the same run, and prints the
// cells per second of both and their ratio. Then the same kind of cells
// through the LOTUS and EXCEL types at their largest sheet sizes. The text
// type also takes the cells in blocks of rows (FCvtWriteCells).
//
// Usage: sheetcvt_bench [rows]   (default 1000000)
#include "Sheetcvt.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr int kColumns = 16;

double Value(int row, int column) {
    return row * 0.001 + column * 1.25 - 7.5;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double PlainLoop(const std::string& path, int rows) {
    auto start = std::chrono::steady_clock::now();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return -1;
    char cell[64];
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            int n = std::snprintf(cell, sizeof cell, "%.3f", Value(r, c));
            std::fwrite(cell, 1, static_cast<size_t>(n), f);
            std::fwrite(c + 1 < kColumns ? "\t" : "\r\n", 1, c + 1 < kColumns ? 1 : 2, f);
        }
    }
    std::fclose(f);
    return Seconds(start);
}

double Sheetcvt(const std::string& path, int type, int rows) {
    auto start = std::chrono::steady_clock::now();
    int16_t h = FCvtOpen(path.c_str(), type);
    if (h < 0 || FCvtInit(h, 0, 0, rows, kColumns) != 0) return -1;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < kColumns; ++c)
            if (FCvtWriteDouble(h, r, c, Value(r, c), 3) != 0) return -1;
    if (FCvtClose(h) != 0) return -1;
    return Seconds(start);
}

// The same cells handed over in blocks of 5000 rows.
double SheetcvtBlocks(const std::string& path, int rows) {
    constexpr int kBlockRows = 5000;
    auto start = std::chrono::steady_clock::now();
    int16_t h = FCvtOpen(path.c_str(), SHEETCVT_TEXT);
    if (h < 0 || FCvtInit(h, 0, 0, rows, kColumns) != 0) return -1;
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
        if (FCvtWriteCells(h, first, 0, count, kColumns, cells.data()) != 0) return -1;
    }
    if (FCvtClose(h) != 0) return -1;
    return Seconds(start);
}

void Report(const char* name, double cells, double seconds) {
    std::printf("%-28s %10.0f cells in %7.3f s = %12.0f cells/s\n", name, cells, seconds,
                cells / seconds);
}
} // namespace

int main(int argc, char** argv) {
    // Options meant for other benchmark programs are ignored.
    int rows = 1000000;
    if (argc > 1 && std::atoi(argv[1]) > 0) rows = std::atoi(argv[1]);
    std::string folder =
        std::filesystem::temp_directory_path() / ("sheetcvt_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const double cells = static_cast<double>(rows) * kColumns;

    double plain = PlainLoop(folder + "/plain.txt", rows);
    double ours = Sheetcvt(folder + "/ours.txt", SHEETCVT_TEXT, rows);
    double blocks = SheetcvtBlocks(folder + "/blocks.txt", rows);
    if (plain < 0 || ours < 0 || blocks < 0) {
        std::fprintf(stderr, "text write failed\n");
        return 1;
    }
    Report("plain snprintf + fwrite", cells, plain);
    Report("Sheetcvt text", cells, ours);
    std::printf("ratio Sheetcvt text / plain loop: %.2f\n", plain / ours);
    Report("Sheetcvt text, blocks", cells, blocks);
    std::printf("ratio Sheetcvt text blocks / plain loop: %.2f\n", plain / blocks);

    const int lotusRows = SHEETCVT_LOTUS_MAX_ROWS;
    double lotus = Sheetcvt(folder + "/ours.wk1", SHEETCVT_LOTUS, lotusRows);
    const int excelRows = SHEETCVT_EXCEL_MAX_ROWS;
    double excel = Sheetcvt(folder + "/ours.xls", SHEETCVT_EXCEL, excelRows);
    if (lotus < 0 || excel < 0) {
        std::fprintf(stderr, "worksheet write failed\n");
        return 1;
    }
    Report("Sheetcvt LOTUS (8192 rows)", static_cast<double>(lotusRows) * kColumns, lotus);
    Report("Sheetcvt EXCEL (65536 rows)", static_cast<double>(excelRows) * kColumns, excel);

    std::filesystem::remove_all(folder);
    return 0;
}
