// The address-setting window in a real (offscreen) test window: the tool's
// root master with its UDP object aimed at loopback, the gadget document and
// the built root, with simulated units to search and pixel access.
#pragma once

#include "GadgetTestUtil.h"
#include "GuiFixture.h"
#include "ScriptedUnit.h"

#include "addrel/AddrelIds.h"
#include "addrel/CGAddrelDocument.h"
#include "addrel/CGAddrelRoot.h"
#include "addrel/CGZrRootMaster.h"
#include "addrel/UnitListGadgets.h"
#include "calgadget/GDialog.h"
#include "calgadget/GIcon.h"
#include "gadget/GLabel.h"
#include "gadget/GPushButton.h"
#include "gadget/GSLabels.h"
#include "gadget/GSheet.h"
#include "unitsim/UnitSim.h"

#include "platform/Flavour.h"
#include "platform/Input.h"
#include "platform/Winsock.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace addreltest {

// Answers come within the wait; a search ends this long after the last.
constexpr int kWaitMs = 250;

inline DWORD Ip(int a, int b, int c, int d) {
    return (DWORD(a) << 24) | (DWORD(b) << 16) | (DWORD(c) << 8) | DWORD(d);
}

// A listed unit: serial "SER0000nn", host name "HOSTnn", MAC ...:00:nn.
inline unitsim::UnitDescription Unit(int i) {
    unitsim::UnitDescription u;
    char serial[10];
    std::snprintf(serial, sizeof serial, "SER%06d", i);
    u.serial = serial;
    u.firmware = 0x01050000;
    u.options = 0x00010002;
    u.mac = {0x00, 0x80, 0x4c, 0x10, BYTE(i >> 8), BYTE(i)};
    u.recordWord = 100 + i;
    u.network.address = Ip(192, 168, 1, 10 + i % 200);
    u.network.mask = Ip(255, 255, 255, 0);
    char host[16];
    std::snprintf(host, sizeof host, "HOST%02d", i);
    u.network.hostName = host;
    return u;
}

class AddrelFixture : public kqtest::GuiFixture {
protected:
    static void SetUpTestSuite() { s_port = UseLoopbackUnitPort(kWaitMs); }

    void SetUp() override {
        GuiFixture::SetUp();
        ASSERT_TRUE(host.CreateEx(0, nullptr, "Address Setting", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                  60, 40, CGAddrelRoot::kWidth, CGAddrelRoot::kHeight, 0, 0));
        BuildWindow(kq::BuildFlavour::English);
    }
    // Builds the program's master, document and root in the host window with
    // the given flavour in force, in place of any built before.
    void BuildWindow(kq::BuildFlavour flavour) {
        host.root = nullptr;
        master.reset();
        kq::SetBuildFlavour(flavour);
        master = std::make_unique<CGZrRootMaster>(nullptr, 0);
        master->CreateManagers();
        master->CreateUdp();
        document = new CGAddrelDocument(master.get(), 0, nullptr);
        root = new CGAddrelRoot(document, 1, &host);
        root->Build();
        host.root = root;
        Paint();
    }
    void TearDown() override {
        if (const char* snap = std::getenv("ADDREL_TEST_SNAPSHOT")) Surface(host).save(snap);
        sim.Stop();
        kq::SetSocketFaultHook(nullptr);
        host.root = nullptr;
        master.reset(); // the document and its root go with it
        host.DestroyWindow();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        GuiFixture::TearDown();
    }

    void StartUnits(const std::vector<unitsim::UnitDescription>& units) {
        unitsim::SimOptions options;
        options.udpPort = s_port;
        options.answerSpacing = std::chrono::microseconds(200);
        std::string error;
        ASSERT_TRUE(sim.Start(units, options, &error)) << error;
    }
    void StartUnits(int count) {
        std::vector<unitsim::UnitDescription> units;
        for (int i = 0; i < count; ++i)
            units.push_back(Unit(i));
        StartUnits(units);
    }
    void Search() {
        document->SearchAndList();
        Paint();
    }

    void Paint() {
        host.Invalidate(FALSE);
        host.UpdateWindow();
        Pump();
    }
    COLORREF WindowPixel(int x, int y) {
        QRgb p = Surface(host).pixel(x, y);
        return RGB(qRed(p), qGreen(p), qBlue(p));
    }
    COLORREF BackPixel(int x, int y) { return root->GetBackContext()->GetPixel(x, y) & 0xFFFFFF; }

    // Places the cursor over a point of the host's client area.
    void CursorAt(CPoint client) {
        POINT p = client;
        host.ClientToScreen(&p);
        kq::OverrideCursorPos(p);
    }
    std::string Cell(int column, int row) {
        CString text;
        root->m_columns[column]->GetRowText(row, text);
        return text.GetString();
    }
    std::vector<std::string> Column(int column) {
        std::vector<std::string> texts;
        for (int row = 0; row < document->GetRowCount(); ++row)
            texts.push_back(Cell(column, row));
        return texts;
    }
    // Centres of a row's cell in a column and of a column's title, in
    // client coordinates.
    CPoint RowCentre(CGSheetArray* column, int row) {
        CRect r;
        column->GetRowRect(row, r);
        return r.CenterPoint();
    }
    CPoint TitleCentre(CGPrimitive* column) {
        CRect r, strip;
        column->GetRectInRoot(r);
        root->m_sheet->m_columnHeader->GetRectInRoot(strip);
        return CPoint(r.CenterPoint().x, strip.CenterPoint().y);
    }
    void Click(CPoint at) {
        Press(host, at);
        Release(host, at);
        Pump();
    }

    static inline uint16_t s_port = 0;
    std::unique_ptr<CGZrRootMaster> master;
    CGAddrelDocument* document = nullptr;
    gtest_gadget::RootHost host;
    CGAddrelRoot* root = nullptr;
    unitsim::UnitSim sim;
};

} // namespace addreltest
