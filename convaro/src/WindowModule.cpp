// The window layer module of the convertor: the GUI started, the gadget
// managers made, and the status dialog over them.
#include "ConvaroDlg.h"
#include "WindowLayer.h"

#include "gadget/GRootMaster.h"

#include "platform/Loop.h"

#include <new>

namespace {
// The master outlives the dialog: members go in the reverse order.
class CConvaroWindows final : public CConvaroWindowLayer {
public:
    CConvaroWindows() { m_master.CreateManagers(); }
    CConvaroStatus& Status() override { return m_dialog; }
    void NotifyParent(LONG window, const std::string& resultPath) override {
        CConvaroDlg::NotifyParent(window, resultPath);
    }

private:
    // Without a display the window layer runs offscreen.
    struct Gui {
        Gui() { kq::StartGui(); }
    } m_gui;
    CGRootMaster m_master{nullptr, 0};
    CConvaroDlg m_dialog;
};
} // namespace

extern "C" __attribute__((visibility("default"))) CConvaroWindowLayer* KqConvaroMakeWindowLayer() {
    return new (std::nothrow) CConvaroWindows;
}
