// The Graph window built on an opened file: the tree with its tabs and
// panes, the group switch, which notifications reach a pane, the zoom check
// against the 2038 limit, cursor follow, and pane words out of range.
// The data model's headers come before Qt's, whose "slots" would clash.
#include "ModelFixture.h"
#include "SettingFile.h"

#include "GadgetTestUtil.h"
#include "GuiFixture.h"

#include "GAxisSelector.h"
#include "GGraphCommands.h"
#include "GGraphCursor.h"
#include "GKQChannelManager.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "GKQMarkData.h"
#include "GKQMarkDataManager.h"
#include "GKQMarkManager.h"
#include "GKQWindows.h"
#include "GTrendAxis.h"
#include "GViewerToolbar.h"
#include "GWave.h"
#include "GWaveParts.h"
#include "GYAxis.h"
#include "ViewerResource.h"

#include "gadget/GPageController.h"
#include "gadget/GRootMaster.h"
#include "gadget/GTabPage.h"

#include "platform/Flavour.h"
#include "platform/GdiRecording.h"
#include "platform/Controls.h"
#include "platform/Dialog.h"
#include "platform/MessageBox.h"
#include "platform/ModalHooks.h"

#include <climits>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace modeltest;

namespace {

// A gadget that notes the notifications it gets and whether the root held
// its window context meanwhile.
class NotedGadget : public CGPrimitive {
public:
    // The tests put one under a pane, a graph, a container or the document itself, to hear what
    // arrives at that level of the tree.
    explicit NotedGadget(CGCore* parent) : CGPrimitive(parent, 0, GS_ACTIVE, 0, 0, 0, 0) {}
    // Does not pass the code on to the base class. Both lists grow by one entry per notification,
    // so entry n of one belongs to entry n of the other until a test clears one of them.
    void OnNotify(int code, void*) override {
        codes.push_back(code);
        CGRoot* root = GetRoot();
        // A gadget with no root above it is noted as "not held" instead of going through a null
        // pointer.
        heldDC.push_back(root && root->GetHeldWindowDC() != nullptr);
    }
    // Codes in order of arrival. Tests clear this list between phases but leave heldDC as it is,
    // so compare the two by index only on a gadget whose codes were not cleared.
    std::vector<int> codes;
    std::vector<bool> heldDC;
};

// Moves every time of a generated file by `delta` seconds.
void ShiftTimes(kqfixture::File& f, int32_t delta) {
    // Element 0 of the time arrays counts seconds while the PC times count milliseconds, so one
    // delta goes in twice: a day is 86400 here and 86400000 there. The cast to int64_t comes
    // before the product because 30 days in milliseconds, 2592000000, no longer fit 32 bits.
    f.startTime[0] += delta;
    f.endTime[0] += delta;
    f.startPC += int64_t{delta} * 1000;
    f.endPC += int64_t{delta} * 1000;
    for (kqfixture::Unit& u : f.units)
        for (kqfixture::Fifo& fifo : u.fifos) {
            // The bounds of a fifo and the times of its scans move together with the file's own
            // start and end, so the distances between them, and with them the sample indices, stay
            // the same.
            fifo.firstTime[0] += delta;
            fifo.lastTime[0] += delta;
            for (kqfixture::Scan& s : fifo.scans) {
                s.seconds += delta;
                s.pcTime += int64_t{delta} * 1000;
            }
        }
}

// Holds one document and up to two Graph windows on it. A test calls OpenFile, may then change
// records or marks of the document, and calls Build, which reads them; BuildSecond comes after
// that when the test wants to see what reaches another window. The helpers look panes and gadgets
// up afresh at each call, because a group switch moves the container to another tab page.
class GraphWindowTest : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        // The flavour is a global setting that decides font heights, so it is set here before a
        // window can be built.
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        // Answers a message box with IDOK at once; without the hook a box raised during a test
        // would wait for a user.
        kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; });
    }
    // Takes things down in the reverse of their dependence: the windows' trees, then their host
    // windows, then the document they were built on. A test that built no window, or only one,
    // passes through as well, since the second tree and both host windows are checked first and
    // deleting a null root does nothing.
    void TearDown() override {
        if (second) {
            // The host lets go of the root before the root is deleted, so messages that arrive
            // while the host window is destroyed find no dangling pointer. The first window
            // follows the same order below.
            secondHost.root = nullptr;
            delete second;
            second = nullptr;
        }
        if (secondHost.GetSafeHwnd()) secondHost.DestroyWindow();
        host.root = nullptr;
        delete root;
        root = nullptr;
        if (host.GetSafeHwnd()) host.DestroyWindow();
        // Comes after both roots are gone, because they were built on this document.
        document.reset();
        kq::SetMessageBoxHook(nullptr);
        GuiFixture::TearDown();
    }

    // 40 channels over two scan groups (channel c in group c % 2): display
    // group 0 holds channels 0 to 31 and group 1 channels 32 to 39.
    static kqfixture::File TwoScanGroups(int scans = 600) { return ChannelsFile(40, scans, 2); }

    // Opens the file the way the open sequence does, with a link that notes
    // the modified flag.
    void OpenFile(const kqfixture::File& file, const char* name) {
        const std::string path = Write(file, name);
        ASSERT_FALSE(path.empty());
        // The document keeps working with the address of link, so link has to outlive it. It does,
        // as it is declared before the document and the document is reset in TearDown.
        document = std::make_unique<CGKQDocument>(&link);
        ASSERT_TRUE(document->LoadDataFile(path.c_str())) << path;
    }
    // The window on the opened document in a host of that size.
    void Build(CSize size = CSize(1000, 700)) {
        // The host is a real visible window, so that clicks and painting take the same way as in
        // use. Its size includes the frame; the root gets the smaller client size further down.
        ASSERT_TRUE(host.CreateEx(0, nullptr, "Graph", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20,
                                  size.cx, size.cy, 0, 0));
        root = static_cast<CGKQGraphRoot*>(BuildGraphWindow(document.get(), 0, 3, &host, 0));
        ASSERT_NE(root, nullptr);
        // Set before the size and paint calls, which reach the tree through the host.
        host.root = root;
        CRect client;
        host.GetClientRect(&client);
        // The host got its size when it was created and had no root then, so the root is told its
        // size by hand. The layout that the geometry checks and the clicks rely on comes from this
        // call.
        root->OnSize(SIZE_RESTORED, client.Width(), client.Height());
        Paint();
        // Building may set the flag, for example when a zoom is lowered to its limit. Clearing it
        // here makes later checks of link.modified speak of the test's own actions.
        link.modified = FALSE;
    }
    void Paint() {
        // Invalidating alone would leave the paint pending; UpdateWindow carries it out now and
        // Pump works off what it queued.
        host.Invalidate(FALSE);
        host.UpdateWindow();
        Pump();
    }
    CGPrimitive* Container() {
        // The search starts at the root and goes by id, so it finds the container under whichever
        // tab page holds it at the moment.
        return static_cast<CGPrimitive*>(root->FindDescendantById(IDG_PANE_CONTAINER));
    }
    CGKQWave* Pane(int i) {
        // Goes by the pane's own index and not by its place among the children. The cast passes
        // over other children, such as a NotedGadget that a test has put into the container.
        for (int n = 0; n < Container()->GetChildCount(); ++n)
            if (auto* w = dynamic_cast<CGKQWave*>(Container()->GetChild(n)))
                if (w->GetPaneIndex() == i) return w;
        // Item, Cursor, Box and the tests use the result without a check, so they may ask only for
        // panes 0 to 3, which the container holds.
        return nullptr;
    }
    CGPrimitive* Item(int pane, int id) {
        // The id is searched within one pane's tool bar area, since each pane has its own buttons
        // and selectors with the same ids.
        return static_cast<CGPrimitive*>(Pane(pane)->GetToolBarArea()->FindDescendantById(id));
    }
    CGGraphCursor* Cursor(int pane) {
        return static_cast<CGGraphCursor*>(
            Pane(pane)->GetTrendGraph()->GetScreen()->FindChildOfKind(GRECORD(CGGraphCursor)));
    }
    // Points into the record of the current group, so the same pane number gives other words after
    // m_currentGroup changes. Fetch it again after a switch instead of keeping the pointer.
    LONG* Record(int pane) { return document->CurrentGroup()->Pane(pane); }
    int SelectorIndex(int pane, int id) {
        // Starts at a value that no test expects, so a selector that writes nothing cannot pass
        // for index 0 or for "none", -1.
        int v = -2;
        Item(pane, id)->GetIntValue(v);
        return v;
    }

    // A second Graph window of the same document.
    void BuildSecond() {
        // Needs OpenFile first and shares the document with the first window. It is neither sized
        // nor painted here, as the tests read its gadgets and the codes they get and do not click
        // in it.
        ASSERT_TRUE(secondHost.CreateEx(0, nullptr, "Graph 2", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40,
                                        40, 800, 600, 0, 0));
        second =
            static_cast<CGKQGraphRoot*>(BuildGraphWindow(document.get(), 0, 3, &secondHost, 0));
        ASSERT_NE(second, nullptr);
        secondHost.root = second;
        link.modified = FALSE;
    }
    // A real click on the centre of a gadget of the first window.
    void ClickOn(CGPrimitive* gadget, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        CRect r;
        // The rectangle is relative to the root, and the point goes to the host as it is. The
        // gadget has to be laid out and visible for the press to land on it.
        gadget->GetRectInRoot(r);
        Press(host, r.CenterPoint(), mods);
        Release(host, r.CenterPoint(), mods);
        Pump();
    }
    CGAxisBox* Box(int pane) { return Pane(pane)->GetControlStrip()->GetAxisBox(); }
    CGKQChannelDispSetting* Slot(int pane, int j) {
        // Takes two steps: the pane record's word at position j gives a slot number, and the
        // group's table gives the setting in that slot. Position and slot number need not be
        // equal.
        return document->CurrentGroup()->SlotAt(Record(pane)[pane::kSlots + j]);
    }

    NotedLink link;
    // Built in OpenFile and used by both windows, so it goes last in TearDown.
    std::unique_ptr<CGKQDocument> document;
    gtest_gadget::RootHost host;
    // Owned by the fixture; host.root is a second pointer to the same tree and is cleared before
    // the delete.
    CGKQGraphRoot* root = nullptr;
    gtest_gadget::RootHost secondHost;
    // Stays null unless BuildSecond ran, which is how TearDown knows whether there is a second
    // tree to delete.
    CGKQGraphRoot* second = nullptr;
};

TEST_F(GraphWindowTest, TreeHasFiftyTabsAndOnePaneContainerUnderTheCurrentGroup) {
    // 40 channels fill display group 0 with 32 and leave 8 for group 1, so of the 50 groups two
    // have channels.
    OpenFile(TwoScanGroups(), "tree.kqd");
    Build();
    CGPageController* strip = root->GetTabStrip();
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->GetPages().size(), 50u);
    // Only the groups with a channel have a tab.
    std::vector<int> shown;
    // Compares the whole state word and not one bit, so a page with further state bits would not
    // count as shown.
    for (int g = 0; g < 50; ++g)
        if (strip->GetPage(g)->GetState() == GS_ACTIVE) shown.push_back(g);
    EXPECT_EQ(shown, (std::vector<int>{0, 1}));
    CString caption;
    strip->GetPage(1)->GetText(caption);
    EXPECT_STREQ(caption.GetString(), document->GetGroupManager()->Group(1)->GetName());

    // There is one container for all groups; it hangs under the page of the current group, here
    // page 0.
    EXPECT_EQ(Container()->GetParent(), strip->GetPage(0));
    ASSERT_EQ(Container()->GetChildCount(), 4);
    // Two scan groups: panes 0 and 1 show, 2 and 3 have no channel.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Pane(i)->GetState(), i < 2 ? DWORD{GS_ACTIVE} : 0u) << i;
    // The container lays out the two visible panes only, each in a cell
    // as large as half the container.
    CRect container, a, b;
    Container()->GetRectInRoot(container);
    Pane(0)->GetRectInRoot(a);
    Pane(1)->GetRectInRoot(b);
    // IntersectRect gives FALSE for rectangles without a common area, so this says that the two
    // panes do not overlap.
    EXPECT_FALSE(CRect().IntersectRect(&a, &b));
    // Twice one pane's area has to exceed 80 % of the container, so a pane takes more than 40 % of
    // it. The rest of its half is left for gaps, whose exact size the test does not fix.
    EXPECT_GT(a.Width() * a.Height() * 2, container.Width() * container.Height() * 8 / 10);
    EXPECT_EQ(document->m_currentPane, 0);

    // Each pane holds its tool bar area, control strip, curtain and graph
    // with 32 value axes, and the interval label shows the scan interval.
    CGKQWaveform* graph = Pane(1)->GetTrendGraph();
    ASSERT_NE(graph, nullptr);
    // The graph has 32 axes whatever the number of channels: pane 1 shows only the 16 channels
    // with odd numbers here.
    EXPECT_EQ(graph->GetYAxisCount(), 32);
    CString interval;
    Item(1, CGKqToolBarManager::kIntervalLabelId)->GetText(interval);
    EXPECT_STREQ(interval.GetString(), "100msec");
    CString help;
    Item(0, IDG_ZOOM_OUT)->GetToolTipText(help);
    EXPECT_STREQ(help.GetString(), "Zoom Out");
}

TEST_F(GraphWindowTest, TheJapaneseBuildUsesFontHeight12AndALowerMarkStrip) {
    OpenFile(TwoScanGroups(), "flavour.kqd");
    // Has to be set before Build, because the windows take their font height while they are built.
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    Build();
    // Set back before the checks, so the values below show what the window took over at build time
    // and not what the flavour says now.
    kq::SetBuildFlavour(kq::BuildFlavour::English);
    CGKQWaveform* graph = Pane(0)->GetTrendGraph();
    EXPECT_EQ(root->GetLineUnit(), 12);
    EXPECT_EQ(graph->GetFontHeight(), 12);
    // 0.6 * 12 + 4 is 11.2, cut to 11.
    ASSERT_NE(graph->GetMarkStrip(), nullptr);
    // Without flags the strip is one pennant high: 0.6 lines of 12 + 4.
    EXPECT_EQ(graph->GetMarkStrip()->GetHeight(), 11);
}

TEST_F(GraphWindowTest, AGroupSwitchMovesTheContainerAndAppliesThatGroupsPaneOptions) {
    OpenFile(TwoScanGroups(), "switch.kqd");
    CGKQGroupDataManager* groups = document->GetGroupManager();
    // Written to the records before Build, so that the panes find them there. The zones differ
    // between the groups, 4 and 2, and so do the grids, so options left over from the other group
    // would show.
    groups->Group(0)->Pane(0)[pane::kZone] = 4;
    groups->Group(1)->Pane(0)[pane::kZone] = 2;
    groups->Group(1)->Pane(0)[pane::kGridPattern] = 2;
    // Group 1's channels 32..39 lie in both scan groups; take pane 0's
    // away so that pane 1 is the first with channels.
    for (int s = 0; s < 32; ++s)
        if (CGKQChannelDispSetting* slot = groups->Group(1)->SlotAt(s))
            if (slot->GetChannel() && slot->GetChannel()->GetNumber() % 2 == 0)
                slot->BindChannel(-1);
    // Sorts the group's channels into panes again after the unbinding. The result 1 is the first
    // pane that still has a channel, and the switch below has to select that pane.
    ASSERT_EQ(groups->Group(1)->ReloadPanes(), 1);
    Build();
    // Kept to compare the pointer after the switch: the panes move with the container and take new
    // options.
    CGKQWave* first = Pane(0);
    EXPECT_EQ(first->GetZone(), 4);
    EXPECT_EQ(SelectorIndex(0, IDG_ZONE_SELECTOR), CGWave::ZoneToButton(4));

    // A click on group 1's tab, as the user gives it.
    CRect tab;
    // Tab pages have a tab rectangle besides their own, and the click has to go to the middle of
    // the tab.
    root->GetTabStrip()->GetPage(1)->GetTabRect(tab);
    Press(host, tab.CenterPoint());
    Release(host, tab.CenterPoint());
    Pump();
    EXPECT_EQ(document->m_currentGroup, 1);
    EXPECT_TRUE(link.modified);
    EXPECT_EQ(Container()->GetParent(), root->GetTabStrip()->GetPage(1));
    EXPECT_EQ(Pane(0), first) << "no pane is built again";
    EXPECT_EQ(Pane(0)->GetState(), 0u);
    EXPECT_EQ(Pane(1)->GetState(), DWORD{GS_ACTIVE});
    // Pane 0 was the current one but has no channel in group 1, so the selection went to pane 1.
    EXPECT_EQ(document->m_currentPane, 1);
    // A hidden pane takes over its options too; it would otherwise show those of the old group
    // once it becomes visible.
    EXPECT_EQ(Pane(0)->GetZone(), 2);
    EXPECT_EQ(SelectorIndex(0, IDG_GRID_SELECTOR), 2);

    // Back to group 0: its own options come back.
    document->m_currentGroup = 0;
    // The way back goes without a click: the group number is set, its samples are loaded, and only
    // then is the window told. The notification makes the window show the group's data, so that
    // data has to be there first.
    ASSERT_TRUE(document->LoadShownChannels(0));
    root->OnNotify(10, document.get());
    EXPECT_EQ(Container()->GetParent(), root->GetTabStrip()->GetPage(0));
    EXPECT_EQ(Pane(0)->GetZone(), 4);
    EXPECT_EQ(SelectorIndex(0, IDG_GRID_SELECTOR), 0);
    EXPECT_EQ(document->m_currentPane, 0);
}

TEST_F(GraphWindowTest, NotificationsReachThePanesPartsAsTheTableSays) {
    OpenFile(TwoScanGroups(), "notify.kqd");
    Build();
    // Three listeners at two depths: one directly in pane 0, one inside its graph, one in the
    // other pane. A code that the pane passes on but the graph holds back shows up in the first
    // and not in the second.
    auto* inPane = new NotedGadget(Pane(0));
    auto* inGraph = new NotedGadget(Pane(0)->GetTrendGraph());
    auto* inOtherPane = new NotedGadget(Pane(1));

    // Nothing of a pane hears these.
    for (int code : {0, 1, 10, 11, 12, 13, 17, 18, 21, 23, 40}) {
        Pane(0)->OnNotify(code, document.get());
        EXPECT_TRUE(inPane->codes.empty() && inGraph->codes.empty()) << code;
    }
    // These stop at the trend graph; 5, 6, 7 and 15 pass the pane first.
    for (int code : {2, 4, 5, 6, 7, 15, 16})
        Pane(0)->OnNotify(code, document.get());
    EXPECT_TRUE(inGraph->codes.empty());
    // Code 2 was sent as well but is missing from the list: the pane already keeps it to itself.
    // The others come through in the order they were sent.
    EXPECT_EQ(inPane->codes, (std::vector<int>{4, 5, 6, 7, 15, 16}));

    // 22 recolours the tool bar areas; the selected pane's graph takes the
    // wheel.
    document->m_currentPane = 1;
    // Emptied, so that the check after code 22 sees nothing of the codes sent above.
    inPane->codes.clear();
    root->OnNotify(22, document.get());
    EXPECT_TRUE(inPane->codes.empty() && inGraph->codes.empty());
    // Pane 0 gets the colour of an unselected pane and pane 1 that of the selected one, as
    // m_currentPane was set to 1 before the code was sent.
    EXPECT_EQ(Pane(0)->GetToolBarArea()->GetBackgroundColour(), 0x02F4FAFCu);
    EXPECT_EQ(Pane(1)->GetToolBarArea()->GetBackgroundColour(), 0x02EAE3DDu);
    EXPECT_EQ(root->GetScrollTarget(), Pane(1)->GetTrendGraph());

    // Cursor moves and the channel selection pass the root with its window
    // context held once for all panes.
    EXPECT_EQ(root->GetHeldWindowDC(), nullptr);
    inOtherPane->codes.clear();
    for (int code : {8, 9, 14})
        root->OnNotify(code, document.get());
    EXPECT_EQ(root->GetHeldWindowDC(), nullptr);
    // Created after the loop above, so its lists hold just the one notification that follows and
    // index 0 is surely that one.
    auto* inContainer = new NotedGadget(Container());
    root->OnNotify(8, document.get());
    ASSERT_EQ(inContainer->heldDC.size(), 1u);
    EXPECT_TRUE(inContainer->heldDC[0]);
    EXPECT_EQ(root->GetHeldWindowDC(), nullptr);
}

TEST_F(GraphWindowTest, ZoomStaysWithinWhatTheTimeAxisCanShowUpTo2038) {
    // The file starts at local midnight of 2038-01-01 with 100 ms scans: at
    // 1000 samples a pixel (100 s) a plot wider than 864 pixels reaches the
    // next day's line.
    std::tm t{};
    t.tm_year = 2038 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 1;
    // Leaves it to mktime to find out whether summer time applies, so that the result is local
    // midnight in whatever time zone the test runs. The day line would otherwise lie an hour off.
    t.tm_isdst = -1;
    const time_t start = std::mktime(&t);
    kqfixture::File file = TwoScanGroups(3000);
    // The generated file starts at kStartSeconds, so the difference moves its first scan to
    // exactly that midnight. The value fits 32 bits, as early January 2038 still lies before the
    // end of signed 32-bit time.
    ShiftTimes(file, static_cast<int32_t>(start - kStartSeconds));
    OpenFile(file, "late.kqd");
    // Set before Build, so that the window is opened with the largest step and has to check it
    // against its own width.
    Record(0)[pane::kZoom] = 1000;
    Record(1)[pane::kZoom] = 1000;
    // Pane 1 has no scan group: it is left as it is.
    Record(1)[pane::kFifo] = -1;
    Build(CSize(700, 500));
    // A window 700 wide has a plot of fewer than 864 pixels, and at 100 s a pixel the axis ends
    // before the next midnight.
    ASSERT_EQ(Pane(0)->GetZoomLimit(), 1000) << "a narrow plot stays within the first day";
    EXPECT_EQ(Record(0)[pane::kZoom], 1000);
    EXPECT_EQ(Item(0, IDG_ZOOM_OUT)->GetState(), 1u) << "the largest step";
    // Kept for comparison after the resize, since what matters for the pane without a scan group
    // is that its button does not change.
    const DWORD otherZoomOut = Item(1, IDG_ZOOM_OUT)->GetState();

    // Widening the window is enough to start the check: the plot now passes 864 pixels, so the
    // zoom has to come down without an action in the tool bar.
    host.MoveWindow(20, 20, 1900, 500);
    Pump();
    // Says only "less than 1000", because the exact step depends on how wide the plot turns out.
    EXPECT_LT(Pane(0)->GetZoomLimit(), 1000);
    // The limit has to arrive in the record as well as in the pane; with only one changed, the
    // view and the stored setting would differ.
    EXPECT_EQ(Record(0)[pane::kZoom], Pane(0)->GetZoomLimit());
    EXPECT_EQ(Pane(0)->GetZoom(), Pane(0)->GetZoomLimit());
    EXPECT_TRUE(link.modified);
    EXPECT_EQ(Item(0, IDG_ZOOM_OUT)->GetState(), 1u);
    EXPECT_EQ(Record(1)[pane::kZoom], 1000);
    EXPECT_EQ(Pane(1)->GetZoomLimit(), 1);
    EXPECT_EQ(Item(1, IDG_ZOOM_OUT)->GetState(), otherZoomOut);
}

TEST_F(GraphWindowTest, ACursorMovedElsewhereIsCentredInTheOtherPanesOnly) {
    OpenFile(TwoScanGroups(6000), "follow.kqd");
    Build();
    // The cursor is set near the end of the data, far right of the view.
    document->m_cursorA = KQTime{kStartSeconds + 500, 0};
    const LONGLONG index = document->CursorAToIndex(Record(0)[pane::kStartSeconds],
                                                    Record(0)[pane::kStartMs], 100, 6000);
    ASSERT_EQ(index, 5000);
    // Pane 0 is where it was moved: its cursor is there already.
    Cursor(0)->SetCursors(index, -1);
    root->OnNotify(8, document.get());

    CGGraphScreen* source = Pane(0)->GetTrendGraph()->GetScreen();
    EXPECT_EQ(source->m_scrollX, 0) << "the source pane does not scroll";
    CGGraphScreen* other = Pane(1)->GetTrendGraph()->GetScreen();
    EXPECT_EQ(Cursor(1)->GetCursorA(), index);
    auto* axis = static_cast<CGTrendAxis*>(Pane(1)->GetTrendGraph()->GetTimeAxis());
    // The cursor goes to the middle of the screen unless that would scroll past the end of the
    // content. If it lay at 5000 in a content of 6000 with a screen of 800, the middle would need
    // 4600 and the end would allow 5200, so 4600 counts.
    const long long want = std::min<long long>(axis->IndexToContentX(index) - other->GetWidth() / 2,
                                               other->m_contentWidth - other->GetWidth());
    EXPECT_GT(want, 0);
    EXPECT_EQ(other->m_scrollX, want);

    // Unchanged cursors move nothing.
    other->SetScrollPos(0, 0);
    root->OnNotify(8, document.get());
    EXPECT_EQ(other->m_scrollX, 0);
}

TEST_F(GraphWindowTest, PaneWordsOutOfRangeFromASettingRecordShowAsTheDefaults) {
    OpenFile(TwoScanGroups(), "words.kqd");
    CGKQGroupData* group = document->CurrentGroup();
    std::vector<BYTE> record(CGKQGroupData::kRecordSize);
    // Starts from a valid record of the group, so the words put in below are the only ones out of
    // order.
    group->StoreGroupRecord(record.data());
    // The pane words follow the slots in the record, so their offset is the place where the slots
    // start plus the size of all slots of a group. Pane 0 comes first, and its words are 4 bytes
    // each.
    const size_t panes = kqv::kGroupSlots + kqv::kSlotsPerGroup * kqv::kSlotSize;
    auto put = [&](int word, LONG value) { kqv::PutLong(record.data() + panes + 4 * word, value); };
    put(pane::kZoom, 0);
    put(pane::kZone, 9);
    put(pane::kSelected, 40);
    put(pane::kGridPattern, -3);
    // Going through the record is the way a setting file takes, so the bad words meet the same
    // checks.
    group->ApplyGroupRecord(record.data());
    // Slot numbers outside 0..31 name no channel.
    Record(0)[pane::kSlots + 0] = -1;
    Record(0)[pane::kSlots + 1] = 40;
    Build();
    CGAxisBox* box = Pane(0)->GetControlStrip()->GetAxisBox();
    for (int j : {0, 1})
        EXPECT_EQ(static_cast<CGPrimitive*>(box->GetChild(j))->GetState(), 0u) << j;
    // Zoom 0 becomes 1, zone code 9 becomes 1, which is button 0, and grid pattern -3 becomes 0.
    EXPECT_EQ(Pane(0)->GetZoom(), 1);
    EXPECT_EQ(Pane(0)->GetZone(), 1);
    EXPECT_EQ(SelectorIndex(0, IDG_ZONE_SELECTOR), 0);
    EXPECT_EQ(SelectorIndex(0, IDG_GRID_SELECTOR), 0);
    // The stored selection 40 names no axis. Positions 0 and 1 have lost their channels above, so
    // the search for an active axis ends at 2.
    EXPECT_EQ(Pane(0)->GetTrendGraph()->GetSelectedAxis(), 2) << "the first active axis";
}

TEST_F(GraphWindowTest, AGroupWhoseSamplesCannotBeLoadedGivesNoWindow) {
    OpenFile(TwoScanGroups(), "gone.kqd");
    ASSERT_TRUE(host.CreateEx(0, nullptr, "Graph", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 400,
                              300, 0, 0));
    // Lets every file call through except CreateFile. It is set after OpenFile, so the document
    // itself opened normally and only the loading of samples during the build fails.
    kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
        return std::string(call) == "CreateFile" ? ERROR_ACCESS_DENIED : 0;
    });
    CGKQRoot* built = BuildGraphWindow(document.get(), 0, 3, &host, 0);
    // Taken off before the checks, so that a failing check cannot leave the fault in force for
    // other tests.
    kq::SetFileFaultHook(nullptr);
    EXPECT_EQ(built, nullptr);
    EXPECT_EQ(document->FindGraphRoot(), nullptr) << "the partial tree is released";
}

// ---- the user's actions ----------------------------------------------------------------

TEST_F(GraphWindowTest, ZoomStepsGoThroughTheTableAndFollowTheLimit) {
    // The steps run -20, -10, -5, -2, 1, 2, 5, 10 and so on up to 1000, without 0 or -1 between -2
    // and 1. Both ends stay where they are. The last row takes 7, which is no step, and expects
    // its neighbours 5 and 10.
    const struct {
        int from, in, out;
    } steps[] = {{1, -2, 2},        {-10, -20, -5},   {-20, -20, -10}, {-2, -5, 1},
                 {1000, 500, 1000}, {500, 200, 1000}, {7, 5, 10}};
    for (const auto& s : steps) {
        EXPECT_EQ(graphcmd::NextSmallerZoom(s.from), s.in) << s.from;
        EXPECT_EQ(graphcmd::NextLargerZoom(s.from), s.out) << s.from;
    }

    OpenFile(TwoScanGroups(), "zoom.kqd");
    Build();
    ASSERT_EQ(Pane(0)->GetZoom(), 1);
    auto* noted = new NotedGadget(Pane(1));
    // A real click on Zoom In.
    ClickOn(Item(0, IDG_ZOOM_IN));
    EXPECT_EQ(Record(0)[pane::kZoom], -2);
    EXPECT_EQ(Pane(0)->GetZoom(), -2);
    EXPECT_TRUE(link.modified);
    EXPECT_TRUE(noted->codes.empty()) << "a zoom tells nobody";

    // Three more steps from -2: -5, -10 and -20, the end of the table.
    for (int k = 0; k < 3; ++k)
        Item(0, IDG_ZOOM_IN)->FireCallback(GEV_CLICKED);
    EXPECT_EQ(Record(0)[pane::kZoom], -20);
    EXPECT_EQ(Item(0, IDG_ZOOM_IN)->GetState(), 1u) << "disabled at the smallest step";
    link.modified = FALSE;
    // FireCallback calls the handler although the button is disabled, so the handler itself has to
    // notice that there is no smaller step and leave the flag alone.
    Item(0, IDG_ZOOM_IN)->FireCallback(GEV_CLICKED);
    EXPECT_EQ(Record(0)[pane::kZoom], -20);
    EXPECT_FALSE(link.modified) << "no change, no modification";
    EXPECT_EQ(Item(0, IDG_ZOOM_IN)->GetState(), 1u);

    Item(0, IDG_ZOOM_OUT)->FireCallback(GEV_CLICKED);
    EXPECT_EQ(Record(0)[pane::kZoom], -10);
    // One step away from the end the button is usable again, state 3 instead of 1.
    EXPECT_EQ(Item(0, IDG_ZOOM_IN)->GetState(), 3u);

    // Zoom Out stops at what the time axis can show.
    const int limit = Pane(0)->GetMaxZoomStep(pane::kZoomSteps, pane::kZoomStepCount);
    // Pane and record are set together by hand, the way a click would leave them. With an old
    // value in one of them the click below would not start from the limit.
    Pane(0)->SetZoom(limit);
    Record(0)[pane::kZoom] = limit;
    link.modified = FALSE;
    Item(0, IDG_ZOOM_OUT)->FireCallback(GEV_CLICKED);
    EXPECT_EQ(Record(0)[pane::kZoom], limit);
    EXPECT_FALSE(link.modified);
    EXPECT_EQ(Item(0, IDG_ZOOM_OUT)->GetState(), 1u);
}

TEST_F(GraphWindowTest, ToolBarChoicesAreStoredInThePaneRecord) {
    OpenFile(TwoScanGroups(), "tools.kqd");
    Build();
    BuildSecond();
    // One listener in another pane of this window and one in the other window, to tell apart who
    // hears of a change.
    auto* here = new NotedGadget(Pane(1));
    auto* there = new NotedGadget(second->FindDescendantById(IDG_PANE_CONTAINER));

    // Zone selector index 4 is the divided zone, code 6.
    auto* zones = Item(0, IDG_ZONE_SELECTOR);
    ClickOn(static_cast<CGPrimitive*>(zones->GetChild(4)));
    EXPECT_EQ(Record(0)[pane::kZone], 6);
    EXPECT_EQ(Pane(0)->GetZone(), 6);
    EXPECT_TRUE(link.modified);

    // Setting the value alone does not stand for a user's choice; the callback after it does, and
    // that is what stores the value.
    Item(0, IDG_GRID_SELECTOR)->SetIntValue(2);
    Item(0, IDG_GRID_SELECTOR)->FireCallback(GEV_CHANGED);
    EXPECT_EQ(Record(0)[pane::kGridPattern], 2);

    Item(0, IDG_CLIP)->SetIntValue(1);
    Item(0, IDG_CLIP)->FireCallback(GEV_CHANGED);
    EXPECT_EQ(Record(0)[pane::kClip], 1);

    // The expected value is the opposite of whatever the record starts with, so the test does not
    // depend on the default.
    const LONG shown = Record(0)[pane::kShowAlarm];
    ClickOn(Item(0, IDG_SHOW_ALARM));
    EXPECT_EQ(Record(0)[pane::kShowAlarm], shown ? 0 : 1);
    // The list holds this single code, so the zone, grid and clip changes above told the other
    // window nothing.
    EXPECT_EQ(there->codes, std::vector<int>{GN_ALARM_DISPLAY}) << "to the other windows";
    EXPECT_TRUE(here->codes.empty()) << "not to this window";

    // A click on pane 1 selects it for every window.
    document->m_currentPane = 0;
    Pane(1)->FireCallback(GEV_CLICKED);
    EXPECT_EQ(document->m_currentPane, 1);
    EXPECT_EQ(there->codes.back(), GN_SELECTED_PANE);
}

TEST_F(GraphWindowTest, ACursorMovedWithTheMouseTellsTheOtherPanesAndWindowsOnly) {
    OpenFile(TwoScanGroups(6000), "moved.kqd");
    Build();
    BuildSecond();
    // Sits in the container next to the panes, where it hears what the window passes to its panes.
    auto* besidePanes = new NotedGadget(Container());
    auto* there = new NotedGadget(second->FindDescendantById(IDG_PANE_CONTAINER));

    // Far right of the view: a pane told of the move scrolls to it.
    Cursor(0)->SetCursors(5000, -1);
    Cursor(0)->FireCallback(GEV_CHANGED);
    // Index 5000 times 100 ms is 500 s after the start.
    EXPECT_EQ(document->m_cursorA.seconds, kStartSeconds + 500);
    EXPECT_EQ(document->m_cursorA.milliseconds, 0);
    EXPECT_TRUE(link.modified);
    EXPECT_EQ(besidePanes->codes, std::vector<int>{GN_CURSOR_A});
    EXPECT_EQ(there->codes, std::vector<int>{GN_CURSOR_A});
    EXPECT_EQ(Cursor(1)->GetCursorA(), 5000);
    EXPECT_GT(Pane(1)->GetTrendGraph()->GetScreen()->m_scrollX, 0);
    // Scrolling the pane under the mouse would pull the view away from the cursor being dragged.
    EXPECT_EQ(Pane(0)->GetTrendGraph()->GetScreen()->m_scrollX, 0) << "not back to the source";

    // Both cursors differ from before, yet one code has to do for both. Index 20 is 2 s after the
    // start.
    Cursor(0)->SetCursors(12, 20);
    Cursor(0)->FireCallback(GEV_CHANGED);
    EXPECT_EQ(besidePanes->codes.back(), GN_CURSOR_B) << "both moved: 9";
    EXPECT_EQ(document->m_cursorB.seconds, kStartSeconds + 2);

    // Unchanged: no code at all.
    const size_t before = besidePanes->codes.size();
    // The callback comes again with the same positions, which the window has to recognise by
    // comparing them with the document.
    Cursor(0)->FireCallback(GEV_CHANGED);
    EXPECT_EQ(besidePanes->codes.size(), before);
}

TEST_F(GraphWindowTest, CursorButtonsMoveToTheNextAlarmChangeOnlyWithBothCursorsSet) {
    kqfixture::File file = TwoScanGroups();
    // Channel 0 is in alarm from scan 200 to 299.
    for (int s = 200; s < 300; ++s)
        file.units[0].fifos[0].scans[s].samples[0].status = 1;
    OpenFile(file, "status.kqd");
    // The buttons search the pane's selected channel, so the one with the alarm has to be
    // selected.
    Record(0)[pane::kSelected] = 0;
    Build();
    document->m_cursorA = KQTime{kStartSeconds + 10, 0};
    // The -1 in the milliseconds marks a cursor that is not set.
    document->m_cursorB = KQTime{0, -1};
    Item(0, IDG_CURSOR_A_RIGHT)->FireCallback(GEV_CLICKED);
    EXPECT_EQ(document->m_cursorA.seconds, kStartSeconds + 10) << "cursor B unset";
    EXPECT_FALSE(link.modified);

    // With B at 50 s both changes lie between the cursors. A starts at 10 s and has to stop at the
    // nearer one, 20 s, and not at 30 s or at B.
    document->m_cursorB = KQTime{kStartSeconds + 50, 0};
    auto* noted = new NotedGadget(Container());
    ClickOn(Item(0, IDG_CURSOR_A_RIGHT));
    EXPECT_EQ(document->m_cursorA.seconds, kStartSeconds + 20);
    EXPECT_EQ(document->m_cursorA.milliseconds, 0);
    EXPECT_TRUE(link.modified);
    EXPECT_EQ(noted->codes, std::vector<int>{GN_CURSOR_A});
}

TEST_F(GraphWindowTest, TripsChecksAndZoneBarsWriteThroughThePanesSlots) {
    OpenFile(TwoScanGroups(), "slots.kqd");
    Build();
    BuildSecond();
    CGPrimitive* trips = Pane(0)->GetTrendGraph()->GetTripArea();
    // Each position has two children in the trip area: 7 is 2 * 3 + 1, the second trip of position
    // 3.
    auto* trip = static_cast<CGPrimitive*>(trips->GetChild(7));
    trip->SetDoubleValue(12.5);
    trip->FireCallback(GEV_CHANGED);
    EXPECT_EQ(Slot(0, 3)->GetTrip2Value(), 12.5);
    EXPECT_TRUE(link.modified);

    // A position whose slot names no channel is left alone.
    Record(0)[pane::kSlots + 5] = pane::kNoSlot;
    link.modified = FALSE;
    // Child 10 is 2 * 5, the first trip of position 5, whose slot word was just cleared. The
    // callback has to give up before it reaches a setting.
    static_cast<CGPrimitive*>(trips->GetChild(10))->FireCallback(GEV_CHANGED);
    EXPECT_FALSE(link.modified);

    auto* button = dynamic_cast<CGAxisButton*>(Box(0)->GetChild(2));
    ASSERT_NE(button, nullptr);
    // The button measures from the top down as a fraction, the setting from the bottom up in
    // percent: 0.0 becomes upper 100 and 0.5 becomes lower 50.
    button->SetZone(0.0, 0.5);
    button->FireCallback(GEV_ZONE_CHANGED);
    EXPECT_EQ(Slot(0, 2)->GetZoneUpper(), 100);
    EXPECT_EQ(Slot(0, 2)->GetZoneLower(), 50);

    // Unchecking the selected channel moves the selection on.
    Box(0)->SetIntValue(0);
    Record(0)[pane::kSelected] = 0;
    auto* there = new NotedGadget(second->FindDescendantById(IDG_PANE_CONTAINER));
    auto* check =
        static_cast<CGPrimitive*>(Pane(0)->GetControlStrip()->GetChannelBox()->GetChild(0));
    check->SetIntValue(0);
    check->FireCallback(GEV_CHANGED);
    EXPECT_EQ(Slot(0, 0)->IsShown(), 0);
    EXPECT_EQ(static_cast<CGPrimitive*>(Box(0)->GetChild(0))->GetState(), 1u);
    // Position 1 is the next one that still shows a channel.
    EXPECT_EQ(Record(0)[pane::kSelected], 1);
    // The order counts: the new selection is told before the refresh. Further codes may follow.
    ASSERT_GE(there->codes.size(), 2u);
    EXPECT_EQ(there->codes[0], GN_SELECTED_CHANNEL);
    EXPECT_EQ(there->codes[1], GN_REFRESH);

    // Checking a channel with no selection selects it.
    Box(0)->SetIntValue(-1);
    check->SetIntValue(1);
    check->FireCallback(GEV_CHANGED);
    EXPECT_EQ(Record(0)[pane::kSelected], 0);
}

TEST_F(GraphWindowTest, ATabChangeTellsTheWindowsAndAFailedLoadKeepsThePreviousGroup) {
    OpenFile(TwoScanGroups(), "tabs.kqd");
    Build();
    BuildSecond();
    // Beside the roots: hears what the document tells every window.
    auto* windows = new NotedGadget(document.get());
    CGPageController* strip = root->GetTabStrip();

    // Choosing the tab that is already current still tells the windows, but it changes nothing in
    // the document.
    strip->SetIntValue(0);
    strip->FireCallback(GEV_CHANGED);
    EXPECT_EQ(windows->codes, (std::vector<int>{GN_CURRENT_GROUP, GN_CURSOR_B}));
    EXPECT_FALSE(link.modified) << "the same group";
    windows->codes.clear();

    kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
        return std::string(call) == "CreateFile" ? ERROR_ACCESS_DENIED : 0;
    });
    strip->SetIntValue(1);
    strip->FireCallback(GEV_CHANGED);
    kq::SetFileFaultHook(nullptr);
    // The load failed, so the document keeps group 0, the strip goes back to tab 0 and the
    // container stays. Nobody is told, as for the other windows nothing has happened.
    EXPECT_EQ(document->m_currentGroup, 0);
    int tab = -1;
    strip->GetIntValue(tab);
    EXPECT_EQ(tab, 0);
    EXPECT_EQ(Container()->GetParent(), strip->GetPage(0));
    EXPECT_FALSE(link.modified);
    EXPECT_TRUE(windows->codes.empty());

    // The same choice without the fault goes through, so the refusal above came from the load and
    // left nothing behind that blocks a later try.
    strip->SetIntValue(1);
    strip->FireCallback(GEV_CHANGED);
    EXPECT_EQ(document->m_currentGroup, 1);
    EXPECT_TRUE(link.modified);
    EXPECT_EQ(windows->codes, (std::vector<int>{GN_CURRENT_GROUP, GN_CURSOR_B}));
    EXPECT_EQ(Container()->GetParent(), strip->GetPage(1));
}

// ---- mark flags ------------------------------------------------------------------------

// The flag of document mark `id` in a window's pane 0, or null.
CGKQMark* FlagOf(CGKQGraphRoot* window, int id) {
    // Takes the window as a parameter, unlike Pane, which looks in the first window only, so the
    // tests can follow one mark in both windows.
    auto* container = static_cast<CGPrimitive*>(window->FindDescendantById(IDG_PANE_CONTAINER));
    for (int n = 0; n < container->GetChildCount(); ++n) {
        auto* wave = dynamic_cast<CGKQWave*>(container->GetChild(n));
        if (!wave || wave->GetPaneIndex() != 0) continue;
        auto* strip = static_cast<CGPrimitive*>(wave->GetTrendGraph()->GetMarkStrip());
        for (int i = 0; i < strip->GetChildCount(); ++i)
            if (auto* flag = dynamic_cast<CGKQMark*>(strip->GetChild(i));
                flag && flag->GetId() == id)
                return flag;
    }
    // Also the answer for a mark whose time lies outside the pane, as such a mark has no flag at
    // all.
    return nullptr;
}

TEST_F(GraphWindowTest, MarksStandOnTheNearestSampleWithinThePane) {
    OpenFile(TwoScanGroups(), "marks.kqd");
    CGKQMarkDataManager* marks = document->GetMarkManager();
    // Removes marks the document already has, so that the flags found are those of this test.
    marks->ReleaseChildren();
    // 600 samples of 100 ms from the start: half an interval either side
    // of the first and the last sample.
    const struct {
        // Times are rounded to the nearest sample: 50 ms before the start still gives 0 and 51 ms
        // gives none; 10.049 s gives 100 and 10.050 s gives 101. Group -1 stands for all groups. A
        // mark of group 1 gets its flag while group 0 is shown, but with state 0.
        int seconds, ms, group;
        LONGLONG index; // -1: not shown
        DWORD state;
    } cases[] = {
        {kStartSeconds - 1, 950, -1, 0, GS_ACTIVE},    {kStartSeconds - 1, 949, -1, -1, 0},
        {kStartSeconds + 59, 949, -1, 599, GS_ACTIVE}, {kStartSeconds + 59, 950, -1, -1, 0},
        {kStartSeconds + 10, 49, 0, 100, GS_ACTIVE},   {kStartSeconds + 10, 50, 1, 101, 0},
    };
    std::vector<int> ids;
    for (const auto& c : cases) {
        ASSERT_EQ(marks->AddMark(c.group, c.seconds, c.ms, "m", 0x020000FF, GMS_CENTER), 0);
        // AddMark returns 0 for success and not the id; the id just given out is the one before
        // the next.
        ids.push_back(marks->m_nextId - 1);
    }
    Build();
    for (size_t k = 0; k < ids.size(); ++k) {
        CGKQMark* flag = FlagOf(root, ids[k]);
        if (cases[k].index < 0) {
            EXPECT_EQ(flag, nullptr) << k;
            continue;
        }
        ASSERT_NE(flag, nullptr) << k;
        EXPECT_EQ(flag->m_dataIndex, cases[k].index) << k;
        EXPECT_EQ(flag->GetState(), cases[k].state) << k;
        // The flag carries the time of its sample and not that of the mark: index 599 gives 59 s
        // and 900 ms, though the mark was set at 59.949 s.
        EXPECT_EQ(flag->m_timeSeconds, kStartSeconds + cases[k].index / 10) << k;
        EXPECT_EQ(flag->m_timeMs, cases[k].index % 10 * 100) << k;
    }
}

TEST_F(GraphWindowTest, AFlagsTimeLineIsAbsoluteOrRelativeToThePaneRoundedToTheInterval) {
    OpenFile(TwoScanGroups(), "marktime.kqd");
    CGKQMarkDataManager* marks = document->GetMarkManager();
    marks->ReleaseChildren();
    ASSERT_EQ(marks->AddMark(-1, kStartSeconds + 1, 260, "Up", 0x020000FF,
                             GMS_RIGHT | markflags::kShowTime),
              0);
    // Two bits of the display format choose the kind of time, 0x20000 relative and 0x10000
    // absolute. They are cleared first and the other bits are kept.
    document->m_displayFormat = (document->m_displayFormat & ~0x30000u) | 0x20000u;
    Build();
    CGKQMark* flag = FlagOf(root, marks->m_nextId - 1);
    ASSERT_NE(flag, nullptr);
    CString time;
    flag->GetTimeText(time);
    // The mark stands at 1.260 s, and the nearest 100 ms sample is at 1.300 s.
    EXPECT_STREQ(time, "0 00:00:01.300");
    EXPECT_DOUBLE_EQ(flag->GetLineFactor(), 1.6);
    const int lineHeight = kq::IsJapaneseBuild() ? 12 : 14;
    // A text with a time line is 1.6 lines high: 1.6 * 14 + 4 is 26.4, cut to 26, and with a line
    // height of 12 it is 23.2, cut to 23.
    EXPECT_EQ(Pane(0)->GetTrendGraph()->GetMarkStrip()->GetHeight(),
              static_cast<int>(1.6 * lineHeight + 4));

    document->m_displayFormat = (document->m_displayFormat & ~0x30000u) | 0x10000u;
    // The window is not built again: the flag reads the display format each time it makes its
    // text.
    flag->GetTimeText(time);
    const CString want = CTime(static_cast<time_t>(kStartSeconds + 1)).Format("%Y/%m/%d %H:%M:%S");
    EXPECT_STREQ(time, want + ".300");

    // Without the time bit there is no time line; a long text is cut to 31
    // bytes on the flag.
    flag->m_flags = GMS_RIGHT;
    flag->SetText(std::string(200, 'x').c_str());
    flag->RefreshHelpText();
    CString text;
    flag->GetLines(text, time);
    EXPECT_TRUE(time.IsEmpty());
    EXPECT_EQ(text.GetLength(), 31);
}

TEST_F(GraphWindowTest, CtrlAndShiftClicksReorderFlagsInEveryWindowAndADoubleClickEdits) {
    OpenFile(TwoScanGroups(), "markclick.kqd");
    CGKQMarkDataManager* marks = document->GetMarkManager();
    marks->ReleaseChildren();
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(marks->AddMark(-1, kStartSeconds + 2 + k * 3, 0, "flag", 0x020000FF, GMS_CENTER),
                  0);
    // The mark added last, so its flag does not start out in first place and a move to the front
    // can be seen.
    const int last = marks->m_nextId - 1;
    Build();
    BuildSecond();
    Paint();
    CGKQMark* flag = FlagOf(root, last);
    ASSERT_NE(flag, nullptr);
    CGPrimitive* strip = static_cast<CGPrimitive*>(flag->GetParent());
    ASSERT_NE(strip->GetFirstChild(), flag);
    CPoint a;
    ASSERT_TRUE(flag->Anchor(a));
    // The anchor is the tip on the sample and the flag's body lies above it, so a point 4 pixels
    // higher is inside the flag.
    const CPoint at(a.x, a.y - 4);

    Press(host, at, Qt::ControlModifier);
    Release(host, at, Qt::ControlModifier);
    Pump();
    EXPECT_EQ(strip->GetFirstChild(), flag);
    // The order is kept in the document's list of marks, not just in this window's strip; the
    // other window takes it from there.
    EXPECT_EQ(marks->GetKQMark(0)->GetId(), last);
    CGKQMark* there = FlagOf(second, last);
    ASSERT_NE(there, nullptr);
    EXPECT_EQ(there->GetParent()->GetFirstChild(), there) << "through code 15";

    Press(host, at, Qt::ShiftModifier);
    Release(host, at, Qt::ShiftModifier);
    Pump();
    EXPECT_EQ(strip->GetChild(strip->GetChildCount() - 1), flag);
    EXPECT_EQ(marks->GetKQMark(marks->GetChildCount() - 1)->GetId(), last);

    // A double click: text, scope, shape and time display from the dialog.
    link.modified = FALSE;
    // Has to exist before the double click, as the dialog opens within it. The function given here
    // fills in the dialog in place of a user.
    kq::ScriptedModals script;
    CString shown;
    script.Dialog(IDD_MARK, [&](CDialog& dlg) {
        dlg.GetDlgItemText(IDC_MARK_TEXT, shown);
        dlg.SetDlgItemText(IDC_MARK_TEXT, "edited");
        dlg.CheckRadioButton(IDC_MARK_ALL_GROUPS, IDC_MARK_GROUP_ON_DISPLAY,
                             IDC_MARK_GROUP_ON_DISPLAY);
        dlg.CheckDlgButton(IDC_MARK_SHOW_TIME, 1);
        static_cast<CComboBox*>(dlg.GetDlgItem(IDC_MARK_KIND))->SetCurSel(0);
    });
    DoubleClick(host, at);
    // Ends the press that the double click leaves open.
    Release(host, at);
    Pump();
    EXPECT_STREQ(shown, "flag");
    CGKQMarkData* record = marks->FindMarkById(last);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->GetText(), "edited");
    // "Group on display" is stored as the number of the group shown at that moment, 0.
    EXPECT_EQ(record->m_group, 0);
    EXPECT_EQ(record->GetFlags() & 0xFF, GMS_LEFT | markflags::kShowTime);
    EXPECT_TRUE(link.modified);
    // Looked up again by id instead of using the earlier pointer, as an edit may replace the flags
    // of a window.
    CGKQMark* edited = FlagOf(second, last);
    ASSERT_NE(edited, nullptr);
    EXPECT_STREQ(edited->m_text, "edited");
}

TEST_F(GraphWindowTest, FlagShapesStandOnTheirSample) {
    OpenFile(TwoScanGroups(), "markdraw.kqd");
    CGKQMarkDataManager* marks = document->GetMarkManager();
    marks->ReleaseChildren();
    ASSERT_EQ(marks->AddMark(-1, kStartSeconds + 3, 0, "ab", 0x020000FF, GMS_LEFT), 0);
    Build();
    CGKQMark* flag = FlagOf(root, marks->m_nextId - 1);
    ASSERT_NE(flag, nullptr);
    CPoint a;
    ASSERT_TRUE(flag->Anchor(a));
    const int x = a.x, y = a.y;
    // The box is the text's size + 4 both ways; a pennant is 4 x 8.
    using Outline = std::vector<int> (*)(int x, int y, int w, int h);
    // Polygon points come as one list of x and y in turn. The functions capture nothing, so they
    // convert to the plain function pointer Outline.
    const struct {
        int shape;
        Outline outline;
        int textDx; // from x in halves of w; INT_MIN: no text
    } cases[] = {
        {GMS_LEFT,
         [](int x, int y, int w, int h) {
             // The box lies left of the sample with its tip at the lower right. For x 100, y 50, w
             // 20 and h 16: (80,35), (80,48), (98,48), (100,50), (100,35).
             return std::vector<int>{x - w, y - h + 1, x - w, y - 2, x - 2,
                                     y - 2, x,         y,     x,     y - h + 1};
         },
         -1},
        {GMS_RIGHT,
         [](int x, int y, int w, int h) {
             return std::vector<int>{x,     y - h + 1, x,     y,     x + 2,
                                     y - 2, x + w,     y - 2, x + w, y - h + 1};
         },
         1},
        {GMS_CENTER,
         [](int x, int y, int w, int h) {
             // Here the tip sits in the middle of the lower edge, which takes two more points: 2
             // pixels to either side of x the edge runs down to the sample.
             return std::vector<int>{x - w / 2, y - h + 1, x - w / 2, y - 2,    x - 2,
                                     y - 2,     x,         y,         x + 2,    y - 2,
                                     x + w / 2, y - 2,     x + w / 2, y - h + 1};
         },
         0},
        {GMS_FLAG,
         [](int x, int y, int w, int h) {
             // The pennant has no box. With its 4 x 8 size at (100,50) it runs (100,42), (100,50),
             // (102,46), (104,46), (104,42).
             return std::vector<int>{x,         y - h, x,         y,     x + w / 2,
                                     y - h / 2, x + w, y - h / 2, x + w, y - h};
         },
         INT_MIN},
    };
    for (const auto& c : cases) {
        flag->m_flags = c.shape;
        kq::CRecordingDC rec;
        flag->Draw(&rec);
        // Read after Draw, since the size depends on the shape set just before: one flag goes
        // through all four shapes here.
        const int w = flag->GetWidth(), h = flag->GetHeight();
        const auto polygons = rec.CallsOf("Polygon");
        ASSERT_EQ(polygons.size(), 1u) << c.shape;
        EXPECT_EQ(polygons[0].args, c.outline(x, y, w, h)) << c.shape;
        const auto texts = rec.CallsOf("TextOut");
        if (c.textDx == INT_MIN) {
            EXPECT_EQ(w, 4);
            EXPECT_EQ(h, 8);
            EXPECT_TRUE(texts.empty()) << c.shape;
            continue;
        }
        const CSize text = rec.GetTextExtent("ab", 2);
        EXPECT_EQ(w, text.cx + 4);
        ASSERT_EQ(texts.size(), 1u) << c.shape;
        EXPECT_EQ(texts[0].text, "ab");
        EXPECT_EQ(texts[0].textAlign & (TA_BOTTOM | TA_CENTER), UINT(TA_BOTTOM | TA_CENTER));
        // The text is centred in its box, half a width left or right of the sample or right on it.
        // w / 2 is whole-number division, as in the outlines, so an odd width such as 21 gives 10.
        EXPECT_EQ(texts[0].args[0], x + c.textDx * (w / 2)) << c.shape;
        EXPECT_EQ(texts[0].args[1], y - 1) << c.shape;
    }
}

TEST_F(GraphWindowTest, OnPaperAKindThreeFlagIsFilledInBlackAndWhiteOnly) {
    OpenFile(TwoScanGroups(), "markprint.kqd");
    CGKQMarkDataManager* marks = document->GetMarkManager();
    marks->ReleaseChildren();
    ASSERT_EQ(marks->AddMark(-1, kStartSeconds + 3, 0, "K3", 0x020000FF,
                             GMS_RIGHT | (3 << markflags::kKindShift)),
              0);
    ASSERT_EQ(marks->AddMark(-1, kStartSeconds + 5, 0, "K1", 0x020000FF,
                             GMS_RIGHT | (1 << markflags::kKindShift)),
              0);
    // The flag of kind 1; the one of kind 3 was added just before it and has the id last - 1.
    const int last = marks->m_nextId - 1;
    Build();
    CGKQWaveform* graph = Pane(0)->GetTrendGraph();
    // The print layout has to be there before DrawPrint is called on a flag. Paper size is set to
    // twice the screen size, to match the factor given to ArrangePrintTree.
    graph->SetPrintRect(0, 0, 2 * graph->GetWidth(), 2 * graph->GetHeight());
    graph->ArrangePrintTree(2);
    const struct {
        int id;
        int colourPrint;
        COLORREF fill, text; // 0: the flag's print foreground colour
    } cases[] = {
        {last - 1, 0, 0, 0x02FFFFFF},
        {last - 1, 1, 0x02FFFFFF, 0},
        {last, 0, 0x02FFFFFF, 0},
        {last, 1, 0x02FFFFFF, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.id << " colour " << c.colourPrint);
        // Colour printing is set in two places, the print option and the axes' own switch, and
        // both have to agree.
        SetPrintOptionFlag(c.colourPrint);
        CGYAxis::SetColourPrinting(c.colourPrint != 0);
        CGKQMark* flag = FlagOf(root, c.id);
        ASSERT_NE(flag, nullptr);
        const COLORREF ink = flag->GetPrintForegroundColour() & 0xFFFFFF;
        kq::CRecordingDC rec;
        flag->DrawPrint(&rec, nullptr);
        const auto polygons = rec.CallsOf("Polygon");
        ASSERT_EQ(polygons.size(), 1u);
        // The colours in the table carry 02 in their top byte, so only the lower three bytes are
        // compared. A 0 in the table stands for the flag's own ink, which is known only at run
        // time.
        EXPECT_EQ(polygons[0].brush.lbColor & 0xFFFFFF, c.fill ? c.fill & 0xFFFFFF : ink);
        EXPECT_EQ(polygons[0].pen.lopnColor & 0xFFFFFF, ink);
        const auto texts = rec.CallsOf("TextOut");
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts[0].textColour & 0xFFFFFF, c.text ? c.text & 0xFFFFFF : ink);
    }
    // Both settings lie outside the fixture and would carry over into later tests.
    SetPrintOptionFlag(0);
    CGYAxis::SetColourPrinting(false);
}

} // namespace
