// The window-free tree without windows: where parentless nodes and released
// nodes go with and without a registered host, the pool of released
// gadgets, and the out-of-memory box.
#include "CoreTestNodes.h"

#include "gadget/GDataManager.h"
#include "gadget/GHost.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <optional>

using namespace gtest_gadget_core;

namespace {
// A host as a program's master is one: a top node holding the pool.
class TestHost : public CGHost {
public:
    TestHost() : m_previous(SetGadgetHost(this)) {}
    ~TestHost() override { SetGadgetHost(m_previous); }
    CGCore* GetHostNode() override { return &m_top; }
    void StockGadget(CGCore* gadget) override { m_stocker->Stock(gadget); }
    HWND GetMessageOwner() override { return 0x2A; }

    CGCore m_top{nullptr, 0};
    CGStocker* m_stocker = new CGStocker(&m_top, 0);
    CGHost* m_previous;
};
} // namespace

TEST(Host, WithoutAHostNodesStayAloneAndReleasedNodesAreDestroyed) {
    ASSERT_EQ(GetGadgetHost(), nullptr);
    Log log;
    CGCore holder(nullptr, 0);
    auto* node = new Leaf(&holder, 3, &log);
    node->Reparent(nullptr);
    EXPECT_EQ(node->GetParent(), nullptr);
    EXPECT_EQ(node->GetNext(), node);
    EXPECT_EQ(holder.GetFirstChild(), nullptr);
    node->Release();
    new Leaf(&holder, 4, &log);
    holder.ReleaseChildren();
    EXPECT_EQ(log, (Log{"3:gone", "4:gone"}));
}

TEST(Host, TheRegisteredHostTakesParentlessAndReleasedNodes) {
    Log log;
    CGCore holder(nullptr, 0);
    {
        TestHost host;
        EXPECT_EQ(GetGadgetHost(), &host);
        auto* moved = new Leaf(&holder, 1, &log);
        moved->Reparent(nullptr);
        EXPECT_EQ(moved->GetParent(), &host.m_top);
        EXPECT_EQ(host.m_top.GetLastChild(), moved);

        auto* a = new Leaf(&holder, 2, &log);
        auto* b = new Leaf(&holder, 3, &log);
        new OtherLeaf(&holder, 4, &log);
        holder.ReleaseChildren();
        EXPECT_EQ(holder.GetFirstChild(), nullptr);
        EXPECT_TRUE(log.empty()) << "pooled, not destroyed";

        // First released, first taken; kept as they were.
        CGStocker* stock = host.m_stocker;
        EXPECT_EQ(stock->TakeFromStock(GRECORD(Leaf), &holder), a);
        EXPECT_EQ(a->GetParent(), &holder);
        EXPECT_EQ(a->GetId(), 2);
        EXPECT_EQ(stock->TakeFromStock(GRECORD(Leaf), nullptr), b);
        EXPECT_EQ(b->GetParent(), nullptr);
        EXPECT_EQ(stock->TakeFromStock(GRECORD(Leaf), &holder), nullptr) << "none left";
        EXPECT_EQ(stock->TakeFromStock(GRECORD(CGCore), &holder), nullptr) << "never released";
        delete b;

        // The class taken from last is found first; an emptied sub-stocker
        // is reused for a new class before another is made.
        ASSERT_EQ(stock->GetChildCount(), 2);
        EXPECT_EQ(static_cast<CGSubStocker*>(stock->GetFirstChild())->m_record, GRECORD(Leaf));
        auto* node = new CGCore(&holder, 5);
        node->Release();
        EXPECT_EQ(stock->GetChildCount(), 2);
        EXPECT_EQ(stock->TakeFromStock(GRECORD(CGCore), &holder), node);
    }
    EXPECT_EQ(GetGadgetHost(), nullptr) << "the previous host is back";
    // The pooled node and the one moved under the host went with its tree.
    EXPECT_EQ(log, (Log{"3:gone", "4:gone", "1:gone"}));
}

TEST(Host, OutOfMemoryBoxIsOwnedByTheHostsWindowAndNamesTheOperation) {
    SetGadgetAppName("Vistaro");
    struct Case {
        bool withHost;
        const char* operation;
        HWND owner;
        const char* text;
    } cases[] = {
        {false, "AllocateBackDC()", 0, "Out of memory.AllocateBackDC()"},
        {true, "GetPicture()", 0x2A, "Out of memory.GetPicture()"},
        {true, nullptr, 0x2A, "Out of memory."},
    };
    for (const Case& c : cases) {
        kq::RecordingMessageBoxes boxes;
        std::optional<TestHost> host;
        if (c.withHost) host.emplace();
        int dummy = 0;
        EXPECT_EQ(CheckAlloc(&dummy, "never shown"), &dummy);
        EXPECT_EQ(CheckAlloc<int>(nullptr, c.operation), nullptr);
        ASSERT_EQ(boxes.Shown().size(), 1u) << c.text;
        const kq::MessageBoxRequest box = boxes.Shown()[0];
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, "Vistaro");
        EXPECT_EQ(box.owner, c.owner) << c.text;
        EXPECT_EQ(box.style, MB_OK);
    }
}
