// Panel gadgets: the separator's etched line, the scale's value and pixel
// mapping with its input rules, and the spreaders' drag with the XOR
// outline on the window.
#include "StandardFixture.h"

#include "platform/Cursor.h"
#include "platform/GdiRecording.h"

#include <climits>

using namespace gtest_gadget;

namespace {

// Adds a coloured parent to the standard fixture, since the panel gadgets derive their own colours
// from the group they sit in.
class ScaleTest : public StandardFixture {
protected:
    // A group with a known background for the gadgets to take colours from.
    CGGroup* Panel(COLORREF colour) {
        return new CGGroup(root, 2, GS_ACTIVE, 0, 0, 240, 160, 0, 1, colour);
    }
};

} // namespace

// The separator is two pixels high at y = 20: the shadow colour on row 20, the light colour on row
// 21, and the panel untouched from row 22. The expected colours are computed from the panel's
// background, and the masks drop the flag byte at the top of a COLORREF.
TEST_F(ScaleTest, SeparatorIsEtchedInTheParentsColours) {
    CGGroup* panel = Panel(0x02808080);
    new CGSeparator(panel, 3, GS_ACTIVE, 10, 20, 100, 2, 1);
    Paint();
    COLORREF light, shadow;
    Get3DColours(0x02808080, light, shadow);
    EXPECT_EQ(BackPixel(50, 20), shadow & 0xFFFFFF);
    EXPECT_EQ(BackPixel(50, 21), light & 0xFFFFFF);
    EXPECT_EQ(BackPixel(50, 22), 0x808080u);

    // Under no drawn parent the colours are black's.
    CGSeparator lone(nullptr, 4, GS_ACTIVE, 0, 0, 10, 2, 1);
    EXPECT_EQ(lone.GetBackgroundColour(), 0x02000000u);
}

namespace {

// A 222-pixel scale (200 pixels of travel) at (10, 10), 0 to 255.
class ScaleInputTest : public ScaleTest {
protected:
    // A vertical scale has its width and height swapped, so both kinds have the same 200 pixels of
    // travel. Each starts at 128. The paint is needed because input is not dispatched before the
    // first one.
    CGScale* Make(int orientation, double step) {
        CGScale* s = orientation
                         ? new CGScale(root, 5, GS_ACTIVE, 10, 10, 20, 222, 1, 0, 255, step, 128)
                         : new CGScale(root, 5, GS_ACTIVE, 10, 10, 222, 20, 0, 0, 255, step, 128);
        ListenTo(s);
        Paint();
        return s;
    }
    double Value(CGScale* s) {
        // Starts outside the 0 to 255 range, so a call that writes nothing would show up as -1.
        double v = -1;
        s->GetDoubleValue(v);
        return v;
    }
    // A point along the travel: along = 0 is the minimum's end.
    static CPoint At(int orientation, int along) {
        // The thumb's centre stays 11 pixels away from either end, which leaves 222 - 22 = 200 for
        // travel. Horizontally, along = 0 is x = 21 and along = 200 is x = 221. Vertically the
        // minimum is at the bottom, so y runs from 221 up to 21.
        return orientation ? CPoint(20, 10 + 222 - 11 - along) : CPoint(10 + 11 + along, 20);
    }
};

} // namespace

// The value is along / 200 * 255, then rounded down to a step; step 0 leaves it as it is. So 100
// gives 127.5, or 127 with step 1 and 120 with step 10; 101 gives 128.775, or 128.5 with step 0.5.
// Points beyond either end give the limit.
TEST_F(ScaleInputTest, PointerGivesStepFloorAndClampsToTheLimits) {
    struct Case {
        int orientation;
        double step;
        int along;
        double expected;
    } cases[] = {
        {0, 0, 100, 127.5}, {0, 1, 100, 127},   {0, 1, 99, 126},      {0, 0, -50, 0},
        {0, 0, 400, 255},   {1, 0, 100, 127.5}, {1, 1, 100, 127},     {1, 0, -50, 0},
        {1, 1, 400, 255},   {0, 10, 100, 120},  {0, 0.5, 101, 128.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "orientation " << c.orientation << " step " << c.step
                                        << " along " << c.along);
        CGScale* s = Make(c.orientation, c.step);
        FiredEvents().clear();
        // The press is at another place than the release, so the result shows that the last
        // position counts. However far the pointer moves, there is one event, on release.
        Press(host, At(c.orientation, 50));
        Move(host, At(c.orientation, c.along), Qt::LeftButton);
        EXPECT_TRUE(FiredEvents().empty()) << "no event before the release";
        Release(host, At(c.orientation, c.along));
        EXPECT_DOUBLE_EQ(Value(s), c.expected);
        EXPECT_EQ(FiredEvents(), std::vector<std::string>{"5/1"});
        // The scales share one place in the root, so each must go before the next is created.
        delete s;
    }
}

TEST_F(ScaleInputTest, ThumbFollowsTheValueWithTheMaximumAtTheTopWhenVertical) {
    CGScale* h = Make(0, 1);
    h->SetDoubleValue(255);
    EXPECT_EQ(h->ValueToOffset(0), 11);
    EXPECT_EQ(h->ValueToOffset(255), 211);
    // The offsets count from the gadget's own edge and the gadget is at x = 10. The new value must
    // be drawn before the back buffer is read, here five pixels left of the thumb's centre.
    h->Redraw();
    // The thumb's centre line at x = 10 + 211 is grey between the halves.
    EXPECT_EQ(BackPixel(10 + 211 - 5, 20), 0xC0C0C0u);
    delete h;
    CGScale* v = Make(1, 1);
    EXPECT_EQ(v->ValueToOffset(255), 11);
    EXPECT_EQ(v->ValueToOffset(0), 211);
    delete v;
}

// The thumb needs 22 pixels along the scale, so a height of 21 has none and 22 has one. It also
// needs at least 5 pixels across, and a range that is not empty.
TEST_F(ScaleTest, TooSmallOrDegenerateScalesDrawNoThumbAndIgnoreThePointer) {
    struct Case {
        int orientation, w, h;
        double minimum, maximum;
        bool thumb;
    } cases[] = {
        {1, 20, 21, 0, 255, false}, {1, 20, 22, 0, 255, true},  {1, 4, 100, 0, 255, false},
        {0, 21, 20, 0, 255, false}, {0, 100, 4, 0, 255, false}, {0, 100, 20, 5, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.w << "x" << c.h << " " << c.minimum << ".." << c.maximum);
        // Without a parent or window the scale can still draw into the recording context, where
        // its calls are examined one by one.
        CGScale s(nullptr, 5, GS_ACTIVE, 0, 0, c.w, c.h, c.orientation, c.minimum, c.maximum, 1, 5);
        kq::CRecordingDC dc;
        s.Draw(&dc);
        bool thumb = false;
        for (const kq::DrawCall& call : dc.Calls())
            if (call.op == "FillRect" && (call.brush.lbColor & 0xFFFFFF) == 0xC0C0C0) thumb = true;
        EXPECT_EQ(thumb, c.thumb);
        // A scale that is too small fills its background and draws nothing else. The case with
        // equal limits is large enough, so it is left out of this check although it has no thumb
        // either.
        if (c.w < 5 || c.h < 5 || (c.orientation ? c.h <= 21 : c.w < 22)) {
            ASSERT_EQ(dc.Calls().size(), 1u);
            EXPECT_EQ(dc.Calls()[0].op, "FillSolidRect");
        }
    }
    // A scale of 22 pixels has no travel: a click keeps the value and fires
    // nothing.
    CGScale* s = new CGScale(root, 5, GS_ACTIVE, 10, 10, 22, 20, 0, 0, 255, 1, 7);
    ListenTo(s);
    Paint();
    FiredEvents().clear();
    Press(host, CPoint(15, 15));
    Release(host, CPoint(15, 15));
    double v = 0;
    s->GetDoubleValue(v);
    EXPECT_EQ(v, 7);
    EXPECT_TRUE(FiredEvents().empty());
}

TEST_F(ScaleTest, IntValueTruncatesTowardZero) {
    CGScale s(nullptr, 5, GS_ACTIVE, 0, 0, 100, 20, 0, -255, 255, 1, 0);
    // -3.7 gives -3, where rounding down would give -4. SetDoubleValue does not hold 1e300 to the
    // scale's maximum of 255, so the conversion to int has to stop at INT_MAX; the plain cast
    // would be undefined.
    for (auto [set, expected] : {std::pair{127.9, 127}, {-0.5, 0}, {-3.7, -3}, {1e300, INT_MAX}}) {
        s.SetDoubleValue(set);
        int v = 1;
        EXPECT_EQ(s.GetIntValue(v), 0);
        EXPECT_EQ(v, expected) << set;
    }
}

namespace {

// A panel at (10, 10), 100 x 120, in a plain group, with a right-hand
// spreader 5 pixels wide on its right edge, widths 40 to 180.
class SpreaderTest : public ScaleTest {
protected:
    // The spreader's x of 95 is relative to the panel, which puts it at 105 to 110 in the window;
    // the grip at x = 107 lies on it. Events from building and painting are cleared so that tests
    // see only their own.
    void SetUp() override {
        ScaleTest::SetUp();
        outer = Panel(0x02404040);
        panel = new CGGroup(outer, 3, GS_ACTIVE, 10, 10, 100, 120, 0, 1, 0x02808080);
        spreader = new CGRightSpreader(panel, 4, GS_ACTIVE, 95, 0, 5, 120, 1, 40, 180);
        ListenTo(spreader);
        Paint();
        FiredEvents().clear();
    }
    // A deep copy, so a picture taken before a drag does not change with later drawing.
    QImage Window() { return Surface(host).copy(); }

    CGGroup* outer = nullptr;
    CGGroup* panel = nullptr;
    CGRightSpreader* spreader = nullptr;
    const CPoint grip{107, 50};
};

} // namespace

// The new width is 100 + dx held between 40 and 180: -40 gives 60, 30 gives 130, and -500 and 500
// give the two limits. Only the right edge moves.
TEST_F(SpreaderTest, ReleaseResizesTheParentWithinItsLimits) {
    struct Case {
        int dx;
        int width;
    } cases[] = {{-40, 60}, {30, 130}, {-500, 40}, {500, 180}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        // The case before left the panel at another width, so panel and spreader are put back and
        // painted; otherwise the grip would miss the spreader.
        panel->SetRect(10, 10, 110, 130);
        spreader->MoveTo(95, 0);
        Paint();
        FiredEvents().clear();
        Press(host, grip);
        Move(host, grip + CPoint(c.dx, 5), Qt::LeftButton);
        Release(host, grip + CPoint(c.dx, 5));
        EXPECT_EQ(panel->GetRect(), CRect(10, 10, 10 + c.width, 130));
        EXPECT_EQ(FiredEvents(), std::vector<std::string>{"4/2"});
    }
}

TEST_F(SpreaderTest, ReleaseAtTheStartXChangesNothingAndLeavesNoOutline) {
    QImage before = Window();
    Press(host, grip);
    EXPECT_EQ(WindowPixel(grip.x, grip.y), 0xB4B4E0u) << "pressed face";
    Move(host, grip + CPoint(-30, 0), Qt::LeftButton);
    // The outline's right edge runs at the new right edge, XORed on the window.
    int changed = 0;
    // The outline is drawn on the window only, so comparing with the back buffer finds it.
    // Dragging 30 to the left gives a width of 70, whose last column is 10 + 70 - 1 = 79.
    for (int y = 20; y < 120; ++y)
        if (WindowPixel(10 + 70 - 1, y) != BackPixel(10 + 70 - 1, y)) ++changed;
    EXPECT_GT(changed, 10);
    // The pointer returns to the starting x at a different y. Only x counts, so the width stays
    // the same and no event fires.
    Move(host, grip + CPoint(0, 20), Qt::LeftButton);
    Release(host, grip + CPoint(0, 20));
    EXPECT_EQ(panel->GetRect(), CRect(10, 10, 110, 130));
    EXPECT_TRUE(FiredEvents().empty());
    EXPECT_TRUE(Window() == before) << "outline drawn twice leaves the window as it was";
}

TEST_F(SpreaderTest, InertSpreaderKeepsTheArrowAndIgnoresTheMouse) {
    CursorAt(grip);
    Move(host, grip);
    EXPECT_EQ(kq::SystemCursorId(::GetCursor()), 32644u) << "west-east sizing arrow";
    Move(host, CPoint(200, 140));
    EXPECT_EQ(kq::SystemCursorId(::GetCursor()), 32512u);

    // An empty range makes the spreader inert: it turns grey, shows the ordinary arrow and lets a
    // full drag pass without resizing the panel.
    spreader->SetIntRange(0, 0);
    spreader->Redraw();
    EXPECT_EQ(BackPixel(grip.x, grip.y), 0xC0C0C0u) << "grey face";
    Move(host, grip);
    EXPECT_EQ(kq::SystemCursorId(::GetCursor()), 32512u);
    Press(host, grip);
    Move(host, grip + CPoint(-30, 0), Qt::LeftButton);
    Release(host, grip + CPoint(-30, 0));
    EXPECT_EQ(panel->GetRect(), CRect(10, 10, 110, 130));
    EXPECT_TRUE(FiredEvents().empty());
}
