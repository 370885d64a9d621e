// The gadget document without windows: its broadcasts reach the children
// that take notifications, last to first, and name windows only as tokens.
#include "CoreTestNodes.h"

#include "gadget/GDocument.h"

#include <gtest/gtest.h>

#include <functional>

using namespace gtest_gadget_core;

namespace {
// Makes a distinct non-null token from a small number. No CWnd lives at that address, so the
// pointer may be stored and compared but must not be dereferenced.
CWnd* Window(int n) {
    return reinterpret_cast<CWnd*>(static_cast<uintptr_t>(n));
}

// Removes itself from the document when notified.
class Leaver : public Listener {
public:
    using Listener::Listener;
    // The base call comes first because it reads the id and m_log, which are gone after the
    // delete. Nothing may touch the node afterwards, and it has to be created with new.
    void OnNotify(int code, void* data) override {
        Listener::OnNotify(code, data);
        delete this;
    }
};
} // namespace

TEST(CoreDocument, BroadcastsReachTheTargetsLastToFirst) {
    Log log;
    CGDocument doc(nullptr, 0, nullptr);
    doc.NotifyChildren(1, nullptr); // no children: nothing happens
    new Listener(&doc, 1, &log, Window(1));
    new Leaf(&doc, 9); // a data node, not a target: never notified
    // Kept by pointer to serve as the excluded sender. It is also the only OtherListener, so the
    // derived kind reaches node 2 alone.
    auto* other = new OtherListener(&doc, 2, &log, Window(2));
    // Its null window counts as a value to compare: excluding the null window skips node 3 and
    // still reaches 2 and 1.
    new Listener(&doc, 3, &log, nullptr);
    struct Case {
        const char* name;
        std::function<void()> send;
        Log expected;
    } cases[] = {
        {"all", [&] { doc.NotifyChildren(4, nullptr); }, {"3:notify4", "2:notify4", "1:notify4"}},
        {"except a sender",
         [&] { doc.NotifyChildrenExcept(other, 5, nullptr); },
         {"3:notify5", "1:notify5"}},
        {"sender not a child",
         [&] { doc.NotifyChildrenExcept(&doc, 5, nullptr); },
         {"3:notify5", "2:notify5", "1:notify5"}},
        {"except a window",
         [&] { doc.NotifyExceptWindow(Window(1), 6, nullptr); },
         {"3:notify6", "2:notify6"}},
        {"except no window",
         [&] { doc.NotifyExceptWindow(nullptr, 6, nullptr); },
         {"2:notify6", "1:notify6"}},
        {"of a kind",
         [&] { doc.NotifyKind(GRECORD(Listener), 7, nullptr); },
         {"3:notify7", "2:notify7", "1:notify7"}},
        {"of a derived kind",
         [&] { doc.NotifyKind(GRECORD(OtherListener), 7, nullptr); },
         {"2:notify7"}},
        {"of a kind except",
         [&] { doc.NotifyKindExcept(GRECORD(Listener), other, 8, nullptr); },
         {"3:notify8", "1:notify8"}},
        {"of a kind without targets", [&] { doc.NotifyKind(GRECORD(Leaf), 9, nullptr); }, {}},
    };
    for (const Case& c : cases) {
        // The cases share one document and one log, so each starts from an empty log.
        log.clear();
        c.send();
        EXPECT_EQ(log, c.expected) << c.name;
    }
}

TEST(CoreDocument, AReceiverMayLeaveDuringABroadcast) {
    Log log;
    CGDocument doc(nullptr, 0, nullptr);
    new Listener(&doc, 1, &log);
    // The leaver sits in the middle, so the broadcast has to get from node 2 to node 1 after node
    // 2 is freed. The log line of node 1 shows that it did, and the count of 2 that only the
    // leaver went.
    new Leaver(&doc, 2, &log);
    new Listener(&doc, 3, &log);
    doc.NotifyChildren(1, nullptr);
    EXPECT_EQ(log, (Log{"3:notify1", "2:notify1", "1:notify1"}));
    EXPECT_EQ(doc.GetChildCount(), 2);

    // Here the leaver is the only child: the broadcast has to end although the node it stands on
    // is freed and the document has become empty.
    CGDocument alone(nullptr, 0, nullptr);
    new Leaver(&alone, 4, &log);
    log.clear();
    alone.NotifyChildren(2, nullptr);
    EXPECT_EQ(log, (Log{"4:notify2"}));
    EXPECT_EQ(alone.GetFirstChild(), nullptr);
}
