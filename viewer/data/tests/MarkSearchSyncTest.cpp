// The mark searches on a synchronised measurement, end to end: a two-unit
// measurement with four all-group marks 20 s apart (the second unit's ring
// wrapped, as in the demo measurement) is synchronised by the sync-processor
// and opened in the data document. Select All puts cursor A on the file's
// start, and Right Move Cursor A then visits the marks one by one from the
// first; the marks keep the times of their records on the synchronised
// file's clock.
#include "GKQDocument.h"
#include "GKQMarkData.h"
#include "GKQMarkDataManager.h"
#include "ModelFixture.h"

#include "SPDocument.h"
#include "ViewerLink.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace modeltest;

namespace {

constexpr int kScans = 1000; // 100 s at 100 ms
constexpr int kUnits = 2;
constexpr int kChannelsPerUnit = 2;

// The four marks lie at 20, 40, 60 and 80 s after the start.
int64_t MarkPC(int i) {
    return kStartPC + int64_t{(i + 1) * kScans / 5} * 100;
}

kqfixture::File TwoUnitMeasurement() {
    kqfixture::File f;
    f.creator = 6;
    for (int i = 0; i < 16; ++i)
        f.guid[i] = static_cast<uint8_t>(0x31 + i);
    f.fileNumber = 1;
    f.startPC = kStartPC;
    f.endPC = kStartPC + int64_t{kScans - 1} * 100;
    f.startTime[0] = kStartSeconds;
    f.endTime[0] = kStartSeconds + (kScans - 1) / 10;
    f.endTime[1] = ((kScans - 1) % 10) * 100;
    kqfixture::Group group;
    group.name = "All";
    for (int u = 0; u < kUnits; ++u) {
        for (int c = 0; c < kChannelsPerUnit; ++c) {
            kqfixture::Channel ch;
            ch.number = u * 1000 + c;
            ch.tag = "T" + std::to_string(u) + std::to_string(c);
            ch.unit = u;
            ch.scanPosition = c;
            f.channels.push_back(ch);
            kqfixture::Slot& s = group.slots[u * kChannelsPerUnit + c];
            s = kqfixture::Slot{1,      ch.number, 1, 0, 0, 0, -100.0, 100.0, 0,
                                100,    0,         0, 0, 0, 0x020000FF};
        }
    }
    f.groups = {group};
    const char* texts[] = {"start heater", "valve open", "valve closed", "trigger"};
    for (int i = 0; i < 4; ++i) {
        kqfixture::Mark m;
        m.flags = 0x0381;
        m.group = -1;
        m.colour = 0x0200FF00;
        m.pcTime = MarkPC(i);
        m.text = texts[i];
        f.marks.push_back(m);
    }
    for (int u = 0; u < kUnits; ++u) {
        kqfixture::Unit unit;
        unit.identity = 0x4B510000 + u;
        kqfixture::Fifo fi;
        fi.word52 = kChannelsPerUnit;
        fi.capacity = kScans;
        // The second unit's ring has wrapped.
        fi.oldest = u == 0 ? 0 : 370;
        fi.firstTime[0] = kStartSeconds;
        fi.lastTime[0] = f.endTime[0];
        fi.lastTime[1] = f.endTime[1];
        for (int k = 0; k < kScans; ++k) {
            kqfixture::Scan s;
            s.pcTime = kStartPC + int64_t{k} * 100;
            s.seconds = kStartSeconds + k / 10;
            s.milliseconds = (k % 10) * 100;
            s.samples = {{0, k % 100}, {0, -(k % 50)}};
            fi.scans.push_back(s);
        }
        unit.fifos = {fi};
        f.units.push_back(unit);
    }
    return f;
}

// The time of mark i on the measurement's clock (1 ms per PC tick).
KQTime MarkTime(int i) {
    const int64_t ms = MarkPC(i) - kStartPC;
    return KQTime{static_cast<LONG>(kStartSeconds + ms / 1000), static_cast<LONG>(ms % 1000)};
}

std::string Text(const KQTime& t) {
    return std::to_string(t.seconds - kStartSeconds) + "." + std::to_string(t.milliseconds);
}

TEST(MarkSearchSync, SelectAllThenRightMoveCursorAVisitsTheMarksFromTheFirst) {
    const std::string folder = TempPath("mark-search-sync");
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string measured = folder + "/demo.kqd";
    DWORD error = 0;
    ASSERT_EQ(kqfixture::WriteThroughFilacio(TwoUnitMeasurement(), measured, &error), 0);

    const std::string synced = folder + "/demo.kqs";
    {
        CHeadlessViewerLink viewer;
        CGKQSPDocument sync(&viewer, nullptr);
        sync.m_showMessages = false;
        sync.m_timingNoticeShown = true;
        ASSERT_EQ(sync.CollectSyncFiles(measured.c_str()), 0);
        ASSERT_EQ(sync.CreateSyncOutput(synced.c_str()), 0);
        ASSERT_EQ(sync.WriteSyncFile(), 0);
    }

    kq::SetMessageBoxHook([](const kq::MessageBoxRequest&) { return IDOK; });
    NotedLink link;
    CGKQDocument doc(&link);
    ASSERT_EQ(doc.LoadDataFile(synced.c_str()), 1);
    kq::SetMessageBoxHook(nullptr);
    ASSERT_NE(doc.m_facts.processingState, 0);
    CGKQMarkDataManager* marks = doc.GetMarkManager();
    ASSERT_NE(marks, nullptr);
    ASSERT_EQ(marks->GetCount(), 4);
    // The synchronised file's clock keeps each mark at its record's time.
    for (int i = 0; i < 4; ++i) {
        const CGKQMarkData* m = marks->GetKQMark(i);
        EXPECT_EQ(m->TimeMs(), int64_t{MarkTime(i).seconds} * 1000 + MarkTime(i).milliseconds)
            << m->GetText();
    }

    doc.m_currentGroup = 0;
    doc.OnSelectAll();
    ASSERT_EQ(Text(doc.m_cursorA), Text(doc.m_facts.startTime));
    const KQTime end = doc.m_cursorB;
    ASSERT_EQ(Text(end), Text(doc.m_facts.endTime));

    // Each press moves cursor A to the next mark; past the last it stays.
    std::vector<std::string> visited, expected;
    for (int press = 0; press < 5; ++press) {
        doc.OnMarkSearchRightA();
        visited.push_back(Text(doc.m_cursorA));
        expected.push_back(Text(MarkTime(press < 4 ? press : 3)));
    }
    EXPECT_EQ(visited, expected);
    EXPECT_EQ(Text(doc.m_cursorB), Text(end));

    // And back from the end with cursor B: the last mark first.
    doc.OnMarkSearchLeftB();
    EXPECT_EQ(Text(doc.m_cursorB), Text(MarkTime(3)));
    doc.OnMarkSearchLeftB();
    EXPECT_EQ(Text(doc.m_cursorB), Text(MarkTime(2)));
    std::filesystem::remove_all(folder);
}

} // namespace
