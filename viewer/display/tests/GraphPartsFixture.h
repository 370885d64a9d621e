// A trend graph with every part in place for the tests of the mark flags,
// alarm strips, trip markers and axis selector: a mark strip, a trip area,
// two value axes with a waveform each, an alarm container with one group of
// four levels per channel, and channels whose alarm bytes the test sets.
#pragma once

#include "StandardFixture.h"

#include "GAlarm.h"
#include "GChannel.h"
#include "GGraphData.h"
#include "GLeftComboYAxis.h"
#include "GMarkManager.h"
#include "GTrendAxis.h"
#include "GTrendGraph.h"
#include "GTrip.h"

#include "gadget/GRoot.h"
#include "gadget/GScrollBar.h"

#include <map>
#include <memory>
#include <vector>

namespace gtest_gadget {

// A flat signal with alarm bytes at chosen samples.
class AlarmChannel : public CGChannel {
public:
    explicit AlarmChannel(long long count) : CGChannel(nullptr, 0), count(count) {}
    long long count;
    std::map<long long, int> alarms;
    LONGLONG GetSampleCount64() override { return count; }
    int GetSampleCount() override { return static_cast<int>(count); }
    int IsShownWithChannel() override { return 1; }
    void GetValue(LONGLONG, double* v, int* s) override {
        *v = -50;
        *s = 0;
    }
    void GetStatusAt(LONGLONG i, int* a, int* s) override {
        auto it = alarms.find(i);
        *a = it == alarms.end() ? 0 : it->second;
        *s = i >= 0 && i < count ? 0 : 3;
    }
    void GetMinMax(LONGLONG, LONGLONG, double* mn, double* mx, int* s) override {
        *mn = *mx = -50;
        *s = 0;
    }
};

constexpr COLORREF kRed = 0x000000FF;
constexpr COLORREF kBlue = 0x00FF0000;
constexpr COLORREF kGreen = 0x0000FF00;
constexpr int kLevels = 4;
constexpr int kStripHeight = 4;

class GraphPartsFixture : public StandardFixture {
protected:
    CSize HostSize() const override { return CSize(760, 400); }

    // Axes 0 and 1 split the plot height unless `overlap` puts both over
    // the whole of it.
    void Build(long long samples, bool overlap = false) {
        graph = new CGTrendGraph(root, 10, GS_ACTIVE, 10, 10, 640, 320, 2, 16, 14,
                                 static_cast<int>(samples));
        screen = new CGGraphScreen(graph, 11, GS_ACTIVE, 0x02808080, 0x02000000,
                                   static_cast<int>(samples));
        bar = new CGHScrollBar(graph, 12, 0, 0, 0, 0, 16, 20);
        time = new CGTrendAxis(graph, 13, GS_ACTIVE, 0, 0, 0, 5, 0x02FFFFFF, 151, 152);
        marks = new CGMarkManager(graph, 14, GS_ACTIVE, 0, 0, 0, 24);
        trips = new CGTripManager(graph, 15, GS_ACTIVE, 0, 0, 44, 0, 1);
        alarms = new CGAlarmGroupManager(screen, 16, GS_ACTIVE);
        const COLORREF colours[2] = {kRed | 0x02000000, kBlue | 0x02000000};
        for (int i = 0; i < 2; ++i) {
            const int top = overlap ? 20 : 20 + i * 100;
            auto* axis = new CGLeftComboYAxis(graph, 20 + i, GS_ACTIVE, 0, top, 5,
                                              overlap ? 200 : 100, 0x02FFFFFF);
            axis->SetDoubleRange(-100, 100);
            axes.push_back(axis);
            channels.push_back(std::make_unique<AlarmChannel>(samples));
            waves.push_back(new CGGraphData(screen, 30 + i, GS_ACTIVE, 1, time, axis,
                                            channels.back().get(), 0x0200FF00));
            auto* group = new CGAlarmGroup(alarms, 40 + i, GS_ACTIVE);
            for (int level = 0; level < kLevels; ++level)
                new CGAlarm(group, 50 + level, GS_ACTIVE, 0, 0, 100, kStripHeight, colours[i], time,
                            channels.back().get(), level);
            new CGRightTrip(trips, 60 + 2 * i, 0, axis, 0x020000FF, 14, 0);
            new CGRightTrip(trips, 61 + 2 * i, 0, axis, 0x02FFFF00, 14, 0);
        }
        Arrange();
    }
    void Arrange() {
        graph->ArrangeTree();
        root->DrawTree(root->GetBackContext());
        Paint();
        FiredEvents().clear();
    }
    // The plot's rectangle in root.
    CRect Plot() {
        CRect r;
        screen->GetRectInRoot(r);
        return r;
    }
    int IndexX(long long index) {
        CRect g;
        graph->GetRectInRoot(g);
        int status;
        return time->IndexToX(index, status) + g.left;
    }
    // The middle row of strip `level` of the alarm container.
    int StripRow(int level) {
        CRect a;
        alarms->GetRectInRoot(a);
        return a.top + level * kStripHeight + kStripHeight / 2;
    }

    CGTrendGraph* graph = nullptr;
    CGGraphScreen* screen = nullptr;
    CGHScrollBar* bar = nullptr;
    CGTrendAxis* time = nullptr;
    CGMarkManager* marks = nullptr;
    CGTripManager* trips = nullptr;
    CGAlarmGroupManager* alarms = nullptr;
    std::vector<CGYAxis*> axes;
    std::vector<CGGraphData*> waves;
    std::vector<std::unique_ptr<AlarmChannel>> channels;
};

} // namespace gtest_gadget
