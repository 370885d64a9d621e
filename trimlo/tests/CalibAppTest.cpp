// The calibrator's application shell, headless and in-process: the start-up
// password (stored hashed, asked for, refused), the fixed frame with its
// menu and status bar, the close with values not yet written, the
// keep-alive timer, the "&Write" command, and a whole session against the
// simulated unit.
#include "CalibMainFrame.h"
#include "KQCalibApp.h"
#include "KQCalibDoc.h"
#include "KQCalibView.h"
#include "StoredPassword.h"
#include "TrimloAppResource.h"

#include "CalibDocument.h"
#include "CalibScreens.h"
#include "ModuleScreens.h"
#include "TrimloIds.h"

#include "GuiFixture.h"
#include "TestUnitPort.h"
#include "unitsim/UnitSim.h"
#include "unitsim/Wire.h"

#include "calgadget/GSelector.h"

#include "platform/Dialog.h"
#include "platform/Flavour.h"
#include "platform/Loop.h"
#include "platform/Menu.h"
#include "platform/MessageBox.h"
#include "platform/ModalHooks.h"
#include "platform/Profile.h"
#include "platform/Resources.h"

#include <QMainWindow>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::uint32_t kCodeKind0 = 0xF0000010;
constexpr std::uint32_t kCodeKind1 = 0xF0001C10;
constexpr std::uint32_t kCodeOutput = 0x0080C010;
// The module screen's label of channel 0's calibration time, and its
// channel and range choosers.
constexpr int kFirstTimeLabelId = 1245;
constexpr int kChannelChooserId = 1226;
constexpr int kRangeChooserId = 1227;
// Buttons of the module and step pages: ">>" and "Calibrate" share a place.
const CPoint kNextButton(567, 400);
const CPoint kCalibrateButton(567, 400);
const CPoint kBackButton(50, 400); // "<<" of a module page
constexpr UINT kConnectHelpText = 431;

unitsim::UnitDescription ThreeModuleUnit() {
    unitsim::UnitDescription unit;
    unit.model = 0x00100005;
    unit.options = 0x10002;
    unit.firmware = 0x03120000;
    unit.serial = "KQS000042";
    unit.mac = {0x00, 0x80, 0x4C, 0x10, 0x00, 0x01};
    unit.supplyFrequency = 60;
    unit.modules[0] = {kCodeKind0, 0, 0, "MOD000001", {1700000000, -1, 1700000300, 5}, {}};
    unit.modules[1] = {kCodeKind1, 0, 0, "MOD000002", {1600000000}, {}};
    unit.modules[2] = {kCodeOutput, 0, 0, "MOD000003", {}, {}};
    return unit;
}

std::string ProfilePath() {
    return kq::RegistryProfilePath("HALVERN Vistaro", "Calibrator");
}

std::string ReadProfile(const char* section, const char* key) {
    char text[512] = {};
    GetPrivateProfileString(section, key, "", text, sizeof text, ProfilePath().c_str());
    return text;
}

void StorePassword(const std::string& value) {
    ASSERT_TRUE(WritePrivateProfileString("Calibrator", "Password", value.c_str(),
                                          ProfilePath().c_str()));
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<int> Numbers(const std::vector<kq::MessageBoxRequest>& shown) {
    std::vector<int> numbers;
    for (const auto& box : shown) {
        // The body starts with the kind's letter and the four-digit number.
        numbers.push_back(box.text.size() > 5 ? std::atoi(box.text.substr(1, 4).c_str()) : -1);
    }
    return numbers;
}

// Types texts into the live dialog's edits before its button is pressed.
kq::DialogAction Typed(std::vector<std::pair<int, std::string>> edits) {
    return [edits](CDialog& dialog) {
        for (const auto& [id, text] : edits)
            dialog.SetDlgItemText(id, text.c_str());
    };
}

class CalibAppTest : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        setenv("KQ_TEST_LOOPBACK_ONLY", "1", 1);
        setenv("KQ_UNIT_TCP_WAIT_TRIES", "150", 1);
        kq::SetBuildFlavour(kq::BuildFlavour::English);
    }
    void TearDown() override {
        Stop();
        m_sim.Stop();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        GuiFixture::TearDown();
    }

    // InitInstance's result for a fresh application object.
    BOOL Start() {
        Stop();
        app = new CKQCalibApp;
        std::string name = "/opt/kq/bin/TrimloE";
        char* argv[] = {name.data()};
        app->SetArguments(1, argv);
        started = app->InitInstance();
        frame = app->MainFrame();
        Pump();
        return started;
    }
    // Closes the main window as the user does.
    void Close() {
        ASSERT_NE(frame, nullptr);
        frame->SendMessage(WM_CLOSE);
        Pump();
        if (!IsOpen()) frame = nullptr;
    }
    bool IsOpen() const { return frame && app->MainFrame() == frame && ::IsWindow(frame->m_hWnd); }
    void Stop() {
        if (!app) return;
        if (IsOpen()) {
            app->CloseAllDocuments(TRUE);
            if (app->MainFrame()) app->MainFrame()->DestroyWindow();
        }
        Pump();
        if (started) app->ExitInstance();
        frame = nullptr;
        delete app;
        app = nullptr;
        started = FALSE;
        kq::PumpMessages();
    }

    CKQCalibView* View() { return dynamic_cast<CKQCalibView*>(frame->GetActiveView()); }
    CGCalibRoot* Root() { return View()->GetRoot(); }
    CGCalibDocument* Calib() { return frame->CalibDocument(); }
    CGPrimitive* Gadget(int id) { return dynamic_cast<CGPrimitive*>(Root()->FindDescendantById(id)); }
    std::string TextOf(int id) {
        CString text;
        Gadget(id)->GetText(text);
        return text.GetString();
    }
    CPoint CentreOf(int id) {
        CRect r;
        Gadget(id)->GetRectInRoot(r);
        return r.CenterPoint();
    }
    void Click(CPoint at) {
        Move(*View(), at);
        Press(*View(), at);
        Release(*View(), at);
        Pump();
    }

    void StartUnit() {
        std::string error;
        ASSERT_TRUE(StartOnUnitPort(m_sim, {ThreeModuleUnit()}, {}, &error)) << error;
    }
    // Types the unit's address into the host entry and clicks Connect.
    void Connect() {
        Gadget(kHostEntryId)->SetValueText(m_sim.TcpEndpoint(0).address.c_str());
        Gadget(kHostEntryId)->FireCallback(GEV_CHANGED);
        Click(CentreOf(kConnectButtonId));
        ASSERT_EQ(Calib()->IsConnected(), 1);
    }
    // Both steps of range 8 of channel 1 of the kind-0 module in slot 0,
    // as its step screen calls them.
    void CalibrateOnePoint() {
        ASSERT_EQ(Calib()->CalibrateStep(0, 1, 8, 0), 1);
        ASSERT_EQ(Calib()->CalibrateStep(0, 1, 8, 1), 1);
        ASSERT_EQ(Calib()->GetPending(), 1);
    }
    // The "&Write" item's state after its menu was opened.
    bool WriteEnabled() {
        CMenu* file = frame->GetMenu()->GetSubMenu(0);
        frame->OnInitMenuPopup(file, 0, FALSE);
        return !(file->GetMenuState(ID_FILE_WRITE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
    }
    std::vector<std::uint32_t> Commands() {
        std::vector<std::uint32_t> commands;
        for (const auto& entry : m_sim.Log())
            commands.push_back(entry.command);
        return commands;
    }
    // Sets the password through New Password, then closes to store it.
    void SetPassword(const std::string& first, const std::string& again) {
        kq::ScriptedModals modals;
        modals.Dialog(IDD_NEW_PASSWORD,
                      Typed({{IDC_NEW_PASSWORD, first}, {IDC_NEW_PASSWORD_AGAIN, again}}));
        frame->SendMessage(WM_COMMAND, ID_FILE_NEW_PASSWORD);
        Pump();
        EXPECT_EQ(modals.Unused(), 0u);
        Close();
    }
    // InitInstance's result when the start-up prompt gets the entry (or
    // is cancelled), with the message boxes shown meanwhile.
    BOOL StartTyping(const std::string& entry, std::vector<int>* messages = nullptr,
                     int button = IDOK, size_t* prompts = nullptr) {
        kq::ScriptedModals modals;
        modals.Dialog(IDD_PASSWORD, [entry, this](CDialog& dialog) {
            // Nothing of the calibrator shows while it asks.
            CWnd* main = AfxGetMainWnd();
            hiddenWhileAsking = main && !main->IsWindowVisible();
            dialog.SetDlgItemText(IDC_PASSWORD, entry.c_str());
        }, button);
        kq::RecordingMessageBoxes boxes;
        const BOOL result = Start();
        if (messages) *messages = Numbers(boxes.Shown());
        if (prompts) *prompts = modals.Shown().size();
        return result;
    }

    CKQCalibApp* app = nullptr;
    CMainFrame* frame = nullptr;
    BOOL started = FALSE;
    bool hiddenWhileAsking = false;
    unitsim::UnitSim m_sim;
};

// ---- Start-up password ------------------------------------------------------------------------

TEST_F(CalibAppTest, WithoutAPasswordItStartsToAFixedFrameWithMenuAndStatusBar) {
    kq::ScriptedModals modals;
    ASSERT_TRUE(Start());
    EXPECT_TRUE(modals.Shown().empty());
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->IsWindowVisible());
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ(title.GetString(), "Calibrator");

    CMenu* menu = frame->GetMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->GetMenuItemCount(), 3);
    for (UINT id : {UINT(ID_FILE_WRITE), UINT(ID_FILE_NEW_PASSWORD), UINT(ID_APP_EXIT)})
        EXPECT_NE(menu->GetSubMenu(0)->FindCommand(id), nullptr) << id;
    EXPECT_NE(menu->GetSubMenu(1)->FindCommand(ID_VIEW_STATUS_BAR), nullptr);
    EXPECT_NE(menu->GetSubMenu(2)->FindCommand(ID_APP_ABOUT), nullptr);

    // No sizing: neither the window system nor a maximize button may
    // change the size.
    QMainWindow* window = frame->GetMainWindowWidget();
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    const QSize size = window->size();
    EXPECT_EQ(window->minimumSize(), size);
    EXPECT_EQ(window->maximumSize(), size);
    window->resize(size.width() + 200, size.height() + 100);
    Pump();
    EXPECT_EQ(window->size(), size);

    // The screens fill the view: the unit information page, 617 x 420.
    ASSERT_NE(View()->GetRoot(), nullptr);
    CRect client;
    View()->GetClientRect(&client);
    EXPECT_EQ(client.Width(), kRootWidth);
    EXPECT_EQ(client.Height(), kRootHeight);
    EXPECT_EQ(frame->StatusBar().GetPaneText(0), "Ready");

    // The About box.
    modals.Dialog(IDD_ABOUTBOX);
    frame->SendMessage(WM_COMMAND, ID_APP_ABOUT);
    ASSERT_EQ(modals.Shown().size(), 1u);
    EXPECT_EQ(modals.Shown()[0].caption, "About");
}

TEST_F(CalibAppTest, ANewPasswordIsStoredHashedAndAskedForAtTheNextStart) {
    ASSERT_TRUE(Start());
    SetPassword("Secret-1", "Secret-1");
    const std::string stored = ReadProfile("Calibrator", "Password");
    EXPECT_EQ(stored.rfind("pbkdf2-sha256$600000$", 0), 0u) << stored;
    EXPECT_EQ(FileText(ProfilePath()).find("Secret-1"), std::string::npos);
    struct stat info {};
    ASSERT_EQ(stat(ProfilePath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    std::vector<int> messages;
    size_t prompts = 0;
    EXPECT_FALSE(StartTyping("Secret-2", &messages, IDOK, &prompts));
    EXPECT_EQ(prompts, 1u);
    EXPECT_TRUE(hiddenWhileAsking);
    EXPECT_EQ(messages, std::vector<int>{kMessagePasswordWrong});
    EXPECT_EQ(app->MainFrame(), nullptr);
    // A cancel ends the start without a word.
    EXPECT_FALSE(StartTyping("Secret-1", &messages, IDCANCEL));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(StartTyping("Secret-1", &messages));
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(frame->IsWindowVisible());
    // The refused starts left the stored value as it was.
    Close();
    EXPECT_EQ(ReadProfile("Calibrator", "Password"), stored);
}

TEST_F(CalibAppTest, EntriesAreComparedAndStoredAsTheirFirstThirtyBytes) {
    struct Case {
        const char* name;
        kq::BuildFlavour flavour;
        std::string first, again; // the New Password entries
        std::string typed;        // at the next start
        std::vector<int> changeMessages;
        bool prompted;
    };
    const std::string a30(30, 'a');
    const std::string a29(29, 'a');
    const Case cases[] = {
        {"31 characters", kq::BuildFlavour::English, a30 + "b", a30 + "b", a30 + "b", {}, true},
        {"31 stored, 30 typed", kq::BuildFlavour::English, a30 + "b", a30 + "b", a30, {}, true},
        {"lead byte at byte 30", kq::BuildFlavour::Japanese, a29 + "\x82\xA0", a29 + "\x82\xA0",
         a29, {}, true},
        {"differ after byte 30", kq::BuildFlavour::English, a30 + "b", a30 + "c", "",
         {kMessagePasswordMismatch}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(ProfilePath().c_str());
        kq::SetBuildFlavour(c.flavour);
        ASSERT_TRUE(Start());
        // The full work factor is the business of the test above.
        app->Document()->SetPasswordWorkFactor(1000);
        {
            kq::RecordingMessageBoxes boxes;
            SetPassword(c.first, c.again);
            EXPECT_EQ(Numbers(boxes.Shown()), c.changeMessages);
        }
        std::vector<int> messages;
        size_t prompts = 0;
        EXPECT_TRUE(StartTyping(c.typed, &messages, IDOK, &prompts));
        EXPECT_EQ(prompts, c.prompted ? 1u : 0u);
        EXPECT_TRUE(messages.empty());
        Stop();
    }
}

TEST_F(CalibAppTest, TwoEmptyEntriesRemoveThePassword) {
    std::string stored;
    ASSERT_TRUE(MakeStoredPassword("pw", stored, 1000));
    StorePassword(stored);
    ASSERT_TRUE(StartTyping("pw"));
    SetPassword("", "");
    EXPECT_EQ(ReadProfile("Calibrator", "Password"), "");
    size_t prompts = 1;
    EXPECT_TRUE(StartTyping("", nullptr, IDOK, &prompts));
    EXPECT_EQ(prompts, 0u);
}

TEST_F(CalibAppTest, AStoredValueThatDoesNotReadMatchesNothing) {
    std::string good;
    ASSERT_TRUE(MakeStoredPassword("pw", good, 1000));
    const std::string corrupt[] = {
        good.substr(0, good.size() - 10),           // truncated
        "sha256$1000" + good.substr(good.find('$', 15)), // unknown scheme
        good.substr(0, 19) + "%%%%" + good.substr(23), // bad base64
        "pbkdf2-sha256$0" + good.substr(good.find('$', 15)), // no iterations
        "pw",                                       // a password in the clear
    };
    for (const std::string& value : corrupt) {
        SCOPED_TRACE(value);
        StorePassword(value);
        for (const char* typed : {"pw", ""}) {
            std::vector<int> messages;
            EXPECT_FALSE(StartTyping(typed, &messages));
            EXPECT_EQ(messages, std::vector<int>{kMessagePasswordWrong});
        }
        EXPECT_EQ(ReadProfile("Calibrator", "Password"), value);
    }
}

// ---- Close, Write and the keep-alive ----------------------------------------------------------

TEST_F(CalibAppTest, ClosingWithPendingPointsOffersToWriteThemFirst) {
    struct Case {
        const char* name;
        int button;
        bool refuseWrite;
        bool closes;
        std::vector<int> messages;
    };
    const Case cases[] = {
        {"YES, written", IDOK, false, true, {}},
        {"YES, refused", IDOK, true, false, {kMessageWriteFailed}},
        {"NO", IDCANCEL, false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartUnit();
        ASSERT_TRUE(Start());
        Connect();
        CalibrateOnePoint();
        if (c.refuseWrite) m_sim.SetTcpFault(0, 24, unitsim::TcpFault::Refuse);
        m_sim.ClearLog();

        kq::ScriptedModals modals;
        modals.Dialog(IDD_WRITE_CONFIRM, {}, c.button);
        kq::RecordingMessageBoxes boxes;
        Close();
        EXPECT_EQ(modals.Unused(), 0u);
        EXPECT_EQ(Numbers(boxes.Shown()), c.messages);
        EXPECT_EQ(IsOpen(), !c.closes);
        const std::vector<std::uint32_t> commands = Commands();
        const bool wrote = std::find(commands.begin(), commands.end(), 24u) != commands.end();
        EXPECT_EQ(wrote, c.button == IDOK);
        if (!c.closes) {
            // The values wait for another try.
            EXPECT_EQ(Calib()->GetPending(), 1);
            EXPECT_EQ(Calib()->IsChannelPending(0, 1), 1);
            EXPECT_TRUE(WriteEnabled());
        } else {
            EXPECT_EQ(app->MainFrame(), nullptr);
        }
        Stop();
        m_sim.Stop();
    }
}

TEST_F(CalibAppTest, TheKeepAliveTimerSendsCommandOneOnlyWhileConnected) {
    StartUnit();
    ASSERT_TRUE(Start());
    EXPECT_TRUE(Tick(*View(), kKeepAliveTimer));
    EXPECT_TRUE(Commands().empty());
    Connect();
    m_sim.ClearLog();
    EXPECT_TRUE(Tick(*View(), kKeepAliveTimer));
    EXPECT_EQ(Commands(), std::vector<std::uint32_t>{1});
    Click(CentreOf(kDisconnectButtonId));
    ASSERT_EQ(Calib()->IsConnected(), 0);
    m_sim.ClearLog();
    EXPECT_TRUE(Tick(*View(), kKeepAliveTimer));
    EXPECT_TRUE(Commands().empty());
}

TEST_F(CalibAppTest, WriteIsEnabledOnlyWithPendingPointsOnTheUnitPage) {
    StartUnit();
    ASSERT_TRUE(Start());
    EXPECT_FALSE(WriteEnabled());
    Connect();
    EXPECT_FALSE(WriteEnabled());
    CalibrateOnePoint();
    EXPECT_TRUE(WriteEnabled());
    Click(CentreOf(kFirstModuleButtonId));
    ASSERT_NE(Root()->GetSelector()->m_currentPage, 0);
    EXPECT_FALSE(WriteEnabled());
}

TEST_F(CalibAppTest, TheStatusBarShowsTheHelpOfTheGadgetUnderTheMouse) {
    ASSERT_TRUE(Start());
    EXPECT_EQ(frame->StatusBar().GetPaneText(0), "Ready");
    Move(*View(), CentreOf(kConnectButtonId));
    Pump();
    EXPECT_EQ(frame->StatusBar().GetPaneText(0), kq::LoadStringText(kConnectHelpText));
    Move(*View(), CPoint(5, kRootHeight - 5));
    Pump();
    EXPECT_EQ(frame->StatusBar().GetPaneText(0), "Ready");
}

// ---- A whole session --------------------------------------------------------------------------

TEST_F(CalibAppTest, ASessionCalibratesARangeInTwoStepsAndWritesIt) {
    StartUnit();
    ASSERT_TRUE(Start());
    Connect();
    Click(CentreOf(kFirstModuleButtonId));
    ASSERT_EQ(Root()->GetSelector()->m_currentPage, 1);
    m_sim.ClearLog();
    // Channel 1, range 8 chosen on the module page; ">>" and "Calibrate"
    // twice through the two step pages; then "<<" back to the unit.
    for (const auto& [id, value] : {std::pair{kChannelChooserId, 1}, std::pair{kRangeChooserId, 8}}) {
        Gadget(id)->SetIntValue(value);
        Gadget(id)->FireCallback(GEV_CHANGED);
    }
    Click(kNextButton);
    const int firstStepPage = Root()->GetSelector()->m_currentPage;
    EXPECT_NE(firstStepPage, 1);
    Click(kCalibrateButton);
    EXPECT_NE(Root()->GetSelector()->m_currentPage, firstStepPage);
    Click(kCalibrateButton);
    ASSERT_EQ(Root()->GetSelector()->m_currentPage, 1);
    ASSERT_EQ(Calib()->GetPending(), 1);
    EXPECT_FALSE(WriteEnabled());
    Click(kBackButton);
    ASSERT_EQ(Root()->GetSelector()->m_currentPage, 0);
    ASSERT_TRUE(WriteEnabled());
    {
        kq::RecordingMessageBoxes boxes;
        frame->SendMessage(WM_COMMAND, ID_FILE_WRITE);
        Pump();
        EXPECT_TRUE(boxes.Shown().empty());
    }
    EXPECT_EQ(Calib()->GetPending(), 0);

    std::vector<unitsim::LogEntry> log = m_sim.Log();
    ASSERT_GE(log.size(), 3u);
    auto word = [](const unitsim::LogEntry& e, size_t at) {
        return unitsim::BeReader(e.bytes.data(), e.bytes.size()).Word(at);
    };
    EXPECT_EQ(log[0].command, 23u);
    EXPECT_EQ(word(log[0], 32), 0u);
    EXPECT_EQ(word(log[0], 36), 1u);
    EXPECT_EQ(word(log[0], 40), 0x1000009u);
    EXPECT_EQ(log[1].command, 23u);
    EXPECT_EQ(word(log[1], 40), 0x1010009u);
    EXPECT_EQ(log[2].command, 24u);
    EXPECT_EQ(word(log[2], 36), 6u);
    EXPECT_EQ(word(log[2], 40), 1u << 1);
    for (size_t k = 1; k < 6; ++k)
        EXPECT_EQ(word(log[2], 40 + 4 * k), 0u);

    // The module page shows the time the unit now reports for channel 1.
    const int32_t stamp = m_sim.State(0).modules[0].calibrationTimes[1];
    ASSERT_GT(stamp, 0);
    Click(CentreOf(kFirstModuleButtonId));
    ASSERT_EQ(Root()->GetSelector()->m_currentPage, 1);
    EXPECT_EQ(TextOf(kFirstTimeLabelId + 1), FormatCalibrationTime(stamp));
    EXPECT_EQ(TextOf(kFirstTimeLabelId), FormatCalibrationTime(1700000000));
}

} // namespace
