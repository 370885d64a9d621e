// A dialog-aware root the size of the calibrator's window, in a real
// (offscreen) window, with the events its gadgets fire and pixel access to
// the window and the back buffer.
#pragma once

#include "StandardFixture.h"

#include "calgadget/GDialogRoot.h"

namespace caltest {

using gtest_gadget::FiredEvents;
using gtest_gadget::ListenTo;

class CalFixture : public gtest_gadget::StandardFixture {
protected:
    static constexpr int kRootWidth = 617;
    static constexpr int kRootHeight = 420;
    static constexpr COLORREF kRootColour = 0x02404040;

    void SetUp() override {
        StandardFixture::SetUp();
        Paint();
        FiredEvents().clear();
    }
    CSize HostSize() const override { return CSize(kRootWidth, kRootHeight); }
    CGRoot* MakeRoot() override {
        dialogRoot = new CGDialogRoot(master.get(), 1, GS_ACTIVE, 1, kRootColour, &host, TRUE);
        return dialogRoot;
    }

    CGDialogRoot* dialogRoot = nullptr;
};

} // namespace caltest
