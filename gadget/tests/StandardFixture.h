// A root in a real (offscreen) window for the standard gadgets' tests, with
// a record of the events the gadgets fire and pixel access to the window
// surface and the back buffer as COLORREF values.
#pragma once

#include "GadgetTestUtil.h"
#include "GuiFixture.h"

#include "platform/Flavour.h"
#include "platform/Input.h"

#include <memory>
#include <string>
#include <vector>

namespace gtest_gadget {

// "<id>/<event>" per fired event.
inline std::vector<std::string>& FiredEvents() {
    static std::vector<std::string> events;
    return events;
}

inline void RecordFired(CGPrimitive* g, int event, void*) {
    FiredEvents().push_back(std::to_string(g->GetId()) + "/" + std::to_string(event));
}

inline void ListenTo(CGPrimitive* g) {
    for (int event : {GEV_CHANGED, GEV_CLICKED, GEV_UPDATED, GEV_EDIT_BEGIN})
        g->AddCallback(event, RecordFired, 0, nullptr);
}

class StandardFixture : public kqtest::GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        kq::SetBuildFlavour(kq::BuildFlavour::English);
        master = std::make_unique<CGRootMaster>(nullptr, 0);
        master->CreateManagers();
        const CSize size = HostSize();
        ASSERT_TRUE(host.CreateEx(0, nullptr, "Standard", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 60, 40,
                                  size.cx, size.cy, 0, 0));
        root = MakeRoot();
        host.root = root;
        FiredEvents().clear();
        SetPressedPointerFlag(0);
    }
    // The window's size and the root in it; fixtures of other roots
    // override these.
    virtual CSize HostSize() const { return CSize(240, 160); }
    virtual CGRoot* MakeRoot() {
        return new CGRoot(master.get(), 1, GS_ACTIVE, 1, 0x02404040, &host, TRUE);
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
    // Places the cursor over a point of the host's client area.
    void CursorAt(CPoint client) {
        POINT p = client;
        host.ClientToScreen(&p);
        kq::OverrideCursorPos(p);
    }

    std::unique_ptr<CGRootMaster> master;
    RootHost host;
    CGRoot* root = nullptr;
};

} // namespace gtest_gadget
