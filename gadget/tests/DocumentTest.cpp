// The gadget document's broadcasts and titles, and the repeater.
#include "GadgetTestUtil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace gtest_gadget;

namespace {
// Stores what the gadget document passes through its link, so a test can look at it or have it
// read back.
struct FakeDocument : CGDocumentLink {
    CString path;
    BOOL modified = FALSE;
    CString GetPathName() const override { return path; }
    void SetPathName(const char* p, BOOL) override { path = p; }
    // The comma stores the flag and then returns TRUE whatever its value, so the result means that
    // a document took the call, not that it is modified.
    BOOL SetModifiedFlag(BOOL m) override { return modified = m, TRUE; }
};

// A root with a class record of its own, which lets the broadcasts by kind tell it from a Probe.
// It logs in the same format as Probe, so both can share one log.
struct KindRoot : CGRoot {
    GADGET_DECLARE_CLASS()
public:
    KindRoot(CGCore* parent, int id, Log* log)
        : CGRoot(parent, id, 3, nullptr, FALSE), m_log(log) {}
    void OnNotify(int code, void*) override {
        m_log->push_back(std::to_string(GetId()) + ":notify" + std::to_string(code));
    }
    Log* m_log;
};
// Goes with the declaring macro in the class; GRECORD(KindRoot) in the tests relies on the pair.
GADGET_IMPLEMENT_CLASS(KindRoot, CGRoot);
} // namespace

TEST(Document, BroadcastsGoLastToFirstToTheChildrenThatQualify) {
    // Declared before the document so that it is destroyed after it, since the children keep
    // pointers to it.
    Log log;
    CGDocument doc(nullptr, 0, nullptr);
    doc.NotifyChildren(1, nullptr); // no roots: nothing happens
    auto* first = new KindRoot(&doc, 1, &log);
    new CGCore(&doc, 9); // not a drawn gadget: never notified
    auto* plain = new Probe(&doc, 2, 3, 0, 0, 1, 1, &log);
    auto* last = new KindRoot(&doc, 3, &log);
    struct Case {
        const char* name;
        // Holding each broadcast as a callable lets one table cover functions with different
        // parameters.
        std::function<void()> send;
        Log expected;
    } cases[] = {
        {"all", [&] { doc.NotifyChildren(4, nullptr); }, {"3:notify4", "2:notify4", "1:notify4"}},
        {"except a sender",
         [&] { doc.NotifyChildrenExcept(plain, 5, nullptr); },
         {"3:notify5", "1:notify5"}},
        {"sender not a child",
         [&] { doc.NotifyChildrenExcept(&doc, 5, nullptr); },
         {"3:notify5", "2:notify5", "1:notify5"}},
        {"of a kind",
         [&] { doc.NotifyKind(GRECORD(KindRoot), 6, nullptr); },
         {"3:notify6", "1:notify6"}},
        {"of a kind except",
         [&] { doc.NotifyKindExcept(GRECORD(KindRoot), last, 7, nullptr); },
         {"1:notify7"}},
        {"alias", [&] { doc.NotifyAllRoots(8, nullptr); }, {"3:notify8", "2:notify8", "1:notify8"}},
    };
    for (const Case& c : cases) {
        // The log is shared by all cases, so each starts from an empty one.
        log.clear();
        c.send();
        EXPECT_EQ(log, c.expected) << c.name;
    }
    (void)first;
}

TEST(Document, NotifyExceptWindowSkipsTheWindowsRootsAndRepeaters) {
    Log log;
    CGDocument doc(nullptr, 0, nullptr);
    // The target lives under a root outside the document, so a broadcast can reach it through the
    // repeater alone.
    CGRoot targetRoot(nullptr, 0, 3, nullptr, FALSE);
    auto* target = new Probe(&targetRoot, 5, 3, 0, 0, 1, 1, &log);
    auto* repeater = new CGRepeater(&doc, 1254, target);
    EXPECT_EQ(repeater->GetWindow(), nullptr);
    // The pointer is no real window and serves just as a value that differs from the repeater's
    // null window, so the repeater isn't skipped.
    doc.NotifyExceptWindow(reinterpret_cast<CWnd*>(0x1), 3, nullptr);
    EXPECT_EQ(log, (Log{"5:notify3"})) << "the repeater passes it on";
    log.clear();
    doc.NotifyExceptWindow(nullptr, 3, nullptr);
    EXPECT_TRUE(log.empty()) << "the repeater answers its target's window";

    CGRepeater lonely(nullptr, 1, nullptr);
    lonely.OnNotify(1, nullptr); // ignored
    EXPECT_EQ(lonely.GetWindow(), nullptr);
}

TEST(Document, TitlesPathAndModifiedFlag) {
    CGDocument empty(nullptr, 0, nullptr);
    // Starts non-empty, so that an empty result proves GetFileTitle wrote to it.
    CString title = "x";
    empty.GetFileTitle(title);
    EXPECT_TRUE(title.IsEmpty());
    EXPECT_FALSE(empty.SetModifiedFlag(TRUE));
    empty.SetPathName("/a/b.kqd", TRUE); // nothing to set

    FakeDocument fake;
    CGDocument doc(nullptr, 0, &fake);
    struct Case {
        // A title loses its directory and its last extension. "/data.d/file.tar.gz" gives
        // "file.tar": the dot in the directory doesn't count, and just ".gz" is cut.
        const char* path;
        const char* title;
    } cases[] = {
        {"/data/run 1.kqd", "run 1"},
        {"/data/noext", "noext"},
        {"/data.d/file.tar.gz", "file.tar"},
        {"plain.kqs", "plain"},
    };
    for (const Case& c : cases) {
        // The path goes through the link into the fake, and the title is then worked out from what
        // the fake gives back.
        doc.SetPathName(c.path, FALSE);
        doc.GetFileTitle(title);
        EXPECT_EQ(title, c.title) << c.path;
    }
    EXPECT_TRUE(doc.SetModifiedFlag(TRUE));
    EXPECT_TRUE(fake.modified);
}
