// Scrolled areas: the layout by bar visibility, the settling of which bars
// are needed, scrolling by bars and by the wheel through the root, the
// reset notification and print paging.
#include "StandardFixture.h"

using namespace gtest_gadget;

namespace {

// A manager whose bars flip on every pass, so that they never settle.
class Flipper : public CGScrollManager {
public:
    using CGScrollManager::CGScrollManager;
    // Both bars change on each call, hidden to active and back, so a layout that repeats until a
    // pass changes nothing can end here only by a limit on passes.
    void SyncBars() override {
        m_hBar->SetState(m_hBar->GetState() ? DWORD(0) : DWORD(GS_ACTIVE));
        m_vBar->SetState(m_vBar->GetState() ? DWORD(0) : DWORD(GS_ACTIVE));
    }
};

// A manager with a screen and both bars, 400 x 400, margin 2, bars 16 wide.
template <typename M = CGScrollManager> M* MakeArea(CGCore* parent, int w = 400, int h = 400) {
    // Nothing here assigns m_screen, m_vBar or m_hBar, yet the tests use them straight away:
    // building these children with the manager as parent is what fills those members.
    auto* m = new M(parent, 2, GS_ACTIVE, 0, 0, w, h, 2, 16, 1, 0x02404040);
    new CGScroll(m, 3, GS_ACTIVE);
    auto* v = new CGVScrollBar(m, 4, 0, 0, 0, 0, 0, 16);
    v->CreateParts(1);
    auto* hb = new CGHScrollBar(m, 5, 0, 0, 0, 0, 0, 16);
    hb->CreateParts(1);
    return m;
}

class ScrollManagerTest : public StandardFixture {};

} // namespace

TEST(ScrollArea, BarsSettleInAsManyPassesAsThereAreChanges) {
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    // A pass that changes nothing ends the settling, so passes are changes plus one. Without bars
    // the room is 400 - 2 x 2 = 396. A width of 1000 brings the horizontal bar, which cuts the
    // height to 400 - 2 - 16 = 382. A height of 300 still fits, giving 2 passes, but 390 no longer
    // does, so the vertical bar follows and a third pass confirms it.
    struct Case {
        int contentW, contentH;
        DWORD h, v;
        int passes;
        CRect screen;
        int hLength;
    } cases[] = {
        {1000, 300, GS_ACTIVE, 0, 2, CRect(2, 2, 398, 384), 400},
        {1000, 390, GS_ACTIVE, GS_ACTIVE, 3, CRect(2, 2, 384, 384), 384},
        {300, 300, 0, 0, 1, CRect(2, 2, 398, 398), 400},
    };
    for (const Case& c : cases) {
        CGGroup top(nullptr, 1, GS_ACTIVE, 0, 0, 400, 400, 0, 0, 0);
        CGScrollManager* m = MakeArea(&top);
        m->m_screen->SetContentSize(c.contentW, c.contentH);
        m->ArrangeTree();
        EXPECT_EQ(m->m_hBar->GetState(), c.h) << c.contentH;
        EXPECT_EQ(m->m_vBar->GetState(), c.v) << c.contentH;
        EXPECT_EQ(m->m_lastPasses, c.passes) << c.contentH;
        EXPECT_EQ(m->m_screen->GetRect(), c.screen) << c.contentH;
        EXPECT_EQ(m->m_hBar->GetWidth(), c.hLength) << c.contentH;
    }

    CGGroup top(nullptr, 1, GS_ACTIVE, 0, 0, 400, 400, 0, 0, 0);
    Flipper* f = MakeArea<Flipper>(&top);
    f->ArrangeTree();
    // Six passes is the limit for bars that keep changing.
    EXPECT_EQ(f->m_lastPasses, 6);
    EXPECT_EQ(f->m_hBar->GetState(), 0u) << "never settled: both hidden";
    EXPECT_EQ(f->m_vBar->GetState(), 0u);

    // Both getters write to the same pair, so a write by either one would replace the -7.
    int x = -7, y = -7;
    CGScrollManager bare(&top, 9, GS_ACTIVE, 0, 0, 10, 10, 0, 16, 0, 0);
    bare.GetScrollPos(x, y);
    bare.GetContentSize(x, y);
    EXPECT_EQ(x, -7) << "no screen: outputs unchanged";
    EXPECT_EQ(y, -7);
}

TEST_F(ScrollManagerTest, WheelScrollsByLinesThroughTheRoot) {
    CGScrollManager* m = MakeArea(root, 200, 140);
    // The vertical bar leaves 200 - 2 - 16 = 182 pixels of width, enough for 180, so the
    // horizontal bar stays hidden and the wheel has one direction to act on.
    m->m_screen->SetContentSize(180, 1000);
    Paint();
    ASSERT_EQ(m->m_vBar->GetState(), DWORD(GS_ACTIVE));
    Press(host, CPoint(50, 50)); // the area becomes the wheel's target
    Release(host, CPoint(50, 50));
    EXPECT_EQ(root->GetScrollTarget(), m);

    // The steps build on each other. Three notches of 120 add 3 x 16 = 48 to the 16 already
    // scrolled, giving 64. The half notch before them is answered with 1 but not saved up: carried
    // over, it would leave 300, two whole notches, and a position of 48.
    struct Step {
        int delta;
        int answer;
        int scrollY;
    } steps[] = {
        {120, 0, 0},   // at the top: passed over
        {-120, 1, 16}, // one notch, one line
        {60, 1, 16},   // less than a notch moves nothing
        {-360, 1, 64},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(root->RequestScroll(0, s.delta, 50, 50), s.answer) << s.delta;
        EXPECT_EQ(m->m_screen->m_scrollY, s.scrollY) << s.delta;
    }
    int v = 0;
    m->m_vBar->GetIntValue(v);
    EXPECT_EQ(v, 64) << "the bar follows";
}

TEST_F(ScrollManagerTest, BarClickScrollsTheScreenAndReportsOnTheManager) {
    CGScrollManager* m = MakeArea(root, 200, 140);
    m->m_screen->SetContentSize(1000, 1000);
    ListenTo(m);
    m->AddCallback(GEV_SCROLLED, RecordFired, 0, nullptr);
    Paint();
    auto* right = static_cast<CGHScrollBar*>(m->m_hBar)->m_right;
    CRect r;
    // The button has its place only after Paint has laid out the tree, and events recorded up to
    // here are dropped so that the click alone is compared.
    right->GetRectInRoot(r);
    FiredEvents().clear();
    Press(host, r.CenterPoint());
    Release(host, r.CenterPoint());
    EXPECT_EQ(m->m_screen->m_scrollX, 16);
    // The 2 is the id MakeArea gives the manager; the screen is 3 and the horizontal bar 5.
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"2/9"}));

    // Children live in content coordinates.
    auto* probe = new Probe(m->m_screen, 8, GS_ACTIVE, 20, 0, 10, 10);
    CRect inRoot;
    probe->GetRectInRoot(inRoot);
    EXPECT_EQ(inRoot.left, 2 + 20 - 16);

    // The notification clears the screen's position and content size; the bars are checked after
    // the next layout, which finds nothing left to scroll.
    m->m_screen->OnNotify(1, nullptr);
    EXPECT_EQ(m->m_screen->m_scrollX, 0);
    EXPECT_EQ(m->m_screen->m_contentWidth, 0);
    m->ArrangeTree();
    EXPECT_EQ(m->m_hBar->GetState(), 0u);
    EXPECT_EQ(m->m_vBar->GetState(), 0u);
}

TEST(ScrollArea, PrintPagesAcrossFirst) {
    CGRootMaster master(nullptr, 0);
    master.CreateManagers();
    CGGroup top(nullptr, 1, GS_ACTIVE, 0, 0, 400, 400, 0, 0, 0);
    CGScrollManager* m = MakeArea(&top);
    m->m_pagesAcross = 3;
    m->m_pagesDown = 2;
    m->m_pageStepX = 100;
    m->m_pageStepY = 50;
    m->m_printOriginX = 7;
    m->m_printOriginY = 9;
    EXPECT_EQ(m->GetPageCount(nullptr), 6);
    // SetPrintPage counts from 0, so 5 is the last of the six pages: 5 % 3 gives column 2 and 5 /
    // 3 gives row 1.
    m->SetPrintPage(5);
    EXPECT_EQ(m->m_screen->m_printScrollX, 7 + 2 * 100) << "column 2";
    EXPECT_EQ(m->m_screen->m_printScrollY, 9 + 1 * 50) << "row 1";
}
