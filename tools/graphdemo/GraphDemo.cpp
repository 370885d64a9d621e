// graphdemo [--png file]: a trend graph of four generated channels on
// three value axes (two sharing a column), a time axis in absolute time and
// the scroll bar, with the two cursors (a click sets both, Ctrl moves A,
// Shift moves B, a drag past the plot scrolls; each change is printed).
// The wheel scrolls, + and - step through the zooms; with --png the first
// picture is saved and the program ends.
#include "GChannel.h"
#include "GGraphCursor.h"
#include "GGraphData.h"
#include "GLeftComboYAxis.h"
#include "GTrendAxis.h"
#include "GTrendGraph.h"

#include "Gadget.h"
#include "gadget/GKqScrollBar.h"

#include "platform/Loop.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// The zoom steps of the Graph window, coarse to fine.
const int kZooms[] = {1000, 500, 200, 100, 50, 20, 10, 5, 2, 1, -2, -5, -10, -20};
constexpr int kSamples = 200000;

// A slow signal with a little noise and a gap of no samples.
class DemoChannel : public CGChannel {
public:
    DemoChannel(double amplitude, double period, double offset) : CGChannel(nullptr, 0) {
        unsigned noise = 12345;
        for (int i = 0; i < kSamples; ++i) {
            noise = noise * 1103515245 + 12345;
            values.push_back(offset + amplitude * std::sin(i / period) +
                             amplitude * 0.05 * (static_cast<int>((noise >> 16) % 200) - 100) /
                                 100.0);
        }
    }
    std::vector<double> values;
    LONGLONG GetSampleCount64() override { return static_cast<LONGLONG>(values.size()); }
    int GetSampleCount() override { return static_cast<int>(values.size()); }
    int IsShownWithChannel() override { return 1; }
    static bool InGap(LONGLONG i) { return i >= 3000 && i < 3200; }
    void GetValue(LONGLONG i, double* v, int* s) override {
        *v = values[i];
        *s = InGap(i) ? 3 : 0;
    }
    void GetMinMax(LONGLONG first, LONGLONG last, double* mn, double* mx, int* s) override {
        *s = 3;
        last = std::min<LONGLONG>(last, static_cast<LONGLONG>(values.size()) - 1);
        for (LONGLONG i = first; i <= last; ++i) {
            if (InGap(i)) continue;
            if (*s) *mn = *mx = values[i], *s = 0;
            *mn = std::min(*mn, values[i]), *mx = std::max(*mx, values[i]);
        }
    }
};

class DemoWindow : public CWnd {
public:
    CGRoot* root = nullptr;
    CGTrendGraph* graph = nullptr;
    int zoomIndex = 9;

protected:
    void OnPaint() override { root->OnPaint(); }
    BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
    void OnSize(UINT type, int cx, int cy) override {
        if (root) {
            root->OnSize(type, cx, cy);
            graph->SetSize(cx - 20, cy - 20);
            graph->ArrangeTree();
            root->Redraw();
        }
        Invalidate(FALSE);
    }
    void OnLButtonDown(UINT f, CPoint p) override { root->OnLButtonDown(f, p.x, p.y); }
    void OnLButtonUp(UINT f, CPoint p) override { root->OnLButtonUp(f, p.x, p.y); }
    void OnMouseMove(UINT f, CPoint p) override { root->OnMouseDrag(f, p.x, p.y); }
    void OnTimer(UINT_PTR id) override { root->OnTimer(id); }
    BOOL OnMouseWheel(UINT flags, short delta, CPoint p) override {
        return root->RequestScroll(static_cast<int>(flags), delta, p.x, p.y);
    }
    void OnChar(UINT ch, UINT, UINT) override {
        const int last = static_cast<int>(std::size(kZooms)) - 1;
        if (ch == '+')
            zoomIndex = std::min(zoomIndex + 1, last);
        else if (ch == '-')
            zoomIndex = std::max(zoomIndex - 1, 0);
        else
            return;
        graph->SetZoom(kZooms[zoomIndex]);
        root->Redraw();
        Invalidate(FALSE);
    }
};

} // namespace

int main(int argc, char** argv) {
    const char* png = argc > 2 && std::strcmp(argv[1], "--png") == 0 ? argv[2] : nullptr;
    kq::StartGui();
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    DemoWindow window;
    if (!window.CreateEx(0, nullptr, "Graph demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 1000,
                         560, 0, 0))
        return 1;
    auto* root = new CGRoot(&master, 1, GS_ACTIVE, 1, 0x02404040, &window, TRUE);
    auto* graph = new CGTrendGraph(root, 10, GS_ACTIVE, 10, 10, 980, 540, 2, 16, 14, kSamples);
    auto* screen = new CGGraphScreen(graph, 11, GS_ACTIVE, 0x808080, 0x606060, kSamples);
    auto* bar = new CGKqHScrollBar(graph, 12, 0, 0, 0, 0, 16, 20);
    bar->CreateArrowsAndThumb(1);
    auto* time = new CGTrendAxis(graph, 13, GS_ACTIVE, 0, 0, 0, 5, 0x02FFFFFF, 151, 152);
    time->SetSampleInterval(0.1);
    time->SetStartTime(1773446400 + 13 * 3600 + 5 * 60, 0.25);
    // The mark strip and the trip area stand empty.
    graph->SetMarkStrip(new CGPrimitive(graph, 14, GS_ACTIVE, 0, 0, 0, 8), nullptr);
    graph->SetTripArea(new CGPrimitive(graph, 15, GS_ACTIVE, 0, 0, 10, 0), nullptr);

    struct AxisSpec {
        const char* caption;
        const char* unit;
        double low, high;
        int top, height;
        COLORREF colour;
    };
    const AxisSpec specs[] = {
        {"Voltage", "[V]", -100, 100, 20, 430, 0x0200FFFF},
        {"Temperature", "[C]", 0, 400, 20, 210, 0x020080FF},
        {"Pressure", "[kPa]", 90, 110, 230, 220, 0x02FF80FF},
    };
    std::vector<CGYAxis*> axes;
    for (int i = 0; i < 3; ++i) {
        const AxisSpec& s = specs[i];
        auto* axis =
            new CGLeftComboYAxis(graph, 20 + i, GS_ACTIVE, 0, s.top, 5, s.height, s.colour);
        axis->SetText(s.caption);
        axis->SetUnit(s.unit);
        axis->SetDoubleRange(s.low, s.high);
        axes.push_back(axis);
    }
    // The cursors come first among the plot's children, before the
    // waveforms they mark; each change is written to stdout.
    auto* cursor = new CGGraphCursor(screen, 16, GS_ACTIVE);
    cursor->SetSampleCount(kSamples);
    cursor->SetCursors(300, 200);
    cursor->AddCallback(
        GEV_CHANGED,
        [](CGPrimitive* g, int, void*) {
            auto* c = static_cast<CGGraphCursor*>(g);
            std::printf("cursors %lld %lld\n", c->GetCursorA(), c->GetCursorB());
            std::fflush(stdout);
        },
        0, nullptr);
    static DemoChannel volts(70, 400, 0), temperature(120, 3000, 200), pressure(6, 900, 100),
        ripple(20, 15, -40);
    new CGGraphData(screen, 30, GS_ACTIVE, 1, time, axes[0], &volts, 0x00FFFF);
    new CGGraphData(screen, 31, GS_ACTIVE, 1, time, axes[1], &temperature, 0x0080FF);
    new CGGraphData(screen, 32, GS_ACTIVE, 2, time, axes[2], &pressure, 0xFF80FF);
    new CGGraphData(screen, 33, GS_ACTIVE, 1, time, axes[0], &ripple, 0x80FF80);
    graph->SetZoneMode(4);
    graph->SetGridStep(0);
    graph->SelectAxis(0);
    graph->ArrangeTree();
    graph->SetScrollTarget(graph);

    window.root = root;
    window.graph = graph;
    window.Invalidate(FALSE);
    int code = 0;
    if (png) {
        window.UpdateWindow();
        kq::PumpMessages();
        code = window.GetWidget()->grab().toImage().save(png) ? 0 : 1;
    } else {
        code = kq::RunMessageLoop();
    }
    delete root;
    return code;
}
