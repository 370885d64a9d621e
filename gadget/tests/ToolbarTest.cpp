// The tool bar: tools laid out in a row or a column with their gaps and
// margins, the content size and the clamped scroll, the arrow bar that
// appears only when the tools do not fit, and scrolling with its arrows.
#include "StandardFixture.h"

using namespace gtest_gadget;

namespace {

// One of the tool bar's arrows only; the missing one is reported.
class OneArrowBar : public CGToolbarHScrollBar {
public:
    using CGToolbarHScrollBar::CGToolbarHScrollBar;
    // Leaves m_left null. The return value of 1 reports the missing arrow, where the full bar
    // returns 0, and Build checks both.
    int CreateParts(int frameStyle) override {
        new CGScrollRightButton(this, 0, GS_ACTIVE, 0, 0, 0, 0, frameStyle, 50);
        return 1;
    }
};

// A tool bar at (10, 10) with margin 2 and bar width 12, gap 3 and margins
// 4, 2, 5, 1 on its screen.
class ToolbarTest : public StandardFixture {
protected:
    // The spacing arguments are the gap and then the left, top, right and bottom margins. Tools
    // are squares of the given sizes with ids from 10, and everything is created before the one
    // arrangement at the end. In a column hbar stays null, so those tests must not use it.
    void Build(int layout, int width, int height, std::vector<int> sizes, bool oneArrow = false) {
        bar = new CGToolbar(root, 2, GS_ACTIVE, 10, 10, width, height, 2, 12, layout);
        screen = new CGToolbarScreen(bar, 3, GS_ACTIVE, 1);
        screen->SetSpacing(3, 4, 2, 5, 1);
        if (layout == GTB_HORIZONTAL) {
            hbar = oneArrow ? new OneArrowBar(bar, 4, GS_ACTIVE, 0, 0, 0, 0, 10)
                            : new CGToolbarHScrollBar(bar, 4, GS_ACTIVE, 0, 0, 0, 0, 10);
            EXPECT_EQ(hbar->CreateParts(1), oneArrow ? 1 : 0);
        } else {
            auto* v = new CGVScrollBar(bar, 4, GS_ACTIVE, 0, 0, 0, 0, 10);
            v->CreateParts(1);
        }
        int id = 10;
        for (int s : sizes)
            tools.push_back(new Probe(screen, id++, GS_ACTIVE, 0, 0, s, s));
        bar->ArrangeTree();
        root->Redraw();
        Paint();
    }
    // Positions are relative to the tool bar's screen, so the first tool is at 4 wherever the bar
    // itself stands.
    std::vector<int> Lefts() {
        std::vector<int> v;
        for (Probe* t : tools)
            v.push_back(t->GetRect().left);
        return v;
    }
    std::vector<int> Tops() {
        std::vector<int> v;
        for (Probe* t : tools)
            v.push_back(t->GetRect().top);
        return v;
    }

    CGToolbar* bar = nullptr;
    CGToolbarScreen* screen = nullptr;
    CGToolbarHScrollBar* hbar = nullptr;
    std::vector<Probe*> tools;
};

} // namespace

TEST_F(ToolbarTest, HiddenToolTakesNoRoomInARow) {
    // Each tool starts after the one before it plus the gap: 4, then 4 + 20 + 3 = 27, then 27 + 10
    // + 3 = 40.
    Build(GTB_HORIZONTAL, 200, 30, {20, 10, 15});
    EXPECT_EQ(Lefts(), (std::vector<int>{4, 27, 40}));
    EXPECT_EQ(Tops(), (std::vector<int>{2, 2, 2}));
    EXPECT_EQ(screen->m_contentWidth, 40 + 15 + 5);
    tools[1]->SetState(0);
    // Hiding a tool moves nothing by itself; the row closes up when the bar is arranged again.
    bar->ArrangeTree();
    EXPECT_EQ(tools[2]->GetRect().left, 27) << "moved left by its width plus one gap";
    EXPECT_EQ(screen->m_contentWidth, 27 + 15 + 5);
    EXPECT_EQ(tools[1]->GetRect().Width(), 10) << "tools keep their sizes";

    for (Probe* t : tools)
        t->SetState(0);
    bar->ArrangeTree();
    // The sum starts at the left margin, takes off the gap that would follow the last tool, and
    // adds the right margin. With no visible tool the gap is still taken off, giving 6.
    EXPECT_EQ(screen->m_contentWidth, 4 - 3 + 5) << "children, none visible";
}

TEST_F(ToolbarTest, ToolsStackInAColumn) {
    // The same rule runs downwards: 2, then 2 + 20 + 3 = 25, then 25 + 10 + 3 = 38, with the
    // bottom margin of 1 ending the content at 54.
    Build(GTB_VERTICAL, 30, 200, {20, 10, 15});
    EXPECT_EQ(Tops(), (std::vector<int>{2, 25, 38}));
    EXPECT_EQ(Lefts(), (std::vector<int>{4, 4, 4}));
    EXPECT_EQ(screen->m_contentHeight, 38 + 15 + 1);
    EXPECT_EQ(screen->GetRect(), CRect(2, 2, 28, 198)) << "no bar: the whole height";
}

TEST_F(ToolbarTest, BarShowsOnlyWhenTheToolsDoNotFit) {
    // Three tools need 4 + 60 + 6 + 5 = 75 pixels of the 196 available, so the bar stays hidden
    // and the screen keeps the full width.
    Build(GTB_HORIZONTAL, 200, 30, {20, 20, 20});
    EXPECT_EQ(hbar->GetState(), 0u);
    EXPECT_EQ(screen->GetRect(), CRect(2, 2, 198, 28)) << "the width less the margins";

    // Eleven tools need 4 + 220 + 30 + 5 = 259 pixels, more than 196. The bar then takes two
    // arrows of 12, 24 pixels, from the right of the screen.
    for (int i = 0; i < 8; ++i)
        tools.push_back(new Probe(screen, 20 + i, GS_ACTIVE, 0, 0, 20, 20));
    bar->ArrangeTree();
    EXPECT_EQ(hbar->GetState(), static_cast<DWORD>(GS_ACTIVE));
    EXPECT_EQ(hbar->GetRect(), CRect(200 - 2 - 24, 2, 198, 28));
    EXPECT_EQ(screen->GetRect(), CRect(2, 2, 198 - 24, 28));
    // The two arrows side by side inside the bar's 1-pixel border.
    EXPECT_EQ(hbar->m_left->GetRect(), CRect(1, 1, 12, 25));
    EXPECT_EQ(hbar->m_right->GetRect(), CRect(12, 1, 23, 25));
}

TEST_F(ToolbarTest, ScrollPositionIsClampedToTheNewContent) {
    // The vector is built with parentheses to get ten tools of 20; braces would give two tools, 10
    // and 20.
    Build(GTB_HORIZONTAL, 100, 30, std::vector<int>(10, 20));
    // Far beyond the end on purpose: the content is 4 + 200 + 27 + 5 = 236 wide, and the position
    // has to stop where its right edge meets the screen's.
    bar->ScrollTo(1000, 0);
    int x = -1, y = -1;
    bar->GetScrollPos(x, y);
    EXPECT_EQ(x, screen->m_contentWidth - screen->GetWidth());
    for (int i = 3; i < 10; ++i)
        tools[static_cast<size_t>(i)]->SetState(0);
    // Arranging the shorter row must also pull back a scroll position that now lies past the end.
    // The expected value is worked out from the current sizes, and 0 is its floor when everything
    // fits.
    screen->ArrangeChildren();
    bar->GetScrollPos(x, y);
    EXPECT_EQ(x, std::max(0, screen->m_contentWidth - screen->GetWidth()));
}

// The screen's parent here is a plain group, so there is no tool bar to take the layout from: the
// tool keeps its own position and the content width stays 0.
TEST_F(ToolbarTest, ScreenUnderAnotherParentMovesNothing) {
    auto* group = new CGGroup(root, 2, GS_ACTIVE, 0, 0, 200, 30, 0, 1, 0x02404040);
    auto* loose = new CGToolbarScreen(group, 3, GS_ACTIVE, 1);
    loose->SetPositionAndSize(0, 0, 200, 30);
    auto* t = new Probe(loose, 10, GS_ACTIVE, 50, 7, 20, 20);
    group->ArrangeTree();
    EXPECT_EQ(t->GetRect(), CRect(50, 7, 70, 27));
    EXPECT_EQ(loose->m_contentWidth, 0);
}

TEST_F(ToolbarTest, BarWithOneArrowStillScrolls) {
    Build(GTB_HORIZONTAL, 100, 30, std::vector<int>(10, 20), true);
    ASSERT_EQ(hbar->GetState(), static_cast<DWORD>(GS_ACTIVE));
    EXPECT_EQ(hbar->m_left, nullptr);
    ASSERT_NE(hbar->m_right, nullptr);
    CRect r;
    // Press and Release take points in the window, so the arrow's rectangle is needed in root
    // coordinates rather than relative to its bar.
    hbar->m_right->GetRectInRoot(r);
    Press(host, r.CenterPoint());
    Release(host, r.CenterPoint());
    int x = -1, y = -1;
    bar->GetScrollPos(x, y);
    EXPECT_EQ(x, 10) << "one line step";
    // The tools moved on the window with the screen.
    CRect first;
    tools[0]->GetRectInRoot(first);
    // The terms are the bar's left, its margin, the left spacing and the 10 pixels scrolled, which
    // puts the first tool at 6, left of the bar's own edge.
    EXPECT_EQ(first.left, 10 + 2 + 4 - 10);
}
