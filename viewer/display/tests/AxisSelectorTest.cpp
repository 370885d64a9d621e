// The axis selector: zone modes, the zone area beside the plot, zone edits
// with the mouse, and buttons dragged onto the graph.
#include "GraphPartsFixture.h"

#include "GAxisSelector.h"

#include <cmath>

using namespace gtest_gadget;

namespace {

// The high byte 2 is the PALETTERGB form; the low bytes are blue, green, red, so these are red,
// blue, green and yellow.
constexpr COLORREF kButtonColours[4] = {0x020000FF, 0x02FF0000, 0x0200FF00, 0x0200FFFF};

// Puts a selector of stocker, screen, box and buttons beside the fixture's graph and records the
// events they fire. Tests call BuildSelector first, and ArrangeAll again after each change that
// moves the plot or the zones, since rectangles and pixels are only brought up to date there.
class AxisSelectorTest : public GraphPartsFixture {
protected:
    CSize HostSize() const override { return CSize(800, 400); }

    // Without a graph the box has no plot to follow, which is enough for tests that look at
    // fractions alone. Button n gets the id 80 + n, the box 72; these ids lead the recorded event
    // strings.
    void BuildSelector(int buttons, bool withGraph = true) {
        if (withGraph) Build(1000);
        stocker = new CGAxisStocker(root, 70, GS_ACTIVE, 655, 10, 120, 320, 0, 16);
        auto* screen = new CGAxisScreen(stocker, 71, GS_ACTIVE);
        box = new CGAxisBox(screen, 72, GS_ACTIVE, 0, 0, 0, 0, 2, 4, 4, 7, 7);
        if (withGraph) box->SetGraph(graph);
        for (int i = 0; i < buttons; ++i)
            this->buttons.push_back(
                new CGAxisButton(box, 80 + i, GS_ACTIVE, 0, 0, 10, 10, kButtonColours[i % 4]));
        // Events are recorded as "id/event", so "72/1" is the box reporting a change. The graph
        // may be null here, hence the check.
        for (int event : {GEV_ZONE_CHANGED, GEV_DROPPED, GEV_CHANGED})
            for (CGPrimitive* g :
                 {static_cast<CGPrimitive*>(box), static_cast<CGPrimitive*>(graph)})
                if (g) g->AddCallback(event, RecordFired, 0, nullptr);
        for (CGAxisButton* b : this->buttons)
            b->AddCallback(GEV_ZONE_CHANGED, RecordFired, 0, nullptr);
        ArrangeAll();
    }
    // The graph comes first because the box takes its zone area from the plot's place. Events
    // fired by arranging and painting are dropped at the end, so a test sees only what its own
    // input causes.
    void ArrangeAll() {
        if (graph) graph->ArrangeTree();
        stocker->ArrangeTree();
        root->DrawTree(root->GetBackContext());
        Paint();
        FiredEvents().clear();
    }
    CRect ButtonRect(int n) {
        CRect r;
        buttons[n]->GetRectInRoot(r);
        return r;
    }
    void ExpectZone(int n, double top, double height) {
        SCOPED_TRACE(n);
        EXPECT_NEAR(buttons[n]->GetTopFraction(), top, 1e-9);
        EXPECT_NEAR(buttons[n]->GetHeightFraction(), height, 1e-9);
    }

    CGAxisStocker* stocker = nullptr;
    CGAxisBox* box = nullptr;
    std::vector<CGAxisButton*> buttons;
};

TEST_F(AxisSelectorTest, ZoneModes) {
    BuildSelector(20, false);
    // Cascade of 20: steps of 0.3 / 19, each zone 0.7 high.
    box->SetZoneMode(GZM_SLIDE);
    for (int k : {0, 1, 19})
        ExpectZone(k, k * 0.3 / 19, 0.7);
    // Four active buttons (0, 2, 5, 7); the others take the full height.
    for (int i = 0; i < 20; ++i)
        buttons[i]->SetState(i == 0 || i == 2 || i == 5 || i == 7 ? GS_ACTIVE : GS_VISIBLE);
    box->SetZoneMode(GZM_SLIDE);
    // Only active buttons count: 0, 2, 5 and 7 are places 0 to 3, each 0.025 lower than the one
    // before. The last offset, 3 * 0.025 = 0.075, comes off the height and leaves 0.925.
    ExpectZone(0, 0, 0.925);
    ExpectZone(2, 0.025, 0.925);
    ExpectZone(7, 0.075, 0.925);
    ExpectZone(1, 0, 1);
    box->SetZoneMode(GZM_DIVIDED);
    // Three gaps of 0.025 leave 0.925 for four zones, 0.23125 each; the tops are 0.23125 + 0.025 =
    // 0.25625 apart.
    ExpectZone(0, 0, 0.23125);
    ExpectZone(2, 0.25625, 0.23125);
    ExpectZone(5, 0.5125, 0.23125);
    ExpectZone(7, 0.76875, 0.23125);
    ExpectZone(3, 0, 1);
    // With no active button there is nothing to divide: nothing changes.
    for (CGAxisButton* b : buttons)
        b->SetState(GS_VISIBLE);
    box->SetZoneMode(GZM_DIVIDED);
    ExpectZone(5, 0.5125, 0.23125);
    box->SetZoneMode(GZM_FULL);
    ExpectZone(5, 0, 1);
    // The saved zones come back in the user, multi and edit modes, with
    // the buttons' modes.
    buttons[5]->SetZone(0.2, 0.3);
    box->SetZoneMode(GZM_FULL);
    const std::pair<int, int> modes[] = {
        {GZM_USER, GABM_RADIO}, {GZM_MULTI, GABM_DRAG}, {GZM_EDIT, GABM_ZONE}};
    for (auto [zone, button] : modes) {
        // Going back to the full zone on each pass makes every mode restore the saved zone itself
        // instead of inheriting it from the pass before.
        box->SetZoneMode(GZM_FULL);
        box->SetZoneMode(zone);
        ExpectZone(5, 0.2, 0.3);
        EXPECT_EQ(buttons[5]->GetMode(), button);
    }
}

TEST_F(AxisSelectorTest, TheZoneAreaFollowsThePlotAndItsAlarmStrips) {
    BuildSelector(2);
    CRect plot = Plot(), own;
    box->GetRectInRoot(own);
    const int alarms = kLevels * kStripHeight;
    // The 7 is the box's margin above the zones. Below them 3 pixels are kept above the alarm
    // strips, or 7 when no strips are shown.
    EXPECT_EQ(box->GetZoneTop(), plot.top - own.top + 7);
    EXPECT_EQ(box->GetZoneHeight(), plot.Height() - 7 - alarms - 3);
    // The buttons' zones stand on the area.
    EXPECT_EQ(ButtonRect(0).top, plot.top + 7);
    graph->ShowAlarms(0);
    ArrangeAll();
    EXPECT_EQ(box->GetZoneHeight(), Plot().Height() - 7 - 7);
    EXPECT_EQ(ButtonRect(1).bottom, Plot().bottom - 7);
    // Buttons side by side from the left margin, the box as wide as they
    // need.
    EXPECT_EQ(buttons[0]->GetRect().left, 4);
    // Left margin 4, button width 10 and gap 2 give 16; a second button and a right margin of 4
    // make the box 30 wide.
    EXPECT_EQ(buttons[1]->GetRect().left, 16);
    EXPECT_EQ(box->GetWidth(), 30);
}

TEST_F(AxisSelectorTest, FractionsOfARectangleKeepTheirLimits) {
    BuildSelector(1);
    const int t = box->GetZoneTop(), z = box->GetZoneHeight();
    struct Case {
        const char* name;
        CRect rect;
        double top, height; // height < 0: the rest of the area below top
    };
    // Halved as whole pixels first, because the rectangles below are whole pixels too; with an odd
    // height an exact 0.5 would miss the 1e-9 tolerance.
    const double half = (z / 2) / double(z), quarter = (z / 4) / double(z);
    // Swapped edges are put in order, a zone is at least 0.01 high, its top goes no lower than
    // 0.99 to leave room for that, and its bottom is cut at the end of the area.
    const Case cases[] = {
        {"inverted", CRect(0, t + z / 2, 10, t), 0, half},
        {"no height", CRect(0, t + z / 4, 10, t + z / 4), quarter, 0.01},
        {"at the bottom", CRect(0, t + z, 10, t + z), 0.99, 0.01},
        {"past the end", CRect(0, t + z / 2, 10, t + 2 * z), half, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        buttons[0]->FractionsFromRect(c.rect);
        ExpectZone(0, c.top, c.height < 0 ? 1 - c.top : c.height);
    }
    // On an area of no height the zone stays.
    buttons[0]->SetZone(0.3, 0.4);
    // A graph this low has no room left for zones, and a fraction of a height of 0 has no meaning.
    graph->SetSize(640, 40);
    ArrangeAll();
    ASSERT_EQ(box->GetZoneHeight(), 0);
    buttons[0]->FractionsFromRect(CRect(0, 0, 10, 5));
    ExpectZone(0, 0.3, 0.4);
}

TEST_F(AxisSelectorTest, DraggingTheTopEdgePastTheBottomSwapsThem) {
    BuildSelector(3);
    buttons[1]->SetZone(0, 0.5);
    box->SetZoneMode(GZM_EDIT);
    ArrangeAll();
    const int z = box->GetZoneHeight();
    const CRect r = ButtonRect(1);
    // One pixel below the top catches the edge; the centre, used further down, catches the body.
    const CPoint grab(r.CenterPoint().x, r.top + 1);
    Press(host, grab);
    // The top edge travels from 0 to 0.75 and passes the bottom at 0.5, so the old bottom becomes
    // the top and the height is 0.25.
    Move(host, CPoint(grab.x, grab.y + z * 3 / 4), Qt::LeftButton);
    Release(host, CPoint(grab.x, grab.y + z * 3 / 4));
    // Top 0.5, bottom 0.75 of the area.
    EXPECT_NEAR(buttons[1]->GetTopFraction(), 0.5, 1.0 / z);
    EXPECT_NEAR(buttons[1]->GetHeightFraction(), 0.25, 2.0 / z);
    // One event for the whole gesture, from button 81. The button is selected as well, but the box
    // fires no change of its own for that.
    EXPECT_EQ(FiredEvents(), std::vector<std::string>{"81/6"});
    int selected = -1;
    box->GetIntValue(selected);
    EXPECT_EQ(selected, 1);
    // The body moves whole and stays inside the area.
    const CRect moved = ButtonRect(1);
    const CPoint body = moved.CenterPoint();
    Press(host, body);
    Move(host, CPoint(body.x, body.y + 400), Qt::LeftButton);
    Release(host, CPoint(body.x, body.y + 400));
    // The move asks for more than the area has, so the top stops at 1 - 0.25 = 0.75 and the height
    // is kept.
    EXPECT_NEAR(buttons[1]->GetTopFraction(), 0.75, 2.0 / z);
    EXPECT_NEAR(buttons[1]->GetHeightFraction(), 0.25, 2.0 / z);
}

TEST_F(AxisSelectorTest, AButtonDraggedOntoTheGraphIsDroppedThere) {
    BuildSelector(3);
    // The multi mode puts the buttons into drag mode, without which the press would not start a
    // drag.
    box->SetZoneMode(GZM_MULTI);
    ArrangeAll();
    const CPoint from = ButtonRect(2).CenterPoint();
    const CPoint to = Plot().CenterPoint();
    Press(host, from);
    Move(host, to, Qt::LeftButton);
    Release(host, to);
    EXPECT_EQ(GetDroppedGadget(), buttons[2]);
    // The drop, then the click that selects the button.
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"10/10", "72/1"}));
    // Dropped nowhere, it glides back and is still clicked.
    FiredEvents().clear();
    // The dropped gadget is kept outside the fixture's objects and still names button 2; it is
    // cleared so that null below proves no new drop.
    SetDroppedGadget(nullptr);
    const CPoint from1 = ButtonRect(1).CenterPoint();
    Press(host, from1);
    // y = 380 is below the stocker, which ends at 10 + 320 = 330, so nothing there takes the
    // button.
    Move(host, CPoint(from1.x, 380), Qt::LeftButton);
    Release(host, CPoint(from1.x, 380));
    EXPECT_EQ(GetDroppedGadget(), nullptr);
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"72/1"}));
}

TEST_F(AxisSelectorTest, APlacedButtonIsHalfTonedAndDoesNotDrag) {
    BuildSelector(2);
    box->SetZoneMode(GZM_MULTI);
    buttons[0]->SetPlacedObject(axes[0]);
    ArrangeAll();
    const CRect r = ButtonRect(0);
    // Half-tone of the colour and black inside the frame.
    const COLORREF a = BackPixel(r.left + 4, r.top + 10), b = BackPixel(r.left + 5, r.top + 10);
    EXPECT_NE(a, b);
    EXPECT_TRUE(a == 0 || b == 0);
    const CRect free = ButtonRect(1);
    EXPECT_EQ(BackPixel(free.left + 4, free.top + 10), BackPixel(free.left + 5, free.top + 10));
    Press(host, r.CenterPoint());
    // Looked at between press and release, while a drag would still have its source set.
    EXPECT_EQ(GetDragState().source, nullptr);
    Move(host, Plot().CenterPoint(), Qt::LeftButton);
    Release(host, Plot().CenterPoint());
    EXPECT_EQ(GetDroppedGadget(), nullptr);
    // The drag lock stops every button.
    box->SetDragLock(1);
    Press(host, free.CenterPoint());
    EXPECT_EQ(GetDragState().source, nullptr);
    Release(host, free.CenterPoint());
}

// The two targets take opposite sources: the box takes value axes, the graph takes selector
// buttons. AcceptDrop is called directly here, so no mouse input is involved.
TEST_F(AxisSelectorTest, AValueAxisMayBeDroppedOnTheBox) {
    BuildSelector(2);
    EXPECT_TRUE(box->CanAcceptDrop(axes[0]));
    EXPECT_FALSE(box->CanAcceptDrop(buttons[0]));
    EXPECT_TRUE(graph->CanAcceptDrop(buttons[0]));
    EXPECT_FALSE(graph->CanAcceptDrop(axes[0]));
    box->AcceptDrop(axes[1]);
    EXPECT_EQ(GetDroppedGadget(), axes[1]);
    EXPECT_EQ(FiredEvents(), std::vector<std::string>{"72/10"});
}

TEST_F(AxisSelectorTest, OnPaperDividedZonesShareOneColumn) {
    BuildSelector(3);
    graph->SetPrintRect(0, 0, 2 * 640, 2 * 320);
    graph->ArrangePrintTree(2);
    // Divided comes last on purpose: the stacking check after the loop uses the zones it leaves.
    for (int mode : {GZM_USER, GZM_DIVIDED}) {
        SCOPED_TRACE(mode);
        box->SetZoneMode(mode);
        box->ArrangePrintTree(2);
        // Print scale 2 doubles the button width of 10 and the gap of 2, so side by side the
        // buttons stand 24 apart; divided zones do not overlap in height and can share one left
        // edge.
        const int step = mode == GZM_DIVIDED ? 0 : 2 * (10 + 2);
        EXPECT_EQ(buttons[0]->GetPrintRect().left, 8);
        EXPECT_EQ(buttons[1]->GetPrintRect().left, 8 + step);
        EXPECT_EQ(buttons[2]->GetPrintRect().left, 8 + 2 * step);
        EXPECT_EQ(buttons[2]->GetPrintWidth(), 20);
        EXPECT_EQ(box->GetPrintWidth(), mode == GZM_DIVIDED ? 8 + 4 + 20 : 8 + 3 * 24);
    }
    // The divided zones stack down the print zone area.
    const int z = box->GetPrintZoneHeight();
    ASSERT_GT(z, 0);
    // Two gaps of 0.025 leave 0.95 for three zones; a zone and its gap take about 0.3417 of the
    // height, cut to whole units: 170 for a height of 500.
    EXPECT_EQ(buttons[1]->GetPrintRect().top - buttons[0]->GetPrintRect().top,
              static_cast<int>(z * (0.025 + (1 - 2 * 0.025) / 3)));
}

} // namespace
