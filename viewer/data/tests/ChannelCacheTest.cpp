// The sample cache: what a load reads, which slots it takes, what stays
// valid afterwards, and when it shows progress.
#include "GKQChannel.h"
#include "GKQChannelData.h"
#include "GKQChannelDataReader.h"
#include "GKQChannelManager.h"
#include "GKQGroupData.h"
#include "GKQGroupDataManager.h"
#include "ModelFixture.h"
#include "StatusDisplay.h"
#include "ViewerFrameServices.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace modeltest;

namespace {

// This flag shares m_useCount with the count itself, so tests either add it to the expected number
// or mask it off.
constexpr LONG kLastLoad = CGKQChannelDataReader::kFilledLastLoad;

// Reads one scaled value through the channel, as a caller outside the cache would. The status can
// be left out when just the value matters.
double ValueOf(CGKQChannel* channel, LONGLONG index, int* status = nullptr) {
    double value = 0;
    int s = 0;
    channel->GetValue(index, &value, &s);
    if (status) *status = s;
    return value;
}

// Looks up by channel number, which counts from 0, not by position in the list.
CGKQChannel* DocChannel(CGKQDocument& doc, int number) {
    return doc.GetChannelManager()->FindChannel(number);
}

// Layouts 0 to 3 cover the four pairs: an odd number means big-endian, and a number below 2 means
// ring FIFOs. The six channels are spread over three FIFOs.
TEST(ChannelCache, LoadsEveryShownChannelFromRingsAndChannelBlocksInEitherByteOrder) {
    for (int layout = 0; layout < 4; ++layout) {
        const auto order = layout % 2 ? kqfixture::Order::Big : kqfixture::Order::Little;
        const bool ring = layout < 2;
        SCOPED_TRACE(std::string(ring ? "ring, " : "channel blocks, ") +
                     (order == kqfixture::Order::Big ? "big-endian" : "little-endian"));
        kqfixture::File f = ChannelsFile(6, 40, 3);
        f.order = order;
        for (kqfixture::Fifo& fifo : f.units[0].fifos)
            fifo.ring = ring;
        auto doc = Open(Write(f, "fifos.kqd"));
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->LoadShownChannels(0), 1);
        for (int c = 0; c < 6; ++c) {
            CGKQChannel* ch = DocChannel(*doc, c);
            ASSERT_EQ(ch->GetChannelData()->GetSampleCount(), 40) << c;
            // The first, a middle and the last scan. The fixture stores scan * 10 + channel, so
            // channel 4 at scan 17 must read 174, and a sample taken from a wrong scan or channel
            // shows up.
            for (int s : {0, 17, 39}) {
                // Starts at the no-data code, so the 0 expected below must come from the read.
                int status = 3;
                EXPECT_DOUBLE_EQ(ValueOf(ch, s, &status), s * 10 + c) << c << " at " << s;
                EXPECT_EQ(status, 0);
            }
        }
    }
}

TEST(ChannelCache, TheSameGroupTwiceReadsNothingAndCountsTheHits) {
    const std::string path = Write(ChannelsFile(8, 20), "twice.kqd");
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    // Created after the open, so the counts below come from the loads.
    OpenCounter opens(path);
    ASSERT_EQ(doc->LoadShownChannels(0), 1);
    EXPECT_EQ(opens.Opens(), 1);
    CGKQChannelDataReader* reader = doc->GetReader();
    // One use plus the flag for a slot filled by the latest load.
    EXPECT_EQ(reader->Slot(0)->m_useCount, 1 | kLastLoad);
    ASSERT_EQ(doc->LoadShownChannels(0), 1);
    EXPECT_EQ(opens.Opens(), 1) << "no second read";
    // The second load finds the channels in their slots and raises the counts from 1 to 2. The
    // flag is masked off because just the count is checked here.
    for (int s = 0; s < 8; ++s)
        EXPECT_EQ(reader->Slot(s)->m_useCount & ~kLastLoad, 2) << s;
    // Eight channels take slots 0 to 7, so the ninth slot has not been used.
    EXPECT_EQ(reader->Slot(8)->m_useCount, 0);
    EXPECT_DOUBLE_EQ(ValueOf(DocChannel(*doc, 7), 3), 37);
}

// Two documents on the same file are compared: one loads a single channel, the other sixteen
// channels of the same FIFO. If the channels were read one after another, the second would need
// about sixteen times the reads.
TEST(ChannelCache, ChannelsOfOneFifoAreReadInOnePass) {
    const std::string path = Write(ChannelsFile(16, 3000), "onepass.kqd");
    auto one = Open(path);
    auto all = Open(path);
    ASSERT_TRUE(one && all);
    // Group 3 of the first document shows channel 0 alone.
    one->GetGroupManager()->Group(3)->SlotAt(0)->BindChannel(0);
    one->m_currentGroup = 3;
    OpenCounter alone(path);
    ASSERT_EQ(one->LoadShownChannels(0), 1);
    // Saved before the second load, while the counter has seen just the first.
    const int readsForOne = alone.Reads();
    OpenCounter sixteen(path);
    ASSERT_EQ(all->LoadShownChannels(0), 1);
    // The two extra reads are the margin allowed for a wider load.
    EXPECT_LE(sixteen.Reads(), readsForOne + 2) << "one channel: " << readsForOne;
    EXPECT_DOUBLE_EQ(ValueOf(DocChannel(*all, 15), 2999), 30005);
}

// The load has to place 32 channels while 24 slots have a count of 0. Those go first, then the
// slots with the lowest count from slot 0 upwards.
TEST(ChannelCache, NeverUsedSlotsFillFirstThenTheLeastUsedInSlotOrder) {
    auto doc = Open(Write(ChannelsFile(32, 5), "free.kqd"));
    ASSERT_TRUE(doc);
    CGKQChannelDataReader* reader = doc->GetReader();
    // Slots 8 to 31 never used; the others used once by channels the file
    // does not have.
    for (int s = 0; s < 64; ++s) {
        if (s >= 8 && s < 32) continue;
        // Numbers from 5000 up match no channel of the file, so these slots look occupied but
        // cannot give a hit.
        reader->Slot(s)->Record().number = 5000 + s;
        reader->Slot(s)->m_useCount = 1;
    }
    ASSERT_EQ(doc->LoadShownChannels(0), 1);
    for (int c = 0; c < 32; ++c) {
        // Channel 0 goes to slot 8 and channel 23 to slot 31; channel 24 then starts again at slot
        // 0.
        const int slot = c < 24 ? 8 + c : c - 24;
        EXPECT_EQ(reader->Slot(slot)->GetNumber(), c) << "slot " << slot;
        EXPECT_EQ(reader->Slot(slot)->m_useCount, 1 | kLastLoad);
    }
    EXPECT_EQ(reader->Slot(32)->GetNumber(), 5032) << "untouched";
}

// Groups 0 and 1 show 32 channels each and fill the 64 slots. Channel 64 in group 2 then has to
// displace one, and among equal counts slot 0 with channel 0 goes.
TEST(ChannelCache, ADisplacedChannelReadsAsEmptyNotAsAnotherChannelsSamples) {
    auto doc = Open(Write(ChannelsFile(65, 6), "displace.kqd"));
    ASSERT_TRUE(doc);
    for (int g : {0, 1, 2}) {
        doc->m_currentGroup = g;
        ASSERT_EQ(doc->LoadShownChannels(0), 1) << g;
    }
    // Group 2's one channel took the least-used slot: channel 0's.
    CGKQChannel* displaced = DocChannel(*doc, 0);
    // The displaced channel must lose its link to the slot. If it kept it, it would show channel
    // 64's samples as its own.
    EXPECT_EQ(displaced->GetChannelData()->GetSampleCount(), 0);
    int status = 0;
    ValueOf(displaced, 1, &status);
    // 3 is the code for no data.
    EXPECT_EQ(status, 3);
    EXPECT_DOUBLE_EQ(ValueOf(DocChannel(*doc, 64), 1), 74);
    EXPECT_DOUBLE_EQ(ValueOf(DocChannel(*doc, 40), 5), 90) << "group 1 stays loaded";
    EXPECT_DOUBLE_EQ(ValueOf(DocChannel(*doc, 1), 2), 21);
    // Showing group 0 again reads channel 0 back.
    doc->m_currentGroup = 0;
    // Channel 0 is the only one of the group without samples, and it must work again through the
    // same channel object.
    ASSERT_EQ(doc->LoadShownChannels(0), 1);
    EXPECT_DOUBLE_EQ(ValueOf(displaced, 1), 10);
}

// With the argument 1, channel i goes to slot i and no free slot is searched for. The second load
// finds the channels in place and just raises the counts.
TEST(ChannelCache, FixedSlotsTakeTheChannelsInOrder) {
    auto doc = Open(Write(ChannelsFile(3, 4), "fixed.kqd"));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->LoadShownChannels(1), 1);
    ASSERT_EQ(doc->LoadShownChannels(1), 1);
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(doc->GetReader()->Slot(s)->GetNumber(), s);
        EXPECT_EQ(doc->GetReader()->Slot(s)->m_useCount, 2) << "no bit 30 in fixed slots";
    }
    EXPECT_DOUBLE_EQ(ValueOf(DocChannel(*doc, 2), 3), 32);
}

// One bad record must not stop the others: the load still returns 1, and channel 3 gets its
// samples.
TEST(ChannelCache, ChannelsOutsideTheFileOrWithOddValueSizesLoadNothing) {
    auto doc = Open(Write(ChannelsFile(4, 5), "odd.kqd"));
    ASSERT_TRUE(doc);
    // The records are changed after the open to a unit below 0, a FIFO the unit does not have, and
    // a type whose low byte, the value size, is 3 bytes.
    DocChannel(*doc, 0)->Record().unitIndex = -1;
    DocChannel(*doc, 1)->Record().fifoIndex = 2;
    DocChannel(*doc, 2)->Record().type = 0x0003;
    ASSERT_EQ(doc->LoadShownChannels(0), 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(DocChannel(*doc, c)->GetChannelData()->GetSampleCount(), 0) << c;
    EXPECT_DOUBLE_EQ(ValueOf(DocChannel(*doc, 3), 4), 43);
}

TEST(ChannelCache, AFileThatCannotBeReopenedFailsTheLoadWithoutAMessage) {
    const std::string path = Write(ChannelsFile(2, 3), "gone.kqd");
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    kq::RecordingMessageBoxes boxes;
    // The hook fails just the CreateFile call. Returning 0 lets other calls go on as usual.
    kq::SetFileFaultHook([](const char* call, const char*) -> DWORD {
        return std::string(call) == "CreateFile" ? ERROR_FILE_NOT_FOUND : 0;
    });
    EXPECT_EQ(doc->LoadShownChannels(0), 0);
    // The hook is global, so it is removed before the next load and before other tests run.
    kq::SetFileFaultHook(nullptr);
    EXPECT_TRUE(boxes.Shown().empty());
    // A failed load leaves the channel empty, not half filled.
    EXPECT_EQ(DocChannel(*doc, 0)->GetChannelData()->GetSampleCount(), 0);
    // Nothing was cached: the next load reads.
    EXPECT_EQ(doc->LoadShownChannels(0), 1);
    EXPECT_DOUBLE_EQ(ValueOf(DocChannel(*doc, 1), 2), 21);
}

TEST(ChannelCache, ProgressIsShownAboveAMillionScans) {
    auto doc = Open(Write(ChannelsFile(2, 3), "progress.kqd"));
    ASSERT_TRUE(doc);
    CGKQChannel* channels[] = {DocChannel(*doc, 0), DocChannel(*doc, 1)};
    // A reference into the document's own header, so the changes below are what NeedsReadProgress
    // sees.
    KQFileFifoHeaderR0102& h = doc->m_fifos[0][0];
    const KQFileFifoHeaderR0102 kept = h;
    h.firstScan = 7;
    // The count is last - first + 1. Starting at 7 shows that the first scan is taken into
    // account, since the last scan number alone would already be above a million.
    h.lastScan = 7 + 1000000 - 1;
    EXPECT_EQ(doc->NeedsReadProgress(channels, 1), 0) << "exactly 1,000,000";
    h.lastScan += 1;
    EXPECT_EQ(doc->NeedsReadProgress(channels, 1), 1) << "1,000,001";
    // The scans are added up over the channels: 2 * 500,001 = 1,000,002, although one channel
    // alone stays below the limit.
    h.lastScan = 7 + 500000;
    EXPECT_EQ(doc->NeedsReadProgress(channels, 2), 1) << "two channels of 500,001";
    doc->m_conversionDialog = 1;
    EXPECT_EQ(doc->NeedsReadProgress(channels, 2), 0) << "never while converting";
    // Puts back the header that was read from the file, so the document ends in the state it was
    // opened in.
    h = kept;
}

// A large read as the main frame shows it.
class RecordingStatus : public CStatusDisplay, public CViewerFrameServices {
public:
    std::vector<std::string> log;
    void Show(const char* text) override { log.push_back(std::string("show ") + text); }
    void SetProgress(int percent) override { log.push_back(std::to_string(percent)); }
    void Close() override { log.push_back("close"); }
    int ShowMessage(int, const char*) override { return 0; }
    CStatusDisplay* GetStatusDisplay() override { return this; }
    void ShowStatusText(const char*) override {}
};

// Makes any load count as large, so a file of three scans takes the path with the status dialog.
class LargeReadDocument : public CGKQDocument {
public:
    LargeReadDocument() : CGKQDocument(nullptr) {}
    int NeedsReadProgress(CGKQChannel**, int) override { return 1; }
};

TEST(ChannelCache, ALargeReadReportsEachChannelInTheStatusDialog) {
    const std::string path = Write(ChannelsFile(4, 3, 2), "large.kqd");
    LargeReadDocument doc;
    CFilacio access;
    ASSERT_EQ(access.openReadFileInfo(path.c_str()), 0);
    // The document is set up by hand because Open() would not create this derived class. The steps
    // build on each other: the channels need the header, and the time bases need the channel list.
    doc.SplitPath(path.c_str());
    doc.ReadHeader(access);
    doc.BuildChannelManager(access);
    doc.GetChannelManager()->BuildTimeBases(access, doc.m_timeBases);
    doc.LoadGroups(access);
    RecordingStatus status;
    // Registered just around the load, so the log holds nothing from the set-up. The previous
    // services go back before the recorder leaves its scope.
    CViewerFrameServices* previous = SetViewerFrameServices(&status);
    EXPECT_EQ(doc.LoadShownChannels(0), 1);
    SetViewerFrameServices(previous);
    // One step for each of the four channels, 100 / 4 = 25 percent apart, although they lie in two
    // FIFOs.
    const std::vector<std::string> expected = {
        "show Reading channel data...", "25", "50", "75", "100", "close"};
    EXPECT_EQ(status.log, expected);
}

} // namespace
