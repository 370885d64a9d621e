// The data document's fields from the file: header facts, units and FIFO
// headers, path parts, the scan counts to show and the shown channels.
#include "GKQChannel.h"
#include "GKQChannelManager.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "ModelFixture.h"

#include <gtest/gtest.h>

using namespace modeltest;

namespace {

// Values are changed in the fixture before writing, so a match shows they were read from the file.
// The twelve scans count from 0, which makes the last scan 11.
TEST(DataDocument, ReadsTheHeaderFactsUnitsAndFifoHeaders) {
    kqfixture::File f = ChannelsFile(3, 12, 2);
    f.comment = "Line 4 trial";
    f.units[0].word = 77;
    // FIFO 0 keeps the fixture's 100 ms, so this makes 50 ms the shortest interval and with it the
    // step for rounding the start time.
    f.units[0].fifos[1].interval = 50;
    f.startTime[1] = 30;
    const std::string path = Write(f, "header.kqd");
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->m_facts.channelCount, 3);
    EXPECT_EQ(doc->m_facts.unitCount, 1);
    EXPECT_EQ(std::string(doc->m_comment.begin(), doc->m_comment.end()), "Line 4 trial");
    ASSERT_EQ(doc->m_units.size(), 1u);
    EXPECT_EQ(doc->m_units[0].word, 77);
    EXPECT_EQ(doc->m_units[0].fifoCount, 2);
    EXPECT_EQ(doc->m_fifos[0][1].interval, 50);
    EXPECT_EQ(doc->m_fifos[0][0].lastScan, 11);
    // One unit with two FIFOs leaves (0, 1) as the last valid pair. An index past either end, or a
    // negative one, gives null, so callers have to test the result.
    EXPECT_EQ(doc->FifoHeader(0, 2), nullptr);
    EXPECT_EQ(doc->FifoHeader(1, 0), nullptr);
    EXPECT_EQ(doc->FifoHeader(-1, 0), nullptr);
    // Rounded to the shortest interval (50 ms): 30 ms moves up to 50.
    EXPECT_EQ(doc->m_roundedStart.milliseconds, 50);
    EXPECT_EQ(doc->m_fileName, "header.kqd");
    EXPECT_EQ(doc->m_name, "header");
    EXPECT_EQ(doc->m_extension, ".kqd");
    // The folder keeps its trailing separator; joining it to the file name needs nothing in
    // between.
    EXPECT_EQ(doc->m_folder + doc->m_fileName, path);
    EXPECT_STREQ(doc->GetFullPath(), path.c_str());
}

TEST(DataDocument, PcTimesOfTheFirstLoggerAndOfAnUnfinishedRecording) {
    kqfixture::File f = ChannelsFile(1, 30);
    f.creator = 1;
    // For creator 1 the PC times count from zero and come from the header's seconds: two seconds
    // apart gives 2000, and these 700 ms leave no trace.
    f.startTime[1] = 700;
    f.endTime[0] = f.startTime[0] + 2;
    auto doc = Open(Write(f, "creator1.kqd"));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->m_facts.startPCTime, 0);
    EXPECT_EQ(doc->m_facts.endPCTime, 2000) << "whole seconds";

    f = ChannelsFile(1, 30);
    // A recording that did not end normally left its end fields at zero.
    f.endPC = 0;
    f.endTime[0] = f.endTime[1] = 0;
    doc = Open(Write(f, "unfinished.kqd"));
    ASSERT_TRUE(doc);
    // With no end in the header, the end is worked out from the last scan: 30 scans at 100 ms put
    // scan 29 at 2900 ms, which is 2 s and 900 ms after the start.
    EXPECT_EQ(doc->m_facts.endPCTime, kStartPC + 29 * 100) << "the last scan's PC time";
    EXPECT_EQ(doc->m_facts.endTime.seconds, kStartSeconds + 2);
    EXPECT_EQ(doc->m_facts.endTime.milliseconds, 900);
}

TEST(DataDocument, FifoDataCountLeavesOutAScanAfterTheEndOfARecordedFile) {
    struct Case {
        const char* what;
        int32_t creator, processing;
        int64_t endPCOffset; // from the last scan's PC time
        int64_t firstScan, lastScan;
        LONG count;
    };
    // An offset of -1 ends the file 1 ms before scan 9, so that scan is dropped and 9 remain, but
    // just for creator 2 without synchronising. The empty FIFO's -1 to -1 must be caught, since
    // last - first + 1 would give 1.
    const Case cases[] = {
        {"last scan inside the file's time", 2, 0, 0, 0, 0, 10},
        {"last scan after the file's end", 2, 0, -1, 0, 0, 9},
        {"synchronised keeps every scan", 2, 1, -1, 0, 0, 10},
        {"creator 6 keeps every scan", 6, 0, -1, 0, 0, 10},
        {"creator 1 keeps every scan", 1, 0, -1, 0, 0, 10},
        {"last number below the first", 6, 0, 0, 20, 3, 0},
        {"empty FIFO", 6, 0, 0, -1, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        kqfixture::File f = ChannelsFile(1, 10);
        f.creator = c.creator;
        f.processing = c.processing;
        f.endPC = kStartPC + 9 * 100 + c.endPCOffset;
        auto doc = Open(Write(f, "count.kqd"));
        ASSERT_TRUE(doc);
        // Zero in both fields means the scan numbers read from the file stay. Otherwise they are
        // replaced in the opened document, not in the file.
        if (c.firstScan || c.lastScan) {
            doc->m_fifos[0][0].firstScan = c.firstScan;
            doc->m_fifos[0][0].lastScan = c.lastScan;
        }
        CFilacio access;
        ASSERT_EQ(access.openReadFileInfo(doc->GetFullPath()), 0);
        EXPECT_EQ(doc->GetFifoDataCount(0, 0, access), c.count);
        EXPECT_EQ(doc->GetFifoDataCount(0, 1, access), 0) << "no such FIFO";
    }
}

// Slots 0, 2, 3, 4 and 5 end up with 4, 1, 4, 77 and index 0. The second 4 and the missing 77 drop
// out, leaving 4, 1, 0 in slot order, not sorted by number.
TEST(DataDocument, ShownChannelsAreTheDistinctChannelsOfTheCurrentGroupInSlotOrder) {
    auto doc = Open(Write(ChannelsFile(5, 3), "shown.kqd"));
    ASSERT_TRUE(doc);
    CGKQGroupData* g = doc->GetGroupManager()->Group(3);
    g->SlotAt(0)->BindChannel(4);
    g->SlotAt(2)->BindChannel(1);
    g->SlotAt(3)->BindChannel(4);  // again
    g->SlotAt(4)->BindChannel(77); // not in the file
    EXPECT_EQ(g->SlotAt(5)->BindChannelByIndex(0), doc->GetChannelManager()->ChannelAt(0));
    EXPECT_EQ(g->SlotAt(5)->GetNumber(), 0);
    EXPECT_EQ(g->SlotAt(6)->BindChannelByIndex(5), nullptr) << "beyond the kept channels";
    EXPECT_EQ(g->SlotAt(6)->GetNumber(), -1);
    // Collecting goes by the current group, so it has to be set before the call.
    doc->m_currentGroup = 3;
    // CollectShownChannels is given no array size. A group has 32 slots, so 32 entries hold even a
    // group with a different channel in each slot.
    CGKQChannel* list[32];
    int count = 0;
    doc->CollectShownChannels(list, &count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(list[0]->GetNumber(), 4);
    EXPECT_EQ(list[1]->GetNumber(), 1);
    EXPECT_EQ(list[2]->GetNumber(), 0);
}

} // namespace

namespace {

TEST(DataDocument, IndexToTimeStepsFromThePaneStart) {
    // 990 ms plus one step of 10 ms makes 1000 ms, which must carry into the seconds.
    const KQTime next = IndexToTime(100, 990, 1, 10);
    EXPECT_EQ(next.seconds, 101);
    EXPECT_EQ(next.milliseconds, 0);
    EXPECT_EQ(IndexToTime(100, 0, -1, 10).milliseconds, -1) << "no index, no time";
    // An index restored from a file may be anything: held, not overflowed.
    EXPECT_EQ(IndexToTime(100, 0, 7205809981327671296LL, 100).seconds, INT32_MAX);
}

} // namespace
