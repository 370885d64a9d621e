// Mark flags: the group filter, the newest flag on top, flags and lines
// only for visible samples, recycled flags, the double click and print.
#include "GraphPartsFixture.h"

#include "platform/GdiRecording.h"

using namespace gtest_gadget;

namespace {

// Each test builds a graph, adds flags to the strip through marks, and checks the flag objects,
// the back buffer's pixels or the child found at a point. Tests that read pixels or send clicks
// call Arrange after their last AddMark, because positions and drawing come from that step. Points
// are kept in root coordinates, and FlagAt converts them to the graph's for the hit test. Two
// settings outlive a test, the double click flag and colour printing, so the tests that change
// them put them back.
class MarkFlagTest : public GraphPartsFixture {
protected:
    // The flag's anchor: on its sample, on the strip's bottom row.
    CPoint Anchor(long long index) {
        CRect s;
        marks->GetRectInRoot(s);
        return CPoint(IndexX(index), s.bottom - 1);
    }
    CGPrimitive* FlagAt(CPoint p) {
        CRect g;
        graph->GetRectInRoot(g);
        return marks->ChildAtPoint(p.x - g.left, p.y - g.top);
    }
};

TEST_F(MarkFlagTest, TheGroupFilterShowsItsGroupAndEveryGroupMarks) {
    struct Case {
        int filter;
        bool shown[3]; // groups -1, 1, 2
    };
    const Case cases[] = {
        {-1, {true, true, true}}, {1, {true, true, false}}, {2, {true, false, true}}};
    Build(1000);
    for (const Case& c : cases) {
        // Clearing keeps the count at 3 in each round, but the previous filter stays in force: in
        // the last round "one" is added under filter 1 and must be hidden by the change to 2.
        SCOPED_TRACE(c.filter);
        // Flags made before and after the filter is set agree.
        marks->ClearMarks();
        marks->AddMark(-1, 10, "all", kRed);
        marks->AddMark(1, 20, "one", kRed);
        marks->SetGroupFilter(c.filter);
        marks->AddMark(2, 30, "two", kRed);
        EXPECT_EQ(marks->GetCount(), 3);
        // The newest is the first child.
        EXPECT_EQ(marks->GetMark(0)->m_group, 2);
        // GetMark counts from the newest flag, so its indices run opposite to shown[].
        EXPECT_EQ(marks->GetMark(2)->GetState() == GS_ACTIVE, c.shown[0]);
        EXPECT_EQ(marks->GetMark(1)->GetState() == GS_ACTIVE, c.shown[1]);
        EXPECT_EQ(marks->GetMark(0)->GetState() == GS_ACTIVE, c.shown[2]);
    }
}

TEST_F(MarkFlagTest, TheNewestFlagLiesOnTopAndIsHitFirst) {
    Build(1000);
    marks->AddMark(-1, 100, "an older, wide flag", kRed | 0x02000000);
    CGMark* newest = marks->AddMark(-1, 100, "N", kBlue | 0x02000000);
    Arrange();
    const CPoint a = Anchor(100);
    // The narrow flag's left edge lies inside the wide one: the newest
    // flag's outline shows there.
    const int left = a.x - newest->GetWidth() / 2;
    EXPECT_EQ(BackPixel(left, a.y - newest->GetHeight() / 2), kBlue);
    // Both flags cover this point, so only their order decides the hit.
    EXPECT_EQ(FlagAt(CPoint(a.x, a.y - 3)), newest);
    // The line through the plot in the flag's colour: the newest drawn
    // last.
    EXPECT_EQ(BackPixel(a.x, Plot().top + 40), kBlue);
}

TEST_F(MarkFlagTest, AFlagScrolledOutIsNeitherDrawnHitNorLined) {
    Build(5000);
    marks->AddMark(-1, 20, "gone", kRed | 0x02000000);
    Arrange();
    const CPoint a = Anchor(20);
    // Proves that the line and the flag were there before the scroll; otherwise the checks for
    // their absence could pass on an empty graph.
    ASSERT_EQ(BackPixel(a.x, Plot().top + 40), kRed);
    ASSERT_NE(FlagAt(CPoint(a.x, a.y - 3)), nullptr);
    graph->SetScrollX(400);
    root->DrawTree(root->GetBackContext());
    // A clip region left by the drawing would make pixels outside it read as invalid, which also
    // differs from kRed and would hide a failure.
    root->GetBackContext()->SelectClipRgn(nullptr);
    CRect s;
    marks->GetRectInRoot(s);
    const CRect p = Plot();
    for (int x = p.left; x < p.right; ++x) {
        ASSERT_NE(BackPixel(x, p.top + 40), kRed) << x;
        ASSERT_NE(BackPixel(x, s.bottom - 1), kRed) << x;
        ASSERT_EQ(FlagAt(CPoint(x, s.bottom - 3)), nullptr) << x;
    }
}

TEST_F(MarkFlagTest, ClearedFlagsComeBackFromTheStockWithTheNewValues) {
    Build(1000);
    CGMark* first = marks->AddMark(3, 10, "old", kRed);
    marks->SetGroupFilter(3);
    marks->ClearMarks();
    EXPECT_EQ(marks->GetCount(), 0);
    EXPECT_EQ(marks->GetChildCount(), 0);
    CGMark* again = marks->AddMark(4, 50, "new", kBlue);
    // The same pointer shows that ClearMarks kept the object for reuse, so a pointer held across a
    // clear may come to mean another flag.
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->m_group, 4);
    EXPECT_EQ(again->m_dataIndex, 50);
    EXPECT_EQ(again->m_text, CString("new"));
    EXPECT_EQ(again->m_colour, kBlue);
    // Filter 3 hides group 4.
    EXPECT_EQ(again->GetState(), 0u);
}

TEST_F(MarkFlagTest, AStripFillsFromARecordList) {
    Build(1000);
    CGMarkDataManager records(root, 0);
    records.AddMark(1, 5, "a", kRed);
    records.AddMark(-1, 6, "b", kBlue);
    marks->AddMarkRecords(&records);
    ASSERT_EQ(marks->GetCount(), 2);
    // Records are added in list order, so the last one ends up as the newest, at index 0.
    EXPECT_EQ(marks->GetMark(0)->m_dataIndex, 6);
    EXPECT_EQ(marks->GetMark(1)->m_text, CString("a"));
}

TEST_F(MarkFlagTest, ADoubleClickOnAFlagSetsTheProgramWideFlag) {
    Build(1000);
    marks->AddMark(-1, 100, "M", kRed | 0x02000000);
    Arrange();
    CGMark::SetMarkDoubleClicked(false);
    const CPoint a = Anchor(100);
    DoubleClick(host, CPoint(a.x, a.y - 4));
    EXPECT_TRUE(CGMark::MarkDoubleClicked());
    CGMark::SetMarkDoubleClicked(false);
}

TEST_F(MarkFlagTest, OnPaperFlagsAreWhiteWithAHalvedOrBlackOutline) {
    Build(1000);
    marks->AddMark(-1, 100, "P", 0x02C08040);
    graph->ArrangePrintTree(2);
    for (bool colour : {false, true}) {
        SCOPED_TRACE(colour);
        CGYAxis::SetColourPrinting(colour);
        CGMark* mark = marks->GetMark(0);
        // Each colour byte is halved: C0, 80, 40 become 60, 40, 20. The mask drops the high byte
        // from the comparison.
        EXPECT_EQ(mark->GetPrintForegroundColour() & 0xFFFFFF, colour ? 0x604020u : 0x000000u);
    }
    CGYAxis::SetColourPrinting(false);
}

} // namespace
