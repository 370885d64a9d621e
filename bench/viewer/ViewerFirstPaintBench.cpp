// Opens a generated measurement of 5,000,000 scans x 32 int16 channels in
// the viewer's data document, builds the Graph window on it (which loads the
// shown channels and their summaries) and paints it once on an offscreen
// window, against reading the same file with cat (warm cache) in the same
// run. Pairs alternate; each side reports the median wall and CPU time of
// the pairs, on one core and on all, and the ratio of the medians (goal: at
// most 3).
//   viewer_first_paint_bench [--scans N] [--pairs N]
#include "GKQDocument.h"
#include "GKQWindows.h"

#include "GeneratedRun.h"
#include "PairedRun.h"

#include "gadget/GRoot.h"

#include "platform/Loop.h"
#include "platform/Window.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

using namespace kqbench;

namespace {

// The graph view's part in this: paints and sizes go to the root.
class GraphHost : public CWnd {
public:
    CGRoot* root = nullptr;
    bool painted = false;

protected:
    void OnPaint() override {
        if (!root) return CWnd::OnPaint();
        root->OnPaint();
        painted = true;
    }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override {
        if (root) root->OnSize(type, cx, cy);
    }
};

// Open, build and the first paint, as a graph view does them.
bool OpenAndPaint(const std::string& path) {
    CGKQDocument document(nullptr);
    if (!document.OpenDocument(path.c_str())) return false;
    GraphHost host;
    if (!host.CreateEx(0, nullptr, "Graph", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 1200, 800, 0,
                       0))
        return false;
    CGKQRoot* root = BuildGraphWindow(&document, 0, 3, &host, 0);
    bool ok = false;
    if (root) {
        host.root = root;
        CRect client;
        host.GetClientRect(&client);
        root->OnSize(SIZE_RESTORED, client.Width(), client.Height());
        host.Invalidate(FALSE);
        host.UpdateWindow();
        kq::PumpMessages();
        ok = host.painted;
        host.root = nullptr;
        delete root;
    }
    host.DestroyWindow();
    return ok;
}

// Alternating pairs of open-to-first-paint against cat; false when a side
// failed.
bool Measure(const std::string& path, int pairs, const char* cores) {
    kq::StartGui();
    const PairedFigures f = RunPairs([&] { return InProcess([&] { return OpenAndPaint(path); }); },
                                     [&] {
                                         return RunProgram({"/bin/cat", path}, false);
                                     },
                                     pairs);
    if (!f.ok) return false;
    std::printf("  %s: cat %.3f s wall %.3f s CPU; open to first paint %.3f s wall %.3f s CPU;"
                " ratio %.2f wall (%.2f-%.2f) %.2f CPU (goal 3)\n",
                cores, f.baseWall, f.baseCpu, f.wall, f.cpu, 1 / f.median, 1 / f.high, 1 / f.low,
                f.cpu / std::max(f.baseCpu, 1e-6));
    PrintGoal(std::string("Graph window open to first paint ÷ cat, ") + cores, f, 1.0 / 3);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    return RunOnGeneratedMeasurement(
        "viewer_first_paint_bench", "paint.kqd", argc, argv, 5,
        [](const std::filesystem::path& folder, const std::string& path, int pairs,
           const char* cores) { (void)folder;
            return Measure(path, pairs, cores); });
}
