// The graph container and plot screen: value-axis columns, the layout
// around the plot and the scroll bar, zooming around the view's or the
// cursors' middle, content width per zoom, scrolling by a shifted buffer
// and a repainted strip, and the wheel.
#include "StandardFixture.h"

#include "GChannel.h"
#include "GGraphData.h"
#include "GLeftComboYAxis.h"
#include "GTrendAxis.h"
#include "GTrendGraph.h"

#include "gadget/GScrollBar.h"

#include "platform/GdiRecording.h"

#include <cmath>
#include <string>
#include <vector>

using namespace gtest_gadget;

namespace {

// Serves samples from memory, so no device or file is needed. The two sines reach at most 80 + 15
// = 95, which stays inside the axis range of -100 to 100, and the phase shifts the slow sine so
// that two channels draw different curves.
class SineChannel : public CGChannel {
public:
    explicit SineChannel(int count, double phase = 0) : CGChannel(nullptr, 0) {
        for (int i = 0; i < count; ++i)
            values.push_back(80 * std::sin(i * 0.013 + phase) + 15 * std::sin(i * 0.31));
    }
    std::vector<double> values;
    LONGLONG GetSampleCount64() override { return static_cast<LONGLONG>(values.size()); }
    int GetSampleCount() override { return static_cast<int>(values.size()); }
    int IsShownWithChannel() override { return 1; }
    // The index is used unchecked, so a caller must keep it between 0 and the sample count less
    // one.
    void GetValue(LONGLONG i, double* v, int* s) override {
        *v = values[i];
        *s = 0;
    }
    // Both ends of the range count. The status starts at 3 and turns 0 with the first sample read,
    // so an empty range returns 3 and leaves both outputs unwritten.
    void GetMinMax(LONGLONG first, LONGLONG last, double* mn, double* mx, int* s) override {
        *s = 3;
        // With no samples the unsigned size less one becomes -1 as a LONGLONG, so a range starting
        // at 0 skips the loop.
        last = std::min<LONGLONG>(last, values.size() - 1);
        for (LONGLONG i = first; i <= last; ++i) {
            // The status doubles as the flag for the first sample, which seeds both minimum and
            // maximum. The comma keeps the status change under the same condition.
            if (*s != 0) *mn = *mx = values[i], *s = 0;
            *mn = std::min(*mn, values[i]);
            *mx = std::max(*mx, values[i]);
        }
    }
};

// Answers with whatever a test puts into its fields. A position of -1 stands for a cursor that is
// not set.
struct FixedCursor : CGScreenCursor {
    long long a = -1, b = -1, count = 0;
    void GetCursorIndexes(long long& ra, long long& rb) override { ra = a, rb = b; }
    long long GetCursorSampleCount() override { return count; }
};

// A plot screen that notes its full redraws and repainted strips.
class NotingScreen : public CGGraphScreen {
public:
    using CGGraphScreen::CGGraphScreen;
    // Entries stand in call order. A test clears the log before the action it wants to observe.
    std::vector<std::string> log;
    void DrawTree(CDC* dc) override {
        log.push_back("tree");
        CGGraphScreen::DrawTree(dc);
    }
    // Notes the strip as "strip x width", the exact text that the scrolling test builds for its
    // expectations.
    void DrawStrip(CDC* dc, int x, int width) override {
        log.push_back("strip " + std::to_string(x) + " " + std::to_string(width));
        CGGraphScreen::DrawStrip(dc, x, width);
    }
};

// Given to the bar in Build and used again in the wheel test's expected positions, so both change
// together.
constexpr int kLineStep = 20;

class GraphTest : public StandardFixture {
protected:
    // Leaves room for the graph of 640 x 320 placed at 10, 10, and gives the page proportions that
    // the print test scales.
    CSize HostSize() const override { return CSize(700, 360); }

    // A trend graph of 640 x 320 with a mark strip, a trip area, a bar and
    // two overlapping value axes with a waveform each.
    void Build(int samples) {
        graph = new CGTrendGraph(root, 10, GS_ACTIVE, 10, 10, 640, 320, 2, 16, 14, samples);
        screen = new NotingScreen(graph, 11, GS_ACTIVE, 0x02808080, 0x606060, samples);
        bar = new CGHScrollBar(graph, 12, 0, 0, 0, 0, 16, kLineStep);
        time = new CGTrendAxis(graph, 13, GS_ACTIVE, 0, 0, 0, 5, 0x02FFFFFF, 151, 152);
        marks = new Probe(graph, 14, GS_ACTIVE, 0, 0, 0, 12);
        trips = new Probe(graph, 15, GS_ACTIVE, 0, 0, 30, 0);
        graph->SetMarkStrip(marks, nullptr);
        graph->SetTripArea(trips, nullptr);
        for (int i = 0; i < 2; ++i) {
            // Both axes get the same top and height, so they overlap fully and need two columns.
            auto* axis = new CGLeftComboYAxis(graph, 20 + i, GS_ACTIVE, 0, 20, 5, 200, 0x02FFFFFF);
            axis->SetDoubleRange(-100, 100);
            // The waveform below receives the raw pointer, so the channel has to outlive the
            // graph's use of it.
            channels.push_back(std::make_unique<SineChannel>(samples, i));
            new CGGraphData(screen, 30 + i, GS_ACTIVE, 1, time, axis, channels.back().get(),
                            i ? 0x0000FFFF : 0x0000FF00);
        }
        // Mode 4 keeps both axes shown whichever is selected. It is set before the layout pass,
        // which comes last because it places the pieces created above.
        graph->SetZoneMode(4);
        graph->ArrangeTree();
    }
    int ScrollX() { return screen->m_scrollX; }

    CGTrendGraph* graph = nullptr;
    NotingScreen* screen = nullptr;
    CGHScrollBar* bar = nullptr;
    CGTrendAxis* time = nullptr;
    Probe* marks = nullptr;
    Probe* trips = nullptr;
    // Holding each channel through its own pointer keeps its address fixed when the vector grows,
    // as the waveforms were given that address.
    std::vector<std::unique_ptr<SineChannel>> channels;
};

// ---- Axis columns -----------------------------------------------------------------------------

TEST_F(GraphTest, AxisColumnsFollowOverlapsAndTheSelection) {
    // The expected columns stand in the order the axes are created, with -1 for a hidden axis.
    struct Case {
        const char* name;
        bool ex;
        int selected;
        std::vector<std::pair<int, int>> extents; // top, bottom; bottom < 0: hidden
        std::vector<int> columns;
    };
    // In "two share a column" the second axis overlaps the first and goes to column 1. The third,
    // 50 to 100, also overlaps the first but merely touches the second at 50, so it joins column
    // 1. With a selection, the selected axis takes column 0 first and the others are fitted around
    // it.
    const Case cases[] = {
        {"all overlapping", false, 0, {{0, 100}, {0, 100}, {50, 150}}, {0, 1, 2}},
        {"separate, touching edges", false, 0, {{0, 50}, {50, 100}, {100, 150}}, {0, 0, 0}},
        {"two share a column", false, 0, {{0, 100}, {0, 50}, {50, 100}}, {0, 1, 1}},
        {"hidden axes take no column", false, 0, {{0, -1}, {0, 100}, {0, 100}}, {-1, 0, 1}},
        {"selected first in column 0", true, 2, {{0, 100}, {0, 100}, {0, 100}}, {1, 2, 0}},
        {"others from column 0 up", true, 1, {{0, 50}, {0, 100}, {50, 100}}, {1, 0, 1}},
        {"hidden selection", true, 0, {{0, -1}, {0, 100}, {0, 100}}, {-1, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CGGraph* g = c.ex ? new CGGraphEx(root, 5, GS_ACTIVE, 0, 0, 200, 200, 0, 16, 14)
                          : new CGGraph(root, 5, GS_ACTIVE, 0, 0, 200, 200, 0, 16, 14);
        // A hidden axis still gets a real height, 100 less its top, so that its state of 0 is what
        // keeps it out of the columns and not an empty extent.
        for (auto [top, bottom] : c.extents)
            new CGYAxis(g, 6, bottom < 0 ? 0 : GS_ACTIVE, 0, top, 5,
                        (bottom < 0 ? 100 : bottom) - top, 0x02FFFFFF);
        // The cast is valid because the same flag chose the class of the graph above.
        if (c.ex) static_cast<CGGraphEx*>(g)->SelectAxis(c.selected);
        g->AssignAxisColumns();
        for (size_t i = 0; i < c.columns.size(); ++i)
            EXPECT_EQ(g->GetYAxis(static_cast<int>(i))->GetColumn(), c.columns[i]) << "axis " << i;
        // Each case builds its own graph under the shared root, so this one goes before the next
        // is made.
        delete g;
    }
}

TEST_F(GraphTest, HigherColumnsStandLeftAndThePlotFollowsColumnZero) {
    Build(5000);
    CGYAxis* a = graph->GetYAxis(0);
    CGYAxis* b = graph->GetYAxis(1);
    ASSERT_EQ(a->GetColumn(), 0);
    ASSERT_EQ(b->GetColumn(), 1);
    // Higher columns lie further left, with a gap of more than 14 pixels between the two axes.
    EXPECT_LT(b->GetRect().right, a->GetRect().left - 14);
    EXPECT_EQ(screen->GetRect().left, a->GetRect().right + 5);
    EXPECT_EQ(time->GetRect().left, screen->GetRect().left);
    EXPECT_EQ(time->GetWidth(), screen->GetWidth());
    // The rectangles are relative to the graph, so its own offset of 10 does not appear: 640 less
    // the trip area's 30 and a margin of 2 gives 608.
    EXPECT_EQ(screen->GetRect().right, 640 - 30 - 2);
    EXPECT_EQ(screen->GetRect().top, marks->GetRect().bottom + 1);
    // Selecting the left axis moves it into column 0, right of the other.
    graph->SelectAxis(1);
    graph->ArrangeTree();
    EXPECT_EQ(b->GetColumn(), 0);
    EXPECT_LT(a->GetRect().right, b->GetRect().left);
}

// ---- Layout with and without the bar ----------------------------------------------------------

TEST_F(GraphTest, TheBarShowsOnlyWhenTheContentIsWiderAndTheRoomFollows) {
    Build(100);
    EXPECT_EQ(bar->GetState(), 0u);
    // These are copies, since the graph holding the originals is deleted before they are compared.
    const CRect fitting = screen->GetRect();
    const CRect axisFitting = time->GetRect();
    // The graph goes first because its waveforms point into the channels cleared next.
    delete graph;
    channels.clear();
    Build(100000);
    EXPECT_EQ(bar->GetState(), static_cast<DWORD>(GS_ACTIVE));
    // Showing the bar takes its height of 16 from the plot, and the time axis moves up by the same
    // amount.
    EXPECT_EQ(screen->GetRect().bottom, fitting.bottom - 16);
    EXPECT_EQ(time->GetRect().top, axisFitting.top - 16);
    EXPECT_EQ(bar->GetMaximum(), 100000);
    EXPECT_EQ(bar->GetPage(), screen->GetWidth());
}

TEST_F(GraphTest, WithoutAMarkStripTheLayoutLeavesThePiecesWhereTheyWere) {
    Build(100);
    graph->SetMarkStrip(nullptr, nullptr);
    time->SetPositionAndSize(100, 200, 300, 5);
    // Repeated passes would reveal a layout that shifts the time axis a little each time.
    for (int pass = 0; pass < 3; ++pass)
        graph->ArrangeTree();
    EXPECT_EQ(time->GetRect(), CRect(100, 200, 400, 205));
}

// ---- Content width and zoom -------------------------------------------------------------------

TEST_F(GraphTest, ContentWidthPerZoom) {
    struct Case {
        int samples, zoom, width;
    };
    // A positive zoom is samples per pixel, rounded up: 1001 samples at 10 need 101 pixels. A
    // negative one is pixels per sample, counted between samples: 999 gaps of 5 plus the last
    // pixel give 4996. Two billion samples at -20 would overflow an int, so the width stops at
    // INT_MAX.
    const Case cases[] = {
        {1000, 1, 1000},
        {1000, 10, 100},
        {1001, 10, 101},
        {1000, -5, 4996},
        {1, -20, 1},
        {0, 1, 0},
        {1000, 0, 1000}, // a zoom of 0 acts as 1
        {2000000000, -20, INT_MAX},
    };
    Build(10);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.samples) + " at " + std::to_string(c.zoom));
        screen->SetSampleCount(c.samples);
        time->SetZoom(c.zoom);
        // The width is worked out from the sample count and the zoom, so both are set before this
        // call.
        screen->UpdateContentSize();
        EXPECT_EQ(screen->m_contentWidth, c.width);
        EXPECT_GE(ScrollX(), 0);
        // Content narrower than the plot has no scroll range, hence the lower bound of 0 on the
        // limit.
        EXPECT_LE(ScrollX(), std::max(0, c.width - screen->GetWidth()));
    }
}

TEST_F(GraphTest, ZoomKeepsTheViewsMiddleOrTheCursorsMiddle) {
    Build(200000);
    const int w = screen->GetWidth();
    graph->ScrollTo(50000, 0);
    ASSERT_EQ(ScrollX(), 50000);
    // The middle sample of the view stays in the middle at zoom 10 ...
    graph->SetZoom(10);
    // At zoom 1 a pixel is a sample, so the view's edges are sample numbers. For a width of 500
    // the middle is 50250, which stands at pixel 5025 at zoom 10, and the scroll becomes 5025 -
    // 250 = 4775.
    const long long middle = (50000 + 50000 + w) / 2;
    EXPECT_EQ(ScrollX(), middle / 10 - w / 2);
    EXPECT_EQ(bar->GetPosition(), ScrollX());
    // ... and back at -5 (5 pixels per sample).
    const long long left = ScrollX() * 10LL, right = (ScrollX() + w) * 10LL;
    graph->SetZoom(-5);
    EXPECT_EQ(ScrollX(), (left + right) / 2 * 5 - w / 2);
    // Both cursors set: their midpoint comes to the middle.
    FixedCursor cursor;
    // The first cursor lies right of the second on purpose, as the midpoint of 135000 must not
    // depend on their order.
    cursor.a = 150000;
    cursor.b = 120000;
    screen->SetCursor(nullptr, &cursor);
    graph->SetZoom(2);
    EXPECT_EQ(ScrollX(), 135000 / 2 - w / 2);
    // One cursor unset: the view's middle again.
    cursor.b = -1;
    const long long l2 = ScrollX() * 2LL, r2 = (ScrollX() + w) * 2LL;
    graph->SetZoom(1);
    EXPECT_EQ(ScrollX(), (l2 + r2) / 2 - w / 2);
    // Near the end the scroll is limited to the content.
    cursor.a = cursor.b = 199999;
    // Centring sample 199999 would ask for 1999 - w / 2, beyond the last position. The content is
    // 200000 / 100 = 2000 pixels wide, so the scroll ends at 2000 - w.
    graph->SetZoom(100);
    EXPECT_EQ(ScrollX(), 2000 - w);
    // The cursor is a local object that the screen reads through a pointer, so it is detached
    // before it goes out of scope.
    screen->SetCursor(nullptr, nullptr);
}

// ---- Scrolling --------------------------------------------------------------------------------

TEST_F(GraphTest, AShortScrollRepaintsOnlyTheUncoveredStrip) {
    Build(20000);
    // The time grid maps its ticks over one pixel less than the plot, so
    // a shifted grid line may stand a pixel from a freshly drawn one; the
    // grid takes the plot's colour here and the waveforms are compared.
    graph->SetGridGrey(0x60);
    graph->SetScreenGrey(0x60);
    // A scroll shifts what the buffer already holds, so the buffer needs a complete picture before
    // the first step.
    Paint();
    CDC* back = root->GetBackContext();
    ASSERT_NE(back, nullptr);
    const int w = screen->GetWidth();
    // The division comes first and drops the remainder: a width of 510 gives 127 * 3 = 381, not
    // 382. The expected switch to a full redraw depends on this order.
    const int limit = w / 4 * 3;
    struct Step {
        int to;
        std::string expected;
    };
    // Each step starts where the one before ended, so their order matters. Going from 0 to 37
    // uncovers 37 pixels at the right; going back to 10 uncovers 27 at the left. The third moves
    // by one less than the limit and still gets a strip, the fourth by exactly the limit and
    // redraws everything.
    const Step steps[] = {
        {37, "strip " + std::to_string(w - 37) + " 37"},
        {10, "strip 0 27"},
        {10 + limit - 1,
         "strip " + std::to_string(w - limit + 1) + " " + std::to_string(limit - 1)},
        {10 + 2 * limit - 1, "tree"}, // three quarters or more: everything
        {limit - 1, "tree"},
        {limit - 1, ""}, // unchanged: nothing
    };
    CRect r;
    screen->GetRectInRoot(r);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.to);
        screen->log.clear();
        // The log is read right after this call with no paint between, so the drawing has to
        // happen within it.
        graph->SetScrollX(s.to);
        EXPECT_EQ(ScrollX(), s.to);
        std::string got = screen->log.empty() ? "" : screen->log[0];
        EXPECT_EQ(got, s.expected);
        EXPECT_LE(screen->log.size(), 1u);
        // The shifted buffer with its strip shows what a full redraw shows
        // (pixels are read without a clip: outside one they read invalid).
        back->SelectClipRgn(nullptr);
        std::vector<COLORREF> shifted;
        // Every third row is sampled across the full width. The second pair of loops must visit
        // the pixels in the same order, since the values are matched by a running index.
        for (int y = r.top; y < r.bottom; y += 3)
            for (int x = r.left; x < r.right; ++x)
                shifted.push_back(BackPixel(x, y));
        // This direct call is logged as well, which is why the log is cleared at the start of each
        // step. It also leaves a fresh picture for the next shift.
        screen->DrawTree(back);
        back->SelectClipRgn(nullptr);
        size_t k = 0, differing = 0;
        for (int y = r.top; y < r.bottom; y += 3)
            for (int x = r.left; x < r.right; ++x)
                differing += shifted[k++] != BackPixel(x, y);
        EXPECT_EQ(differing, 0u);
    }
}

TEST_F(GraphTest, TheWheelScrollsByLineStepsAgainstTheDeltasSign) {
    Build(20000);
    struct Case {
        int flags, delta, from, to, handled;
    };
    // A notch is 120 and moves one line step, so a delta of 240 from 100 ends at 100 - 40 = 60. A
    // part of a notch moves nothing but still counts as handled. In the last case the start of
    // 19990 is already limited to the end of the content, and the wheel stays there.
    const Case cases[] = {
        {0, -120, 100, 100 + kLineStep, 1},
        {0, 240, 100, 100 - 2 * kLineStep, 1},
        {0, -119, 100, 100, 1}, // less than a notch
        {0, 360, 30, 0, 1},     // limited at the start
        {1, -120, 100, 100, 0}, // left button held: a cursor drag
        {0, -1200, 20000 - 10, 20000 - screen->GetWidth(), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.delta) + " from " + std::to_string(c.from));
        graph->ScrollTo(c.from, 0);
        EXPECT_EQ(graph->RequestScroll(c.flags, c.delta, 0, 0), c.handled);
        EXPECT_EQ(ScrollX(), c.to);
    }
    // At either end the wheel is refused in the direction that has no content left and accepted in
    // the other.
    graph->ScrollTo(0, 0);
    EXPECT_FALSE(graph->CanScrollBy(0, 120, 0, 0));
    EXPECT_TRUE(graph->CanScrollBy(0, -120, 0, 0));
    // The sample count lies beyond the last valid position, so this lands at the right end.
    graph->ScrollTo(20000, 0);
    EXPECT_TRUE(graph->CanScrollBy(0, 120, 0, 0));
    EXPECT_FALSE(graph->CanScrollBy(0, -120, 0, 0));
}

TEST_F(GraphTest, WithoutTheBarTheWheelIsNotTaken) {
    Build(100);
    ASSERT_EQ(bar->GetState(), 0u);
    EXPECT_EQ(graph->RequestScroll(0, -120, 0, 0), 0);
    EXPECT_FALSE(graph->CanScrollBy(0, -120, 0, 0));
}

// ---- Colours and selection --------------------------------------------------------------------

TEST_F(GraphTest, TimeAxisTextContrastsWithTheBackground) {
    Build(100);
    struct Case {
        COLORREF background, text;
    };
    // The text colour depends on the sum of red, green and blue: up to 384 it is white, from 385
    // on black. The leading 0x02 byte does not enter the sum, as 0x5E three times is 282.
    const Case cases[] = {
        {0x025E5E5E, 0x02FFFFFF},
        {RGB(128, 128, 128), 0x02FFFFFF}, // 384
        {RGB(128, 128, 129), 0x02000000}, // 385
        {0x02FFFFFF, 0x02000000},
    };
    for (const Case& c : cases) {
        graph->SetBackgroundColour(c.background);
        EXPECT_EQ(time->GetForegroundColour(), c.text) << std::hex << c.background;
        EXPECT_EQ(screen->GetBackgroundColour(), c.background);
    }
    // Just the low byte of the grey counts, so 0x180 acts as 0x80. The grid colour carries a
    // leading 0x02 byte, while the screen colour below has none.
    graph->SetGridGrey(0x180);
    EXPECT_EQ(screen->GetForegroundColour(), 0x02808080u);
    graph->SetScreenGrey(0x40);
    EXPECT_EQ(screen->GetBackgroundColour(), 0x404040u);
}

TEST_F(GraphTest, OnlyTheSelectedAxisStaysShownOutsideTheMultiZones) {
    Build(100);
    for (int zone : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(zone);
        // The previous zone may have hidden the first axis, so both are shown again before the
        // mode and the selection are applied.
        graph->GetYAxis(0)->SetState(GS_ACTIVE);
        graph->GetYAxis(1)->SetState(GS_ACTIVE);
        graph->SetZoneMode(zone);
        graph->SelectAxis(1);
        const bool both = zone == 4 || zone == 6;
        EXPECT_EQ(graph->GetYAxis(0)->GetState(), both ? static_cast<DWORD>(GS_ACTIVE) : 0u);
        EXPECT_EQ(graph->GetYAxis(1)->GetState(), static_cast<DWORD>(GS_ACTIVE));
        EXPECT_EQ(screen->GetHighlightedWaveform(), 1);
    }
}

// ---- Printing ---------------------------------------------------------------------------------

TEST_F(GraphTest, PrintLayoutScalesAroundThePlotAndThePassDrawsNoBackground) {
    // The print layout is compared in scaled units, with f repeating the 14 that Build passes to
    // the graph.
    Build(400);
    const int s = 2, f = 14;
    // The outer print rectangles are set first, because the arrangement below divides up the
    // graph's rectangle.
    root->SetPrintRect(0, 0, 700 * s, 360 * s);
    graph->SetPrintRect(0, 0, 640 * s, 320 * s);
    graph->ArrangePrintTree(s);
    const CRect& p = screen->GetPrintRect();
    const CRect& t = time->GetPrintRect();
    const CRect& axis = graph->GetYAxis(0)->GetPrintRect();
    EXPECT_EQ(graph->GetYAxis(0)->GetPrintWidth(), 5 * s);
    EXPECT_EQ(p.left, axis.right + 5 * s);
    EXPECT_EQ(t.left, p.left);
    EXPECT_EQ(t.Width(), p.Width());
    EXPECT_EQ(t.Height(), 5 * s);
    // Counted up from the bottom edge: 640 - 6 - 56 - 10 = 568. The plot's bottom then follows as
    // 568 - 10 + 2 = 560.
    EXPECT_EQ(t.top, 320 * s - 3 * s - 2 * s * f - 5 * s);
    EXPECT_EQ(p.right, 640 * s - 2 * s - trips->GetPrintWidth());
    EXPECT_EQ(trips->GetPrintWidth(), 30 * s);
    EXPECT_EQ(p.top, marks->GetPrintRect().bottom + s);
    EXPECT_EQ(p.bottom, t.top - 5 * s + s);
    EXPECT_EQ(trips->GetPrintRect().top, p.top);
    EXPECT_EQ(trips->GetPrintRect().Height(), p.Height());

    // The pass: dotted black grids, every sample of both waveforms, no fill.
    FixedCursor cursor;
    // The cursor positions stay unset; the count matches the 400 samples built, all of which are
    // expected in the print.
    cursor.count = 400;
    screen->SetCursor(nullptr, &cursor);
    kq::CRecordingDC dc;
    graph->DrawPrint(&dc, nullptr);
    screen->PrintTree(&dc, nullptr);
    screen->SetCursor(nullptr, nullptr);
    EXPECT_TRUE(dc.CallsOf("FillSolidRect").empty());
    int dotted = 0, samples = 0;
    for (const auto& c : dc.CallsOf("LineTo")) {
        // The mask drops the top byte, so black passes with or without a flag in it.
        EXPECT_EQ(c.pen.lopnColor & 0xFFFFFF, 0u);
        dotted += c.pen.lopnStyle == PS_DOT;
        // Solid lines count as waveform when they end inside the plot's horizontal range.
        samples += c.pen.lopnStyle == PS_SOLID && c.args[0] >= p.left && c.args[0] < p.right;
    }
    EXPECT_GT(dotted, 4);
    // Joining 400 samples takes 399 segments per waveform, 798 for the two. The check is a lower
    // bound because other solid lines may end in the same range.
    EXPECT_GE(samples, 2 * 399);
}

} // namespace
