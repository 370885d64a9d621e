// The drawn gadget: geometry, state over ancestors, drawing order and clips,
// callbacks, help texts, and the dispatch of mouse, keys, timers, focus and
// drops through the tree.
#include "GadgetTestUtil.h"

#include "platform/GdiRecording.h"

#include <QImage>
#include <gtest/gtest.h>

using namespace gtest_gadget;

// SetPositionAndSize takes a width and a height, while SetRect takes the right and bottom edges.
// MoveTo keeps the size, and SetWidth and SetHeight keep the top left corner.
TEST(Geometry, SettersAndRectRules) {
    CGPrimitive g(nullptr, 1, 3, 0, 0, 0, 0);
    g.SetPositionAndSize(10, 20, 30, 40);
    EXPECT_EQ(g.GetRect(), CRect(10, 20, 40, 60));
    g.MoveTo(1, 2);
    EXPECT_EQ(g.GetRect(), CRect(1, 2, 31, 42));
    EXPECT_EQ(g.SetWidth(5), 1);
    EXPECT_EQ(g.SetHeight(6), 1);
    EXPECT_EQ(g.GetRect(), CRect(1, 2, 6, 8));
    g.SetRect(5, 5, 10, 10);
    EXPECT_EQ(g.GetRect(), CRect(5, 5, 10, 10));
    // Shared edges count as inside. The second argument is a state the gadget must have: its state
    // 3 satisfies 3 but not 4.
    EXPECT_TRUE(g.IsWithinRect(CRect(5, 5, 10, 10), 3));
    EXPECT_FALSE(g.IsWithinRect(CRect(5, 5, 10, 10), 4));
    EXPECT_FALSE(g.IsWithinRect(CRect(6, 5, 10, 10), 3));
    EXPECT_FALSE(g.IsWithinRect(CRect(5, 5, 9, 10), 3));
}

// A rect is relative to the parent, so the origin in the root is the sum of the ancestors'
// positions without the gadget's own. For leaf that is (10,20), which moves its left edge from 40
// to 50.
TEST(Geometry, RootOriginAndVisibleRect) {
    CGPrimitive top(nullptr, 0, 3, 0, 0, 100, 100);
    CGPrimitive mid(&top, 1, 3, 10, 20, 50, 50);
    CGPrimitive leaf(&mid, 2, 3, 40, 5, 30, 10);
    CPoint origin;
    leaf.GetOriginInRoot(origin);
    EXPECT_EQ(origin, CPoint(10, 20));
    CRect r;
    leaf.GetRectInRoot(r);
    EXPECT_EQ(r, CRect(50, 25, 80, 35));
    leaf.GetVisibleRect(r);
    EXPECT_EQ(r, CRect(50, 25, 60, 35)) << "cut at the parent's right edge";
    // In the root, leaf now starts at x 70, beyond mid's right edge at 60, so nothing of it stays
    // visible.
    leaf.MoveTo(60, 5);
    leaf.GetVisibleRect(r);
    EXPECT_TRUE(r.IsRectEmpty());
}

TEST(State, EffectiveStateCombinesAncestorsAndCountsUseMasks) {
    CGPrimitive top(nullptr, 0, 3, 0, 0, 10, 10);
    CGPrimitive group(&top, 1, 1, 0, 0, 10, 10);
    CGPrimitive child(&group, 2, 3, 0, 0, 10, 10);
    // The effective state keeps only the bits that all ancestors share: top 3, group 1 and child 3
    // give 1. The child's own state alone would pass the check for 3 below.
    EXPECT_EQ(child.GetEffectiveState(), 1u);
    EXPECT_FALSE(child.HasEffectiveState(3));
    EXPECT_EQ(GetState(nullptr), 0u);

    CGPrimitive a(&top, 3, 3, 0, 0, 1, 1), b(&top, 4, 0, 0, 0, 1, 1), c(&top, 5, 3, 0, 0, 1, 1);
    EXPECT_EQ(top.CountActiveChildren(), 2); // group is 1, a and c 3, b 0
    EXPECT_EQ(top.CountChildrenInState(1), 3);
    // The index is zero-based and counts only siblings that have all bits of the mask: group with
    // state 1 and b with 0 are passed over, so a is 0 and c is 1.
    EXPECT_EQ(c.GetIndexOfKindInState(GRECORD(CGPrimitive), 3), 1);
    // A mask of 0 asks for no bits, so it filters nothing and the result equals the plain index of
    // the kind.
    EXPECT_EQ(c.GetIndexOfKindInState(GRECORD(CGPrimitive), 0),
              c.GetIndexOfKind(GRECORD(CGPrimitive)));
    EXPECT_EQ(top.FindNthChildOfKindInState(GRECORD(CGPrimitive), 3, 1), &c);
    EXPECT_EQ(top.CountChildrenOfKindInState(GRECORD(CGPrimitive), 2), 2);

    top.SetChildrenState(0);
    EXPECT_EQ(top.CountChildrenInState(1), 0);

    c.UnlinkSelf();
    EXPECT_EQ(c.GetIndexOfKindInState(GRECORD(CGPrimitive), 0), -1) << "unlinked: no position";
}

// Children are drawn from last to first, so that the first child ends up on top.
TEST(Drawing, LastChildFirstClippedToTheVisibleRectAndHiddenSubtreesSkipped) {
    Log log;
    Probe top(nullptr, 0, 3, 0, 0, 100, 100, &log);
    Probe first(&top, 1, 3, 0, 0, 50, 50, &log);
    Probe second(&top, 2, 3, 90, 90, 20, 20, &log);
    // The expression is 0, so this group is not visible. Its child has state 3 of its own, yet
    // neither of them may appear in the log.
    Probe hiddenGroup(&top, 3, 1 & ~1u, 0, 0, 10, 10, &log);
    Probe inHidden(&hiddenGroup, 4, 3, 0, 0, 10, 10, &log);
    kq::CRecordingDC dc;
    top.DrawTree(&dc);
    EXPECT_EQ(log, (Log{"0:draw", "2:draw", "1:draw"}));

    // second's drawing is clipped to the part inside its parent.
    second.m_fill = 0xFF;
    // Dropping the calls of the first walk means that the one fill expected below comes from the
    // second walk.
    dc.Clear();
    // Starting at a child does not lose the parent's clip: second reaches to 110, but its clip box
    // ends at top's edge of 100.
    second.DrawTree(&dc);
    auto fills = dc.CallsOf("FillSolidRect");
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_TRUE(fills[0].clipped);
    EXPECT_EQ(CRect(fills[0].clipBox), CRect(90, 90, 100, 100));
}

TEST(Drawing, OverlappingChildrenFirstChildOnTop) {
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc;
    ASSERT_TRUE(dc.AttachImage(&image));
    Probe top(nullptr, 0, 3, 0, 0, 40, 40);
    Probe first(&top, 1, 3, 0, 0, 20, 20);
    Probe second(&top, 2, 3, 10, 10, 20, 20);
    // The fill is a COLORREF with red in the low byte, while QImage::pixel has red in the high
    // one. That is why 0x0000FF here is read back as 0xFF0000 below.
    first.m_fill = 0x0000FF;  // red
    second.m_fill = 0xFF0000; // blue
    top.DrawTree(&dc);
    dc.DetachImage();
    // Both children cover (15,15), so this pixel shows the drawing order. Only second covers
    // (25,25).
    EXPECT_EQ(image.pixel(15, 15) & 0xFFFFFF, 0xFF0000u) << "red: the first child covers";
    EXPECT_EQ(image.pixel(25, 25) & 0xFFFFFF, 0x0000FFu);
}

namespace {
std::vector<std::string> g_calls;
// Writes "id/event", and adds "/value" only when the data pointer is not null. The data is read as
// an int, so a caller that registers this function with data must pass one.
void Record(CGPrimitive* g, int event, void* data) {
    std::string line = std::to_string(g->GetId()) + "/" + std::to_string(event);
    if (data) line += "/" + std::to_string(*static_cast<int*>(data));
    g_calls.push_back(line);
}
} // namespace

TEST(Callbacks, RegistrationOrderDataCopiesAndRelease) {
    // The list is global and has to be emptied before use, or calls recorded earlier would be
    // compared too.
    g_calls.clear();
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    // The gadget comes from the heap because Release hands it to the master's stock, from which it
    // is taken again below.
    auto* g = new CGPrimitive(&master, 4, 3, 0, 0, 1, 1);
    int data = 11;
    g->AddCallback(2, Record, sizeof data, &data);
    data = 22; // the record keeps its own copy
    // A size of 0 passes no data on, even though the pointer is not null: the handler gets null
    // and writes "4/2".
    g->AddCallback(2, Record, 0, &data);
    g->AddCallback(1, Record, sizeof data, &data);
    // The result says whether a callback was registered for the event. The record for event 1 must
    // not run here.
    EXPECT_TRUE(g->FireCallback(2));
    EXPECT_FALSE(g->FireCallback(5));
    EXPECT_EQ(g_calls, (std::vector<std::string>{"4/2/11", "4/2"}));

    g->Release();
    auto* again = static_cast<CGPrimitive*>(master.TakeFromStock(GRECORD(CGPrimitive), &master));
    // The stock returns the very same object, so callbacks left over from its earlier use would
    // still fire if Release did not clear them.
    ASSERT_EQ(again, g);
    EXPECT_FALSE(again->FireCallback(2)) << "callbacks were cleared by the release";
}

// The help text is split at the first line break only. What follows is the tool tip, with any
// further breaks kept, and without a break the tip is empty.
TEST(HelpText, StatusAndToolTipParts) {
    CGPrimitive g(nullptr, 0, 3, 0, 0, 1, 1);
    CString status, tip;
    g.GetStatusText(status);
    EXPECT_TRUE(status.IsEmpty());
    struct Case {
        const char* help;
        const char* status;
        const char* tip;
    } cases[] = {
        {"Only status", "Only status", ""},
        {"Status\nTip", "Status", "Tip"},
        {"S\nT1\nT2", "S", "T1\nT2"},
    };
    for (const Case& c : cases) {
        g.SetHelpText(c.help);
        g.GetStatusText(status);
        g.GetToolTipText(tip);
        EXPECT_EQ(status, c.status) << c.help;
        EXPECT_EQ(tip, c.tip) << c.help;
    }
}

namespace {
// top (0,0,100,100) with children a (10,10,40,40), disabled (50,10,80,40)
// and b (10,50,40,80), which has a child at (5,5,15,15) of its own.
struct DispatchTree {
    // The log is declared first because the probes take its address, and members are built in
    // order of declaration. For the same reason each parent stands before its children.
    Log log;
    Probe top{nullptr, 0, 3, 0, 0, 100, 100, &log};
    Probe a{&top, 1, 3, 10, 10, 30, 30, &log};
    Probe disabled{&top, 2, 1, 50, 10, 30, 30, &log};
    Probe b{&top, 3, 3, 10, 50, 30, 30, &log};
    Probe inner{&b, 4, 3, 5, 5, 10, 10, &log};
};
} // namespace

// A gadget logs an event before it passes it on to its captured child. A press captures the active
// child under the point, and drags and the release then follow that capture wherever the cursor
// is. In the last case b at (10,50) is logged with (17,57), and inner gets that point less b's
// position, (7,7).
TEST(Dispatch, PressesDragsAndReleases) {
    struct Case {
        const char* name;
        CPoint press;
        CPoint release;
        Log expected;
    } cases[] = {
        {"outside every child: nothing is captured",
         {95, 95},
         {15, 15},
         {"0:down@95,95", "0:drag@96,95", "0:up@15,15"}},
        {"a disabled child is not captured",
         {60, 20},
         {60, 20},
         {"0:down@60,20", "0:drag@61,20", "0:up@60,20"}},
        {"the captured child gets drags and the release anywhere",
         {20, 20},
         {99, 99},
         {"0:down@20,20", "1:down@20,20", "0:drag@21,20", "1:drag@21,20", "0:up@99,99",
          "1:up@99,99"}},
        {"each child gets the point in its parent's client coordinates",
         {17, 57},
         {17, 57},
         {"0:down@17,57", "3:down@17,57", "4:down@7,7", "0:drag@18,57", "3:drag@18,57",
          "4:drag@8,7", "0:up@17,57", "3:up@17,57", "4:up@7,7"}},
    };
    for (const Case& c : cases) {
        // A new tree for each case starts with an empty log and no capture.
        DispatchTree t;
        t.top.OnLButtonDown(0, c.press.x, c.press.y);
        t.top.OnMouseDrag(0, c.press.x + 1, c.press.y);
        t.top.OnLButtonUp(0, c.release.x, c.release.y);
        EXPECT_EQ(t.log, c.expected) << c.name;
        EXPECT_EQ(t.top.GetCaptured(), nullptr) << c.name;
    }
}

TEST(Dispatch, LeftCaptureIsClearedBeforeTheReleaseIsPassedOn) {
    struct Checker : Probe {
        using Probe::Probe;
        // A dummy address that is never dereferenced. It differs from the expected null, so the
        // check also fails if the release never reaches the child.
        CGPrimitive* seen = reinterpret_cast<CGPrimitive*>(1);
        void OnLButtonUp(UINT f, int x, int y) override {
            seen = PrimitiveParent(this)->GetCaptured();
        }
    };
    Probe top(nullptr, 0, 3, 0, 0, 100, 100);
    Checker child(&top, 1, 3, 0, 0, 10, 10);
    top.OnLButtonDown(0, 5, 5);
    EXPECT_EQ(top.GetCaptured(), &child);
    top.OnLButtonUp(0, 5, 5);
    EXPECT_EQ(child.seen, nullptr);

    // The right capture is cleared after the release.
    struct RightChecker : Probe {
        using Probe::Probe;
        // Starts as null, because this handler is expected to see the capture still set.
        CGPrimitive* seen = nullptr;
        void OnRButtonUp(UINT, int, int) override {
            seen = static_cast<CGPrimitive*>(GetParent())->GetRightCaptured();
        }
    };
    RightChecker right(&top, 2, 3, 20, 0, 10, 10);
    top.OnRButtonDown(0, 25, 5);
    top.OnRButtonUp(0, 25, 5);
    EXPECT_EQ(right.seen, &right);
    EXPECT_EQ(top.GetRightCaptured(), nullptr);
}

// Hovering needs only a visible child, so the disabled one is entered although a press would not
// capture it. A second move over the same child logs nothing, and a change logs the old child's
// leave before the new one's enter.
TEST(Dispatch, HoverEntersDisabledChildrenAndLeaves) {
    DispatchTree t;
    t.top.OnMouseHover(60, 20);
    t.top.OnMouseHover(61, 20);
    t.top.OnMouseHover(20, 20);
    // The parent logs its own leave first, then passes it to the hovered child and forgets that
    // child.
    t.top.OnMouseLeave(0, 0);
    EXPECT_EQ(t.log, (Log{"2:enter", "2:leave", "1:enter", "0:leave", "1:leave"}));
    EXPECT_EQ(t.top.GetHovered(), nullptr);
}

TEST(Dispatch, KeysTimersAndNotifications) {
    DispatchTree t;
    t.top.OnKeyDown(65, 1, 0);
    // Keys go from the first child to the last, the opposite of timers, and skip the child with
    // state 1.
    EXPECT_EQ(t.log, (Log{"0:key65", "1:key65", "3:key65", "4:key65"})) << "active children only";
    t.log.clear();
    t.top.OnTimer(7);
    EXPECT_EQ(t.log, (Log{"0:timer7", "3:timer7", "4:timer7", "2:timer7", "1:timer7"}))
        << "visible children, last to first";
    t.log.clear();
    // Nothing is captured at this point, so timer 1 stops at the top gadget.
    t.top.OnTimer(1);
    EXPECT_EQ(t.log, (Log{"0:timer1"})) << "the repeat timer goes to the captured child only";
    t.log.clear();
    // The excluded child b and its child inner get nothing, and top does not notify itself.
    t.top.NotifyChildrenExcept(&t.b, 9, nullptr);
    EXPECT_EQ(t.log, (Log{"2:notify9", "1:notify9"}));

    // With a captured child only it gets the keys.
    t.top.OnLButtonDown(0, 20, 20);
    t.log.clear();
    t.top.OnKeyDown(66, 1, 0);
    EXPECT_EQ(t.log, (Log{"0:key66", "1:key66"}));
}

// The focus calls return the id of the gadget they reach. The groups are active but not focusable,
// so they are only passed through on the way to their children.
TEST(Focus, NextMovesIntoTheParentsNextFocusableSibling) {
    Log log;
    Probe top(nullptr, 0, 3, 0, 0, 100, 100, &log);
    Probe group1(&top, 1, 3, 0, 0, 50, 50, &log);
    Probe a(&group1, 11, 3, 0, 0, 10, 10, &log);
    Probe b(&group1, 12, 3, 0, 0, 10, 10, &log);
    Probe group2(&top, 2, 3, 0, 0, 50, 50, &log);
    Probe c(&group2, 21, 1, 0, 0, 10, 10, &log);
    Probe d(&group2, 22, 3, 0, 0, 10, 10, &log);
    for (Probe* p : {&a, &b, &c, &d})
        p->m_focusable = true;
    EXPECT_EQ(b.FocusNext(), 22) << "past the last of group 1 into group 2, skipping disabled c";
    EXPECT_EQ(a.FocusNext(), 12);
    EXPECT_EQ(d.FocusPrevious(), 12) << "back from the first of group 2 into group 1";
    // From the top, the first and last focusable gadgets are found inside the groups: 11 in group
    // 1 and 22 in group 2.
    EXPECT_EQ(top.FocusFirst(), 11);
    EXPECT_EQ(top.FocusLast(), 22);
}

TEST(DragAndDrop, TargetIsTheDeepestGadgetThatAccepts) {
    struct Acceptor : Probe {
        using Probe::Probe;
        // Accepts a drop from any gadget except itself.
        BOOL CanAcceptDrop(CGPrimitive* source) override { return source != this; }
    };
    CGRoot root(nullptr, 0, 3, nullptr, FALSE);
    root.SetRect(0, 0, 100, 100);
    Acceptor panel(&root, 1, 3, 10, 10, 50, 50);
    Probe inside(&panel, 2, 3, 5, 5, 10, 10); // asks its parent
    Probe source(&root, 3, 3, 70, 70, 10, 10);
    // Points are in root coordinates. inside covers 15 to 25 there, so (15,15) hits its top left
    // corner, which counts as inside. At (40,40) only panel is hit.
    EXPECT_EQ(source.FindDropTargetAt(15, 15), &inside);
    EXPECT_EQ(source.FindDropTargetAt(40, 40), &panel);
    EXPECT_EQ(source.FindDropTargetAt(5, 5), nullptr) << "the root takes no drop";
}
