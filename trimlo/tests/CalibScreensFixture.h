// The calibrator's whole root built by BuildScreens on a document, in a
// real (offscreen) window, with the simulated unit on loopback and helpers
// that click at points of the window with real Qt mouse events.
#pragma once

#include "CalibScreens.h"

#include "StandardFixture.h"

#include "gadget/GRootMaster.h"
#include "TestUnitPort.h"
#include "unitsim/UnitSim.h"

#include "Sockwell.h"
#include "platform/App.h"
#include "platform/Winsock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace calibtest {

constexpr std::uint32_t kCodeKind0 = 0xF0000010;
constexpr std::uint32_t kCodeKind1 = 0xF0001C10;
constexpr std::uint32_t kCodeOutput = 0x0080C010;

// Fills modules 0 to 2 and leaves the other slots as the type's defaults. The time lists differ in
// length on purpose of coverage: four entries, one entry and none. It returns by value, so a test
// can change its own copy before passing it to Start.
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
    unit.modules[2] = {kCodeOutput, 0x00010000, 0, "MOD000003", {}, {}};
    return unit;
}

// A test calls Start with its units, passes Address(i) to Connect, then reads the screen back by
// gadget id. Sockets and the app are up before the base SetUp builds the gadgets, and TearDown
// takes them down in reverse.
class CalibScreensTest : public gtest_gadget::StandardFixture {
protected:
    void SetUp() override {
        setenv("KQ_TEST_LOOPBACK_ONLY", "1", 1);
        setenv("KQ_UNIT_TCP_WAIT_TRIES", "150", 1);
        ASSERT_EQ(SocketInitialize(), 0);
        app = std::make_unique<CWinApp>("Calibrator");
        app->SetRegistryKey("HALVERN Vistaro");
        StandardFixture::SetUp();
        ASSERT_NE(root, nullptr);
        Paint();
        app->m_pMainWnd = &host;
    }
    void TearDown() override {
        // Cleared first, so a hook left by a test touches neither the teardown nor the next test.
        kq::SetSocketFaultHook(nullptr);
        StandardFixture::TearDown();
        app->m_pMainWnd = nullptr;
        app.reset();
        m_sim.Stop();
        SocketTerminate();
    }
    CSize HostSize() const override { return CSize(kRootWidth, kRootHeight); }
    CGRoot* MakeRoot() override {
        doc = new CGCalibDocument(master.get(), 0, nullptr);
        // The pause does nothing here, so waits made through it cost the tests no time.
        doc->SetPause([](DWORD) {});
        calib = BuildScreens(doc, &host);
        return calib;
    }

    void Start(const std::vector<unitsim::UnitDescription>& units) {
        std::string error;
        // A failed ASSERT returns from Start alone; the calling test runs on unless it checks
        // HasFatalFailure().
        ASSERT_TRUE(StartOnUnitPort(m_sim, units, {}, &error)) << error;
    }
    std::string Address(size_t unit) const { return m_sim.TcpEndpoint(unit).address; }

    // Null when the gadget is not a CGPrimitive. The helpers below use the result unchecked, so
    // their ids must exist in the root.
    CGPrimitive* Gadget(int id) { return dynamic_cast<CGPrimitive*>(root->FindDescendantById(id)); }
    std::string TextOf(int id) {
        CString text;
        Gadget(id)->GetText(text);
        return static_cast<const char*>(text);
    }
    std::string ValueTextOf(int id) {
        CString text;
        Gadget(id)->GetValueText(text);
        return static_cast<const char*>(text);
    }
    bool Enabled(int id) { return Gadget(id)->HasState(GS_ENABLED); }
    // Slots count from 0, like modules[]: slot 2 is kFirstModuleButtonId + 2.
    CGModuleButton* Button(int slot) {
        return dynamic_cast<CGModuleButton*>(Gadget(kFirstModuleButtonId + slot));
    }
    CGMainScreen* Main() { return dynamic_cast<CGMainScreen*>(Gadget(kUnitInfoScreenId)); }
    // Types the host into the entry as its editor would hand it over.
    void EnterHost(const std::string& text) {
        // The text goes in before the callback, so a handler of GEV_CHANGED that reads the entry
        // finds the new value.
        Gadget(kHostEntryId)->SetValueText(text.c_str());
        Gadget(kHostEntryId)->FireCallback(GEV_CHANGED);
    }
    // A press and a release at a point of the window, as Qt mouse events.
    void Click(CPoint p) {
        CursorAt(p);
        Press(host, p);
        Release(host, p);
        Pump();
    }
    CPoint CentreOf(int id) {
        CRect r;
        Gadget(id)->GetRectInRoot(r);
        return r.CenterPoint();
    }
    // The parameter hides the window member of the same name; Click still uses the window.
    void Connect(const std::string& host) {
        EnterHost(host);
        Click(CentreOf(kConnectButtonId));
    }

    unitsim::UnitSim m_sim;
    std::unique_ptr<CWinApp> app;
    CGCalibDocument* doc = nullptr;
    CGCalibRoot* calib = nullptr;
};

} // namespace calibtest
