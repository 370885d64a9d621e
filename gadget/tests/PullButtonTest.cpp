// Pull buttons under mouse input through a root: the panel's state as the
// value, the slide frames on the window in both directions, the release
// outside, and the background colour rules.
#include "StandardFixture.h"

using namespace gtest_gadget;

namespace {

constexpr COLORREF kPanel = 0x00FF00; // as read back from the window
constexpr int kRow = 30;              // a window row through the button

// Each frame of a slide: the first x on the row, from the row's left
// edge, where the window shows the button's grey tab.
std::vector<int>* g_frames = nullptr;
QImage* g_surface = nullptr;
int g_rowLeft = 0;

void RecordFrame(DWORD milliseconds) {
    EXPECT_EQ(milliseconds, 15u);
    int at = -1;
    for (int x = g_rowLeft; x < g_surface->width() && at < 0; ++x)
        if ((g_surface->pixel(x, kRow) & 0xFFFFFF) == 0xC0C0C0) at = x - g_rowLeft;
    g_frames->push_back(at);
}

// A one-row box at (10, 10) holding a hidden panel and the button after it.
class PullButtonTest : public StandardFixture {
protected:
    void SetUp() override {
        StandardFixture::SetUp();
        g_frames = &frames;
        g_surface = &Surface(host);
        g_rowLeft = 10;
        previousWait = SetPullFrameWait(RecordFrame);
    }
    void TearDown() override {
        SetPullFrameWait(previousWait);
        g_frames = nullptr;
        StandardFixture::TearDown();
    }
    void Build(int panelWidth) {
        row = new CGRowColumn(root, 2, GS_ACTIVE, 10, 10, 200, 40, 0, 1, 0x02404040, 1, 0);
        panel = new CGGroup(row, 3, 0, 0, 0, panelWidth, 40, 0, 1, 0x02000000 | kPanel);
        button = new CGPullRightButton(row, 5, GS_ACTIVE, 0, 0, 12, 40, panel);
        ListenTo(button);
        row->ArrangeTree();
        root->Redraw();
        Paint();
        FiredEvents().clear();
    }
    void Click(CGPrimitive* g) {
        CRect r;
        g->GetRectInRoot(r);
        Press(host, r.CenterPoint());
        Release(host, r.CenterPoint());
    }
    int Value() {
        int v = -1;
        button->GetIntValue(v);
        return v;
    }

    std::vector<int> frames;
    GFrameWait previousWait = nullptr;
    CGRowColumn* row = nullptr;
    CGGroup* panel = nullptr;
    CGPullRightButton* button = nullptr;
};

std::vector<int> Steps(int from, int to, int step) {
    std::vector<int> v;
    for (int x = from; step > 0 ? x <= to : x >= to; x += step)
        v.push_back(x);
    return v;
}

} // namespace

TEST_F(PullButtonTest, ValueIsThePanelsState) {
    Build(100);
    button->SetIntValue(5);
    EXPECT_EQ(panel->GetState(), static_cast<DWORD>(GS_ACTIVE));
    EXPECT_EQ(Value(), 3);
    button->SetIntValue(0);
    EXPECT_EQ(Value(), 0);
    EXPECT_TRUE(FiredEvents().empty());
    EXPECT_TRUE(frames.empty());

    button->SetPanel(nullptr);
    EXPECT_EQ(Value(), 0);
}

TEST_F(PullButtonTest, ClickSlidesThePanelInAndOutFrameByFrame) {
    Build(100);
    int grey = -1;
    // Closed: the tab sits at the row's left edge.
    for (int x = 10; x < 200 && grey < 0; ++x)
        if (WindowPixel(x, kRow) == 0xC0C0C0) grey = x - 10;
    ASSERT_GE(grey, 0);

    Click(button);
    EXPECT_EQ(Value(), 3);
    EXPECT_EQ(button->GetRect().left, 100);
    // Ten frames of 10 pixels: the button moves right, the panel's right end
    // appears at the left.
    EXPECT_EQ(frames, Steps(grey + 10, grey + 100, 10));
    EXPECT_EQ(WindowPixel(15, kRow), kPanel);
    EXPECT_EQ(FiredEvents(), std::vector<std::string>{"5/1"});

    frames.clear();
    FiredEvents().clear();
    Click(button);
    EXPECT_EQ(Value(), 0);
    EXPECT_EQ(button->GetRect().left, 0);
    EXPECT_EQ(frames, Steps(grey + 90, grey, -10));
    EXPECT_NE(WindowPixel(15, kRow), kPanel);
    EXPECT_EQ(FiredEvents(), std::vector<std::string>{"5/1"});
}

TEST_F(PullButtonTest, NarrowPanelSlidesInOnePixelSteps) {
    Build(6);
    Click(button);
    EXPECT_EQ(frames.size(), 6u);
    frames.clear();
    Click(button);
    EXPECT_EQ(frames.size(), 6u);
}

TEST_F(PullButtonTest, ButtonAtTheParentsLeftEdgeTogglesWithoutFrames) {
    // A plain group does not move its children: the button stays at x 0.
    auto* group = new CGGroup(root, 2, GS_ACTIVE, 10, 10, 200, 40, 0, 1, 0x02404040);
    auto* side = new CGGroup(group, 3, 0, 20, 0, 100, 40, 0, 1, 0x02000000 | kPanel);
    auto* b = new CGPullRightButton(group, 5, GS_ACTIVE, 0, 0, 12, 40, side);
    ListenTo(b);
    Paint();
    Click(b);
    EXPECT_EQ(side->GetState(), static_cast<DWORD>(GS_ACTIVE));
    Click(b);
    EXPECT_EQ(side->GetState(), 0u);
    EXPECT_TRUE(frames.empty());
    EXPECT_EQ(FiredEvents(), (std::vector<std::string>{"5/1", "5/1"}));
}

TEST_F(PullButtonTest, ReleaseOutsideDoesNothingAndRestoresTheFace) {
    Build(100);
    CRect r;
    button->GetRectInRoot(r);
    CPoint tab(r.left + 3, r.top + 5);
    EXPECT_EQ(WindowPixel(tab.x, tab.y), 0xC0C0C0u);
    Press(host, r.CenterPoint());
    EXPECT_EQ(WindowPixel(tab.x, tab.y), 0xFFC0C0u) << "pressed tab (plain RGB)";
    Release(host, CPoint(200, 120));
    EXPECT_EQ(WindowPixel(tab.x, tab.y), 0xC0C0C0u);
    EXPECT_EQ(Value(), 0);
    EXPECT_TRUE(FiredEvents().empty());
    EXPECT_TRUE(frames.empty());
}

TEST(PullButton, BackgroundIsOwnThenParentsThenNone) {
    CGPullButton lone(nullptr, 1, GS_ACTIVE, 0, 0, 10, 10, nullptr);
    EXPECT_EQ(lone.GetBackgroundColour(), static_cast<COLORREF>(-1));
    lone.SetBackgroundColour(0x02123456);
    EXPECT_EQ(lone.GetBackgroundColour(), 0x02123456u);
    CGGroup group(nullptr, 2, GS_ACTIVE, 0, 0, 10, 10, 0, 1, 0x02654321);
    auto* child = new CGPullButton(&group, 3, GS_ACTIVE, 0, 0, 10, 10, nullptr);
    EXPECT_EQ(child->GetBackgroundColour(), 0x02654321u);
}
