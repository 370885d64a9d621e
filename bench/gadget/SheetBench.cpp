// Drawing a sheet touches only its visible rows: a sheet of 32 columns whose
// cells compute their text (no per-row storage) with 5,000,000 rows against
// the same sheet with 1,000 rows, in one run. Each sample draws the sheet,
// scrolls to the middle row, draws again and hit-tests a point per column;
// samples of the two sheets alternate, and the median of the pairs is
// reported as wall and CPU time, pinned to one core and on all cores, with
// the ratio of the large sheet to the small one (goal: at most 1.5).
//
// Usage: sheet_bench [pairs]   (default 9)
#include "Gadget.h"

#include "platform/Loop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sched.h>
#include <vector>

namespace {

constexpr int kColumns = 32;
constexpr int kRowHeight = 18;
constexpr int kRoundsPerSample = 20;

// Cells show a number made from the row and the column.
class ComputedColumn : public CGSheetArray {
public:
    ComputedColumn(CGCore* parent, int id)
        : CGSheetArray(parent, id, GS_ACTIVE, 0, 70, 1, 14, "Value") {}

    void GetRowValueText(int row, CString& text) override {
        text.Format("%d.%03d", row, (row * 7 + GetId()) % 1000);
    }
    void Draw(CDC* dc) override {
        int first = 0, last = -1;
        GetVisibleRows(first, last);
        for (int row = first; row <= last; ++row)
            DrawRow(dc, row);
    }
    void DrawRow(CDC* dc, int row) override {
        CRect r;
        GetRowRect(row, r);
        int selected = IsRowSelected(row);
        dc->FillSolidRect(&r, GetSheetCellBackground(selected, GS_ACTIVE));
        CString text;
        GetRowValueText(row, text);
        DrawTextInRect(dc, r.left, r.top, r.right, r.bottom, GA_RIGHT,
                       GetSheetCellTextColour(selected, GS_ACTIVE), CGFont::GetFontHandle(m_font),
                       text);
    }
};

struct Sheet {
    CGSheet* sheet;
    std::vector<ComputedColumn*> columns;
};

Sheet Build(CGRoot* root, int rows) {
    Sheet s;
    s.sheet = new CGSheet(root, 2, GS_ACTIVE, 0, 0, 1000, 700, 2, 16, rows, kRowHeight);
    auto* screen = new CGSheetScreen(s.sheet, 3, GS_ACTIVE);
    new CGSColumn(s.sheet, 4, GS_ACTIVE, 22);
    new CGSLine(s.sheet, 5, GS_ACTIVE, 0, 70, 1, 14, "No.", GA_RIGHT, 1, "%d");
    (new CGVScrollBar(s.sheet, 6, 0, 0, 0, 0, 0, 16))->CreateParts(1);
    (new CGHScrollBar(s.sheet, 7, 0, 0, 0, 0, 0, 16))->CreateParts(1);
    for (int i = 0; i < kColumns; ++i)
        s.columns.push_back(new ComputedColumn(screen, 10 + i));
    s.sheet->SetSelection(rows / 2 - 3, rows / 2 + 3);
    s.sheet->ArrangeTree();
    return s;
}

struct Times {
    double wall;
    double cpu;
};

double Now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

// Draw, scroll to the middle, draw again, hit-test: the work of one sample.
Times Sample(Sheet& s, CDC* dc, long long& sink) {
    double wall = Now(CLOCK_MONOTONIC), cpu = Now(CLOCK_PROCESS_CPUTIME_ID);
    for (int round = 0; round < kRoundsPerSample; ++round) {
        s.sheet->ScrollTo(0, 0);
        s.sheet->DrawTree(dc);
        s.sheet->ScrollToRow(s.sheet->m_rowCount / 2);
        s.sheet->DrawTree(dc);
        int y = s.sheet->m_screen->m_scrollY + 100;
        for (ComputedColumn* c : s.columns)
            sink += c->RowAtPoint(c->GetRect().left + 5, y);
        sink += s.sheet->m_rowHeader->RowAtPoint(10, 200);
    }
    return {Now(CLOCK_MONOTONIC) - wall, Now(CLOCK_PROCESS_CPUTIME_ID) - cpu};
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void Run(const char* label, Sheet& large, Sheet& small, CDC* dc, int pairs) {
    std::vector<double> lw, lc, sw, sc;
    long long sink = 0;
    Sample(large, dc, sink); // warm the fonts and caches
    Sample(small, dc, sink);
    for (int i = 0; i < pairs; ++i) {
        Times a = Sample(large, dc, sink), b = Sample(small, dc, sink);
        lw.push_back(a.wall);
        lc.push_back(a.cpu);
        sw.push_back(b.wall);
        sc.push_back(b.cpu);
    }
    double largeWall = Median(lw), smallWall = Median(sw);
    double largeCpu = Median(lc), smallCpu = Median(sc);
    std::printf("%-10s 5,000,000 rows: wall %8.3f ms  cpu %8.3f ms\n", label,
                1e3 * largeWall / kRoundsPerSample, 1e3 * largeCpu / kRoundsPerSample);
    std::printf("%-10s     1,000 rows: wall %8.3f ms  cpu %8.3f ms\n", label,
                1e3 * smallWall / kRoundsPerSample, 1e3 * smallCpu / kRoundsPerSample);
    std::printf("%-10s ratio (5,000,000 / 1,000): wall %.3f  cpu %.3f  (goal <= 1.5)\n", label,
                largeWall / smallWall, largeCpu / smallCpu);
    if (sink == 42) std::printf(" ");
}

} // namespace

int main(int argc, char** argv) {
    int pairs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    // Runs without a display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    kq::StartGui();
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    auto* root = new CGRoot(&master, 1, GS_ACTIVE, 1, 0x025E5E5E, nullptr, FALSE);
    if (!root->AllocateBackDC(nullptr, CRect(0, 0, 1000, 700))) {
        std::fprintf(stderr, "sheet_bench: no back buffer\n");
        return 1;
    }
    CDC* dc = root->GetBackContext();
    // Both sheets lie on the one root at the same place; a sample draws one.
    Sheet large = Build(root, 5'000'000);
    Sheet small = Build(root, 1'000);
    std::printf("sheet_bench: %d columns, draw + scroll to the middle + draw + hit tests, "
                "%d rounds per sample, median of %d pairs\n",
                kColumns, kRoundsPerSample, pairs);

    cpu_set_t all;
    sched_getaffinity(0, sizeof all, &all);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all)) {
            CPU_SET(cpu, &one);
            break;
        }
    sched_setaffinity(0, sizeof one, &one);
    Run("one core", large, small, dc, pairs);
    sched_setaffinity(0, sizeof all, &all);
    Run("all cores", large, small, dc, pairs);
    delete root;
    return 0;
}
