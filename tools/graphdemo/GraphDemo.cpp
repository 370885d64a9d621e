// graphdemo [--zone N] [--png file]: a trend graph of four generated
// channels on three value axes (two sharing a column), a time axis in
// absolute time and the scroll bar, with the two cursors (a click sets
// both, Ctrl moves A, Shift moves B, a drag past the plot scrolls), mark
// flags along the top, alarm strips of four levels per channel along the
// bottom, draggable trip markers at the right of the plot and the axis
// selector beside the graph, whose buttons select a channel, edit its zone
// (zone mode 5) or are dragged onto the graph (zone mode 4). Every change
// is printed. The wheel scrolls, + and - step through the zooms, keys 1 to
// 6 choose the zone mode (N at the start, 5 unless given); with --png the
// first picture is saved and the program ends. Above the graph sits the
// Graph window's tool bar strip: its buttons (alarm display, zoom, the six
// zones, the three grids, clip and the four cursor moves) and the
// sample-interval box at the right.
#include "GAlarm.h"
#include "GAxisSelector.h"
#include "GChannel.h"
#include "GGraphCursor.h"
#include "GGraphData.h"
#include "GLeftComboYAxis.h"
#include "GMarkManager.h"
#include "GTrendAxis.h"
#include "GTrendGraph.h"
#include "GTrip.h"
#include "GViewerToolbar.h"
#include "GWaveParts.h"

#include "DemoRootWindow.h"
#include "Gadget.h"
#include "gadget/GIconButton.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GLabel.h"
#include "gadget/GSeparator.h"
#include "gadget/GTogIconButton.h"
#include "ViewerResource.h"

#include "platform/Loop.h"

#include <QImage>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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
    DemoChannel(double amplitude, double period, double offset)
        : CGChannel(nullptr, 0), amplitude(amplitude), offset(offset) {
        unsigned noise = 12345;
        for (int i = 0; i < kSamples; ++i) {
            noise = noise * 1103515245 + 12345;
            values.push_back(offset + amplitude * std::sin(i / period) +
                             amplitude * 0.05 * (static_cast<int>((noise >> 16) % 200) - 100) /
                                 100.0);
        }
    }
    std::vector<double> values;
    double amplitude, offset;
    // Alarm levels 1 and 2 above 60 % and 80 % of the swing, 3 and 4 below
    // -60 % and -80 %.
    void GetStatusAt(LONGLONG i, int* alarms, int* status) override {
        *alarms = 0;
        *status = 3;
        if (i < 0 || i >= static_cast<LONGLONG>(values.size()) || InGap(i)) return;
        const double v = (values[i] - offset) / amplitude;
        *alarms = (v > 0.6 ? 1 : 0) | (v > 0.8 ? 2 : 0) | (v < -0.6 ? 4 : 0) | (v < -0.8 ? 8 : 0);
        *status = 0;
    }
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

// The tool bar strip of a Graph window pane, with every button a click
// reports.
CGKqToolBarManager* MakeToolbarStrip(CGCore* root, int width) {
    auto* area = new CGKqToolBarManager(root, 0, GS_ACTIVE, 10, 10, width, 20, 0, 1, 0x02EAE3DD);
    auto* intervalBox = new CGGroup(area, 0, GS_ACTIVE, 0, 0, 65, 0, 0, 0, 0x02999999);
    new CGLabel(intervalBox, CGKqToolBarManager::kIntervalLabelId, GS_ACTIVE, 5, 1, 60, 18, 0,
                0x02663300, 2, 0x025E5E5E, 14, 0, "");
    auto* toolbar = new CGKQVWToolbar(area, 0, GS_ACTIVE, 0, 0, 0, 20, 0, 16, GTB_HORIZONTAL);
    auto* screen = new CGToolbarScreen(toolbar, 0, GS_ACTIVE, 1);
    screen->SetSpacing(1, 1, 0, 0, 0);
    auto* bar = new CGKQVWToolbarHScrollBar(toolbar, 0, GS_ACTIVE, 0, 0, 0, 0, 16);
    bar->CreateArrowsAndThumb(1);
    bar->SetBackgroundColour(0x02E1E6E8);
    auto report = [](CGPrimitive* g, int event, void*) {
        std::printf("tool %d event %d\n", g->GetId(), event);
        std::fflush(stdout);
    };
    auto separator = [&] { new CGSeparator(screen, 0, GS_ACTIVE, 0, 0, 2, 18, 1); };
    new CGTogIconButton(screen, 1224, GS_ACTIVE, 0, 0, 18, 18, 0, 0x02FFFFFF, 14, "", 18, 16, 16,
                        IDB_SHOW_ALARM, IDB_SHOW_ALARM_MASK);
    separator();
    new CGIconButton(screen, 1225, GS_ACTIVE, 0, 0, 18, 18, 0, 20, 16, 16, IDB_ZOOM_IN,
                     IDB_ZOOM_MASK);
    new CGIconButton(screen, 1226, GS_ACTIVE, 0, 0, 18, 18, 0, 20, 16, 16, IDB_ZOOM_OUT,
                     IDB_ZOOM_MASK);
    separator();
    auto* zones = new CGRadioBox(screen, 1227, GS_ACTIVE, 0, 0, 116, 18, 0, 0, 0x025E5E5E, 1, 1, 0);
    zones->SetSpacing(1, 0, 0, 0, 0);
    for (int b = 0; b < 6; ++b)
        new CGRadioIconButton(zones, 0, GS_ACTIVE, 0, 0, 18, 18, 0x02FFFFFF, 14, "", 18, 16, 16,
                              IDB_USER_ZONE + 2 * b, IDB_USER_ZONE_MASK + 2 * b);
    separator();
    auto* grids = new CGRadioBox(screen, 1233, GS_ACTIVE, 0, 0, 59, 18, 0, 0, 0x025E5E5E, 1, 1, 0);
    grids->SetSpacing(1, 0, 0, 0, 0);
    for (UINT image : {IDB_GRID_STANDARD, IDB_GRID_DENSE1, IDB_GRID_DENSE2})
        new CGRadioIconButton(grids, 0, GS_ACTIVE, 0, 0, 18, 18, 0x02FFFFFF, 14, "", 18, 16, 16,
                              image, 0);
    separator();
    new CGTogIconButton(screen, 1228, GS_ACTIVE, 0, 0, 18, 18, 0, 0x02FFFFFF, 14, "", 18, 16, 16,
                        IDB_CLIP_WAVEFORM, IDB_CLIP_WAVEFORM_MASK);
    separator();
    const UINT cursors[4][2] = {{IDB_LEFT_CURSOR_A, IDB_LEFT_CURSOR_A_MASK},
                                {IDB_RIGHT_CURSOR_A, IDB_RIGHT_CURSOR_A_MASK},
                                {IDB_LEFT_CURSOR_B, IDB_LEFT_CURSOR_B_MASK},
                                {IDB_RIGHT_CURSOR_B, IDB_RIGHT_CURSOR_B_MASK}};
    for (int c = 0; c < 4; ++c)
        new CGIconButton(screen, 1234 + c, GS_ACTIVE, 0, 0, 18, 18, 0, 20, 16, 16, cursors[c][0],
                         cursors[c][1]);
    for (int i = 0, n = screen->GetChildCount(); i < n; ++i) {
        auto* tool = static_cast<CGPrimitive*>(screen->GetChild(i));
        tool->AddCallback(GEV_CHANGED, report, 0, nullptr);
        tool->AddCallback(GEV_CLICKED, report, 0, nullptr);
    }
    area->SetToolbar(toolbar);
    area->SetIntervalBox(intervalBox);
    area->SetBackgroundColour(0x02EAE3DD);
    return area;
}

class DemoWindow : public CDemoRootWindow {
public:
    CGTrendGraph* graph = nullptr;
    CGKqToolBarManager* toolbarArea = nullptr;
    CGAxisStocker* selector = nullptr;
    CGAxisBox* box = nullptr;
    int zoomIndex = 9;

protected:
    void OnSize(UINT type, int cx, int cy) override {
        if (m_root) {
            m_root->OnSize(type, cx, cy);
            toolbarArea->SetSize(cx - 160, 20);
            toolbarArea->ArrangeTree();
            graph->SetSize(cx - 160, cy - 44);
            graph->ArrangeTree();
            selector->MoveTo(cx - 140, 10);
            selector->SetSize(130, cy - 20);
            selector->ArrangeTree();
            m_root->Redraw();
        }
        Invalidate(FALSE);
    }
    void OnChar(UINT ch, UINT, UINT) override {
        const int last = static_cast<int>(std::size(kZooms)) - 1;
        if (ch == '+')
            zoomIndex = std::min(zoomIndex + 1, last);
        else if (ch == '-')
            zoomIndex = std::max(zoomIndex - 1, 0);
        else if (ch >= '1' && ch <= '6') {
            box->SetZoneMode(static_cast<int>(ch - '0'));
            selector->ArrangeTree();
            m_root->Redraw();
            Invalidate(FALSE);
            return;
        } else
            return;
        graph->SetZoom(kZooms[zoomIndex]);
        m_root->Redraw();
        Invalidate(FALSE);
    }
};

} // namespace

int main(int argc, char** argv) {
    const char* png = nullptr;
    int zoneMode = GZM_EDIT;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--png") == 0) png = argv[i + 1];
        if (std::strcmp(argv[i], "--zone") == 0) zoneMode = std::atoi(argv[i + 1]);
    }
    kq::StartGui();
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    DemoWindow window;
    if (!window.CreateEx(0, nullptr, "Graph demo", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 1140,
                         560, 0, 0))
        return 1;
    auto* root = new CGRoot(&master, 1, GS_ACTIVE, 1, 0x02404040, &window, TRUE);
    CGKqToolBarManager* toolbarArea = MakeToolbarStrip(root, 1140 - 160);
    toolbarArea->SetIntervalText(100, 1);
    auto* graph = new CGTrendGraph(root, 10, GS_ACTIVE, 10, 34, 980, 516, 2, 16, 14, kSamples);
    graph->SetSize(1140 - 160, 560 - 44);
    auto* screen = new CGGraphScreen(graph, 11, GS_ACTIVE, 0x808080, 0x606060, kSamples);
    auto* bar = new CGKqHScrollBar(graph, 12, 0, 0, 0, 0, 16, 20);
    bar->CreateArrowsAndThumb(1);
    auto* time = new CGTrendAxis(graph, 13, GS_ACTIVE, 0, 0, 0, 5, 0x02FFFFFF, 151, 152);
    time->SetSampleInterval(0.1);
    time->SetStartTime(1773446400 + 13 * 3600 + 5 * 60, 0.25);
    // Mark flags along the top; a double click on one is reported.
    auto* marks = new CGMarkManager(graph, 14, GS_ACTIVE, 0, 0, 0, 22);
    marks->AddMark(-1, 120, "Start", 0x0200FFFF);
    marks->AddMark(1, 380, "Valve open", 0x020080FF);
    marks->AddMark(2, 395, "Pump", 0x02FF80FF);
    // The trip area at the right of the plot; two markers per axis.
    auto* trips = new CGTripManager(graph, 15, GS_ACTIVE, 0, 0, 52, 0, 1);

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
        for (int t = 0; t < 2; ++t) {
            auto* trip =
                new CGRightTrip(trips, 40 + 2 * i + t, 0, axis, t ? 0x02FFFF00 : 0x020000FF, 14, 0);
            trip->AddCallback(
                GEV_CHANGED,
                [](CGPrimitive* g, int, void*) {
                    double v = 0;
                    g->GetDoubleValue(v);
                    std::printf("trip %d %.2f\n", g->GetId() - 40, v);
                    std::fflush(stdout);
                    // The dotted line moves with the new level.
                    g->GetRoot()->Redraw();
                    g->GetRoot()->ShowOnScreen();
                },
                0, nullptr);
        }
    }
    graph->SetTrip1(0, 1, 0, 1, 60);
    graph->SetTrip2(0, 1, 0, 1, -45);
    graph->SetTrip1(2, 1, 1, 2, 106);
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
    // Alarm strips: one group of four levels per channel.
    auto* alarms = new CGAlarmGroupManager(screen, 17, GS_ACTIVE);
    DemoChannel* sources[4] = {&volts, &temperature, &pressure, &ripple};
    const COLORREF colours[4] = {0x0200FFFF, 0x020080FF, 0x02FF80FF, 0x0280FF80};
    for (int c = 0; c < 4; ++c) {
        auto* group = new CGAlarmGroup(alarms, c, GS_ACTIVE);
        for (int level = 0; level < 4; ++level)
            new CGAlarm(group, level, GS_ACTIVE, 0, 0, 100, 3, colours[c], time, sources[c], level);
    }

    // The axis selector: one button per channel in a scrolled well.
    auto* selector = new CGAxisStocker(root, 60, GS_ACTIVE, 1140 - 140, 10, 130, 540, 0, 16);
    auto* well = new CGAxisScreen(selector, 61, GS_ACTIVE);
    auto* box = new CGAxisBox(well, 62, GS_ACTIVE, 0, 0, 0, 0, 2, 4, 4, 7, 7);
    box->SetGraph(graph);
    const double zones[4][2] = {{0, 1}, {0, 0.5}, {0.5, 0.5}, {0.1, 0.8}};
    for (int c = 0; c < 4; ++c) {
        auto* button = new CGAxisButton(box, 70 + c, GS_ACTIVE, 0, 0, 14, 10, colours[c]);
        button->SetZone(zones[c][0], zones[c][1]);
        button->AddCallback(
            GEV_ZONE_CHANGED,
            [](CGPrimitive* g, int, void*) {
                auto* b = static_cast<CGAxisButton*>(g);
                std::printf("zone %d %.3f %.3f\n", b->GetId() - 70, b->GetTopFraction(),
                            b->GetHeightFraction());
                std::fflush(stdout);
            },
            0, nullptr);
    }
    box->SetZoneMode(zoneMode);
    box->AddCallback(
        GEV_CHANGED,
        [](CGPrimitive* g, int, void*) {
            int n = 0;
            g->GetIntValue(n);
            std::printf("selected %d\n", n);
            std::fflush(stdout);
            // The selected channel's waveform and alarm strips come on top.
            auto* box = static_cast<CGAxisBox*>(g);
            if (CGGraphScreen* plot = box->GetGraph()->GetScreen()) plot->SetHighlightedWaveform(n);
            g->GetRoot()->Redraw();
            g->GetRoot()->ShowOnScreen();
        },
        0, nullptr);
    graph->AddCallback(
        GEV_DROPPED,
        [](CGPrimitive*, int, void*) {
            CGPrimitive* dropped = GetDroppedGadget();
            std::printf("dropped button %d\n", dropped ? dropped->GetId() - 70 : -1);
            std::fflush(stdout);
        },
        0, nullptr);
    graph->SetZoneMode(4);
    graph->SetGridStep(0);
    graph->SelectAxis(0);
    graph->ArrangeTree();
    selector->ArrangeTree();
    toolbarArea->ArrangeTree();
    graph->SetScrollTarget(graph);

    window.m_root = root;
    window.graph = graph;
    window.toolbarArea = toolbarArea;
    window.selector = selector;
    window.box = box;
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
