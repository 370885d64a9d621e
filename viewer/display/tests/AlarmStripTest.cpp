// Alarm strips: runs per zoom step and per sample, levels, the selected
// channel's group on top, the strip repaint after a scroll, and the room
// the container takes.
#include "GraphPartsFixture.h"

#include "platform/GdiRecording.h"

#include <set>

using namespace gtest_gadget;

namespace {

class AlarmStripTest : public GraphPartsFixture {
protected:
    COLORREF At(int x, int level) { return BackPixel(x, StripRow(level)); }
};

TEST_F(AlarmStripTest, TheContainerLiesAtThePlotBottomAndTakesRoomOnlyWhenShown) {
    Build(1000);
    CRect a;
    alarms->GetRectInRoot(a);
    EXPECT_EQ(a.bottom, Plot().bottom);
    EXPECT_EQ(a.Height(), kLevels * kStripHeight);
    EXPECT_EQ(screen->GetAlarmAreaHeight(), kLevels * kStripHeight);
    graph->ShowAlarms(0);
    EXPECT_EQ(screen->GetAlarmAreaHeight(), 0);
}

TEST_F(AlarmStripTest, RunsFollowTheZoom) {
    struct Case {
        const char* name;
        int zoom;
        std::vector<long long> on;
        // Pixels (content x) that must be filled and must not be.
        std::vector<int> filled, empty;
        int alarmByte = 1;
    };
    const Case cases[] = {
        // One alarm sample fills its whole 10-sample column.
        {"zoom 10", 10, {25}, {2}, {1, 3}},
        // A step with another level's alarm leaves this strip empty.
        {"zoom 10, level 2 only", 10, {25}, {}, {2}, 2},
        // 5 pixels per sample: from the first sample's x to one past the
        // last one's.
        {"zoom -5", -5, {4, 5, 6}, {20, 25, 30}, {19, 31}},
        {"zoom 1", 1, {7, 8, 12}, {7, 8, 12}, {6, 9, 11, 13}},
        // The last sample's run is closed at the end of the data.
        {"last sample", 1, {999}, {}, {998}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build(1000);
        for (long long i : c.on)
            channels[0]->alarms[i] = c.alarmByte;
        graph->SetZoom(c.zoom);
        graph->ScrollTo(0, 0);
        graph->ArrangeTree();
        screen->DrawTree(root->GetBackContext());
        const int left = Plot().left;
        for (int x : c.filled)
            EXPECT_EQ(At(left + x, 0), kRed) << x;
        for (int x : c.empty)
            EXPECT_NE(At(left + x, 0), kRed) << x;
        root->ReleaseChildren();
        channels.clear(), axes.clear(), waves.clear();
    }
}

TEST_F(AlarmStripTest, EachLevelHasItsStrip) {
    Build(1000);
    channels[0]->alarms[40] = 0b0101;
    screen->DrawTree(root->GetBackContext());
    const int x = IndexX(40);
    EXPECT_EQ(At(x, 0), kRed);
    EXPECT_NE(At(x, 1), kRed);
    EXPECT_EQ(At(x, 2), kRed);
    EXPECT_NE(At(x, 3), kRed);
}

// Every strip of a redraw shows, column by column, whether its level is on
// at any sample of the column, as reading every sample says: random alarm
// bytes, each level, zooms 1, 10, 100 and 1000, scrolled to a column that
// is not the first.
TEST_F(AlarmStripTest, EveryColumnShowsItsLevelAsThePlainReadingSays) {
    for (int zoom : {1, 10, 100, 1000}) {
        SCOPED_TRACE(zoom);
        Build(2000000);
        unsigned seed = 17u * static_cast<unsigned>(zoom);
        for (long long i = 0; i < 2000000; i += 1 + static_cast<long long>(seed % (3 * zoom))) {
            seed = seed * 1103515245u + 12345u;
            channels[0]->alarms[i] = static_cast<int>((seed >> 16) % 16);
        }
        graph->SetZoom(zoom);
        graph->ScrollTo(37, 0);
        graph->ArrangeTree();
        screen->DrawTree(root->GetBackContext());
        long long first = 0, last = -1;
        time->GetVisibleIndexRange(first, last);
        ASSERT_GT(first, 0);
        int columns = 0;
        for (long long a = first; a + zoom - 1 <= last && IndexX(a) < Plot().right; a += zoom) {
            int bits = 0;
            for (auto it = channels[0]->alarms.lower_bound(a);
                 it != channels[0]->alarms.end() && it->first < a + zoom; ++it)
                bits |= it->second;
            for (int level = 0; level < kLevels; ++level)
                EXPECT_EQ(At(IndexX(a), level) == kRed, (bits >> level & 1) != 0)
                    << "column at " << a << " level " << level;
            ++columns;
        }
        EXPECT_GT(columns, 100);
        root->ReleaseChildren();
        channels.clear(), axes.clear(), waves.clear();
    }
}

TEST_F(AlarmStripTest, TheSelectedChannelsGroupIsDrawnOverTheOthers) {
    Build(1000);
    channels[0]->alarms[40] = 1;
    channels[1]->alarms[40] = 1;
    const int x = IndexX(40);
    for (int selected : {0, 1}) {
        screen->SetHighlightedWaveform(selected);
        screen->DrawTree(root->GetBackContext());
        EXPECT_EQ(At(x, 0), selected ? kBlue : kRed);
    }
    // A channel's colour reaches its strips through the graph.
    graph->SetAxisColour(1, 0x0200FF00);
    screen->DrawTree(root->GetBackContext());
    EXPECT_EQ(At(x, 0), kGreen);
}

// A group drawn under a lower one keeps the strips that stick out below
// it; a group wholly under another is not seen.
TEST_F(AlarmStripTest, StripsBelowAShorterGroupOnTopStayShown) {
    Build(1000);
    channels[0]->alarms[40] = 0x0F;
    channels[1]->alarms[40] = 0x0F;
    auto* top = alarms->GetGroup(1);
    for (int level = 2; level < kLevels; ++level)
        static_cast<CGPrimitive*>(top->GetChild(level))->SetState(GS_ACTIVE & ~GS_VISIBLE);
    graph->ArrangeTree();
    screen->SetHighlightedWaveform(1);
    screen->DrawTree(root->GetBackContext());
    const int x = IndexX(40);
    EXPECT_EQ(At(x, 0), kBlue);
    EXPECT_EQ(At(x, 1), kBlue);
    EXPECT_EQ(At(x, 2), kRed);
    EXPECT_EQ(At(x, 3), kRed);
    // The taller group on top hides the shorter one wholly.
    screen->SetHighlightedWaveform(0);
    screen->DrawTree(root->GetBackContext());
    for (int level = 0; level < kLevels; ++level)
        EXPECT_EQ(At(x, level), kRed) << level;
}

TEST_F(AlarmStripTest, AScrollRepaintsTheNewStripAsAFullRedrawWould) {
    Build(3000);
    for (long long i = 600; i < 660; ++i)
        channels[0]->alarms[i] = 2;
    const int y = StripRow(1);
    graph->SetScrollX(120);
    // Pixels are read outside the repainted strip's clip too.
    root->GetBackContext()->SelectClipRgn(nullptr);
    const CRect p = Plot();
    std::vector<COLORREF> scrolled;
    for (int x = p.left; x < p.right; ++x)
        scrolled.push_back(BackPixel(x, y));
    screen->DrawTree(root->GetBackContext());
    root->GetBackContext()->SelectClipRgn(nullptr);
    for (int x = p.left; x < p.right; ++x)
        EXPECT_EQ(scrolled[x - p.left], BackPixel(x, y)) << x;
    EXPECT_EQ(At(IndexX(630), 1), kRed);
}

TEST_F(AlarmStripTest, AStripWithoutAChannelDrawsOnlyItsSeparator) {
    Build(1000);
    channels[0]->alarms[40] = 1;
    graph->SetAxisChannel(0, nullptr);
    screen->DrawTree(root->GetBackContext());
    EXPECT_NE(At(IndexX(40), 0), kRed);
}

} // namespace

namespace {

TEST_F(AlarmStripTest, OnPaperStripsAreAQuarterHigherAtTheBottomOfThePlot) {
    Build(1000);
    graph->SetPrintRect(0, 0, 2 * 640, 2 * 320);
    graph->ArrangePrintTree(2);
    ASSERT_GT(screen->GetPrintHeight(), 100);
    CGAlarmGroup* group = alarms->GetGroup(0);
    EXPECT_EQ(group->GetChild(0) ? static_cast<CGPrimitive*>(group->GetChild(0))->GetPrintHeight()
                                 : -1,
              2 * kStripHeight * 5 / 4);
    EXPECT_EQ(alarms->GetPrintHeight(), kLevels * 2 * kStripHeight * 5 / 4);
    EXPECT_EQ(alarms->GetPrintRect().bottom, screen->GetPrintHeight());
    EXPECT_EQ(screen->GetPrintAlarmAreaHeight(), alarms->GetPrintHeight() + 4 * GetPrintScale());
}

} // namespace

namespace {

// With many samples a printer column, a strip is printed a column at a time
// from the channel's range query, and fills the same pixels as reading the
// status of every sample.
TEST_F(AlarmStripTest, OnPaperManySamplesAColumnFillTheColumnsEverySampleWould) {
    Build(200000);
    // Lone alarm samples, a long run, and a run that ends a column early.
    for (long long i = 0; i < 200000; i += 7919)
        channels[0]->alarms[i] = 1;
    for (long long i = 90000; i < 120000; ++i)
        channels[0]->alarms[i] = 0b10;
    for (long long i = 150001; i < 150150; ++i)
        channels[1]->alarms[i] = 0b101;
    root->SetPrintRect(0, 0, 2 * 760, 2 * 400);
    graph->SetPrintRect(0, 0, 2 * 640, 2 * 320);
    graph->ArrangePrintTree(2);
    // No cursors: the whole channel on the page.
    struct Host : CGTimeAxisHost {
        int GetTimeScrollX() override { return 0; }
        void GetGraphRectInRoot(CRect& r) override { r.SetRect(0, 0, 1280, 640); }
        int GetAxisBackgroundBottom() override { return 640; }
        void GetCursorIndexes(long long& a, long long& b) override { a = b = -1; }
        long long GetCursorSampleCount() override { return 200000; }
    } host;
    time->SetHost(&host);
    time->UpdatePrintRange();
    // The filled pixels of each strip, by the strip's top.
    auto filled = [&] {
        kq::CRecordingDC rec;
        alarms->PrintTree(&rec, nullptr);
        std::map<int, std::set<int>> out;
        for (const kq::DrawCall& c : rec.CallsOf("FillRect"))
            for (int x = c.args[0]; x < c.args[2]; ++x)
                out[c.args[1]].insert(x);
        return std::make_pair(out, rec.Calls().size());
    };
    CGGraphData::SetPrintColumnsEnabled(false);
    const auto every = filled();
    CGGraphData::SetPrintColumnsEnabled(true);
    const auto columns = filled();
    time->SetHost(nullptr);
    ASSERT_FALSE(every.first.empty());
    EXPECT_EQ(columns.first, every.first);
    EXPECT_LE(columns.second, every.second);
}

} // namespace
