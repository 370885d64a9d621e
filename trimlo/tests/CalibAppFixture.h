// The calibrator's application in-process against the simulated unit: one
// application object started and stopped per test, with helpers that act as
// the user does (clicks, typed dialogs) and read what the program shows.
#pragma once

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

namespace calibapptest {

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

inline unitsim::UnitDescription ThreeModuleUnit() {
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

inline std::string ProfilePath() {
    return kq::RegistryProfilePath("HALVERN Vistaro", "Calibrator");
}

inline std::string ReadProfile(const char* section, const char* key) {
    char text[512] = {};
    GetPrivateProfileString(section, key, "", text, sizeof text, ProfilePath().c_str());
    return text;
}

inline void StorePassword(const std::string& value) {
    ASSERT_TRUE(
        WritePrivateProfileString("Calibrator", "Password", value.c_str(), ProfilePath().c_str()));
}

inline std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<int> Numbers(const std::vector<kq::MessageBoxRequest>& shown) {
    std::vector<int> numbers;
    for (const auto& box : shown) {
        // The body starts with the kind's letter and the four-digit number.
        numbers.push_back(box.text.size() > 5 ? std::atoi(box.text.substr(1, 4).c_str()) : -1);
    }
    return numbers;
}

// Types texts into the live dialog's edits before its button is pressed.
inline kq::DialogAction Typed(std::vector<std::pair<int, std::string>> edits) {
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
        std::string name = kq::IsJapaneseBuild() ? "/opt/kq/bin/TrimloJ" : "/opt/kq/bin/TrimloE";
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
    CGPrimitive* Gadget(int id) {
        return dynamic_cast<CGPrimitive*>(Root()->FindDescendantById(id));
    }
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
        modals.Dialog(
            IDD_PASSWORD,
            [entry, this](CDialog& dialog) {
                // Nothing of the calibrator shows while it asks.
                CWnd* main = AfxGetMainWnd();
                hiddenWhileAsking = main && !main->IsWindowVisible();
                dialog.SetDlgItemText(IDC_PASSWORD, entry.c_str());
            },
            button);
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

} // namespace calibapptest
