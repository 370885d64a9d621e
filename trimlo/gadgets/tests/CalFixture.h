// A dialog-aware root the size of the calibrator's window, in a real
// (offscreen) window, with the events its gadgets fire and pixel access to
// the window and the back buffer.
#pragma once

#include "GadgetTestUtil.h"
#include "GuiFixture.h"
#include "StandardFixture.h"

#include "calgadget/GDialogRoot.h"

#include "platform/Flavour.h"

#include <memory>

namespace caltest {

using gtest_gadget::FiredEvents;
using gtest_gadget::ListenTo;

class CalFixture : public kqtest::GuiFixture {
protected:
    static constexpr int kRootWidth = 617;
    static constexpr int kRootHeight = 420;
    static constexpr COLORREF kRootColour = 0x02404040;

    void SetUp() override {
        GuiFixture::SetUp();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        master = std::make_unique<CGRootMaster>(nullptr, 0);
        master->CreateManagers();
        ASSERT_TRUE(host.CreateEx(0, nullptr, "Calibrator", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20,
                                  20, kRootWidth, kRootHeight, 0, 0));
        root = new CGDialogRoot(master.get(), 1, GS_ACTIVE, 1, kRootColour, &host, TRUE);
        host.root = root;
        Paint();
        FiredEvents().clear();
    }
    void TearDown() override {
        host.root = nullptr;
        delete root;
        host.DestroyWindow();
        master.reset();
        StopProgramRepeatTimer();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        GuiFixture::TearDown();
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

    std::unique_ptr<CGRootMaster> master;
    gtest_gadget::RootHost host;
    CGDialogRoot* root = nullptr;
};

} // namespace caltest
