// Lays out the tab pages of a report window (every kind page and the "All"
// page, each a sheet of block groups) for a report of 5,000 blocks x 32
// channels against loading the same file into its document alone, the
// plain baseline, in the same run. Pairs alternate; each side reports the
// median wall and CPU time of the pairs, on one core and on all.
//   viewer_report_pages_bench [--blocks N] [--pairs N]
#include "GRMCReportDocument.h"
#include "GRMVPages.h"

#include "PairedRun.h"

#include "gadget/GPageController.h"

#include "platform/Flavour.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

using namespace kqbench;

namespace {
// Sets the width of the heading rows and of each block's rows alike, so the two stay in step.
constexpr int kChannels = 32;

// Writes the report as tab-separated text: heading rows for channel numbers, tags and units, then
// the blocks one after another, each with its kind, time, status and three value rows.
bool WriteReport(const std::string& path, int blocks) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "TOVK\nReport Data\tV01.00\nSerial No.\t1\nUnit No.\t1\nCh";
    // Counts from 1, so the channel numbers run from 1001 to 1032 and the tags below from TAG1 to
    // TAG32.
    for (int k = 1; k <= kChannels; ++k)
        out << '\t' << 1000 + k;
    out << "\nTag";
    for (int k = 1; k <= kChannels; ++k)
        out << "\tTAG" << k;
    out << "\nUnit";
    for (int k = 1; k <= kChannels; ++k)
        out << "\tV";
    out << '\n';
    static const char* const kKinds[] = {"Hourly", "Daily", "Weekly", "Monthly", "Free"};
    for (int b = 0; b < blocks; ++b) {
        // The kinds take turns, so block 7 is Weekly (7 % 5 = 2), and 5,000 blocks give each kind
        // 1,000.
        out << "Data Type\t" << kKinds[b % 5] << "\nTime\t2026/01/01 " << b << "\nStatus";
        for (int k = 0; k < kChannels; ++k)
            out << "\tOK";
        for (const char* keyword : {"Ave", "Max", "Min"}) {
            out << '\n' << keyword;
            // Values differ by block and channel but repeat from run to run: block 150, channel
            // index 5 gives 1055 % 1000, written as 55.25 in all three rows.
            for (int k = 0; k < kChannels; ++k)
                out << '\t' << (b * 7 + k) % 1000 << ".25";
        }
        out << '\n';
    }
    return static_cast<bool>(out);
}

// The baseline side. LoadFile reports success as 1, so another result fails the side.
bool LoadOnly(const std::string& path) {
    CGRMCReportDocument document(nullptr, 0, nullptr);
    return document.LoadFile(path.c_str()) == 1;
}

// Loads the file afresh, as the baseline does, so the extra time over LoadOnly is the cost of the
// pages.
bool LoadAndBuild(const std::string& path) {
    CGRMCReportDocument document(nullptr, 0, nullptr);
    if (document.LoadFile(path.c_str()) != 1) return false;
    // Declared after the document, so it is destroyed first, while the document its pages were
    // built from still exists.
    CGPageController pages(nullptr, 0, GS_ACTIVE, 0, 0, 800, 600, 500, 1, 0, 0);
    // The same five kinds that WriteReport cycles through, so with five blocks or more each page
    // has blocks of its kind.
    for (int bit : {kReportKindHourly, kReportKindDaily, kReportKindWeekly, kReportKindMonthly,
                    kReportKindFree}) {
        auto* page = new CGKQReportMultiDataPage(&pages, 0, GS_ACTIVE, 0, 14, "");
        page->BuildForKind(&document, bit, 0, 0, 0);
    }
    auto* all = new CGKQReportAllDataPage(&pages, 0, GS_ACTIVE, 0, 14, "");
    all->Build(&document, 0, 0, 0, 0);
    // A missing sheet on the "All" page fails the side, so a run that laid nothing out there is
    // not timed as a success.
    return all->GetSheet() != nullptr;
}

bool Measure(const std::string& path, int pairs, const char* cores) {
    // The order of the two sides matters: the first fills wall and cpu, the second baseWall and
    // baseCpu.
    const PairedFigures f =
        RunPairs([&] { return InProcess([&] { return LoadAndBuild(path); }); },
                 [&] { return InProcess([&] { return LoadOnly(path); }); }, pairs);
    if (!f.ok) return false;
    // The figures hold load time over page time, so they are inverted for printing, which also
    // swaps the bounds: a median of 0.5 with a range of 0.4 to 0.6 prints as 2.00 (1.67-2.50).
    std::printf("  %s: load %.3f s wall %.3f s CPU; load and lay out the pages %.3f s wall %.3f s"
                " CPU; ratio %.2f wall (%.2f-%.2f), peak %.0f MB\n",
                cores, f.baseWall, f.baseCpu, f.wall, f.cpu, 1 / f.median, 1 / f.high, 1 / f.low,
                f.peakMB);
    PrintGoal(std::string("report pages ÷ load, ") + cores, f, 0);
    return true;
}
} // namespace

int main(int argc, char** argv) {
    int blocks = 5000, pairs = 5;
    for (int i = 1; i + 1 < argc; ++i) {
        if (!std::strcmp(argv[i], "--blocks")) blocks = std::max(1, std::atoi(argv[i + 1]));
        if (!std::strcmp(argv[i], "--pairs")) pairs = std::max(1, std::atoi(argv[i + 1]));
    }
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("viewer_report_pages_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "bench.rpz").string();
    if (!WriteReport(path, blocks)) {
        std::filesystem::remove_all(folder);
        std::fprintf(stderr, "viewer_report_pages_bench: cannot write the report\n");
        return 1;
    }
    std::printf("viewer_report_pages_bench: %d blocks x %d channels, %.1f MB, median of %d pairs\n",
                blocks, kChannels, std::filesystem::file_size(path) / 1e6, pairs);
    std::fflush(stdout);
    const bool ok =
        MeasureOneCoreThenAll([&](const char* cores) { return Measure(path, pairs, cores); });
    // Removed before the result is looked at, so a failed side leaves no report behind either.
    std::filesystem::remove_all(folder);
    if (!ok) {
        std::fprintf(stderr, "viewer_report_pages_bench: a side failed\n");
        return 1;
    }
    return 0;
}
