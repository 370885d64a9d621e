// The root master is the window side that the window-free tree reaches: it
// takes parentless and released nodes, and the program's main window owns
// the framework's message boxes.
#include "GadgetTestUtil.h"
#include "GuiFixture.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

using namespace gtest_gadget;

class MasterHostTest : public kqtest::GuiFixture {};

TEST_F(MasterHostTest, TheMasterTakesNodesAndTheMainWindowOwnsTheBoxes) {
    RootHost mainWindow;
    ASSERT_TRUE(mainWindow.CreateEx(0, nullptr, "Main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 80, 0, 0));
    SetGadgetMainWindow(&mainWindow);
    {
        CGRootMaster master(nullptr, 0);
        master.CreateManagers();
        ASSERT_NE(GetGadgetHost(), nullptr);
        CGCore holder(nullptr, 0);
        auto* node = new CGCore(&holder, 4);
        node->Reparent(nullptr);
        EXPECT_EQ(node->GetParent(), &master);
        node->Release();
        EXPECT_EQ(master.TakeFromStock(GRECORD(CGCore), &holder), node);

        kq::RecordingMessageBoxes boxes;
        ReportOutOfMemory("GetBitmap()");
        ASSERT_EQ(boxes.Shown().size(), 1u);
        EXPECT_EQ(boxes.Shown()[0].owner, mainWindow.GetSafeHwnd());
        EXPECT_NE(mainWindow.GetSafeHwnd(), 0u);
    }
    // Without a master, released nodes are destroyed again.
    CGCore holder(nullptr, 0);
    (new CGCore(&holder, 5))->Release();
    EXPECT_EQ(holder.GetFirstChild(), nullptr);
    SetGadgetMainWindow(nullptr);
    mainWindow.DestroyWindow();
}
