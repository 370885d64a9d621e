// The unit list's own gadgets with real mouse input in the hosted window:
// the row-number strip's one-row selection, the Check buttons' press and
// release, and the pull tab's slide.
#include "AddrelFixture.h"

#include "gadget/GGroup.h"

using namespace addreltest;

namespace {

std::vector<std::string>& Fired() {
    static std::vector<std::string> events;
    return events;
}
void Record(CGPrimitive* g, int event, void*) {
    Fired().push_back(std::to_string(g->GetId()) + "/" + std::to_string(event));
}

class ListGadgetsTest : public AddrelFixture {
protected:
    void SetUp() override {
        AddrelFixture::SetUp();
        root->m_sheet->SetRowCount(10);
        root->ArrangeTree();
        root->Redraw();
        Paint();
        Fired().clear();
    }
    // The bottom line of a row's Check picture: its frame when up, the
    // face moved down over it when pressed.
    COLORREF CheckBottom(int row) {
        CRect r;
        root->m_checks->GetRowRect(row, r);
        return WindowPixel(r.left + 6, r.bottom - 1);
    }
    static constexpr COLORREF kUp = RGB(0x9C, 0x9A, 0x9C);
    static constexpr COLORREF kDown = RGB(0xE7, 0xE7, 0xEF);
};

TEST_F(ListGadgetsTest, DraggingInTheNumberStripLeavesOnlyThePressedRowSelected) {
    root->m_numbers->AddCallback(GEV_CHANGED, Record, 0, nullptr);
    Press(host, RowCentre(root->m_numbers, 3));
    for (int row = 4; row <= 7; ++row)
        Move(host, RowCentre(root->m_numbers, row), Qt::LeftButton);
    Release(host, RowCentre(root->m_numbers, 7));
    Pump();
    EXPECT_EQ(root->m_sheet->m_selectionAnchor, 3);
    EXPECT_EQ(root->m_sheet->m_selectionEnd, 3);
    EXPECT_EQ(root->GetSelectedRow(), 3);
    EXPECT_EQ(Fired(), std::vector<std::string>{"1324/1"}) << "the press alone selects";
    // A selected number is sunken: its top edge takes the dark colour.
    CRect r3, r4;
    root->m_numbers->GetRowRect(3, r3);
    root->m_numbers->GetRowRect(4, r4);
    EXPECT_NE(WindowPixel(r3.left + 5, r3.top), WindowPixel(r4.left + 5, r4.top));
}

TEST_F(ListGadgetsTest, ACheckButtonClicksOnlyWhenReleasedOverItsRow) {
    root->m_checks->AddCallback(GEV_CLICKED, Record, 0, nullptr);
    EXPECT_EQ(CheckBottom(2), kUp);
    Press(host, RowCentre(root->m_checks, 2));
    Pump();
    EXPECT_TRUE(CGSPushIconButtons::IsPressed());
    EXPECT_EQ(CheckBottom(2), kDown);
    Move(host, RowCentre(root->m_checks, 5), Qt::LeftButton);
    Pump();
    EXPECT_FALSE(CGSPushIconButtons::IsPressed());
    EXPECT_EQ(CheckBottom(2), kUp) << "up again once the pointer left";
    Release(host, RowCentre(root->m_checks, 5));
    Pump();
    EXPECT_TRUE(Fired().empty());

    Press(host, RowCentre(root->m_checks, 2));
    Move(host, RowCentre(root->m_checks, 5), Qt::LeftButton);
    Move(host, RowCentre(root->m_checks, 2), Qt::LeftButton);
    Pump();
    EXPECT_EQ(CheckBottom(2), kDown) << "pressed again when back over the row";
    Release(host, RowCentre(root->m_checks, 2));
    Pump();
    EXPECT_EQ(Fired(), std::vector<std::string>{"1225/2"});
    EXPECT_EQ(CheckBottom(2), kUp);
    EXPECT_FALSE(CGSPushIconButtons::IsPressed());

    // Released over another row with no move in between.
    Press(host, RowCentre(root->m_checks, 3));
    Release(host, RowCentre(root->m_checks, 6));
    Pump();
    EXPECT_EQ(CheckBottom(3), kUp) << "no pressed face left behind";
    EXPECT_EQ(Fired().size(), 1u);
}

TEST_F(ListGadgetsTest, ADisabledCheckColumnNeverShowsPressed) {
    root->m_checks->AddCallback(GEV_CLICKED, Record, 0, nullptr);
    root->m_checks->SetState(GS_VISIBLE);
    root->Refresh();
    Press(host, RowCentre(root->m_checks, 1));
    Pump();
    EXPECT_FALSE(CGSPushIconButtons::IsPressed());
    EXPECT_EQ(CheckBottom(1), kUp);
    Move(host, RowCentre(root->m_checks, 1) + CPoint(1, 1), Qt::LeftButton);
    Release(host, RowCentre(root->m_checks, 1));
    Pump();
    EXPECT_EQ(CheckBottom(1), kUp);
    EXPECT_TRUE(Fired().empty());
}

int g_frames = 0;
CWnd* g_window = nullptr;
std::vector<int> g_tabEdges;
// Per frame: where the tab's grey face begins on the window's row 30.
void CountFrame(DWORD) {
    ++g_frames;
    const QImage& surface = *g_window->GetSurface();
    for (int x = 0; x < 120; ++x)
        if ((surface.pixel(x, 30) & 0xFFFFFF) == 0xC0C0C0) {
            g_tabEdges.push_back(x);
            return;
        }
    g_tabEdges.push_back(-1);
}

TEST_F(ListGadgetsTest, APullTabBesideANarrowPanelSlidesOnePixelPerStep) {
    // A strip of its own over the window: filler, tab, and an 8-pixel panel.
    auto* strip = new CGRowColumn(root, 0, GS_ACTIVE, 0, 0, 120, 60, 0, 1, 0x02F7FBFF, 4,
                                  GPACK_STRETCH_LAST);
    auto* panel = new CGGroup(strip, 0, GS_ACTIVE, 0, 0, 8, 60, 0, 1, 0x020000FF);
    auto* tab = new CGPullLeftButton(strip, 77, GS_ACTIVE, 0, 0, 12, 0, panel);
    new CGGroup(strip, 0, GS_ACTIVE, 0, 0, 10, 60, 0, 1, 0x02FFFFFF);
    strip->UnlinkSelf();
    strip->LinkFirst(root);
    strip->ArrangeTree();
    root->Refresh();
    tab->AddCallback(GEV_CHANGED, Record, 0, nullptr);
    GFrameWait previous = SetPullFrameWait(CountFrame);
    g_window = &host;

    struct Step {
        DWORD panelState;
        int tabLeft;
        int move; // of the tab's picture per frame
    } steps[] = {{0, 120 - 12, +1}, {GS_ACTIVE, 120 - 8 - 12, -1}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.panelState);
        g_frames = 0;
        g_tabEdges.clear();
        CRect r;
        tab->GetRectInRoot(r);
        Click(r.CenterPoint());
        EXPECT_EQ(g_frames, 8) << "8 pixels, one per step";
        ASSERT_EQ(g_tabEdges.size(), 8u);
        for (size_t i = 1; i < g_tabEdges.size(); ++i)
            EXPECT_EQ(g_tabEdges[i] - g_tabEdges[i - 1], step.move) << "frame " << i;
        EXPECT_EQ(panel->GetState(), step.panelState);
        EXPECT_EQ(tab->GetRect().left, step.tabLeft);
    }
    SetPullFrameWait(previous);
    EXPECT_EQ(Fired(), (std::vector<std::string>{"77/1", "77/1"}));
    // Shown again: the panel's red is on the window right of the tab.
    EXPECT_EQ(WindowPixel(116, 30), RGB(255, 0, 0));
}

} // namespace
