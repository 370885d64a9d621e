// Prints the Graph window of a generated measurement of 32 int16 channels x
// 5,000,000 scans to PDF, two pages (two jobs of the one page its group
// fills), drawing each printer column from the channels' block summaries,
// against the same pages printed with a line through every sample, in the
// same run. Pairs alternate; each side reports the median wall and CPU time,
// on one core and on all, and the PDF's size per page (goal: the two pages
// in at most 5 s, at most 2 MB a page).
//   viewer_graph_print_bench [--scans N] [--pairs N]
#include "GGraphData.h"
#include "GKQDocument.h"
#include "GKQGraphRoot.h"
#include "GKQWindows.h"

#include "GeneratedRun.h"
#include "PairedRun.h"

#include "platform/Loop.h"
#include "platform/Print.h"
#include "platform/View.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace kqbench;

namespace {

// Prints the graph root the way the graph view does.
class PrintingView : public CView {
public:
    CGKQGraphRoot* root = nullptr;
    UINT pages = 0;
    BOOL OnPreparePrinting(CPrintInfo* info) override { return kq::DoPreparePrinting(this, info); }
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override {
        root->BeginPrinting(dc, info);
        pages = info->GetMaxPage();
    }
    void OnPrint(CDC* dc, CPrintInfo* info) override { root->Print(dc, info); }
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override { root->EndPrinting(dc, info); }
    void OnDraw(CDC*) override {}
};

struct Printed {
    bool ok = false;
    double bytesPerPage = 0;
};

// Two pages to PDF, from the summaries or through every sample.
Printed PrintTwoPages(CGKQGraphRoot* root, const std::string& pdf, bool columns) {
    CGGraphData::SetPrintColumnsEnabled(columns);
    Printed out;
    double bytes = 0;
    UINT pages = 0;
    for (int job = 0; job < 2; ++job) {
        std::filesystem::remove(pdf);
        kq::SetPrintToFile(pdf);
        PrintingView view;
        view.root = root;
        const bool ok = kq::PrintView(&view, TRUE);
        kq::SetPrintToFile("");
        std::error_code error;
        const auto size = std::filesystem::file_size(pdf, error);
        if (!ok || error || view.pages == 0) return out;
        bytes += static_cast<double>(size);
        pages += view.pages;
    }
    CGGraphData::SetPrintColumnsEnabled(true);
    out.ok = true;
    out.bytesPerPage = bytes / pages;
    return out;
}

bool Measure(const std::string& path, const std::string& pdf, int pairs, const char* cores) {
    kq::StartGui();
    CGKQDocument document(nullptr);
    if (!document.OpenDocument(path.c_str())) return false;
    CWnd host;
    if (!host.CreateEx(0, nullptr, "Graph", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1200, 800, 0,
                       0))
        return false;
    auto* root = static_cast<CGKQGraphRoot*>(BuildGraphWindow(&document, 0, 3, &host, 0));
    if (!root) return false;
    CRect client;
    host.GetClientRect(&client);
    root->OnSize(SIZE_RESTORED, client.Width(), client.Height());
    kq::PumpMessages();
    Printed columns, every;
    const PairedFigures f = RunPairs(
        [&] { return InProcess([&] { return (columns = PrintTwoPages(root, pdf, true)).ok; }); },
        [&] { return InProcess([&] { return (every = PrintTwoPages(root, pdf, false)).ok; }); },
        pairs);
    delete root;
    host.DestroyWindow();
    if (!f.ok) return false;
    std::printf("  %s: every sample %.3f s wall %.3f s CPU, %.2f MB a page; column summaries"
                " %.3f s wall %.3f s CPU, %.2f MB a page; %.1f x faster (%.1f-%.1f)"
                " (goal: 5 s, 2 MB a page)\n",
                cores, f.baseWall, f.baseCpu, every.bytesPerPage / 1e6, f.wall, f.cpu,
                columns.bytesPerPage / 1e6, f.median, f.low, f.high);
    PrintGoal(std::string("Graph printing, column summaries ÷ every sample, ") + cores, f, 0);
    std::printf("goal|Graph printing of two pages, %s (s)|%.3f||5|%s\n", cores, f.wall,
                f.wall <= 5 ? "met" : "not met");
    std::printf("goal|Graph printout size a page, %s (MB)|%.2f||2|%s\n", cores,
                columns.bytesPerPage / 1e6, columns.bytesPerPage <= 2e6 ? "met" : "not met");
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    return RunOnGeneratedMeasurement(
        "viewer_graph_print_bench", "print.kqd", argc, argv, 3,
        [](const std::filesystem::path& folder, const std::string& path, int pairs,
           const char* cores) { return Measure(path, (folder / "print.pdf").string(), pairs, cores); });
}
