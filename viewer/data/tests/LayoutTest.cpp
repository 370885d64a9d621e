// The data document's window layout against a host that records what the
// document asks of the windows: which are shown, made, closed and captured.
#include "GKQRootRecords.h"
#include "ModelFixture.h"
#include "ViewerWindowHost.h"

#include "gadget/GRoot.h"
#include "platform/WinTypes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks the stored window layout without opening a window. FakeHost installs itself as the
// viewer's window host for as long as it lives and logs each request. A test fills the document's
// stored layout or the host's current one, calls ApplyWindowLayout or CheckLayoutChanged, then
// compares the log or the link's modified flag. Where a host is used it is declared before the
// document, so it is destroyed after it.
class FakeHost : public CViewerWindowHost {
public:
    // The host that was installed before is kept for the destructor to put back; otherwise the
    // next test would be left with a pointer to a destroyed host.
    FakeHost() { m_previous = SetViewerWindowHost(this); }
    ~FakeHost() override { SetViewerWindowHost(m_previous); }
    void GetDocumentWindowPlacements(CGKQDocument&, KQWindowLayout& out) override {
        out = current;
        log.push_back("capture");
    }
    void CloseWindowsNotInLayout(CGKQDocument&, const KQWindowLayout& stored) override {
        log.push_back("close " + std::to_string(stored.count));
    }
    // Only the kind and the right edge are logged. Layout gives each entry its own right edge, so
    // the pair shows which entry the placement came from.
    void CreateDocumentWindow(CGKQDocument&, int kind, const WINDOWPLACEMENT& wp) override {
        log.push_back("create " + std::to_string(kind) + " " +
                      std::to_string(wp.rcNormalPosition.right));
    }
    KQWindowLayout current;
    std::vector<std::string> log;

private:
    CViewerWindowHost* m_previous;
};

// Counts the alarm loads and reports success without reading a file.
class CountingDocument : public CGKQDocument {
public:
    explicit CountingDocument(CGDocumentLink* link) : CGKQDocument(link) {}
    BOOL LoadAlarms(LPCTSTR) override {
        ++alarmLoads;
        return TRUE;
    }
    int alarmLoads = 0;
};

// A graph window's root without a window: found by kind, placed nowhere.
class BareGraphRoot : public CGRoot {
    GADGET_CLASS_WITH_RECORD(g_graphRootRecord)
public:
    explicit BareGraphRoot(CGCore* parent) : CGRoot(parent, 0, 3, nullptr, FALSE) {}
};

// Entry i gets the right edge 100 * (i + 1), so Layout({1, 0, 2}) pairs kind 1 with 100, kind 0
// with 200 and kind 2 with 300. The list must not be longer than the arrays of the layout.
KQWindowLayout Layout(std::vector<LONG> kinds) {
    KQWindowLayout layout;
    layout.count = static_cast<LONG>(kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i) {
        layout.kinds[i] = kinds[i];
        layout.placements[i].length = 44;
        layout.placements[i].showCmd = 1;
        layout.placements[i].right = 100 * static_cast<LONG>(i + 1);
        layout.placements[i].bottom = 50;
    }
    return layout;
}

TEST(WindowLayout, NoStoredEntriesKeepsTheWindowsAndTakesTheirPlacements) {
    FakeHost host;
    host.current = Layout({0, 2});
    modeltest::NotedLink link;
    CountingDocument doc(&link);
    doc.ApplyWindowLayout();
    // A single capture and nothing else: with a stored count of 0 no window is closed or made, and
    // the captured layout becomes the held one.
    EXPECT_EQ(host.log, std::vector<std::string>{"capture"});
    EXPECT_EQ(doc.m_windowLayout.count, 2);
    EXPECT_EQ(doc.m_windowLayout.kinds[1], 2);
    EXPECT_EQ(doc.m_layoutApplied, 1);
    EXPECT_EQ(doc.alarmLoads, 0);
}

TEST(WindowLayout, EntriesAreShownLastToFirstAroundTheCloseOfExtraWindows) {
    FakeHost host;
    modeltest::NotedLink link;
    CountingDocument doc(&link);
    doc.m_windowLayout = Layout({1, 0, 2});
    doc.ApplyWindowLayout();
    const std::vector<std::string> once = {"create 2 300", "create 0 200", "create 1 100"};
    std::vector<std::string> expected = once;
    expected.push_back("close 3");
    // The whole pass runs again after the close. The fake makes no window, so the second pass
    // finds none to place and asks for the same three again.
    expected.insert(expected.end(), once.begin(), once.end());
    EXPECT_EQ(host.log, expected);
    // The list window reads the alarms before it is first shown, once.
    EXPECT_EQ(doc.alarmLoads, 1);
}

TEST(WindowLayout, AnExistingWindowIsPlacedNotMadeAgain) {
    FakeHost host;
    modeltest::NotedLink link;
    CountingDocument doc(&link);
    // This root stands for kind 0. The log therefore holds no "create 0 100" in either pass, only
    // kind 1 with its right edge of 200.
    new BareGraphRoot(&doc);
    doc.m_windowLayout = Layout({0, 1});
    doc.ApplyWindowLayout();
    EXPECT_EQ(host.log, (std::vector<std::string>{"create 1 200", "close 2", "create 1 200"}));
}

// No FakeHost is made here, so the test relies on the other tests having put the former host back.
TEST(WindowLayout, WithoutAHostTheHeldLayoutStays) {
    modeltest::NotedLink link;
    CountingDocument doc(&link);
    doc.m_windowLayout = Layout({0});
    doc.ApplyWindowLayout();
    doc.CheckLayoutChanged();
    EXPECT_EQ(doc.m_windowLayout.count, 1);
    EXPECT_FALSE(link.modified);
}

TEST(WindowLayout, CheckLayoutChangedByThePlacementFlags) {
    struct Case {
        const char* name;
        LONG flags;
        void (*change)(KQPlacement&);
        bool changed;
    };
    // The flags decide which fields are compared. With 0 the rectangle and the show command count,
    // with 1 the minimised position and with 2 the maximised one; a change to a field that does
    // not count must leave the document unmodified.
    const Case cases[] = {
        {"normal, rectangle moved", 0, [](KQPlacement& p) { p.left += 5; }, true},
        {"normal, show command", 0, [](KQPlacement& p) { p.showCmd = 3; }, true},
        {"normal, minimised position ignored", 0, [](KQPlacement& p) { p.minX = 9; }, false},
        {"minimised, position moved", 1, [](KQPlacement& p) { p.minY = 7; }, true},
        {"minimised, rectangle ignored", 1, [](KQPlacement& p) { p.left = 7; }, false},
        {"maximised, position moved", 2, [](KQPlacement& p) { p.maxX = 7; }, true},
        {"maximised, rectangle ignored", 2, [](KQPlacement& p) { p.right = 7; }, false},
        {"flags differ", 0, [](KQPlacement& p) { p.flags = 2; }, true},
        {"unchanged", 0, [](KQPlacement&) {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeHost host;
        modeltest::NotedLink link;
        CountingDocument doc(&link);
        doc.m_windowLayout = Layout({0, 1});
        for (auto& p : doc.m_windowLayout.placements)
            p.flags = c.flags;
        // Copied after the flags are set, so both sides are equal until the case changes the
        // second entry. A comparison that stopped at the first entry would miss it.
        host.current = doc.m_windowLayout;
        c.change(host.current.placements[1]);
        doc.CheckLayoutChanged();
        EXPECT_FALSE(link.modified) << "before the layout was applied";
        // The same difference is checked twice, and only this flag changes in between, so it alone
        // decides whether a difference counts.
        doc.m_layoutApplied = 1;
        doc.CheckLayoutChanged();
        EXPECT_EQ(link.modified, c.changed ? TRUE : FALSE);
    }
}

TEST(WindowLayout, ADifferentSetOfWindowsIsAChange) {
    FakeHost host;
    modeltest::NotedLink link;
    CountingDocument doc(&link);
    doc.m_windowLayout = Layout({0, 1});
    doc.m_layoutApplied = 1;
    // Both layouts have two entries with the same placements; only the second kind differs, 1
    // against 2, so the kinds must be compared too.
    host.current = Layout({0, 2});
    doc.CheckLayoutChanged();
    EXPECT_TRUE(link.modified);
}

} // namespace
