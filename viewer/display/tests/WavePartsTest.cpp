// The parts of a Graph window pane: the trend graph's zones, drops, zoom
// limit, notifications and refresh from the pane record; the control
// strip's widths (dragged with real mouse input) and refresh; the alarm
// strip, the channel box; the tool bar area, button strip and pane
// container.
#include "GViewerToolbar.h"
#include "GWaveParts.h"

#include "ModelFixture.h"
#include "GraphPartsFixture.h"

#include "GGraphCursor.h"
#include "GGraphData.h"
#include "GKQChannelDispSetting.h"
#include "GLeftComboYAxis.h"
#include "GMarkManager.h"
#include "GTrendAxis.h"
#include "GTrip.h"

#include "gadget/GCheckButton.h"
#include "gadget/GHelpers.h"
#include "gadget/GKqScrollBar.h"
#include "gadget/GLabel.h"
#include "gadget/GScale.h"
#include "gadget/GSpreader.h"

#include "platform/Print.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace gtest_gadget;

namespace {

// A trend pane as the parts see it: of the pane's kind, bound to one record
// of the current group, laying out its control strip and trend graph side by
// side.
class TestPane : public CGGroup, public CGPaneRecordSource {
    GADGET_CLASS_WITH_RECORD(g_waveRecord)
public:
    TestPane(CGCore* parent, int index, int x, int y, int width, int height)
        : CGGroup(parent, 0, GS_ACTIVE, x, y, width, height, 1, 1, 0x02999999), m_index(index) {}
    int GetPaneIndex() const override { return m_index; }
    // The strip is arranged before its width is read for the graph's position, because arranging
    // is what brings that width within its limits. A hidden strip takes no room and the graph
    // starts at the 1-pixel border.
    void ArrangeChildren() override {
        int x = 1;
        if (strip && (strip->GetState() & GS_VISIBLE)) {
            strip->SetPositionAndSize(x, 1, strip->GetWidth(), GetHeight() - 2);
            strip->ArrangeTree();
            x += strip->GetWidth();
        }
        if (graph) {
            graph->SetPositionAndSize(x, 1, GetWidth() - 1 - x, GetHeight() - 2);
            graph->ArrangeTree();
        }
    }
    void ArrangeTree() override { ArrangeChildren(); }

    CGKQWaveControl* strip = nullptr;
    CGKQWaveform* graph = nullptr;

private:
    int m_index;
};

// The pieces of one pane, made as the Graph window's builder makes them.
struct Pane {
    // Holds plain pointers and owns nothing. The gadgets belong to the tree under the pane, so
    // once pane->Release() has been called none of the pointers may be used.
    TestPane* pane = nullptr;
    CGKQWaveControl* strip = nullptr;
    CGRightSpreader* handle = nullptr;
    CGScale* gridScale = nullptr;
    CGScale* backgroundScale = nullptr;
    CGAxisStocker* stocker = nullptr;
    CGChannelBox* checkBox = nullptr;
    CGKqAxisBox* box = nullptr;
    std::vector<CGAxisButton*> buttons;
    std::vector<CGCheckButton*> checks;
    CGKQWaveform* graph = nullptr;
    CGGraphScreen* screen = nullptr;
    CGTrendAxis* time = nullptr;
    CGGraphCursor* cursor = nullptr;
    CGMarkManager* marks = nullptr;
    CGTripManager* trips = nullptr;
    std::vector<CGYAxis*> axes;
};

class WavePartsTest : public StandardFixture {
protected:
    CSize HostSize() const override { return CSize(1000, 700); }
    // The window's root is a child of a document opened on a file of four
    // channels in two scan groups, as a window root is.
    CGRoot* MakeRoot() override {
        // The document comes before the root because it is the root's parent. If the file cannot
        // be opened there is no root, and nullptr is returned.
        const std::string path =
            modeltest::Write(modeltest::ChannelsFile(4, 50, 2), "waveparts.kqd");
        document = modeltest::Open(path);
        if (!document) return nullptr;
        return new CGRoot(document.get(), 1, GS_ACTIVE, 1, 0x02404040, &host, TRUE);
    }
    // The base fixture takes the root down first; the document is that root's parent and has to
    // outlive it.
    void TearDown() override {
        StandardFixture::TearDown();
        document.reset();
    }

    // Points into the current group's own data, so a test changes the document by writing through
    // it. The parts take up such a change when they are notified.
    LONG* Record(int pane) { return document->CurrentGroup()->Pane(pane); }
    CGKQChannelDispSetting* Slot(int slot) { return document->CurrentGroup()->SlotAt(slot); }

    // The control strip with `buttons` axis buttons and channel checks of
    // the given widths (when given) in a pane at (x, y).
    Pane MakePane(int index, int x, int y, int width, int height, int axisCount = 32,
                  const std::vector<int>& buttonWidths = {}) {
        Pane p;
        p.pane = new TestPane(root, index, x, y, width, height);
        p.strip = new CGKQWaveControl(p.pane, 0, GS_ACTIVE, 0, 0, 100, 0);
        p.handle = new CGRightSpreader(p.strip, 0, GS_ACTIVE, 0, 0, 5, 0, 1, 0, 100);
        p.gridScale = new CGScale(p.strip, 1239, GS_ACTIVE, 0, 0, 10, 0, 1, 0, 255, 1, 128);
        p.backgroundScale = new CGScale(p.strip, 1240, GS_ACTIVE, 0, 0, 10, 0, 1, 0, 255, 1, 96);
        p.stocker = new CGAxisStocker(p.strip, 0, GS_ACTIVE, 0, 0, 0, 0, 0, 14);
        auto* view = new CGAxisScreen(p.stocker, 0, GS_ACTIVE);
        auto* bar = new CGKqHScrollBar(p.stocker, 0, GS_ACTIVE, 0, 0, 0, 0, 14);
        bar->CreateArrowsAndThumb(1);
        p.checkBox = new CGChannelBox(view, 1231, GS_ACTIVE, 0, 0, 0, 12);
        p.checkBox->SetSpacing(2, 4, 1, 4, 2);
        p.box = new CGKqAxisBox(view, 1230, GS_ACTIVE, 0, 0, 10, 10, 2, 4, 4, 7, 7);
        const size_t count = buttonWidths.empty() ? 32 : buttonWidths.size();
        // Button j and check j belong to the same channel position of the pane, as do axis j and
        // its trips further down, so the order of creation is what ties them together.
        for (size_t j = 0; j < count; ++j) {
            const int w = buttonWidths.empty() ? 7 : buttonWidths[j];
            p.buttons.push_back(new CGAxisButton(p.box, 0, GS_ACTIVE, 0, 0, w, 0, 0x02FFFFFF));
            p.checks.push_back(
                new CGCheckButton(p.checkBox, 0, GS_ACTIVE, 0, 0, 7, 0, 1, 0x02FFFF00));
        }
        p.strip->SetAxisStocker(p.stocker);
        p.strip->SetGridScale(p.gridScale);
        p.strip->SetBackgroundScale(p.backgroundScale);
        p.strip->SetHandle(p.handle);

        const int samples = Record(index)[pane::kDataCount];
        p.graph = new CGKQWaveform(p.pane, 0, GS_ACTIVE, 0, 0, 0, 0, 0, 14, 14, samples);
        p.screen = new CGGraphScreen(p.graph, 0, GS_ACTIVE, 0x808080, 0x606060, samples);
        auto* timeBar = new CGKqHScrollBar(p.graph, 0, GS_ACTIVE, 10, 200, 200, 14, 10);
        timeBar->CreateArrowsAndThumb(1);
        p.marks = new CGMarkManager(p.graph, 0, GS_ACTIVE, 1, 1, 100, 40);
        p.trips = new CGTripManager(p.graph, 0, GS_ACTIVE, 0, 1, 60, 20, 1);
        // Made before the loop below, since the graph data and the alarm strips are given this
        // axis when they are constructed.
        p.time = new CGTrendAxis(p.graph, 0, GS_ACTIVE, 0, 0, 0, 0, 0x02FFFFFF, 151, 152);
        p.cursor = new CGGraphCursor(p.screen, 0, GS_ACTIVE);
        auto* alarms = new CGAlarmGroupManager(p.screen, 0, GS_ACTIVE);
        for (int j = 0; j < axisCount; ++j) {
            auto* axis = new CGLeftComboYAxis(p.graph, 0, 0, 50, 50 * j + 30, 5, 50, 0x02C0C0C0);
            p.axes.push_back(axis);
            // Two trips are made per axis, so trip n of the manager belongs to axis n / 2: trips 0
            // and 1 to the first axis, 2 and 3 to the second.
            new CGRightTrip(p.trips, 0, 0, axis, 0x020000FF, 14, 0);
            new CGRightTrip(p.trips, 0, 0, axis, 0x02FFFF00, 14, 0);
            new CGGraphData(p.screen, 0, 0, 1, p.time, axis, nullptr, 0x02C0C0C0);
            auto* group = new CGAlarmGroup(alarms, 0, GS_ACTIVE);
            for (int level = 0; level < 2; ++level)
                new CGKQVWAlarm(group, 0, GS_ACTIVE, 0, 0, 100, 4, 0x02C0C0C0, p.time, nullptr,
                                level);
        }
        p.box->SetGraph(p.graph);
        // The test pane lays out only what these two members name, so they are filled in just
        // before the first arranging.
        p.pane->strip = p.strip;
        p.pane->graph = p.graph;
        p.pane->ArrangeTree();
        return p;
    }

    std::unique_ptr<CGKQDocument> document;
};

int Checked(CGCheckButton* check) {
    // Starts at a value no check box has, so a call that writes nothing does not pass for an
    // unchecked box.
    int value = -1;
    check->GetCheck(value);
    return value;
}

// ---- Control strip --------------------------------------------------------------------------

TEST_F(WavePartsTest, StripWidthIsLimitedByItsNaturalWidth) {
    // Natural width = axis box + grid scale (10) + handle (5); the box is
    // 4 + the buttons and 2-pixel gaps + 4 wide.
    struct Case {
        std::vector<int> buttons;
        int width;
        int expected;
        DWORD handleState;
    };
    const std::vector<int> two = {7, 8}; // box 25, natural 40
    const std::vector<int> nine(9, 9);   // box 105, natural 120
    const std::vector<int> wide(32, 10); // box 390, natural 405
    // A strip with a natural width of 40 keeps it whatever is asked, and its handle is visible but
    // not enabled. Wider ones move between 54 and the smaller of 309 and their natural width: nine
    // buttons asked for 200 get 120, thirty-two asked for 400 get 309.
    const Case cases[] = {
        {two, 100, 40, GS_VISIBLE}, {two, 10, 40, GS_VISIBLE},   {nine, 200, 120, GS_ACTIVE},
        {nine, 20, 54, GS_ACTIVE},  {wide, 400, 309, GS_ACTIVE}, {wide, 150, 150, GS_ACTIVE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.buttons.size() << " buttons, width " << c.width);
        Pane p = MakePane(0, 10, 10, 700, 300, 2, c.buttons);
        p.strip->SetWidth(c.width);
        p.pane->ArrangeTree();
        EXPECT_EQ(p.strip->GetWidth(), c.expected);
        EXPECT_EQ(p.handle->GetState(), c.handleState);
        // The parts fill the strip: the handle at its right edge.
        EXPECT_EQ(p.handle->GetRect().right, c.expected);
        // The strip is 298 high, the pane's 300 less a border pixel at each end, and the two
        // scales share that height equally.
        EXPECT_EQ(p.gridScale->GetRect(), CRect(0, 0, 10, 149));
        EXPECT_EQ(p.backgroundScale->GetRect(), CRect(0, 149, 10, 298));
        p.pane->Release();
    }
}

TEST_F(WavePartsTest, DraggingTheHandleKeepsTheStripWithinItsLimits) {
    // Each drag starts from a strip 200 wide. A move of 60 gives 260, while moves of 300 either
    // way run into the limits at 54 and 309.
    struct Case {
        std::vector<int> buttons;
        int dx;
        int expected;
    } cases[] = {
        {std::vector<int>(32, 10), -300, 54},
        {std::vector<int>(32, 10), 300, 309},
        {std::vector<int>(32, 10), 60, 260},
        // A strip narrower than 55 keeps its natural width: the handle is
        // shown but not enabled.
        {{7, 8}, 100, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        Pane p = MakePane(0, 20, 20, 800, 300, 2, c.buttons);
        p.strip->SetWidth(200);
        p.pane->ArrangeTree();
        root->DrawTree(root->GetBackContext());
        Paint();
        CRect handle;
        p.handle->GetRectInRoot(handle);
        const CPoint grip(handle.left + 2, handle.CenterPoint().y);
        Press(host, grip);
        // The pointer goes halfway first. The final width must follow the distance from the grip,
        // not the sum of the two moves, which would give 290 for a drag of 60.
        Move(host, grip + CPoint(c.dx / 2, 0), Qt::LeftButton);
        Move(host, grip + CPoint(c.dx, 0), Qt::LeftButton);
        Release(host, grip + CPoint(c.dx, 0));
        Pump();
        EXPECT_EQ(p.strip->GetWidth(), c.expected);
        p.pane->Release();
    }
}

TEST_F(WavePartsTest, StripRefreshTakesThePaneRecordAndChannels) {
    Pane p = MakePane(0, 10, 10, 900, 400);
    LONG* record = Record(0);
    ASSERT_EQ(record[pane::kCount], 2);
    CGKQChannelDispSetting* first = Slot(record[pane::kSlots]);
    CGKQChannelDispSetting* second = Slot(record[pane::kSlots + 1]);
    ASSERT_TRUE(first && second && first->GetChannel() && second->GetChannel());
    // The scales show one brightness, taken from the low byte of the colour: 0x80 with 0x33 added
    // in is 0xB3. The other bytes differ from it, so reading the wrong one would show.
    record[pane::kColour1] = 0x02808080 | 0x33;
    record[pane::kColour2] = 0x02404040;
    record[pane::kSelected] = 0;
    record[paneword::kCurtain] = 1;
    record[paneword::kStripWidth] = 150;
    first->SetShown(0);
    second->SetShown(1);
    // The zone is in percent from the bottom, while the button counts from the top: an upper end
    // of 70 puts its top at 0.30, and 70 - 20 makes it 0.50 high.
    second->SetZoneLower(20);
    second->SetZoneUpper(70);
    second->SetYAxis(1);
    // Position 2 names a slot outside the group: no channel there.
    record[pane::kSlots + 2] = -5;

    p.strip->OnNotify(4, document.get());

    double grid = 0, background = 0;
    p.gridScale->GetDoubleValue(grid);
    p.backgroundScale->GetDoubleValue(background);
    EXPECT_EQ(grid, 0xB3);
    EXPECT_EQ(background, 0x40);
    // Three states stand for three cases: a channel that is bound but not shown is visible only,
    // one that is shown is active, and a position without a channel is hidden. The check boxes
    // differ: a bound channel's check stays active so that it can be switched on.
    EXPECT_EQ(p.buttons[0]->GetState(), DWORD{GS_VISIBLE}) << "bound, not shown";
    EXPECT_EQ(p.buttons[1]->GetState(), DWORD{GS_ACTIVE});
    EXPECT_EQ(p.buttons[2]->GetState(), 0u);
    EXPECT_EQ(p.buttons[1]->GetForegroundColour(), second->GetColour());
    EXPECT_DOUBLE_EQ(p.buttons[1]->GetTopFraction(), 0.30);
    EXPECT_DOUBLE_EQ(p.buttons[1]->GetHeightFraction(), 0.50);
    EXPECT_NE(p.buttons[1]->GetPlacedObject(), nullptr) << "its axis is on the graph";
    EXPECT_EQ(p.buttons[0]->GetPlacedObject(), nullptr);
    CString help;
    p.buttons[1]->GetToolTipText(help);
    // The tool tip numbers slots from 1 and pads to two digits, so slot index 1 reads "W02".
    EXPECT_STREQ(help, ("W" + std::string(record[pane::kSlots + 1] < 9 ? "0" : "") +
                        std::to_string(record[pane::kSlots + 1] + 1))
                           .c_str());
    // The selection moves to the first active button from the stored one.
    EXPECT_EQ(record[pane::kSelected], 1);
    int value = -2;
    p.box->GetIntValue(value);
    EXPECT_EQ(value, 1);
    EXPECT_EQ(p.graph->GetSelectedAxis(), 1);
    EXPECT_EQ(p.checks[0]->GetState(), DWORD{GS_ACTIVE});
    EXPECT_EQ(Checked(p.checks[0]), 0);
    EXPECT_EQ(Checked(p.checks[1]), 1);
    EXPECT_EQ(p.checks[2]->GetState(), 0u);
    EXPECT_EQ(Checked(p.checks[2]), 0);
    EXPECT_EQ(p.strip->GetState(), DWORD{GS_ACTIVE});
    EXPECT_EQ(p.strip->GetWidth(), 150);

    // A closed curtain hides the strip; a negative stored width counts as
    // none, and the limits give the strip its width: with two buttons the
    // natural width, 24 + 10 + 5.
    record[paneword::kCurtain] = 0;
    record[paneword::kStripWidth] = -40;
    p.strip->OnNotify(4, document.get());
    // The refresh leaves the closed strip hidden with no width; it is the arranging that follows
    // which applies the limits and brings the width to 39.
    EXPECT_EQ(p.strip->GetState(), 0u);
    EXPECT_EQ(p.strip->GetWidth(), 0);
    p.strip->ArrangeTree();
    EXPECT_EQ(p.strip->GetWidth(), 39);
}

TEST_F(WavePartsTest, OnPaperTheStripHoldsOnlyItsAxisSelector) {
    Pane p = MakePane(0, 10, 10, 900, 400, 2);
    p.strip->SetPrintRect(0, 0, 200, 300);
    p.strip->ArrangePrintTree(2);
    // The stocker starts in the corner and takes the full print height. The scales and the handle,
    // which are there to be operated, get an empty print rectangle.
    EXPECT_EQ(p.stocker->GetPrintRect().TopLeft(), CPoint(0, 0));
    EXPECT_EQ(p.stocker->GetPrintHeight(), 300);
    EXPECT_GT(p.stocker->GetPrintWidth(), 0);
    for (CGPrimitive* part :
         {static_cast<CGPrimitive*>(p.gridScale), static_cast<CGPrimitive*>(p.backgroundScale),
          static_cast<CGPrimitive*>(p.handle)})
        EXPECT_TRUE(part->GetPrintRect().IsRectEmpty());
}

TEST_F(WavePartsTest, JapaneseBuildUsesSmallerFontAndMarkStrip) {
    EXPECT_EQ(GraphFontHeight(), 14);
    EXPECT_EQ(GraphMarkStripHeight(), 40);
    // The flavour changes while the program runs, so both measures have to be looked up at each
    // call and cannot be kept from an earlier one.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    EXPECT_EQ(GraphFontHeight(), 12);
    EXPECT_EQ(GraphMarkStripHeight(), 35);
}

// ---- Trend graph ----------------------------------------------------------------------------

TEST_F(WavePartsTest, ZoneCodesSetTheValueAxesStates) {
    Pane p = MakePane(0, 10, 10, 900, 400, 4);
    // Buttons: active, active, shown but not enabled, hidden; axes 0, 2 and
    // 3 on the graph; axis 1 selected.
    const DWORD buttonStates[] = {GS_ACTIVE, GS_ACTIVE, GS_VISIBLE, 0};
    // Axis 1 is selected and has an active button but is not on the graph. That separates the
    // modes that look at what is on the graph from those that go by the selection.
    const int onGraph[] = {1, 0, 1, 1};
    for (int i = 0; i < 4; ++i) {
        p.buttons[i]->SetState(buttonStates[i]);
        p.axes[i]->SetOnGraph(onGraph[i]);
    }
    p.graph->SelectAxis(1);
    struct Case {
        // PZ_MULTI activates axes that are on the graph and have an active button, which leaves
        // axis 0. PZ_AUTO shows those with an active button, on the graph or not. The other four
        // show just the selected axis, even though it is not on the graph, and none of these five
        // enables an axis.
        int code;
        std::vector<DWORD> states;
    } cases[] = {
        {PZ_MULTI, {GS_ACTIVE, 0, 0, 0}},  {PZ_AUTO, {GS_VISIBLE, GS_VISIBLE, 0, 0}},
        {PZ_USER, {0, GS_VISIBLE, 0, 0}},  {PZ_FULL, {0, GS_VISIBLE, 0, 0}},
        {PZ_SLIDE, {0, GS_VISIBLE, 0, 0}}, {PZ_EDIT, {0, GS_VISIBLE, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        p.graph->SetZone(c.code);
        EXPECT_EQ(p.graph->GetZoneMode(), c.code);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(p.axes[i]->GetState(), c.states[i]) << i;
    }
    // A code outside 1..6 leaves the axes as they are.
    for (CGYAxis* axis : p.axes)
        axis->SetState(GS_ACTIVE);
    p.graph->SetZone(9);
    EXPECT_EQ(p.graph->GetZoneMode(), 9);
    for (CGYAxis* axis : p.axes)
        EXPECT_EQ(axis->GetState(), DWORD{GS_ACTIVE});
}

TEST_F(WavePartsTest, DropsAreAcceptedOnlyWithinTheirPane) {
    Pane a = MakePane(0, 10, 10, 480, 300, 2);
    Pane b = MakePane(1, 500, 10, 480, 300, 2);
    // Two things must hold for a drop: the kinds must pair up, a button with the graph or a value
    // axis with the axis box, and both gadgets must stand in the same pane. Each refused case
    // breaks one of these, and a null source is refused too.
    struct Case {
        const char* what;
        CGPrimitive* target;
        CGPrimitive* source;
        BOOL accepted;
    } cases[] = {
        {"own button on the graph", a.graph, a.buttons[0], TRUE},
        {"other pane's button on the graph", a.graph, b.buttons[0], FALSE},
        {"a value axis on the graph", a.graph, a.axes[0], FALSE},
        {"own axis on the axis box", a.box, a.axes[1], TRUE},
        {"other pane's axis on the axis box", a.box, b.axes[1], FALSE},
        {"a button on the axis box", a.box, a.buttons[1], FALSE},
        {"nothing", a.box, nullptr, FALSE},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.target->CanAcceptDrop(c.source), c.accepted) << c.what;

    // Outside every pane nothing is accepted.
    auto* looseGraph = new CGWaveform(root, 0, GS_ACTIVE, 0, 0, 10, 10, 0, 14, 14, 0);
    EXPECT_FALSE(looseGraph->CanAcceptDrop(new CGAxisButton(root, 0, 0, 0, 0, 7, 7, 0)));
}

// The gadgets that heard of a drop, in order.
std::vector<CGPrimitive*>& DropTargets() {
    // The callback is a plain function with no access to the fixture, so the list is static. It
    // lasts beyond one test and has to be cleared before use.
    static std::vector<CGPrimitive*> targets;
    return targets;
}

void RecordDrop(CGPrimitive* gadget, int, void*) {
    DropTargets().push_back(gadget);
}

TEST_F(WavePartsTest, ValueAxisDraggedWithTheMouseDropsOnlyOnItsOwnPanesAxisBox) {
    Pane a = MakePane(0, 10, 10, 480, 400, 2);
    Pane b = MakePane(1, 500, 10, 480, 400, 2);
    for (Pane* p : {&a, &b}) {
        // The axis needs a range, the active state and the selection so that it is laid out and
        // can take the mouse. Both panes are set up alike, and both boxes report drops, so a drop
        // landing in the wrong pane would be noticed.
        p->axes[0]->SetDoubleRange(-10, 10);
        p->axes[0]->SetState(GS_ACTIVE);
        p->graph->SelectAxis(0);
        p->pane->ArrangeTree();
        p->box->AddCallback(GEV_DROPPED, RecordDrop, 0, nullptr);
    }
    Paint();
    DropTargets().clear();
    struct Case {
        const char* what;
        Pane* pane;
        std::vector<CGPrimitive*> dropped;
    } cases[] = {
        {"the other pane's axis box", &b, {}},
        {"its own axis box", &a, {a.box}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DropTargets().clear();
        CRect axis, box, well;
        a.axes[0]->GetRectInRoot(axis);
        c.pane->box->GetRectInRoot(box);
        // The box holds 32 buttons and can be wider than the well it scrolls in. The middle of its
        // full rectangle might be hidden, and the release would then miss it.
        c.pane->stocker->GetRectInRoot(well);
        // The part of the box its scrolled well shows.
        box.IntersectRect(box, well);
        ASSERT_FALSE(axis.IsRectEmpty());
        ASSERT_FALSE(box.IsRectEmpty());
        const CPoint from(axis.right - 2, axis.CenterPoint().y);
        const CPoint to = box.CenterPoint();
        Press(host, from);
        // A short move first takes the pointer away from the press point, then a second one
        // carries the axis to the target.
        Move(host, from + CPoint(20, 0), Qt::LeftButton);
        Move(host, to, Qt::LeftButton);
        Release(host, to);
        Pump();
        EXPECT_EQ(DropTargets(), c.dropped);
        // An accepted drop also leaves the dragged gadget recorded globally. It is cleared after
        // each case so that the next one does not find the old entry.
        EXPECT_EQ(GetDroppedGadget() == a.axes[0], !c.dropped.empty());
        SetDroppedGadget(nullptr);
    }
}

TEST_F(WavePartsTest, DocumentNotificationsStopAtTheTrendGraph) {
    Pane p = MakePane(0, 10, 10, 900, 400, 2);
    Log log;
    // One probe sits under the trend graph, one under a plain CGWaveform and one under the control
    // strip. The ids in the log tell which of them a code has reached.
    new Probe(p.graph, 77, GS_ACTIVE, 0, 0, 1, 1, &log);
    auto* base = new CGWaveform(root, 0, GS_ACTIVE, 0, 0, 10, 10, 0, 14, 14, 0);
    new Probe(base, 78, GS_ACTIVE, 0, 0, 1, 1, &log);
    new Probe(p.strip, 79, GS_ACTIVE, 0, 0, 1, 1, &log);
    struct Case {
        int code;
        // For the codes listed, the plain waveform's probe 78 hears nothing. The trend graph acts
        // on the first eight itself and hands the others to its children.
        Log reached;
    } cases[] = {
        {2, {}},
        {4, {}},
        {5, {}},
        {6, {}},
        {7, {}},
        {11, {}},
        {15, {}},
        {16, {}},
        {3, {"77:notify3"}},
        {8, {"77:notify8"}},
        {9, {"77:notify9"}},
        {14, {"77:notify14"}},
        {22, {"77:notify22"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        log.clear();
        p.graph->OnNotify(c.code, document.get());
        base->OnNotify(c.code, document.get());
        EXPECT_EQ(log, c.reached);
    }
    // The control strip keeps only code 4.
    log.clear();
    p.strip->OnNotify(4, document.get());
    p.strip->OnNotify(8, document.get());
    EXPECT_EQ(log, Log{"79:notify8"});
}

TEST_F(WavePartsTest, GraphRefreshTakesThePaneRecordAndChannels) {
    Pane p = MakePane(0, 10, 10, 900, 400);
    LONG* record = Record(0);
    CGKQChannelDispSetting* first = Slot(record[pane::kSlots]);
    ASSERT_TRUE(first && first->GetChannel());
    first->SetShown(1);
    first->SetTrip1Enable(1);
    first->SetTrip1Value(5.5);
    first->SetScaleLower(-3);
    first->SetScaleUpper(9);
    record[pane::kSelected] = 0;
    record[paneword::kShowAlarm] = 0;
    record[paneword::kZoom] = 5;
    // Slot 32 is outside the group, so position 1 must lose its axis and trips even though it held
    // a channel when the pane was made.
    record[pane::kSlots + 1] = 32; // no channel at position 1
    document->m_labelMode = 0;
    // Cursors are stored as times and have to be turned into sample indexes: 2 s after the start
    // at 0.1 s per sample is index 20. The second cursor stands for one that is not set and comes
    // out as -1.
    document->m_cursorA = {modeltest::kStartSeconds + 2, 0};
    document->m_cursorB = {0, -1};

    p.graph->OnNotify(4, document.get());

    CString text;
    p.axes[0]->GetText(text);
    EXPECT_STREQ(text, "CH00001");
    EXPECT_EQ(p.axes[0]->GetState(), DWORD{GS_ACTIVE});
    EXPECT_EQ(p.axes[0]->GetLow(), -3);
    EXPECT_EQ(p.axes[0]->GetHigh(), 9);
    EXPECT_EQ(p.axes[0]->GetForegroundColour(), first->GetColour());
    p.axes[0]->GetToolTipText(text);
    EXPECT_STREQ(text, "W01");
    EXPECT_EQ(p.axes[1]->GetState(), 0u);
    EXPECT_EQ(p.axes[1]->GetOnGraph(), 0);
    double trip = 0;
    p.trips->GetTrip(0)->GetDoubleValue(trip);
    EXPECT_EQ(trip, 5.5);
    EXPECT_EQ(p.trips->GetTrip(0)->GetState(), DWORD{GS_ACTIVE});
    p.trips->GetTrip(2)->GetDoubleValue(trip);
    EXPECT_EQ(trip, 22.0) << "trip 1 of a position without a channel";
    EXPECT_EQ(p.trips->GetTrip(2)->GetState(), 0u);
    EXPECT_EQ(p.screen->GetSampleCount(), record[pane::kDataCount]);
    EXPECT_EQ(p.cursor->GetCursorA(), 20) << "two seconds at 100 ms";
    EXPECT_EQ(p.cursor->GetCursorB(), -1);
    EXPECT_DOUBLE_EQ(p.time->GetSampleInterval(), 0.1);
    EXPECT_EQ(p.graph->GetZoom(), 5);
    EXPECT_EQ(p.screen->GetAlarmsShown(), 0);
    EXPECT_EQ(p.marks->GetGroupFilter(), document->m_currentGroup);

    // Label mode changes reach the captions; code 11 the alarm display.
    document->m_labelMode = 2;
    p.graph->OnNotify(7, document.get());
    CString label;
    first->GetLabel(2, label);
    p.axes[0]->GetText(text);
    EXPECT_STREQ(text, label);
    record[paneword::kShowAlarm] = 1;
    p.graph->OnNotify(11, document.get());
    EXPECT_EQ(p.screen->GetAlarmsShown(), 1);
    // Both bits of the time field are cleared before the new value goes in, so the rest of the
    // display format stays as it was. The value 0x20000 selects relative time.
    document->m_displayFormat = (document->m_displayFormat & ~0x30000u) | 0x20000;
    p.graph->OnNotify(16, document.get());
    EXPECT_EQ(p.time->GetRelative(), 1);
    // Code 2 brings over the sample count, and both the screen and the cursor must follow it, or
    // the cursor could stand on a sample the screen no longer has.
    record[pane::kDataCount] = 7;
    p.graph->OnNotify(2, document.get());
    EXPECT_EQ(p.screen->GetSampleCount(), 7);
    EXPECT_EQ(p.cursor->GetCursorSampleCount(), 7);
}

TEST_F(WavePartsTest, LargestZoomStepKeepsDayLinesBefore2038) {
    // Ordered from the coarsest step to the finest, so the first step that fits is the largest.
    static const int kSteps[] = {1000, 500, 200, 100, 50, 20, 10, 5, 2, 1, -2, -5, -10, -20};
    Pane p = MakePane(0, 10, 10, 900, 400, 1);
    p.time->SetSampleInterval(1.0);
    const time_t limit = CTime(2038, 1, 1, 0, 0, 0).GetTime();
    struct Case {
        const char* what;
        time_t start;
        int expected;
    } cases[] = {
        {"years before", CTime(2030, 6, 1, 0, 0, 0).GetTime(), 1000},
        {"twenty days before", limit - 20 * 86400, 1000},
        {"four days before", limit - 4 * 86400, 200},
        // Day lines are drawn at midnights: the first past the limit is
        // that of January 2.
        {"an hour before", limit - 3600, 100},
        {"already past", limit + 2 * 86400, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        p.time->SetStartTime(c.start, 0);
        p.time->SetZoom(-5);
        EXPECT_EQ(p.graph->GetMaxZoomStep(kSteps, 14), c.expected);
        EXPECT_EQ(p.time->GetZoom(), -5) << "the axis keeps its zoom";
    }
    // Without a time axis nothing limits the zoom.
    auto* bare = new CGWaveform(root, 0, GS_ACTIVE, 0, 0, 10, 10, 0, 14, 14, 0);
    // The answer is 1 in this case, not the largest step of the table.
    EXPECT_EQ(bare->GetMaxZoomStep(kSteps, 14), 1);
}

// ---- Alarm strip and channel box ----------------------------------------------------------------

TEST_F(WavePartsTest, AlarmStripReadsItsLevelOfTheAlarmByte) {
    AlarmChannel channel(10);
    // A level is a bit number within the low byte. 0x06 sets levels 1 and 2 of sample 1; 0x101
    // sets level 0 of sample 2, while its bit 8 lies outside the byte and must not count as a
    // level; 0x80 sets level 7. Samples not listed have no alarm.
    channel.alarms = {{1, 0x06}, {2, 0x101}, {3, 0x80}};
    struct Case {
        int level;
        long long index;
        bool on;
    } cases[] = {{1, 1, true},  {2, 1, true}, {0, 1, false}, {0, 2, true},
                 {8, 2, false}, {7, 3, true}, {0, 4, false}};
    for (const Case& c : cases) {
        // Made on the stack without a parent or a time axis: reading the alarm byte needs only the
        // channel and the level.
        CGKQVWAlarm strip(nullptr, 0, 0, 0, 0, 10, 4, 0, nullptr, &channel, c.level);
        EXPECT_EQ(strip.IsAlarmOn(c.index) != 0, c.on) << c.level << "@" << c.index;
    }
    EXPECT_STREQ(
        CGKQVWAlarm(nullptr, 0, 0, 0, 0, 1, 1, 0, nullptr, nullptr, 0).GetClassRecord()->name,
        "CGKQVWAlarm");
}

TEST_F(WavePartsTest, ChannelBoxIsAsWideAsItsVisibleChecks) {
    auto* box = new CGChannelBox(root, 1231, GS_ACTIVE, 0, 0, 300, 12);
    box->SetSpacing(2, 4, 1, 4, 2);
    for (int i = 0; i < 4; ++i)
        new CGCheckButton(box, 0, i == 2 ? DWORD{0} : DWORD{GS_ACTIVE}, 0, 0, 7, 0, 1, 0);
    box->ArrangeChildren();
    // Margins of 4 on both sides, three checks of 7 and two gaps of 2 make 33. The hidden third
    // check takes neither its width nor a gap; with all four hidden just the margins are left.
    EXPECT_EQ(box->GetWidth(), 4 + 3 * 7 + 2 * 2 + 4);
    for (int i = 0; i < 4; ++i)
        static_cast<CGPrimitive*>(box->GetChild(i))->SetState(0);
    box->ArrangeChildren();
    EXPECT_EQ(box->GetWidth(), 8);
}

// ---- Tool bar area, button strip, pane container ------------------------------------------------

class ToolbarAreaTest : public StandardFixture {
protected:
    CSize HostSize() const override { return CSize(1100, 900); }
    // Builds the area without arranging it, so that each test can change states or sizes first.
    // The label carries the id kIntervalLabelId, the one means the area has of telling it from
    // other gadgets, as it is not handed over like the tool bar and the box.
    void MakeArea(int width) {
        area = new CGKqToolBarManager(root, 0, GS_ACTIVE, 10, 10, width, 20, 0, 1, 0x02F4FAFC);
        intervalBox = new CGGroup(area, 0, GS_ACTIVE, 0, 0, 65, 0, 0, 0, 0x02999999);
        label = new CGLabel(intervalBox, CGKqToolBarManager::kIntervalLabelId, GS_ACTIVE, 5, 1, 60,
                            18, 0, 0x02663300, 2, 0x025E5E5E, 14, 0, "");
        toolbar = new CGKQVWToolbar(area, 0, GS_ACTIVE, 0, 0, 0, 20, 0, 16, GTB_HORIZONTAL);
        screen = new CGToolbarScreen(toolbar, 0, GS_ACTIVE, 1);
        bar = new CGKQVWToolbarHScrollBar(toolbar, 0, GS_ACTIVE, 0, 0, 0, 0, 16);
        bar->CreateArrowsAndThumb(1);
        area->SetToolbar(toolbar);
        area->SetIntervalBox(intervalBox);
    }

    CGKqToolBarManager* area = nullptr;
    CGGroup* intervalBox = nullptr;
    CGLabel* label = nullptr;
    CGKQVWToolbar* toolbar = nullptr;
    CGToolbarScreen* screen = nullptr;
    CGKQVWToolbarHScrollBar* bar = nullptr;
};

TEST_F(ToolbarAreaTest, IntervalBoxSitsRightOfTheToolbarOrAtTheLeftWithoutIt) {
    MakeArea(300);
    area->ArrangeChildren();
    // The box keeps its width of 65 and ends 2 pixels before the right edge, so it starts at 298 -
    // 65 = 233, and the tool bar gets what is left of that.
    EXPECT_EQ(intervalBox->GetRect(), CRect(233, 1, 298, 21));
    EXPECT_EQ(toolbar->GetRect(), CRect(0, 1, 233, 21));
    toolbar->SetState(0);
    area->ArrangeChildren();
    EXPECT_EQ(intervalBox->GetRect(), CRect(0, 1, 65, 21));

    // On paper only the interval box is laid out, scaled, at the left.
    area->ArrangePrintChildren(3);
    // The sizes are scaled by 3, 65 to 195 and 20 to 60, but the top offset of 1 pixel is not,
    // which puts the bottom at 61.
    EXPECT_EQ(intervalBox->GetPrintRect(), CRect(0, 1, 195, 61));
}

TEST_F(ToolbarAreaTest, ButtonStripLeavesItsBottomTwoPixels) {
    MakeArea(300);
    toolbar->SetSize(200, 20);
    toolbar->ArrangeChildren();
    // The bar takes 32 pixels at the right, two arrows of 16, and the buttons get the other 168.
    // With the bar hidden they get the full width.
    EXPECT_EQ(bar->GetRect(), CRect(168, 0, 200, 18));
    EXPECT_EQ(screen->GetRect(), CRect(0, 0, 168, 18));
    bar->SetState(0);
    toolbar->ArrangeChildren();
    EXPECT_EQ(screen->GetRect(), CRect(0, 0, 200, 18));
}

TEST_F(ToolbarAreaTest, IntervalLabelShowsTheSampleInterval) {
    MakeArea(300);
    struct Case {
        int interval, multiplier;
        // Interval and multiplier are multiplied first, and the product in milliseconds picks the
        // unit: 60000 * 2 is 120000 ms, shown as 2min.
        const char* text;
    } cases[] = {{100, 1, "100msec"}, {1000, 1, "1sec"}, {60000, 2, "2min"}, {3600000, 1, "1hour"}};
    for (const Case& c : cases) {
        area->SetIntervalText(c.interval, c.multiplier);
        CString text;
        label->GetText(text);
        EXPECT_STREQ(text, c.text);
    }
    // An area without the label shows nothing and does not fail.
    auto* bare = new CGKqToolBarManager(root, 0, GS_ACTIVE, 0, 0, 100, 20, 0, 1, 0x02F4FAFC);
    bare->SetIntervalText(100, 1);
}

TEST_F(ToolbarAreaTest, AreaDrawsItsEdgesAndRecoloursTheButtonRow) {
    MakeArea(300);
    area->SetBackgroundColour(0x02EAE3DD);
    // The area hands its colour on to the button row inside the tool bar. The top byte is not part
    // of the visible colour and is masked off before comparing, here and for the pixels below.
    EXPECT_EQ(screen->GetBackgroundColour() & 0xFFFFFF, 0xEAE3DDu);
    area->ArrangeTree();
    Paint();
    COLORREF light, dark;
    MakeEdgeColours(0x02EAE3DD, light, dark);
    // Under the interval box (no background of its own) and in the gap at
    // the right end.
    for (int x : {10 + 234, 10 + 299}) {
        EXPECT_EQ(BackPixel(x, 10), light & 0xFFFFFF) << x;
        EXPECT_EQ(BackPixel(x, 10 + 18), dark & 0xFFFFFF) << x;
        EXPECT_EQ(BackPixel(x, 10 + 10), 0xEAE3DDu) << x;
    }
}

TEST_F(ToolbarAreaTest, ScrollBarIsFramedAndTheCornerBetweenTwoBarsIsBrightened) {
    // A strip with both bars shown; nothing is arranged, so the bars stay
    // where they are made.
    auto* strip = new CGKQVWToolbar(root, 0, GS_ACTIVE, 20, 20, 200, 60, 0, 16, 3);
    strip->SetBackgroundColour(0x02808080);
    // The vertical bar ends at y = 44 and the horizontal one at x = 184, which leaves a 16-pixel
    // square at the bottom right that neither covers. The strip itself has to paint it.
    auto* vertical = new CGVScrollBar(strip, 0, GS_ACTIVE, 184, 0, 16, 44, 16);
    auto* horizontal = new CGKQVWToolbarHScrollBar(strip, 0, GS_ACTIVE, 0, 44, 184, 16, 16);
    horizontal->SetBackgroundColour(0x02E1E6E8);
    ASSERT_TRUE(vertical && horizontal);
    Paint();
    COLORREF light, shadow, bright, brightLight, brightShadow;
    Get3DColours(0x02E1E6E8, light, shadow);
    EXPECT_EQ(BackPixel(20 + 50, 20 + 44), shadow & 0xFFFFFF) << "frame";
    EXPECT_EQ(BackPixel(20 + 50, 20 + 52), 0xE1E6E8u) << "inside";
    // The corner's edge colours are derived from the brightened colour, not from the strip's own,
    // so brightening comes first.
    BrightenColour(0x02808080, bright);
    Get3DColours(bright, brightLight, brightShadow);
    EXPECT_EQ(BackPixel(20 + 184, 20 + 44), brightLight & 0xFFFFFF) << "corner's light edge";
    EXPECT_EQ(BackPixel(20 + 199, 20 + 59), brightShadow & 0xFFFFFF) << "corner's dark edge";
    EXPECT_EQ(BackPixel(20 + 190, 20 + 50), bright & 0xFFFFFF) << "corner";
}

TEST_F(ToolbarAreaTest, ContainerPrefersWideCells) {
    auto* container =
        new CGGFifoController(root, 1232, GS_ACTIVE, 0, 0, 1000, 800, 1, 0x02F4FAFC, 0);
    struct Score {
        int columns, rows, score;
    } scores[] = {{4, 1, 242}, {3, 2, 325}, {2, 2, 492}, {1, 4, 268}};
    for (const Score& s : scores)
        EXPECT_EQ(container->ScoreCell(1000, 800, s.columns, s.rows), s.score) << s.columns;

    std::vector<CGGroup*> panes;
    for (int i = 0; i < 4; ++i)
        panes.push_back(new CGGroup(container, 0, GS_ACTIVE, 0, 0, 0, 0, 0, 1, 0x02999999));
    struct Case {
        int width, height;
        int columns, rows;
    } cases[] = {
        {1000, 800, 2, 2},
        // The framework's own score would stack these four in one column.
        {600, 800, 2, 2},
        {1000, 300, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        container->SetSize(c.width, c.height);
        container->ArrangeChildren();
        EXPECT_EQ(container->m_columns, c.columns);
        EXPECT_EQ(container->m_rows, c.rows);
    }
    // The qualified calls reach the base class's own scoring. It ranks one column of four above
    // two by two at 600 by 800, so the result for that size in the table depends on the
    // container's score.
    EXPECT_GT(container->CGFifoController::ScoreGrid(600, 800, 1, 4),
              container->CGFifoController::ScoreGrid(600, 800, 2, 2));
    container->SetSize(1000, 800);
    container->ArrangeChildren();
    // Panes fill the cells row by row: the fourth stands under the second, in the right-hand
    // column.
    EXPECT_EQ(panes[3]->GetRect().left, panes[1]->GetRect().left) << "two by two";
    EXPECT_GT(panes[3]->GetRect().top, panes[1]->GetRect().top);
    // Only visible and enabled panes count: two panes one above the other
    // (568 against 492 side by side).
    panes[3]->SetState(0);
    panes[2]->SetState(GS_VISIBLE);
    container->ArrangeChildren();
    EXPECT_EQ(container->m_columns, 1);
    EXPECT_EQ(container->m_rows, 2);
}

} // namespace
