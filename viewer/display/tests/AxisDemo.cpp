// viewer_axis_demo [--png file]: value axes (linear, logarithmic, exponent
// labels) beside a trend time axis over a grid, for a look on a display;
// the axes can be dragged with the mouse.
#include "GChannel.h"
#include "GGraphData.h"
#include "GLeftComboYAxis.h"
#include "GTrendAxis.h"

#include "DemoRootWindow.h"
#include "Gadget.h"

#include "platform/Loop.h"

#include <QImage>
#include <QWidget>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using DemoWindow = CDemoRootWindow;

// The plot area: a grey field with the time grid and the first axis' grid.
class Plot : public CGPrimitive, public CGTimeAxisHost {
public:
    Plot(CGCore* parent, int x, int y, int w, int h)
        : CGPrimitive(parent, 50, GS_ACTIVE, x, y, w, h) {}
    CGTrendAxis* time = nullptr;
    CGYAxis* grid = nullptr;
    // Both axes start as null and are set by main after the plot is made, so a draw before that
    // shows only the grey field.
    void Draw(CDC* dc) override {
        CRect r;
        GetRectInRoot(r);
        dc->FillSolidRect(&r, 0x606060);
        if (time) time->DrawGrid(dc, r.top, r.bottom, 0x808080);
        if (grid) grid->DrawGrid(dc, r.left, r.right, 0x808080);
    }
    int GetTimeScrollX() override { return 0; }
    void GetGraphRectInRoot(CRect& rect) override { rect.SetRect(0, 0, 900, 520); }
    int GetAxisBackgroundBottom() override { return 520; }
    // -1 for both stands for no cursors.
    void GetCursorIndexes(long long& a, long long& b) override { a = b = -1; }
    long long GetCursorSampleCount() override { return 0; }
};

// A slow signal with a little noise and a gap.
class DemoChannel : public CGChannel {
public:
    // The remainder runs from 0 to 12, so the noise lies between -4.8 and 4.8; an amplitude of 70
    // stays within 74.8 and fits the voltage axis of -100 to 100.
    DemoChannel(double amplitude, double period) : CGChannel(nullptr, 0) {
        for (int i = 0; i < 20000; ++i)
            values.push_back(amplitude * std::sin(i / period) + ((i * 7919) % 13 - 6) * 0.8);
    }
    std::vector<double> values;
    LONGLONG GetSampleCount64() override { return static_cast<LONGLONG>(values.size()); }
    int IsShownWithChannel() override { return 1; }
    void GetValue(LONGLONG i, double* v, int* s) override {
        *v = values[i];
        *s = (i > 300 && i < 340) ? 3 : 0;
    }
    // Status 3 holds until the first sample is read; that sample seeds both limits and sets the
    // status to 0. A range that starts past the end therefore returns 3 and leaves the limits
    // unwritten.
    void GetMinMax(LONGLONG first, LONGLONG last, double* mn, double* mx, int* s) override {
        *s = 3;
        for (LONGLONG i = first; i <= last && i < static_cast<LONGLONG>(values.size()); ++i) {
            if (*s) *mn = *mx = values[i], *s = 0;
            *mn = std::min(*mn, values[i]), *mx = std::max(*mx, values[i]);
        }
    }
};

} // namespace

int main(int argc, char** argv) {
    // The file name must follow the switch; --png alone opens the demo interactively.
    const char* png = argc > 2 && std::strcmp(argv[1], "--png") == 0 ? argv[2] : nullptr;
    kq::StartGui();
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    DemoWindow window;
    if (!window.CreateEx(0, nullptr, "Axis demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 900,
                         520, 0, 0))
        return 1;
    auto* root = new CGRoot(&master, 1, GS_ACTIVE, 1, 0x025E5E5E, &window, TRUE);
    auto* plot = new Plot(root, 330, 20, 550, 380);

    auto* volts = new CGLeftComboYAxis(root, 1, GS_ACTIVE, 320, 20, 5, 380, 0x0200FFFF);
    volts->SetText("Voltage");
    volts->SetUnit("[V]");
    volts->SetDoubleRange(-100, 100);
    volts->UpdateLabelFormat();
    auto* flow = new CGLeftComboYAxis(root, 2, GS_ACTIVE, 220, 20, 5, 380, 0x0280FF80);
    flow->SetText("Flow");
    flow->SetUnit("[l/min]");
    // The logarithmic axis: its limits must lie above zero, and 1 to 10000 gives it four decades.
    flow->SetScaleKind(1);
    flow->SetDoubleRange(1, 10000);
    flow->UpdateLabelFormat();
    auto* strain = new CGLeftComboYAxis(root, 3, GS_ACTIVE, 110, 20, 5, 180, 0x02FF80FF);
    strain->SetText("Strain gauge with a long name");
    strain->SetUnit("[ue]");
    strain->SetDoubleRange(-0.002, 0.002);
    strain->SetExponentFormat(1);

    // Shares its left edge and width with the plot (330, 550) and sits at the plot's bottom, 20 +
    // 380 = 400, so that grid lines and ticks meet.
    auto* time = new CGTrendAxis(root, 4, GS_ACTIVE, 330, 400, 550, 5, 0x02FFFFFF, 151, 152);
    time->SetHost(plot);
    time->SetSampleInterval(0.1);
    time->SetStartTime(1773446400 + 13 * 3600 + 5 * 60, 0.25);
    time->SetZoom(2);
    plot->time = time;
    // Static, so the channels still exist when root and the graph data that point to them are torn
    // down.
    static DemoChannel slow(70, 40), fast(50, 9);
    new CGGraphData(plot, 60, GS_ACTIVE, 1, time, volts, &slow, 0x00FFFF);
    new CGGraphData(plot, 61, GS_ACTIVE, 3, time, volts, &fast, 0xFF80FF);
    plot->grid = volts;

    window.m_root = root;
    window.Invalidate(FALSE);
    int code = 0;
    // The picture needs a finished paint: UpdateWindow forces it and the pump handles what is
    // still queued before the widget is grabbed. A failed save gives exit code 1.
    if (png) {
        window.UpdateWindow();
        kq::PumpMessages();
        code = window.GetWidget()->grab().toImage().save(png) ? 0 : 1;
    } else {
        code = kq::RunMessageLoop();
    }
    // Deleted by hand while the window and the master it was built on still exist; those two are
    // locals and go when main returns.
    delete root;
    return code;
}
