// The address-setting program in-process (offscreen): the application object
// with its frame, document and view, driven with real mouse events against
// simulated units on loopback.
#include "addrelapp/AddrelApp.h"
#include "addrelapp/AddrelAppResource.h"
#include "addrelapp/AddrelDoc.h"
#include "addrelapp/AddrelView.h"
#include "addrelapp/MainFrm.h"

#include "GuiFixture.h"
#include "ScriptedUnit.h"

#include "addrel/AddrelIds.h"
#include "addrel/CGAddrelDocument.h"
#include "addrel/CGAddrelRoot.h"
#include "addrel/CGZrRootMaster.h"
#include "addrel/UnitDatagrams.h"
#include "addrel/UnitListGadgets.h"
#include "gadget/GPushButton.h"
#include "gadget/GSheet.h"
#include "gadget/GSLabels.h"
#include "gadget/GTextEdit.h"
#include "unitsim/UnitSim.h"

#include "platform/Dialog.h"
#include "platform/Flavour.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/ModalHooks.h"
#include "platform/Mutex.h"

#include <QMainWindow>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr int kWaitMs = 250;

// Packs the four octets with the first in the top byte, so Ip(192, 168, 1, 10) gives 0xC0A8010A.
// Each octet is cast before its shift because 192 << 24 does not fit a signed int.
DWORD Ip(int a, int b, int c, int d) {
    return (DWORD(a) << 24) | (DWORD(b) << 16) | (DWORD(c) << 8) | DWORD(d);
}

unitsim::UnitDescription Unit(int i) {
    unitsim::UnitDescription u;
    u.serial = "SER00000" + std::to_string(i);
    u.mac = {0x00, 0x80, 0x4c, 0x10, 0x00, BYTE(i)};
    u.recordWord = 100 + i;
    u.network.address = Ip(192, 168, 1, 10 + i);
    u.network.mask = Ip(255, 255, 255, 0);
    u.network.hostName = "HOST0" + std::to_string(i);
    return u;
}

// Runs the whole program inside the test process. The fixture owns the application object; frame,
// view and root are borrowed pointers that Start looks up and that become invalid once the
// document closes.
class AddrelAppTest : public kqtest::GuiFixture {
protected:
    // Runs once, ahead of the first test, so the port is settled before any Start constructs a
    // CAddrelApp, whose constructor already creates the UDP object.
    static void SetUpTestSuite() { s_port = UseLoopbackUnitPort(kWaitMs); }

    void SetUp() override {
        GuiFixture::SetUp();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
    }
    // The program goes before the simulated units it talks to, and both go before the GUI fixture.
    // Stop returns at once without an application, so a test that has already called it, or never
    // started one, ends here without harm.
    void TearDown() override {
        Stop();
        sim.Stop();
        GuiFixture::TearDown();
    }

    // InitInstance's result for the program started without arguments.
    BOOL Start() {
        app = new CAddrelApp;
        char program[] = "/opt/kq/bin/AddrelE";
        char* argv[] = {program};
        app->SetArguments(1, argv);
        const BOOL started = app->InitInstance();
        // After a refused start m_pMainWnd is null; the casts then leave frame, view and root
        // null, and Paint merely pumps.
        frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        view = frame ? dynamic_cast<CAddrelView*>(frame->GetActiveView()) : nullptr;
        root = view ? view->GetRoot() : nullptr;
        Paint();
        return started;
    }
    void Stop() {
        if (!app) return;
        // Closing the one document destroys its frame, which deletes itself.
        const HWND window = frame ? frame->m_hWnd : 0;
        app->CloseAllDocuments(TRUE);
        Pump();
        // The handle was saved before the close because frame may be a deleted object by now. Only
        // a handle that still names a window allows frame to be dereferenced.
        if (window && ::IsWindow(window)) frame->DestroyWindow();
        Pump();
        // Same order as a real exit: the documents are gone, then the mutex and the root master
        // are released, then the object is deleted. The gadget document was created under that
        // master, so it must not outlive it.
        app->ExitInstance();
        delete app;
        app = nullptr;
        frame = nullptr;
        view = nullptr;
        root = nullptr;
        Pump();
    }
    void Paint() {
        if (view) {
            view->Invalidate(FALSE);
            view->UpdateWindow();
        }
        Pump();
    }
    // Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this helper, and
    // the calling test runs on.
    void StartUnits(int count) {
        std::vector<unitsim::UnitDescription> units;
        for (int i = 0; i < count; ++i)
            units.push_back(Unit(i));
        unitsim::SimOptions options;
        options.udpPort = s_port;
        options.answerSpacing = std::chrono::microseconds(200);
        std::string error;
        ASSERT_TRUE(sim.Start(units, options, &error)) << error;
    }
    // A click on the middle of a gadget, through the view's window.
    void ClickGadget(CGPrimitive* gadget) {
        CRect r;
        gadget->GetRectInRoot(r);
        Press(*view, r.CenterPoint());
        Release(*view, r.CenterPoint());
        Pump();
    }
    // Rows count from 0. The click lands in the row's cell of the number column and selects the
    // row through the same mouse path a user takes.
    void ClickRow(int row) {
        CRect r;
        root->m_numbers->GetRowRect(row, r);
        Press(*view, r.CenterPoint());
        Release(*view, r.CenterPoint());
        Pump();
    }
    std::string Cell(int column, int row) {
        CString text;
        root->m_columns[column]->GetRowText(row, text);
        return text.GetString();
    }
    CGAddrelDocument* Document() { return root ? root->GetDocument() : nullptr; }

    static inline uint16_t s_port = 0;
    CAddrelApp* app = nullptr;
    CMainFrame* frame = nullptr;
    CAddrelView* view = nullptr;
    CGAddrelRoot* root = nullptr;
    unitsim::UnitSim sim;
};

TEST_F(AddrelAppTest, StartsToOneFixedSizeWindowWithTitleMenuAndStatusBar) {
    ASSERT_TRUE(Start());
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(root, nullptr) << "the view built its root at the first update";
    EXPECT_TRUE(frame->IsWindowVisible());
    EXPECT_NE(app->GetInstanceMutex(), nullptr);

    // The title is the program's, without a document name.
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Address Setting");

    // No sizing border, no maximize box: the window cannot change its size.
    EXPECT_EQ(frame->GetStyle() & (WS_THICKFRAME | WS_MAXIMIZEBOX), 0u);
    QMainWindow* window = frame->GetMainWindowWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(window->minimumSize(), window->maximumSize());

    // The root brought the view to its own size, and the frame kept it.
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(client.Width(), CGAddrelRoot::kWidth);
    EXPECT_EQ(client.Height(), CGAddrelRoot::kHeight);
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    // A resize asked of the window, as a window manager passes on a drag of
    // its edge, leaves it as it is.
    const QSize size = window->size();
    window->resize(size.width() + 200, size.height() + 150);
    Pump();
    EXPECT_EQ(window->size(), size);

    // Menu 128: File Exit, View Status Bar, Help About.
    CMenu* menu = frame->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 3);
    const UINT commands[] = {ID_APP_EXIT, ID_VIEW_STATUS_BAR, ID_APP_ABOUT};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(menu->GetSubMenu(i)->GetMenuItemCount(), 1);
        EXPECT_EQ(menu->GetSubMenu(i)->GetMenuItemID(0), commands[i]);
    }

    // One status pane; the gadgets' help texts go there.
    ASSERT_EQ(frame->StatusBar().GetCount(), 1);
    CRect search;
    root->m_search->GetRectInRoot(search);
    Move(*view, search.CenterPoint());
    Pump();
    EXPECT_STREQ(frame->StatusBar().GetPaneText(0).GetString(), "Search the network for units");
    // The point must lie clear of any gadget with a help text, otherwise the pane would not fall
    // back to its idle text.
    Move(*view, CPoint(search.right + 200, search.bottom + 200));
    Pump();
    EXPECT_STREQ(frame->StatusBar().GetPaneText(0).GetString(), "Ready");

    // The profile lives under the maker's and product's key.
    EXPECT_NE(app->ProfilePath().find("HALVERN ZorvexStandard"), std::string::npos);
}

TEST_F(AddrelAppTest, TheStatusBarCommandHidesItAndTheViewKeepsTheRootsSize) {
    ASSERT_TRUE(Start());
    // The command toggles and the bar is created visible, so the first pass expects it hidden and
    // the second shown again.
    for (bool shown : {false, true}) {
        frame->SendMessage(WM_COMMAND, ID_VIEW_STATUS_BAR);
        // Painting can resize the frame to suit the root, and a resize invalidates the view again;
        // the second round lets that settle before the size is measured.
        Paint();
        Paint();
        EXPECT_EQ(frame->StatusBar().IsWindowVisible() != FALSE, shown);
        CRect client;
        view->GetClientRect(&client);
        EXPECT_EQ(client.Size(), CSize(CGAddrelRoot::kWidth, CGAddrelRoot::kHeight)) << shown;
    }
}

TEST_F(AddrelAppTest, TheJapaneseBuildStartsTheSameWindow) {
    kq::SetBuildFlavour(kq::BuildFlavour::Japanese);
    ASSERT_TRUE(Start());
    ASSERT_NE(root, nullptr);
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Address Setting");
    EXPECT_EQ(frame->GetMenu()->GetMenuItemCount(), 3);
    CRect client;
    view->GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(CGAddrelRoot::kWidth, CGAddrelRoot::kHeight));
    // Stops while the Japanese flavour is still set, so the program ends under the one it started
    // with. If an assertion leaves the test earlier, the next SetUp restores English.
    Stop();
    kq::SetBuildFlavour(kq::BuildFlavour::English);
}

TEST_F(AddrelAppTest, AboutShowsDialog100WithTheProgramsNameAndVersion) {
    ASSERT_TRUE(Start());
    kq::ScriptedModals modals;
    std::string text;
    // The text is copied inside the callback, while the dialog exists. SendMessage returns only
    // after DoModal has ended, so it is filled in by the checks below.
    modals.Dialog(IDD_ABOUTBOX, [&text](CDialog& about) {
        CString shown;
        about.GetDlgItemText(IDC_ABOUT_TEXT, shown);
        text = shown.GetString();
    });
    frame->SendMessage(WM_COMMAND, ID_APP_ABOUT);
    auto shown = modals.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "About");
    EXPECT_EQ(text, "Address Setting R3.03.01");
}

TEST_F(AddrelAppTest, AnotherHolderOfTheNameStopsTheStartAndClosingTheWindowFreesIt) {
    // The literal must equal the IDS_APP_TITLE text, which the program uses as its mutex name.
    // InitInstance then returns FALSE before it registers a document template or makes a frame.
    HANDLE other = CreateMutex(nullptr, TRUE, "Address Setting");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(Start());
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    EXPECT_EQ(app->GetInstanceMutex(), nullptr);
    // A refused start still leaves an application object, which must go before the next Start
    // overwrites the pointer.
    Stop();
    CloseHandle(other);

    // Once the name is free the program starts. Closing its window closes
    // the document and ends the loop; the end frees the name.
    ASSERT_TRUE(Start());
    ASSERT_NE(frame, nullptr);
    const HWND window = frame->m_hWnd;
    frame->SendMessage(WM_CLOSE);
    Pump();
    // The close has destroyed these objects; with null pointers Stop does not read the frame's
    // handle from freed memory.
    frame = nullptr;
    view = nullptr;
    root = nullptr;
    EXPECT_FALSE(::IsWindow(window));
    EXPECT_EQ(app->m_pMainWnd, nullptr);
    Stop();
    HANDLE after = OpenMutex(MUTEX_ALL_ACCESS, FALSE, "Address Setting");
    EXPECT_EQ(after, nullptr);
    if (after) CloseHandle(after);
}

TEST_F(AddrelAppTest, UnitsAreListedSetAndReleasedThroughTheWindow) {
    StartUnits(3);
    ASSERT_TRUE(Start());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Document()->GetRowCount(), 0) << "no search is made by itself";
    EXPECT_EQ(sim.RequestCount(), 0u);

    ClickGadget(root->m_search);
    ASSERT_EQ(Document()->GetRowCount(), 3);
    EXPECT_EQ(Cell(0, 0), "HOST00");
    EXPECT_EQ(Cell(1, 2), "SER000002");

    // Row 1: select, edit, rename, apply; the next search shows the name.
    ClickRow(1);
    ASSERT_EQ(root->GetSelectedRow(), 1);
    ClickGadget(root->m_edit);
    ASSERT_TRUE(root->IsEditing());
    // Records from here to the end of the test, so the counts add up: none after the good apply,
    // one after the failed one, and still one after the release.
    kq::RecordingMessageBoxes boxes;
    root->m_hostName->SetValueText("RENAMED");
    ClickGadget(root->m_apply);
    EXPECT_TRUE(boxes.Shown().empty());
    // Rows and simulator indices agree here because the units are listed in the order they were
    // made.
    EXPECT_EQ(sim.State(1).sets, 1);
    EXPECT_EQ(sim.State(1).network.hostName, "RENAMED");
    EXPECT_FALSE(root->IsEditing());
    std::vector<std::string> hosts;
    for (int row = 0; row < Document()->GetRowCount(); ++row)
        hosts.push_back(Cell(0, row));
    EXPECT_EQ(hosts, (std::vector<std::string>{"HOST00", "RENAMED", "HOST02"}));

    // A lone 4-byte datagram in place of the answer is no store.
    ClickRow(2);
    ClickGadget(root->m_edit);
    sim.SetUdpFault(2, kUnitCommandSet, unitsim::UdpFault::Short, 1);
    root->m_hostName->SetValueText("NEVER");
    ClickGadget(root->m_apply);
    auto shown = boxes.Shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "W5000\nFailed to store.");

    // Release of row 0.
    ClickRow(0);
    ClickGadget(root->m_edit);
    ClickGadget(root->m_release);
    EXPECT_EQ(sim.State(0).releases, 1);
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(Document()->GetRowCount(), 3) << "the release searched again";
}

} // namespace
