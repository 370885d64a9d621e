// Scroll bars under mouse input through a root: range and position rules,
// the thumb's size and place, paging and dragging on the thumb, and the
// repeating arrows, with the events on the bar and on a scroll-manager
// parent.
#include "StandardFixture.h"

#include "platform/GdiRecording.h"
#include "platform/Loop.h"

using namespace gtest_gadget;

namespace {

// Stands in for the scroll manager: a group registered under the record
// the core's manager lookups use.
class FakeManager : public CGGroup {
    // Gives the class its own record, which SetUp hands to the core. Without it the core could not
    // tell this group from any other CGGroup.
    GADGET_DECLARE_CLASS()
public:
    FakeManager(CGCore* parent) : CGGroup(parent, 2, GS_ACTIVE, 0, 0, 240, 100, 0, 0, 0) {}
};
GADGET_IMPLEMENT_CLASS(FakeManager, CGGroup);

class ScrollBarTest : public StandardFixture {
protected:
    // The record is set before the bar is used, so that lookups find this manager. The arrows
    // exist only after CreateParts, so they are listened to after it. With a range of 0 to 1000
    // and a page of 200, positions run from 0 to 800.
    void SetUp() override {
        StandardFixture::SetUp();
        SetScrollManagerRecord(GRECORD(FakeManager));
        manager = new FakeManager(root);
        ListenTo(manager);
        manager->AddCallback(GEV_SCROLLED, RecordFired, 0, nullptr);
        // A 200 x 16 bar at (10, 10): arrows 14 x 14, track from x = 15, 170 long.
        bar = new CGHScrollBar(manager, 3, GS_ACTIVE, 0, 0, 0, 0, 16);
        EXPECT_EQ(bar->CreateParts(1), 0);
        bar->MoveTo(10, 10);
        bar->SetSize(200, 16);
        bar->SetRange(0, 1000, 200);
        ListenTo(bar);
        ListenTo(bar->m_left);
        ListenTo(bar->m_right);
        Paint();
        FiredEvents().clear();
    }
    void TearDown() override {
        // The record is program-wide and would otherwise still name this class in later tests.
        SetScrollManagerRecord(nullptr);
        StandardFixture::TearDown();
    }
    int Position() {
        int v = 0;
        bar->GetIntValue(v);
        return v;
    }
    // A point of the track in the host's client area.
    CPoint Track(int along) { return CPoint(10 + 15 + along, 18); }
    // Repeats one group of events n times, since every step of a repeating press fires the same
    // group in the same order.
    std::vector<std::string> Steps(int n, std::vector<std::string> each) {
        std::vector<std::string> all;
        for (int i = 0; i < n; ++i)
            all.insert(all.end(), each.begin(), each.end());
        return all;
    }

    FakeManager* manager = nullptr;
    CGHScrollBar* bar = nullptr;
};

} // namespace

// A page as large as the range leaves nothing to scroll, so 1000 hides the bar and 999 shows it;
// an empty page or range hides it too. Positions stop at maximum minus page, 1000 - 200 = 800.
TEST_F(ScrollBarTest, RangeShowsTheBarOnlyWhenThePageIsSmaller) {
    struct Case {
        int minimum, maximum, page;
        DWORD state;
    } cases[] = {{0, 1000, 1000, 0}, {0, 1000, 999, GS_ACTIVE}, {0, 1000, 0, 0}, {100, 100, 10, 0}};
    for (const Case& c : cases) {
        bar->SetRange(c.minimum, c.maximum, c.page);
        EXPECT_EQ(bar->GetState(), c.state) << c.maximum << " " << c.page;
    }
    bar->SetRange(0, 1000, 200);
    struct Clamp {
        int value, position;
    } clamps[] = {{900, 800}, {-5, 0}, {300, 300}, {INT32_MAX, 800}};
    for (const Clamp& c : clamps) {
        bar->SetIntValue(c.value);
        EXPECT_EQ(Position(), c.position) << c.value;
    }
    bar->SetIntValue(700);
    // The old position 700 no longer fits, as the new limit is 500 - 100 = 400.
    bar->SetRange(0, 500, 100);
    EXPECT_EQ(Position(), 400) << "the position is applied again";
}

TEST_F(ScrollBarTest, ThumbIsAtLeastEightPixelsAndMeetsTheTrackEnd) {
    CGBar* thumb = bar->GetThumb();
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->GetRect(), CRect(15, 1, 185, 15));
    // In proportion the thumb would be 10 / 10000 * 170, less than a pixel, so the minimum of 8
    // applies. At the last position, 9990, its offset is 170 - 8 = 162.
    bar->SetRange(0, 10000, 10);
    bar->SetIntValue(9990);
    kq::CRecordingDC rec;
    // The thumb's length and offset are read after drawing, here and in the degenerate cases
    // below, so they reflect the current range.
    thumb->Draw(&rec);
    EXPECT_EQ(thumb->GetThumbLength(), 8);
    EXPECT_EQ(thumb->GetThumbOffset(), 162) << "its end at the end of the 170-pixel track";

    // Degenerate ranges draw no thumb and take no clicks.
    for (int page : {1000, 2000}) {
        bar->SetRange(0, 1000, page);
        thumb->Draw(&rec);
        EXPECT_EQ(thumb->GetThumbOffset(), -1);
        thumb->OnLButtonDown(0, 100, 5);
        EXPECT_EQ(GetThumbZone(), 0);
        thumb->OnLButtonUp(0, 100, 5);
    }
    bar->SetRange(5, 5, 0);
    thumb->Draw(&rec);
    EXPECT_EQ(thumb->GetThumbOffset(), -1) << "an empty range";
}

TEST_F(ScrollBarTest, PressAfterTheThumbPagesAtOnceAndOnEveryTick) {
    // Thumb: 34 pixels at offset 0.
    Press(host, Track(100));
    // The press adds one page. The ticks give 400, 600, 800 and 800 again, so the fourth moves
    // nothing but still fires, which makes five groups of events.
    EXPECT_EQ(Position(), 200);
    EXPECT_EQ(GetThumbZone(), 2);
    EXPECT_TRUE(kq::IsTimerSet(host.m_hWnd, GRT_REPEAT));
    Move(host, CPoint(300, 150), Qt::LeftButton); // wherever the pointer is
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(Tick(host, GRT_REPEAT));
    EXPECT_EQ(Position(), 800) << "up to the end";
    EXPECT_EQ(FiredEvents(), Steps(5, {"3/1", "2/9"}));
    // At position 800 the 34-pixel thumb covers 136 to 170 of the track, so both points must show
    // the thumb's colour.
    EXPECT_EQ(BackPixel(10 + 15 + 160, 18), BackPixel(10 + 15 + 140, 18))
        << "the thumb was redrawn at the end";
    Release(host, CPoint(300, 150));
    EXPECT_EQ(GetThumbZone(), 0);
    EXPECT_FALSE(kq::IsTimerSet(host.m_hWnd, GRT_REPEAT));

    Press(host, Track(10)); // before the thumb, now at the end
    EXPECT_EQ(Position(), 600);
    Release(host, Track(10));
}

TEST_F(ScrollBarTest, DraggingTheThumbMovesInProportion) {
    Press(host, Track(5)); // on the thumb, 5 pixels in
    EXPECT_EQ(GetThumbZone(), 1);
    EXPECT_EQ(GetThumbGrabOffset(), 5);
    EXPECT_EQ(Position(), 0);
    // The grab offset of 5 is taken off the pointer's 90, which puts the thumb at 85. It has 170 -
    // 34 = 136 pixels to move over 800 positions, and 85 / 136 * 800 = 500.
    Move(host, Track(5 + 85), Qt::LeftButton);
    EXPECT_EQ(Position(), 500) << "85 of 136 free pixels of 800";
    Move(host, Track(5 + 85), Qt::LeftButton);
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"3/1", "2/9"})) << "no event without a move";
    Release(host, Track(90));

    // A thumb that fills its track cannot be dragged.
    bar->SetSize(38, 16); // a track of 38 - 16 - 14 = 8 pixels, all thumb
    // The page leaves one position to move to, but the 8-pixel thumb has no free track, so the
    // drag has no proportion to work with and the position must stay put.
    bar->SetRange(0, 100, 99);
    bar->SetIntValue(0);
    bar->Refresh();
    FiredEvents().clear();
    EXPECT_EQ(bar->GetThumb()->GetThumbLength(), 8);
    Press(host, Track(2));
    EXPECT_EQ(GetThumbZone(), 1);
    Move(host, Track(6), Qt::LeftButton);
    EXPECT_EQ(Position(), 0);
    EXPECT_TRUE(FiredEvents().empty());
    Release(host, Track(6));
}

TEST_F(ScrollBarTest, ArrowsStepRepeatAndKeepFiringAtTheEnd) {
    // The arrow's rectangle is relative to the bar, so the bar's place at (10,10) is added to get
    // a point in the window.
    CPoint right = bar->m_right->GetRect().CenterPoint() + CPoint(10, 10);
    // One arrow step of 16 away from the end: the press reaches 800 and both ticks stay there, yet
    // all three fire the full group.
    bar->SetIntValue(784);
    Press(host, right);
    EXPECT_EQ(Position(), 800);
    ASSERT_TRUE(Tick(host, GRT_REPEAT));
    ASSERT_TRUE(Tick(host, GRT_REPEAT));
    EXPECT_EQ(Position(), 800);
    EXPECT_EQ(FiredEvents(), Steps(3, {"3/1", "2/9", "0/2"}))
        << "event 1 (and 9) on every tick at the end, 2 from the right arrow";
    Release(host, right);
    EXPECT_FALSE(kq::IsTimerSet(host.m_hWnd, GRT_REPEAT));

    FiredEvents().clear();
    CPoint left = bar->m_left->GetRect().CenterPoint() + CPoint(10, 10);
    DoubleClick(host, left);
    EXPECT_EQ(Position(), 800 - 2 * 16) << "a double click steps twice";

    // An arrow without a scroll bar around it has nothing to move, so it fires only its own event
    // 2.
    auto* lone = new CGScrollLeftButton(root, 7, GS_ACTIVE, 10, 120, 16, 16, 1, 150);
    ListenTo(lone);
    Paint();
    FiredEvents().clear();
    Press(host, CPoint(18, 128));
    Release(host, CPoint(18, 128));
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"7/2"}));
}

// Layout is checked without a window. The master is declared before the group and is therefore
// destroyed after it.
TEST(ScrollBarLayout, VerticalBarAndMissingArrows) {
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    CGGroup top(nullptr, 1, GS_ACTIVE, 0, 0, 100, 300, 0, 0, 0);
    auto* v = new CGVScrollBar(&top, 2, GS_ACTIVE, 0, 0, 0, 0, 16);
    EXPECT_EQ(v->CreateParts(1), 0);
    v->SetSize(16, 200);
    // One pixel of border all round and 14-pixel arrows leave the track from 15 to 185, the same
    // 170 pixels as in the horizontal bar of the tests above.
    EXPECT_EQ(v->m_up->GetRect(), CRect(1, 1, 15, 15));
    EXPECT_EQ(v->m_down->GetRect(), CRect(1, 185, 15, 199));
    EXPECT_EQ(v->GetThumb()->GetRect(), CRect(1, 15, 15, 185));

    auto* h = new CGHScrollBar(&top, 3, GS_ACTIVE, 0, 0, 0, 0, 16);
    // Adds a track alone in place of CreateParts, so it stretches from border to border, 1 to 99.
    new CGHBar(h, 0, GS_ACTIVE, 0, 0, 0, 0, 1);
    h->SetSize(100, 16);
    EXPECT_EQ(h->GetThumb()->GetRect(), CRect(1, 1, 99, 15)) << "no arrows take no room";
    EXPECT_EQ(h->GetThumbColour() & 0xFFFFFF, 0xC0C0C0u);
}
