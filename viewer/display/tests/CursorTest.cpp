// The graph cursors: setting them with clicks and keys, dragging with the
// auto-scroll of a held pointer beyond the plot, what is drawn and printed.
#include "StandardFixture.h"

#include "GChannel.h"
#include "GGraphCursor.h"
#include "GGraphData.h"
#include "GLeftComboYAxis.h"
#include "GTrendAxis.h"
#include "GTrendGraph.h"

#include "gadget/GRoot.h"
#include "gadget/GScrollBar.h"

#include "platform/GdiRecording.h"
#include "platform/Loop.h"

#include <set>
#include <vector>

using namespace gtest_gadget;

namespace {

// A ramp from -90 to 90 with gaps at the given samples.
class RampChannel : public CGChannel {
public:
    // The fixture keeps each channel in a unique_ptr and hands only the raw pointer to the
    // waveform. Both parameters shadow the members; in the initialiser list std::move takes the
    // parameter.
    RampChannel(long long count, std::set<long long> gaps)
        : CGChannel(nullptr, 0), count(count), gaps(std::move(gaps)) {}
    long long count;
    std::set<long long> gaps;
    LONGLONG GetSampleCount64() override { return count; }
    int GetSampleCount() override { return static_cast<int>(count); }
    int IsShownWithChannel() override { return 1; }
    // The ramp climbs 0.18 per sample and starts again every 1000 samples: sample 0 gives -90,
    // sample 400 gives -18, sample 999 gives 89.82. A value is written even for a gap; only the
    // status 3 tells the caller to ignore it.
    void GetValue(LONGLONG i, double* v, int* s) override {
        *v = -90 + 180.0 * static_cast<double>(i % 1000) / 1000;
        *s = gaps.count(i) ? 3 : 0;
    }
    // Scans first to last inclusive, cut off at the final sample. The status starts at 3 and stays
    // there when the range is empty or holds nothing but gaps, and then the minimum and maximum
    // are left unwritten.
    void GetMinMax(LONGLONG first, LONGLONG last, double* mn, double* mx, int* s) override {
        *s = 3;
        for (LONGLONG i = first; i <= std::min<LONGLONG>(last, count - 1); ++i) {
            double v;
            int st;
            GetValue(i, &v, &st);
            if (st) continue;
            // The first sample with a value seeds both results and clears the status. The commas
            // keep all of it one statement, so the whole line depends on the if.
            if (*s) *mn = *mx = v, *s = 0;
            *mn = std::min(*mn, v), *mx = std::max(*mx, v);
        }
    }
};

// A COLORREF holds blue, green and red from the high byte down, so this is full blue and green,
// and the next one full green and red.
constexpr COLORREF kCyan = 0x00FFFF00;
constexpr COLORREF kYellow = 0x0000FFFF;

class CursorTest : public StandardFixture {
protected:
    // Leaves room around the graph, which stands at (10, 10) and ends at (650, 330).
    CSize HostSize() const override { return CSize(700, 360); }

    // A trend graph of 640 x 320 whose plot screen holds the cursor first,
    // then two waveforms; the second has a gap at sample 50. A mark strip
    // and a trip area complete the layout.
    void Build(long long samples) {
        graph = new CGTrendGraph(root, 10, GS_ACTIVE, 10, 10, 640, 320, 2, 16, 14,
                                 static_cast<int>(samples));
        screen = new CGGraphScreen(graph, 11, GS_ACTIVE, 0x02808080, 0x02000000,
                                   static_cast<int>(samples));
        bar = new CGHScrollBar(graph, 12, 0, 0, 0, 0, 16, 20);
        time = new CGTrendAxis(graph, 13, GS_ACTIVE, 0, 0, 0, 5, 0x02FFFFFF, 151, 152);
        graph->SetMarkStrip(new Probe(graph, 15, GS_ACTIVE, 0, 0, 0, 12), nullptr);
        graph->SetTripArea(new Probe(graph, 16, GS_ACTIVE, 0, 0, 30, 0), nullptr);
        cursor = new CGGraphCursor(screen, 14, GS_ACTIVE);
        cursor->SetSampleCount(samples);
        // Events of the cursor are collected from here on. Its id 14 is the first half of the
        // "14/1" that the tests expect.
        ListenTo(cursor);
        for (int i = 0; i < 2; ++i) {
            auto* axis = new CGLeftComboYAxis(graph, 20 + i, GS_ACTIVE, 0, 20, 5, 200, 0x02FFFFFF);
            axis->SetDoubleRange(-100, 100);
            // The waveform below gets a bare pointer to this channel. The vector may move its
            // unique_ptrs when it grows, but the channels themselves stay where they are.
            channels.push_back(std::make_unique<RampChannel>(samples, i ? std::set<long long>{50}
                                                                        : std::set<long long>{}));
            waves.push_back(new CGGraphData(screen, 30 + i, GS_ACTIVE, 1, time, axis,
                                            channels.back().get(), 0x0200FF00));
        }
        // The parts are laid out only after all of them exist, then painted, and the events of the
        // setup are dropped so that a test counts only its own.
        graph->ArrangeTree();
        Paint();
        FiredEvents().clear();
    }
    // The window point over a content x of the plot, halfway down.
    CPoint At(int contentX) {
        // The scroll position is read at the time of the call, so a point must be asked for again
        // after scrolling. At scroll 3, content x 103 lies 100 pixels into the plot. A negative x
        // at scroll 0 gives a point left of the plot.
        CRect r;
        screen->GetRectInRoot(r);
        return CPoint(r.left + contentX - screen->m_scrollX, r.top + r.Height() / 2);
    }
    std::pair<long long, long long> Cursors() {
        return {cursor->GetCursorA(), cursor->GetCursorB()};
    }
    // IndexToX answers relative to the graph, hence the graph's left edge is added. The status is
    // not looked at, so callers pass only indices that are in view.
    int CursorXInRoot(long long index) {
        CRect g;
        graph->GetRectInRoot(g);
        int status;
        return time->IndexToX(index, status) + g.left;
    }

    CGTrendGraph* graph = nullptr;
    CGGraphScreen* screen = nullptr;
    CGHScrollBar* bar = nullptr;
    CGTrendAxis* time = nullptr;
    CGGraphCursor* cursor = nullptr;
    std::vector<CGGraphData*> waves;
    std::vector<std::unique_ptr<RampChannel>> channels;
};

TEST_F(CursorTest, RegistersWithTheScreenAndLeavesIt) {
    Build(100);
    EXPECT_EQ(screen->GetCursorGadget(), cursor);
    EXPECT_EQ(screen->GetCursor(), cursor);
    // It covers the whole content.
    EXPECT_EQ(cursor->GetRect(), CRect(0, 0, screen->m_contentWidth, screen->m_contentHeight));
    // The destructor has to take the cursor off the screen. The fixture's own pointer dangles from
    // here on and must not be used.
    delete cursor;
    EXPECT_EQ(screen->GetCursorGadget(), nullptr);
    EXPECT_EQ(screen->GetCursor(), nullptr);
}

TEST_F(CursorTest, ClicksAndKeysChooseWhichCursorMoves) {
    struct Case {
        const char* name;
        long long a, b;
        Qt::KeyboardModifiers keys;
        int x;
        long long wantA, wantB;
    };
    // 100 samples at zoom 1 leave the plot's right part past the last one.
    const Case cases[] = {
        {"plain click sets both", 10, 20, Qt::NoModifier, 40, 40, 40},
        {"ctrl moves only A", 10, 20, Qt::ControlModifier, 40, 40, 20},
        {"shift moves only B", 10, 20, Qt::ShiftModifier, 40, 10, 40},
        {"ctrl with B unset sets both", 10, -1, Qt::ControlModifier, 40, 40, 40},
        {"shift with A unset sets both", -1, 20, Qt::ShiftModifier, 40, 40, 40},
        {"right of the last sample", -1, -1, Qt::NoModifier, 300, 99, 99},
        {"first pixel", 10, 20, Qt::NoModifier, 0, 0, 0},
    };
    Build(100);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cursor->SetCursors(c.a, c.b);
        // Cleared after SetCursors, so that nothing but the click itself is counted.
        FiredEvents().clear();
        Press(host, At(c.x), c.keys);
        Release(host, At(c.x), c.keys);
        EXPECT_EQ(Cursors(), std::make_pair(c.wantA, c.wantB));
        // One event for the press, none for the release.
        EXPECT_EQ(FiredEvents(), std::vector<std::string>{"14/1"});
    }
}

TEST_F(CursorTest, DragMovesTheCursorAndLeftOfThePlotGivesSampleZero) {
    Build(100);
    cursor->SetCursors(10, 20);
    // Shift at the press picks cursor B, and the choice lasts for the whole drag: the moves below
    // carry no modifier and still leave A at 10.
    Press(host, At(40), Qt::ShiftModifier);
    ASSERT_EQ(Cursors(), std::make_pair(10LL, 40LL));
    Move(host, At(60), Qt::LeftButton);
    EXPECT_EQ(Cursors(), std::make_pair(10LL, 60LL));
    // The moved line shows on the window, the old one is gone.
    const int y = At(0).y + 30;
    EXPECT_EQ(WindowPixel(CursorXInRoot(60), y), kCyan);
    EXPECT_NE(WindowPixel(CursorXInRoot(40), y), kCyan);
    // The same index again fires nothing.
    Move(host, At(60), Qt::LeftButton);
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"14/1", "14/1"}));
    // Left of the plot, which stands at the content's start.
    Move(host, At(-8), Qt::LeftButton);
    EXPECT_EQ(cursor->GetCursorB(), 0);
    Move(host, At(70), Qt::LeftButton);
    Release(host, At(70));
    EXPECT_EQ(Cursors(), std::make_pair(10LL, 70LL));
    // The press at 40 and the moves to 60, 0 and 70 fire one event each; the repeated move to 60
    // and the release add none.
    EXPECT_EQ(FiredEvents().size(), 4u);
    // After the release the back buffer and the window agree, and the line
    // drawn into the back buffer at the press (40) is gone.
    for (long long i : {0LL, 10LL, 40LL, 60LL, 70LL}) {
        EXPECT_EQ(WindowPixel(CursorXInRoot(i), y), BackPixel(CursorXInRoot(i), y)) << i;
        EXPECT_EQ(BackPixel(CursorXInRoot(i), y) == kCyan, i == 10 || i == 70) << i;
    }
}

TEST_F(CursorTest, AHeldDragBeyondThePlotScrollsOnePixelPerTick) {
    Build(2000);
    const int w = screen->GetWidth();
    // Without more than ten pixels to scroll, the three ticks below would run into the content's
    // end.
    ASSERT_GT(screen->m_contentWidth, w + 10);
    // A plain press sets both cursors to 100; the drag then moves only B.
    Press(host, At(100));
    // Content x = scroll + width + 4: one pixel per tick, the cursor stays
    // under the pointer.
    Move(host, At(w + 4), Qt::LeftButton);
    ASSERT_TRUE(kq::IsTimerSet(host.m_hWnd, GRT_REPEAT));
    for (int tick = 1; tick <= 3; ++tick) {
        FiredEvents().clear();
        ASSERT_TRUE(Tick(host, GRT_REPEAT));
        EXPECT_EQ(screen->m_scrollX, tick);
        EXPECT_EQ(cursor->GetCursorA(), 100);
        // The pointer stands still while the content moves beneath it, so the index grows with the
        // scroll position: w + 5 after the first tick, w + 7 after the third.
        EXPECT_EQ(cursor->GetCursorB(), tick + w + 4);
        EXPECT_EQ(FiredEvents(), std::vector<std::string>{"14/1"});
    }
    int value = 0;
    bar->GetIntValue(value);
    EXPECT_EQ(value, 3);
    // At scroll + width + 3 the timer starts but its first tick stops it.
    Move(host, At(screen->m_scrollX + w + 3), Qt::LeftButton);
    ASSERT_TRUE(kq::IsTimerSet(host.m_hWnd, GRT_REPEAT));
    Tick(host, GRT_REPEAT);
    EXPECT_EQ(screen->m_scrollX, 3);
    EXPECT_FALSE(kq::IsTimerSet(host.m_hWnd, GRT_REPEAT));
    // At the content's end scrolling stops.
    graph->ScrollTo(screen->m_contentWidth - w - 1, 0);
    // The view now stands one pixel short of the end, and the pointer is far enough out to ask for
    // more. The first tick is held at the end, and the second finds nothing left to scroll and
    // stops the timer.
    const int end = screen->m_contentWidth - w;
    Move(host, At(screen->m_scrollX + w + 20), Qt::LeftButton);
    Tick(host, GRT_REPEAT);
    EXPECT_EQ(screen->m_scrollX, end);
    Tick(host, GRT_REPEAT);
    EXPECT_EQ(screen->m_scrollX, end);
    EXPECT_FALSE(kq::IsTimerSet(host.m_hWnd, GRT_REPEAT));
    EXPECT_EQ(cursor->GetCursorB(), 1999);
    // Left of the plot it scrolls back.
    Move(host, At(screen->m_scrollX - 6), Qt::LeftButton);
    Tick(host, GRT_REPEAT);
    // Six pixels out on the left scroll by three, whereas four on the right scrolled by one: the
    // two sides do not mirror each other.
    EXPECT_EQ(screen->m_scrollX, end - 3);
    FiredEvents().clear();
    Release(host, At(screen->m_scrollX + 10));
    EXPECT_FALSE(kq::IsTimerSet(host.m_hWnd, GRT_REPEAT));
    EXPECT_TRUE(FiredEvents().empty());
}

TEST_F(CursorTest, ZoomCentresTheMiddleOfBothCursors) {
    Build(200000);
    const int w = screen->GetWidth();
    cursor->SetCursors(150000, 120000);
    graph->SetZoom(2);
    // The middle is (150000 + 120000) / 2 = 135000, with A after B on purpose. At zoom 2 a pixel
    // covers two samples, so it lies at content x 67500, and half the plot's width is taken off to
    // centre it.
    EXPECT_EQ(screen->m_scrollX, 135000 / 2 - w / 2);
}

TEST_F(CursorTest, LinesAndCirclesOnlyWhereACursorIsShownAndASampleHasAValue) {
    Build(2000);
    CRect plot, g;
    screen->GetRectInRoot(plot);
    graph->GetRectInRoot(g);
    struct Case {
        const char* name;
        long long a, b;
        int lines, circles;
    };
    // A shown cursor draws one line, and one circle per waveform that has a value there. Two
    // cursors over two waveforms give four circles; at sample 50 the second waveform has its gap,
    // which leaves two.
    const Case cases[] = {
        {"both set", 10, 20, 2, 4},
        {"gap sample: no circle", 50, 50, 2, 2},
        {"B unset", 10, -1, 1, 2},
        {"both unset", -1, -1, 0, 0},
        {"A scrolled out of view", 1500, 20, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cursor->SetCursors(c.a, c.b);
        kq::CRecordingDC dc;
        cursor->DrawCursors(&dc);
        auto lines = dc.CallsOf("LineTo");
        auto circles = dc.CallsOf("Ellipse");
        EXPECT_EQ(static_cast<int>(lines.size()), c.lines);
        EXPECT_EQ(static_cast<int>(circles.size()), c.circles);
        for (const auto& l : lines) {
            // The mask drops the top byte, which is not part of the red, green and blue values.
            EXPECT_EQ(l.pen.lopnColor & 0xFFFFFF, kCyan);
            EXPECT_EQ(l.args.back(), plot.bottom);
        }
        for (const auto& e : circles) {
            EXPECT_EQ(e.pen.lopnColor & 0xFFFFFF, kYellow);
            EXPECT_EQ(e.args[2] - e.args[0], 5);
            EXPECT_EQ(e.args[3] - e.args[1], 5);
        }
    }
    // The circle sits on the sample.
    cursor->SetCursors(400, -1);
    kq::CRecordingDC dc;
    cursor->DrawCursors(&dc);
    auto circles = dc.CallsOf("Ellipse");
    ASSERT_FALSE(circles.empty());
    int status;
    status = 0;
    // ValueToY is relative to the graph, like IndexToX. The box runs from 2 before the point to 3
    // after it, which is five pixels with the point in the middle.
    const int y = waves[0]->GetValueAxis()->ValueToY(-18, status) + g.top;
    EXPECT_EQ(circles[0].args,
              (std::vector<int>{CursorXInRoot(400) - 2, y - 2, CursorXInRoot(400) + 3, y + 3}));
}

TEST_F(CursorTest, PrintDrawsWideLinesOnlyWhenTheWholeDataIsPrinted) {
    Build(400);
    const int s = 2;
    // The print rectangles of root and graph are the screen's sizes times the scale. They come
    // before the arranging of the parts inside them, and the time axis takes its printed range
    // last.
    root->SetPrintRect(0, 0, 700 * s, 360 * s);
    graph->SetPrintRect(0, 0, 640 * s, 320 * s);
    graph->ArrangePrintTree(s);
    time->UpdatePrintRange();
    struct Case {
        const char* name;
        int option;
        DWORD state;
        long long a, b;
        int lines, circles;
    };
    const Case cases[] = {
        {"whole data", 0, GS_ACTIVE, 10, 60, 2, 3},
        {"B unset", 0, GS_ACTIVE, 10, -1, 1, 2},
        {"between the cursors", 1, GS_ACTIVE, 10, 60, 0, 0},
        {"disabled", 0, GS_VISIBLE, 10, 60, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->m_printOption = c.option;
        cursor->SetState(c.state);
        cursor->SetCursors(c.a, c.b);
        // Moves the gap from sample 50 to 60. The channel looks its gaps up on each read, so no
        // rebuild is needed: A at 10 gets two circles and B at 60 only one, three in all.
        channels[1]->gaps = {60};
        kq::CRecordingDC dc;
        cursor->DrawPrint(&dc, nullptr);
        auto lines = dc.CallsOf("LineTo");
        auto arcs = dc.CallsOf("Arc");
        EXPECT_EQ(static_cast<int>(lines.size()), c.lines);
        EXPECT_EQ(static_cast<int>(arcs.size()), c.circles);
        for (const auto& l : lines)
            EXPECT_EQ(l.pen.lopnWidth.x, 2);
        // On paper the circles are arcs, and their box grows with the print scale: 13 wide at
        // scale 2.
        for (const auto& a : arcs)
            EXPECT_EQ(a.args[2] - a.args[0], 6 * GetPrintScale() + 1);
    }
    root->m_printOption = 0;
}

} // namespace
