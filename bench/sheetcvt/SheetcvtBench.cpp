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
#include "Sheetcvt.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sched.h>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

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

struct RunFigures {
    bool ok = false;
    double wall = 0, cpu = 0, peakMB = 0;
};

// Runs work in a child process, on CPU 0 alone when oneCore.
RunFigures InChild(const std::function<bool()>& work, bool oneCore) {
    RunFigures f;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid < 0) return f;
    if (pid == 0) {
        if (oneCore) {
            cpu_set_t set;
            CPU_ZERO(&set);
            CPU_SET(0, &set);
            ::sched_setaffinity(0, sizeof set, &set);
        }
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    struct rusage usage {};
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
            (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    f.peakMB = static_cast<double>(usage.ru_maxrss) / 1024.0;
    f.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return f;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::vector<std::string> SplitList(const std::string& text) {
    std::vector<std::string> items;
    std::stringstream in(text);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) items.push_back(item);
    return items;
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
            InChild(loop, oneCore); // warm-up
            InChild(write, oneCore);
            std::vector<double> ratios, walls, cpus, plains, peaks;
            bool ok = true;
            for (int p = 0; p < pairs && ok; ++p) {
                RunFigures s, b;
                if (p % 2 == 0) {
                    s = InChild(write, oneCore);
                    b = InChild(loop, oneCore);
                } else {
                    b = InChild(loop, oneCore);
                    s = InChild(write, oneCore);
                }
                ok = s.ok && b.ok;
                ratios.push_back(b.wall / s.wall);
                walls.push_back(s.wall);
                cpus.push_back(s.cpu);
                plains.push_back(b.wall);
                peaks.push_back(s.peakMB);
            }
            if (!ok) {
                std::printf("%-22s %6s failed\n", c.name, coreText.c_str());
                ++failures;
                continue;
            }
            const double median = Median(ratios);
            const double low = *std::min_element(ratios.begin(), ratios.end());
            const double high = *std::max_element(ratios.begin(), ratios.end());
            std::printf("%-22s %6s %9d %8.2f %6.2f-%6.2f %8.3f %8.3f %8.3f %8.1f\n", c.name,
                        coreText.c_str(), c.rows, median, low, high, Median(walls), Median(cpus),
                        Median(plains), *std::max_element(peaks.begin(), peaks.end()));
            std::printf("goal|Sheetcvt %s ÷ snprintf+fwrite, %s core%s|%.2f|%.2f-%.2f||\n", c.name,
                        coreText.c_str(), oneCore ? "" : "s", median, low, high);
            std::fflush(stdout);
        }
    }
    std::filesystem::remove_all(folder);
    return failures ? 1 : 0;
}
