// The flat-styled bars and header strip: the edge colour rule, the thumb's
// size and place with its trough, the borderless layout, and the header
// strip's flat end and its own child gadgets.
#include "SheetTestUtil.h"

#include "platform/GdiRecording.h"

#include <algorithm>

using namespace gtest_gadget;

// Each channel is moved by 15 and held at the ends: 10 gives 25 and 0, and 128 gives 143 and 113.
// Near white the dark edge stops at 225, so 252 gives 225 and not 237, which keeps it visible
// against the light edge at 255.
TEST(KqStyle, EdgeColoursAreFifteenAboveAndBelow) {
    struct Case {
        COLORREF colour, light, dark;
    } cases[] = {
        {0x02F4FAFC, RGB(255, 255, 255), RGB(225, 225, 225)},
        {0x02000000, RGB(15, 15, 15), RGB(0, 0, 0)},
        {0x00808080, RGB(143, 143, 143), RGB(113, 113, 113)},
        {RGB(10, 240, 241), RGB(25, 255, 255), RGB(0, 225, 225)},
    };
    for (const Case& c : cases) {
        // Both start at 1, a value that no case expects, so a colour that is not written fails the
        // test.
        COLORREF light = 1, dark = 1;
        MakeEdgeColours(c.colour, light, dark);
        EXPECT_EQ(light, c.light) << std::hex << c.colour;
        EXPECT_EQ(dark, c.dark) << std::hex << c.colour;
    }
}

namespace {

// A Kq bar at (10, 10), 200 x 16: arrows 16 x 16, a 168-pixel track.
class KqBarTest : public StandardFixture {
protected:
    // Builds the bar with its parts, gives it its size and range, and paints once so that the
    // pixel tests have something to read. The parts must exist before the thumb can be fetched.
    void Build(int width, int minimum, int maximum, int page) {
        // The bar starts with no size and gets it from SetSize below. The last argument 5 is the
        // line step that the arrow test relies on.
        bar = new CGKqHScrollBar(root, 2, GS_ACTIVE, 10, 10, 0, 0, 5);
        EXPECT_EQ(bar->CreateParts(1), 0);
        bar->SetSize(width, 16);
        bar->SetRange(minimum, maximum, page);
        thumb = static_cast<CGKqHBar*>(bar->GetThumb());
        // GetThumb answers a more general type, so the class is checked before the tests use the
        // members of the flat thumb.
        ASSERT_TRUE(thumb && thumb->IsKindOf(GRECORD(CGKqHBar)));
        root->Redraw();
        Paint();
    }
    CGKqHScrollBar* bar = nullptr;
    CGKqHBar* thumb = nullptr;
};

} // namespace

TEST_F(KqBarTest, ThumbIsAtLeastEightPixelsAndTheBarHasNoBorder) {
    // A page of 10 in 100000 would be a small fraction of one pixel on the 168-pixel track, so the
    // minimum of 8 applies.
    Build(200, 0, 100000, 10);
    EXPECT_EQ(bar->m_left->GetRect(), CRect(0, 0, 16, 16));
    EXPECT_EQ(bar->m_right->GetRect(), CRect(184, 0, 200, 16));
    EXPECT_EQ(thumb->GetRect(), CRect(16, 0, 184, 16));
    EXPECT_EQ(thumb->GetThumbLength(), 8);
    EXPECT_EQ(thumb->GetThumbOffset(), 0);
    bar->SetIntValue(100000);
    // The tests redraw the thumb before they read its offset or length after a change of value or
    // range.
    thumb->Redraw();
    EXPECT_EQ(thumb->GetThumbOffset(), 168 - 8) << "the thumb meets the track's end";

    // Half the range as the page: half the track.
    bar->SetRange(0, 100, 50);
    bar->SetIntValue(0);
    thumb->Redraw();
    // 50 of 100 is half of the 168 pixels, 84. That puts the first pixel below, 40 into the track,
    // on the thumb and the second one, at 120, on the trough.
    EXPECT_EQ(thumb->GetThumbLength(), 84);
    // The thumb's face is the bar's colour, the trough the standard thumb's.
    EXPECT_EQ(BackPixel(10 + 16 + 40, 18), 0x5E5E5Eu);
    EXPECT_EQ(BackPixel(10 + 16 + 120, 18), bar->GetThumbColour() & 0xFFFFFF);
}

TEST_F(KqBarTest, PageCoveringTheRangeShowsTheTroughOnly) {
    Build(200, 0, 100, 50);
    // The three ways to have nothing to scroll: a page equal to the range, a page larger than it,
    // and an empty range with page 0, where a plain division by the range would fail.
    for (auto [minimum, maximum, page] : {std::tuple{0, 100, 100}, {0, 100, 200}, {5, 5, 0}}) {
        SCOPED_TRACE(testing::Message() << minimum << ".." << maximum << " page " << page);
        bar->SetRange(minimum, maximum, page);
        kq::CRecordingDC dc;
        thumb->Draw(&dc);
        ASSERT_EQ(dc.Calls().size(), 1u);
        EXPECT_EQ(dc.Calls()[0].op, "FillSolidRect");
        EXPECT_EQ(dc.Calls()[0].colour, thumb->GetTroughColour());
        // An offset of -1 means that there is no thumb, as distinct from 0, a thumb at the start
        // of the track.
        EXPECT_EQ(thumb->GetThumbOffset(), -1);
    }
}

TEST_F(KqBarTest, NarrowBarGivesTheThumbNoWidth) {
    // Two arrows of 16 need 32 pixels and the bar has 30. The right arrow keeps its full size at
    // 14..30 and overlaps the left one by 2, and the thumb's width is held at 0 instead of going
    // to -2.
    Build(30, 0, 100, 10);
    EXPECT_EQ(thumb->GetRect().Width(), 0);
    EXPECT_EQ(bar->m_right->GetRect(), CRect(14, 0, 30, 16));
}

TEST_F(KqBarTest, ArrowsScrollAndShowFlatFaces) {
    Build(200, 0, 100, 10);
    CRect r;
    bar->m_right->GetRectInRoot(r);
    COLORREF light, dark;
    // 0x5E is 94, so the light edge is 109 and the dark one 79.
    MakeEdgeColours(0x025E5E5E, light, dark);
    EXPECT_EQ(BackPixel(r.left, r.top + 5), light) << "raised: light top-left edge";
    Press(host, r.CenterPoint());
    // The same pixel on the left edge that was light before the press is read again, this time
    // from the window.
    EXPECT_EQ(WindowPixel(r.left, r.top + 5), dark) << "pressed: both edges dark";
    Release(host, r.CenterPoint());
    int v = -1;
    bar->GetIntValue(v);
    EXPECT_EQ(v, 5) << "one line step";
}

namespace {

// A sheet with the flat header strip, two 60-pixel columns and a probe on
// the strip's free end.
class KqColumnTest : public StandardFixture {
protected:
    void SetUp() override {
        // The base must run first, because it provides the root that the sheet is built on.
        StandardFixture::SetUp();
        sheet = new CGSheet(root, 2, GS_ACTIVE, 0, 0, 220, 140, 2, 16, 20, 20);
        screen = new CGSheetScreen(sheet, 3, GS_ACTIVE);
        titles = new CGKqSColumn(sheet, 4, GS_ACTIVE, 20, 0x02E1E6E8);
        new CGSLine(sheet, 5, GS_ACTIVE, 0, 40, 1, 14, "No.", GA_RIGHT, 1, "%d");
        (new CGKqVScrollBar(sheet, 6, 0, 0, 0, 0, 0, 16))->CreateParts(1);
        (new CGKqHScrollBar(sheet, 7, 0, 0, 0, 0, 0, 16))->CreateParts(1);
        // The columns get the ids 11 and 12, which is how the recorded events name them.
        for (int i = 0; i < 2; ++i) {
            columns.push_back(new TextColumn(screen, 11 + i, 60));
            ListenTo(columns.back());
            columns.back()->AddCallback(GEV_HEADER_CLICKED, RecordFired, 0, nullptr);
        }
        probe = new Probe(titles, 9, GS_ACTIVE, 180, 2, 16, 16, &log);
        // The tree is arranged only after all parts and columns are in place, since the tests take
        // their points from the resulting rectangles.
        sheet->ArrangeTree();
        root->Redraw();
        Paint();
    }
    // A point on the title of column i: x comes from the column and y from the strip, because the
    // titles are drawn by the strip and not by the columns.
    CPoint Title(int i) {
        CRect r, strip;
        columns[static_cast<size_t>(i)]->GetRectInRoot(r);
        titles->GetRectInRoot(strip);
        return CPoint(r.left + 10, strip.top + 10);
    }

    CGSheet* sheet = nullptr;
    CGSheetScreen* screen = nullptr;
    CGKqSColumn* titles = nullptr;
    std::vector<TextColumn*> columns;
    Probe* probe = nullptr;
    Log log;
};

} // namespace

TEST_F(KqColumnTest, StripRightOfTheLastActiveColumnIsFlat) {
    CRect strip, last;
    titles->GetRectInRoot(strip);
    columns[1]->GetRectInRoot(last);
    // Makes sure that the strip goes on for more than 20 pixels after the last column, so the
    // point 10 pixels past it lies on the flat end.
    ASSERT_LT(last.right + 20, strip.right);
    COLORREF light, dark;
    MakeEdgeColours(0x02E1E6E8, light, dark);
    int x = last.right + 10;
    EXPECT_EQ(BackPixel(x, strip.top + 8), 0xE1E6E8u);
    EXPECT_EQ(BackPixel(x, strip.top), light);
    EXPECT_EQ(BackPixel(x, strip.bottom - 1), dark);

    // With the last column disabled the flat part starts after the first.
    columns[1]->SetState(GS_VISIBLE);
    kq::CRecordingDC dc;
    titles->Draw(&dc);
    CRect first;
    columns[0]->GetRectInRoot(first);
    auto fills = dc.CallsOf("FillSolidRect");
    ASSERT_FALSE(fills.empty());
    // The first fill must reach from the end of the first column to the end of the strip, so it
    // also covers the title area of the disabled second column.
    EXPECT_EQ(fills[0].args[0], first.right);
    EXPECT_EQ(fills[0].args[2], strip.right);
}

TEST_F(KqColumnTest, PressesGoToHeaderChildrenFirstElseToTheTitles) {
    // Makes the title a button, so that the later press on it has something to press and to fire.
    columns[0]->SetTitleButton(1);
    CRect p;
    probe->GetRectInRoot(p);
    Press(host, p.CenterPoint());
    Move(host, p.CenterPoint() + CPoint(1, 0), Qt::LeftButton);
    Release(host, p.CenterPoint());
    // Keeps only the pointer entries. This also removes the draws logged so far, so the count of
    // draws at the end starts from zero.
    std::erase_if(log, [](const std::string& line) {
        return line.find(":down") == std::string::npos && line.find(":drag") == std::string::npos &&
               line.find(":up") == std::string::npos;
    });
    ASSERT_EQ(log.size(), 3u) << testing::PrintToString(log);
    EXPECT_EQ(log[0].rfind("9:down", 0), 0u);
    EXPECT_EQ(log[1].rfind("9:drag", 0), 0u);
    EXPECT_EQ(log[2].rfind("9:up", 0), 0u);
    EXPECT_TRUE(FiredEvents().empty());

    // No child under the point: the standard title press and click.
    Press(host, Title(0));
    EXPECT_EQ(GetPressedPointerFlag(), 1);
    EXPECT_EQ(titles->m_pressedTitle, columns[0]);
    Release(host, Title(0));
    EXPECT_EQ(FiredEvents(), std::vector<std::string>{"11/8"});
    // One draw for the press and one for the release: the probe shares the strip with the titles
    // and has to be put back on top each time.
    EXPECT_EQ(std::count(log.begin(), log.end(), "9:draw"), 2)
        << "the probe drawn again over the pressed and the released title";
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(),
                      [](const std::string& l) { return l.find(":down") != std::string::npos; }),
        1);
}
