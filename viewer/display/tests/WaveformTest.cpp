// Waveforms: the polyline below zoom 10 and min-max columns from it, runs
// across the 256-point buffer and split by gaps, lone samples as marks,
// coordinates limited for thin and thick pens, over-range samples pinned,
// printing every sample whatever the zoom, and printing a column's span
// when a printer column holds many samples.
#include "StandardFixture.h"

#include "GChannel.h"
#include "GGraphData.h"
#include "GLeftComboYAxis.h"
#include "GTrendAxis.h"

#include "platform/GdiRecording.h"

#include <algorithm>
#include <cmath>
#include <map>

using namespace gtest_gadget;

namespace {

// Samples in memory; the range query is the plain scan.
class FakeChannel : public CGChannel {
public:
    FakeChannel() : CGChannel(nullptr, 0) {}
    std::vector<double> values;
    std::vector<int> statuses;
    int shown = 1;
    LONGLONG GetSampleCount64() override { return static_cast<LONGLONG>(values.size()); }
    int GetSampleCount() override { return static_cast<int>(values.size()); }
    int IsShownWithChannel() override { return shown; }
    void GetValue(LONGLONG i, double* v, int* s) override {
        *v = values[i];
        *s = statuses[i];
    }
    void GetMinMax(LONGLONG first, LONGLONG last, double* mn, double* mx, int* s) override {
        *s = 3;
        last = std::min<LONGLONG>(last, values.size() - 1);
        for (LONGLONG i = first; i <= last; ++i) {
            if (statuses[i] != 0) continue;
            if (*s != 0) *mn = *mx = values[i], *s = 0;
            *mn = std::min(*mn, values[i]);
            *mx = std::max(*mx, values[i]);
        }
    }
    void Fill(int n) {
        values.resize(n);
        statuses.assign(n, 0);
        for (int i = 0; i < n; ++i)
            values[i] = 90 * std::sin(i * 0.05);
    }
};

class WaveformTest : public StandardFixture {
protected:
    void SetUp() override {
        StandardFixture::SetUp();
        // Plot at x 100 .. 500, value axis -100 .. 100 over y 20 .. 220.
        screen = new Probe(root, 20, GS_ACTIVE, 100, 20, 400, 201);
        time = new CGTrendAxis(root, 21, GS_ACTIVE, 100, 221, 400, 5, 0x02FFFFFF, 151, 152);
        value = new CGLeftComboYAxis(root, 22, GS_ACTIVE, 95, 20, 5, 201, 0x02FFFFFF);
        value->SetDoubleRange(-100, 100);
        wave = new CGGraphData(screen, 23, GS_ACTIVE, 1, time, value, &channel, 0x00FF00);
    }
    void TearDown() override {
        wave->Release();
        StandardFixture::TearDown();
    }
    void DrawAt(int zoom) {
        dc.Clear();
        time->SetZoom(zoom);
        wave->Draw(&dc);
    }
    Probe* screen = nullptr;
    CGTrendAxis* time = nullptr;
    CGLeftComboYAxis* value = nullptr;
    CGGraphData* wave = nullptr;
    FakeChannel channel;
    kq::CRecordingDC dc;
};

TEST_F(WaveformTest, ZoomNineIsAPolylineZoomTenIsColumns) {
    channel.Fill(1000);
    DrawAt(9);
    auto lines = dc.CallsOf("Polyline");
    // Every sample is a point (its y differs from its neighbour's): four
    // batches, each starting where the previous one ended.
    ASSERT_EQ(lines.size(), 4u);
    size_t points = 0;
    for (size_t b = 0; b < lines.size(); ++b) {
        points += lines[b].args.size() / 2;
        if (b > 0) {
            EXPECT_EQ(lines[b].args[0], lines[b - 1].args[lines[b - 1].args.size() - 2]);
        }
    }
    size_t distinct = 0;
    int px = INT32_MIN, py = 0;
    for (int i = 0; i < 1000; ++i) {
        int s = 0, x = 100 + i / 9, y = value->ValueToY(channel.values[i], s);
        distinct += (x != px || y != py);
        px = x, py = y;
    }
    EXPECT_EQ(points, distinct + 3);
    EXPECT_EQ(lines[0].args[0], 100);
    EXPECT_EQ(lines[3].args[lines[3].args.size() - 2], 100 + 999 / 9);

    DrawAt(10);
    EXPECT_TRUE(dc.CallsOf("Polyline").empty());
    auto columns = dc.CallsOf("LineTo");
    ASSERT_EQ(columns.size(), 100u);
    for (size_t c = 0; c < columns.size(); ++c) {
        const auto& a = columns[c].args;
        EXPECT_EQ(a[0], 100 + static_cast<int>(c));
        EXPECT_EQ(a[2], a[0]);
        // From the minimum's y up to one above the maximum's.
        double lo = 1e9, hi = -1e9;
        for (size_t i = c * 10; i <= std::min<size_t>(c * 10 + 10, 999); ++i)
            lo = std::min(lo, channel.values[i]), hi = std::max(hi, channel.values[i]);
        int s = 0;
        EXPECT_EQ(a[1], value->ValueToY(lo, s));
        EXPECT_EQ(a[3], value->ValueToY(hi, s) - 1);
    }
}

TEST_F(WaveformTest, RunsContinueAcrossTheBufferAndSplitAtGaps) {
    channel.Fill(380); // at 1 pixel per sample every point is new
    for (int i = 0; i < 380; ++i)
        channel.values[i] = (i % 7) * 10 - 30;
    DrawAt(-1);
    auto lines = dc.CallsOf("Polyline");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].args.size(), 2u * 256);
    // The second batch starts at the first's last point: one connected line.
    EXPECT_EQ(lines[1].args[0], lines[0].args[2 * 255]);
    EXPECT_EQ(lines[1].args[1], lines[0].args[2 * 255 + 1]);
    EXPECT_EQ(lines[1].args.size(), 2u * (380 - 255));

    channel.statuses[100] = 3;
    channel.statuses[200] = 3;
    channel.statuses[202] = 3; // sample 201 stands alone
    DrawAt(-1);
    lines = dc.CallsOf("Polyline");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].args.size(), 2u * 100);
    EXPECT_EQ(lines[1].args[0], 100 + 101);
    EXPECT_EQ(lines[1].args.size(), 2u * 99);
    EXPECT_EQ(lines[2].args[0], 100 + 203);
    int y201 = 0, s = 0;
    y201 = value->ValueToY(channel.values[201], s);
    bool mark = false;
    for (auto& c : dc.CallsOf("LineTo"))
        if (c.args == std::vector<int>{301, y201, 301, y201 + 1}) mark = true;
    EXPECT_TRUE(mark);
}

TEST_F(WaveformTest, FarValuesAreLimitedAndOverRangeIsPinned) {
    channel.Fill(4);
    channel.values = {1e6, -1e6, 3.4028235e38, -3.4028235e38};
    channel.statuses = {0, 0, 6, 7};
    DrawAt(-10);
    auto lines = dc.CallsOf("Polyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args, (std::vector<int>{100, -32767, 110, 32766, 120, -32767, 130, 32766}));

    // Clipped to the axis: +OVER on the top edge less one, -OVER on the bottom.
    value->SetAxisClip(1);
    DrawAt(-10);
    lines = dc.CallsOf("Polyline");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].args[5], 19);
    EXPECT_EQ(lines[0].args[7], 221);

    value->SetAxisClip(0);
    wave->SetPenWidth(3);
    DrawAt(-10);
    auto bands = dc.CallsOf("Polygon");
    ASSERT_EQ(bands.size(), 1u);
    const auto& p = bands[0].args;
    ASSERT_EQ(p.size(), 16u);
    // Upper side backwards, then the lower side forwards.
    EXPECT_EQ(std::vector<int>(p.begin(), p.begin() + 8),
              (std::vector<int>{130, 8191, 120, -8192, 110, 8191, 100, -8192}));
    EXPECT_EQ(std::vector<int>(p.begin() + 8, p.end()),
              (std::vector<int>{100, -8192, 110, 8191, 120, -8192, 130, 8191}));
}

TEST_F(WaveformTest, NothingIsDrawnWithoutAShownChannel) {
    channel.Fill(100);
    channel.shown = 0;
    DrawAt(1);
    EXPECT_TRUE(dc.Calls().empty());
    channel.shown = 1;
    wave->SetChannel(nullptr);
    DrawAt(1);
    EXPECT_TRUE(dc.Calls().empty());
}

TEST_F(WaveformTest, PrintDrawsEverySampleWhateverTheZoom) {
    channel.Fill(600);
    time->SetZoom(1000);
    time->SetPrintRect(100, 221, 601, 5);
    value->SetPrintRect(95, 20, 5, 201);
    screen->SetPrintRect(100, 20, 600, 201);
    // Cursors not placed: the whole channel.
    struct Host : CGTimeAxisHost {
        int GetTimeScrollX() override { return 0; }
        void GetGraphRectInRoot(CRect& r) override { r.SetRect(0, 0, 800, 300); }
        int GetAxisBackgroundBottom() override { return 300; }
        void GetCursorIndexes(long long& a, long long& b) override { a = b = -1; }
        long long GetCursorSampleCount() override { return 600; }
    } host;
    time->SetHost(&host);
    time->UpdatePrintRange();
    wave->DrawPrint(&dc, nullptr);
    time->SetHost(nullptr);
    EXPECT_TRUE(dc.CallsOf("Polyline").empty());
    // 599 segments through the 600 samples across the page, besides the
    // one-pixel marks that end each batch.
    std::vector<kq::DrawCall> lines;
    for (auto& c : dc.CallsOf("LineTo"))
        if (c.args[0] != c.args[2]) lines.push_back(c);
    ASSERT_EQ(lines.size(), 599u);
    EXPECT_EQ(lines[0].args[0], 100);
    EXPECT_EQ(lines[598].args[2], 100 + 600);
    EXPECT_EQ(lines[0].pen.lopnColor & 0xFFFFFF, 0u); // black without colour printing
}

// With many samples a column, each printer column is drawn from its samples'
// minimum and maximum (joined to the column before), so the drawing grows
// with the page's width, not with the samples, and covers what a line
// through every sample covers.
TEST_F(WaveformTest, PrintWithManySamplesAColumnDrawsEachColumnsSpan) {
    const int n = 60000;
    channel.Fill(n);
    for (int i = 0; i < n; ++i)
        channel.values[i] = 80 * std::sin(i * 0.0005) + ((i * 7919) % 13 - 6);
    // A gap and an over-range sample.
    for (int i = 30000; i < 30500; ++i)
        channel.statuses[i] = GAS_NONE;
    channel.statuses[45000] = GAS_PLUS_OVER;
    channel.values[45000] = 3.4028234663852886e38;
    time->SetPrintRect(100, 221, 601, 5);
    value->SetPrintRect(95, 20, 5, 201);
    screen->SetPrintRect(100, 20, 600, 201);
    struct Host : CGTimeAxisHost {
        int GetTimeScrollX() override { return 0; }
        void GetGraphRectInRoot(CRect& r) override { r.SetRect(0, 0, 800, 300); }
        int GetAxisBackgroundBottom() override { return 300; }
        void GetCursorIndexes(long long& a, long long& b) override { a = b = -1; }
        long long GetCursorSampleCount() override { return 60000; }
    } host;
    time->SetHost(&host);
    time->UpdatePrintRange();
    // Each column's lowest and highest y covered by the drawn lines.
    auto spans = [](const kq::CRecordingDC& rec) {
        std::map<int, std::pair<int, int>> out;
        auto cover = [&](int x, int y) {
            auto [it, fresh] = out.try_emplace(x, y, y);
            if (!fresh)
                it->second = {std::min(it->second.first, y), std::max(it->second.second, y)};
        };
        for (const kq::DrawCall& c : rec.CallsOf("LineTo")) {
            const int x0 = c.args[0], y0 = c.args[1], x1 = c.args[2], y1 = c.args[3];
            if (x0 == x1) {
                cover(x0, y0);
                cover(x0, y1 - (y1 > y0 ? 1 : y1 < y0 ? -1 : 0));
            } else {
                cover(x0, y0);
                cover(x1, y1);
            }
        }
        return out;
    };
    CGGraphData::SetPrintColumnsEnabled(false);
    wave->DrawPrint(&dc, nullptr);
    const auto every = spans(dc);
    const size_t everyCalls = dc.Calls().size();
    dc.Clear();
    CGGraphData::SetPrintColumnsEnabled(true);
    wave->DrawPrint(&dc, nullptr);
    const auto columns = spans(dc);
    time->SetHost(nullptr);
    EXPECT_LT(dc.Calls().size() * 20, everyCalls);
    EXPECT_LE(dc.CallsOf("LineTo").size(), 2u * 601u);
    // The same columns are inked, each over the same span but for the step
    // joining it to the column before, which one picture gives to the left
    // column and the other to the right one.
    ASSERT_EQ(columns.size(), every.size());
    int differing = 0;
    for (const auto& [x, span] : every) {
        ASSERT_TRUE(columns.count(x)) << x;
        const auto& drawn = columns.at(x);
        if (drawn != span) ++differing;
        EXPECT_LE(drawn.first, span.first + 1) << x;
        EXPECT_GE(drawn.second, span.second - 1) << x;
        auto near = [&](int column) { return every.count(column) ? every.at(column) : span; };
        const int low = std::min({span.first, near(x - 1).first, near(x + 1).first});
        const int high = std::max({span.second, near(x - 1).second, near(x + 1).second});
        EXPECT_GE(drawn.first, low) << x;
        EXPECT_LE(drawn.second, high) << x;
    }
    EXPECT_LT(differing, 60);
}

} // namespace
