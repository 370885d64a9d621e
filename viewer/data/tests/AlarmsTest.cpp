// Alarms of the opened file: the list read from the status words of the
// channels with alarm settings, its times and names, the sorts and their
// direction bits, and the counts between two times.
#include "GKQAlarmDataManager.h"
#include "GKQChannelManager.h"
#include "ModelFixture.h"
#include "StatusDisplay.h"
#include "ViewerFrameServices.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace modeltest;

// Times compare field by field.
static bool operator==(const KQTime& a, const KQTime& b) {
    // Both fields count, so the still-on mark {0, -1} differs from a time of 0 s and 0 ms.
    return a.seconds == b.seconds && a.milliseconds == b.milliseconds;
}
// GoogleTest picks this up to print a time in a failed comparison. The milliseconds are not
// padded, so 5 s 30 ms prints as 5.30.
[[maybe_unused]] static void PrintTo(const KQTime& t, std::ostream* os) {
    *os << t.seconds << "." << t.milliseconds;
}

namespace {

// The Status dialog of the read as the main frame would show it.
class RecordingStatus : public CStatusDisplay, public CViewerFrameServices {
public:
    // From here until the destructor, ViewerFrameServices() returns this object, so a read started
    // by a test reports to it. The services registered before are kept so that they can be put
    // back.
    RecordingStatus() { m_previous = SetViewerFrameServices(this); }
    // The registration is a plain global pointer, so without this step it would point to a dead
    // object once the test's scope ends.
    ~RecordingStatus() override { SetViewerFrameServices(m_previous); }
    std::vector<std::string> log;
    void Show(const char* text) override { log.push_back(std::string("show ") + text); }
    // Percentages are logged as bare numbers, which keeps them apart from the "show ..." and
    // "close" entries.
    void SetProgress(int percent) override { log.push_back(std::to_string(percent)); }
    void Close() override { log.push_back("close"); }
    int ShowMessage(int, const char*) override { return 0; }
    CStatusDisplay* GetStatusDisplay() override { return this; }
    void ShowStatusText(const char*) override {}

private:
    CViewerFrameServices* m_previous;
};

// A file of `statuses.size()` int16 channels in one ring FIFO at 100 ms
// whose status words are given scan by scan; channel c's alarm settings
// have the types types[c] (levels 1 to 4).
kqfixture::File StatusFile(const std::vector<std::vector<uint16_t>>& statuses,
                           const std::vector<std::array<int, 4>>& types) {
    // The first channel sets the scan count for the whole file. The other rows need at least as
    // many words, and types needs one entry per channel, because the loops below index them
    // without a check.
    const int scans = static_cast<int>(statuses[0].size());
    kqfixture::File f = ChannelsFile(static_cast<int>(statuses.size()), scans);
    for (std::size_t c = 0; c < statuses.size(); ++c) {
        // Index a stands for level a + 1, so types[c][2] is the setting of level 3. Type 0 means
        // that the level is off.
        for (int a = 0; a < 4; ++a)
            f.channels[c].alarms[a].type = types[c][a];
        // The number in the comment counts from 0, so the channel shown as CH00003 has "comment
        // 2".
        f.channels[c].comment = "comment " + std::to_string(c);
        // The samples are stored scan by scan, with the channels side by side inside a scan. Just
        // the status words are replaced here; the values stay as ChannelsFile made them.
        for (int s = 0; s < scans; ++s)
            f.units[0].fifos[0].scans[s].samples[c].status = statuses[c][s];
    }
    return f;
}

// Writes the file, opens it and reads its alarms. The result is null if the open fails, so callers
// assert on it first. A failed alarm read is recorded as a test failure, but the document is still
// returned.
std::unique_ptr<CGKQDocument> OpenWithAlarms(const kqfixture::File& file, const std::string& name) {
    const std::string path = Write(file, name);
    auto doc = Open(path);
    if (doc) {
        EXPECT_TRUE(doc->LoadAlarms(path.c_str()));
    }
    return doc;
}

// The compared parts of one alarm, copied out so that a whole list can be checked against literals
// with one EXPECT_EQ.
struct Seen {
    std::string channel;
    int level, type;
    KQTime on, off;
};

// Walks the list by index until GetAlarm gives null. The walk also ends when a later index gives
// the first child again, so a lookup that wraps round cannot loop forever. The times are the
// stored members, not GetOffTime(), so an alarm that is still on shows its {0, -1} mark here.
std::vector<Seen> List(const CGKQAlarmDataManager& m) {
    std::vector<Seen> out;
    for (int n = 0; CGKQAlarmData* a = m.GetAlarm(n); ++n) {
        if (n > 0 && a == m.GetFirstChild()) break;
        out.push_back(
            {a->GetChannelText(), a->GetLevel(), a->GetType(), a->m_onTime, a->m_offTime});
    }
    return out;
}

bool operator==(const Seen& a, const Seen& b) {
    return a.channel == b.channel && a.level == b.level && a.type == b.type && a.on == b.on &&
           a.off == b.off;
}

[[maybe_unused]] void PrintTo(const Seen& s, std::ostream* os) {
    *os << s.channel << " L" << s.level << " t" << s.type << " " << s.on.seconds << "."
        << s.on.milliseconds << "-" << s.off.seconds << "." << s.off.milliseconds;
}

KQTime At(int scan) {
    // Start time plus 100 ms a scan, with whole seconds carried: At(12) is kStartSeconds + 1 and
    // 200 ms.
    return KQTime{kStartSeconds + scan / 10, (scan % 10) * 100};
}
// The stored OFF time of an alarm whose bit is still set in the last scan. GetOffTime() gives the
// file's end time in its place.
constexpr KQTime kStillOn{0, -1};

// Level n is bit n - 1 of the status word. Channel 0 has the words 0, 1, 3, 2, 0, 0: bit 0 is set
// in scans 1 and 2, bit 1 in scans 2 and 3. Channel 2 has bit 2 set from scan 3 to the last scan,
// so that alarm stays on.
TEST(Alarms, ListHoldsTheWatchedChannelsInOrderWithTheirTimes) {
    // Channel 1 has alarm bits but no alarm setting: it is not read.
    const auto doc =
        OpenWithAlarms(StatusFile({{0, 1, 3, 2, 0, 0}, {1, 1, 0, 0, 1, 1}, {0, 0, 0, 4, 4, 4}},
                                  {{{1, 3, 0, 0}}, {{0, 0, 0, 0}}, {{0, 0, 7, 0}}}),
                       "alarms_order.kqd");
    ASSERT_TRUE(doc && doc->m_alarms);
    // The OFF time is the last scan with the bit set, not the first one without it: level 1 of
    // CH00001 goes from At(1) to At(2). Within a channel the lower level comes first here, and the
    // channels follow in file order.
    const std::vector<Seen> expected = {
        {"CH00001", 1, 1, At(1), At(2)},
        {"CH00001", 2, 3, At(2), At(3)},
        {"CH00003", 3, 7, At(3), kStillOn},
    };
    EXPECT_EQ(List(*doc->m_alarms), expected);
    EXPECT_EQ(doc->m_alarms->GetIntervalCount(), 3);
    const CGKQAlarmData* still = doc->m_alarms->GetAlarm(2);
    EXPECT_EQ(still->GetOffTime(), doc->m_facts.endTime) << "still on: the file's end";
    EXPECT_STREQ(still->GetTagComment(), "comment 2");
    // The tag counts from 0 like the comment, while the channel text counts from 1: CH00003 has
    // TAG2.
    EXPECT_STREQ(still->GetTagNumber(), "TAG2");
    EXPECT_STREQ(still->GetLevelName(), "tHigh");
}

TEST(Alarms, ReadShowsItsProgressAndHappensOnce) {
    const std::string path =
        Write(StatusFile({{0, 1, 0, 1}}, {{{1, 0, 0, 0}}}), "alarms_progress.kqd");
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    // Registered after the open, so the log holds just what LoadAlarms reports.
    RecordingStatus status;
    ASSERT_TRUE(doc->LoadAlarms(path.c_str()));
    ASSERT_FALSE(status.log.empty());
    EXPECT_EQ(status.log.front(), "show Reading alarm data...");
    EXPECT_EQ(status.log.back(), "close");
    // The entry before "close" is the last progress step, which must reach the full 100.
    EXPECT_EQ(status.log[status.log.size() - 2], "100");
    CGKQAlarmDataManager* first = doc->m_alarms;
    status.log.clear();
    // Counting starts after the first read, so any open seen here comes from the second LoadAlarms
    // call.
    OpenCounter counter(path);
    EXPECT_TRUE(doc->LoadAlarms(path.c_str()));
    EXPECT_EQ(doc->m_alarms, first);
    EXPECT_EQ(counter.Opens(), 0) << "the list is not read again";
    EXPECT_TRUE(status.log.empty());
}

// Both channels have alarm bits in their status words but no level with a type, so there is
// nothing to watch and no reason to read a scan.
TEST(Alarms, NoAlarmSettingReadsNoScans) {
    const kqfixture::File file =
        StatusFile({{1, 0, 1, 0}, {0, 3, 0, 3}}, {{{0, 0, 0, 0}}, {{0, 0, 0, 0}}});
    const std::string path = Write(file, "alarms_none.kqd");
    int openReads = 0;
    {
        // Measures how many reads the open of this file costs by itself. The inner scope ends this
        // counter before the document is opened.
        OpenCounter counter(path);
        CFilacio access;
        ASSERT_EQ(access.openReadFileInfo(path.c_str()), 0);
        openReads = counter.Reads();
    }
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    OpenCounter counter(path);
    ASSERT_TRUE(doc->LoadAlarms(path.c_str()));
    EXPECT_EQ(doc->m_alarms->GetChildCount(), 0);
    // LoadAlarms opens the file again, so the count is not 0. It must equal the reads of a bare
    // open, since a larger number would mean that scans were read.
    EXPECT_EQ(counter.Reads(), openReads) << "only the open's reads";
}

// The scan count is twice the capacity plus 2. The bit is set in the odd scans, which gives
// capacity + 1 one-scan intervals for a channel, one more than the buffer takes.
TEST(Alarms, MoreIntervalsThanTheBufferHoldsGiveExactlyItsCapacity) {
    // Each channel switches level 1 every scan: 10,001 intervals apiece.
    const int scans = 2 * CGKQAlarmDataManager::kCapacity + 2;
    std::vector<uint16_t> toggling(scans);
    for (int s = 0; s < scans; ++s)
        toggling[s] = static_cast<uint16_t>(s % 2);
    const auto doc = OpenWithAlarms(
        StatusFile({toggling, toggling}, {{{2, 0, 0, 0}}, {{2, 0, 0, 0}}}), "alarms_full.kqd");
    ASSERT_TRUE(doc && doc->m_alarms);
    const CGKQAlarmDataManager& m = *doc->m_alarms;
    EXPECT_EQ(m.GetChildCount(), CGKQAlarmDataManager::kCapacity);
    EXPECT_EQ(m.GetIntervalCount(), CGKQAlarmDataManager::kCapacity);
    EXPECT_STREQ(m.GetAlarm(CGKQAlarmDataManager::kCapacity - 1)->GetChannelText(), "CH00001")
        << "the first channel fills the list; the second is not read";
}

// A document with a hand-made list: alarms of the given channel texts,
// levels, types and scan ranges at 100 ms from kStartSeconds.
struct HandList {
    // One alarm of the list. The scan numbers first and last are both inside the alarm, and a last
    // of -1 means that it is still on.
    struct Item {
        const char* text;
        int level, type, first, last;
    };
    CGKQDocument doc{nullptr};
    CGKQAlarmDataManager* manager = nullptr;
    std::vector<KQDllAlarmData> intervals;

    explicit HandList(const std::vector<Item>& items) {
        // Stands in for the end of an opened file, 10 s after the start. Alarms that are still on
        // take it as their OFF time when they are sorted or counted.
        doc.m_facts.endTime = At(100);
        manager = new CGKQAlarmDataManager(&doc, 5);
        // Sized before the loop because the alarms get pointers to these elements, and growing the
        // vector later would move them.
        intervals.resize(items.size());
        KQFileFifoHeaderR0102 fifo{};
        // With a record factor of 1 the step is 100 ms, so scan n falls on At(n).
        fifo.interval = 100;
        fifo.recordFactor = 1;
        fifo.firstTime = KQTime{kStartSeconds, 0};
        for (std::size_t i = 0; i < items.size(); ++i) {
            intervals[i] =
                KQDllAlarmData{0, static_cast<SHORT>(items[i].level),
                               static_cast<SHORT>(items[i].type), items[i].first, items[i].last};
            // The id is the item's place in the constructor list, which lets Order() show where a
            // sort has moved it. The same text goes into the three text arguments, so the label
            // mode does not change a comparison.
            auto* a = new CGKQAlarmData(nullptr, static_cast<int>(i), &intervals[i], items[i].text,
                                        items[i].text, items[i].text, fifo, 0);
            a->LinkLast(manager);
        }
    }
    // The ids of the alarms in list order.
    std::vector<int> Order() const {
        std::vector<int> out;
        for (int n = 0; n < manager->GetChildCount(); ++n)
            out.push_back(manager->GetAlarm(n)->GetId());
        return out;
    }
};

// Each sort works on the order left by the one before, so the expected lists also show that equal
// items keep their places. Items 0 and 3 share CH00002 and stay in the order 0, 3 in both channel
// sorts.
TEST(Alarms, TogglesSortByTheirDirectionBitsAndKeepEqualsInOrder) {
    HandList h({{"CH00002", 2, 1, 5, 9},
                {"CH00010", 1, 2, 1, -1},
                {"CH00001", 2, 3, 3, 4},
                {"CH00002", 1, 1, 0, 2},
                {"CH00003", 2, 2, 7, 8}});
    CGKQAlarmDataManager& m = *h.manager;
    // Only the channel bit is set at first. A sort that ends up ascending leaves its bit set and a
    // descending one leaves it clear, so the first channel toggle sorts descending and the first
    // level toggle ascending.
    EXPECT_EQ(m.m_directions, 1u);
    m.ToggleSortChannel();
    EXPECT_EQ(h.Order(), (std::vector<int>{1, 4, 0, 3, 2})) << "first: descending";
    m.ToggleSortChannel();
    EXPECT_EQ(h.Order(), (std::vector<int>{2, 0, 3, 4, 1})) << "second: ascending, equals kept";
    m.ToggleSortLevel();
    EXPECT_EQ(h.Order(), (std::vector<int>{3, 1, 2, 0, 4})) << "level ascending, stable";
    m.ToggleSortLevel();
    EXPECT_EQ(h.Order(), (std::vector<int>{2, 0, 4, 3, 1})) << "level descending, stable";
    m.ToggleSortOnTime();
    EXPECT_EQ(h.Order(), (std::vector<int>{3, 1, 2, 0, 4}));
    m.ToggleSortOffTime();
    // OFF scans are 2, 4, 8 and 9 for items 3, 2, 4 and 0. Item 1 is still on and counts as scan
    // 100, so it comes last; sorting by its stored {0, -1} would put it first.
    EXPECT_EQ(h.Order(), (std::vector<int>{3, 2, 4, 0, 1})) << "still on sorts at the end time";
    // The two time sorts were toggled once each, which leaves 8 and 16 set. The channel and level
    // sorts were toggled twice, so their bits are as at the start.
    EXPECT_EQ(m.m_directions, 1u | 8u | 16u) << "channel and level back where they began";
}

// The bytes compare as unsigned: 0xE9 is 233 and sorts after 'z' at 122, while as a signed char it
// would be negative and sort first. A text that is the start of the other sorts before it, and the
// result is exactly -1, 0 or 1.
TEST(Alarms, ChannelTextsCompareByteWiseInTheLabelMode) {
    struct Case {
        const char *a, *b;
        int expected;
    } cases[] = {
        {"CH00002", "CH00010", -1}, {"AB", "ABC", -1},  {"ABC", "AB", 1},
        {"same", "same", 0},        {"\xE9t", "zz", 1}, {"", "A", -1},
    };
    for (const Case& c : cases) {
        HandList h({{c.a, 1, 1, 0, 1}, {c.b, 1, 1, 0, 1}});
        for (int mode : {0, 1, 2}) {
            h.doc.m_labelMode = mode;
            EXPECT_EQ(h.manager->GetAlarm(0)->CompareChannel(*h.manager->GetAlarm(1)), c.expected)
                << c.a << " / " << c.b << ", mode " << mode;
        }
    }
}

// Types 0 to 8 have names. A type on either side of that range gives an empty text instead of an
// index outside the table.
TEST(Alarms, LevelNamesStayWithinTheTable) {
    const struct {
        int type;
        const char* name;
    } cases[] = {{0, "Off"}, {1, "High"}, {4, "dLow"}, {8, "tLow"}, {9, ""}, {-1, ""}, {300, ""}};
    for (const auto& c : cases) {
        HandList h({{"CH00001", 1, c.type, 0, 1}});
        EXPECT_STREQ(h.manager->GetAlarm(0)->GetLevelName(), c.name) << c.type;
    }
    KQFileFifoHeaderR0102 fifo{};
    // An alarm without an interval reads as type 0.
    CGKQAlarmData none(nullptr, 0, nullptr, "", "", "", fifo, 0);
    EXPECT_STREQ(none.GetLevelName(), "Off");
}

// An alarm counts when it begins no later than the second time and ends no earlier than the first.
// For scans 10 to 50, A (0 to 20), B (30 to 40) and E (45 to the end) count; C ends at 5 and D
// begins at 60.
TEST(Alarms, CountsBetweenTimesTakeAlarmsThatSpanThem) {
    // Scans at 100 ms from the start; the end time is scan 100.
    HandList h({{"A", 1, 1, 0, 20},    // spans the first time
                {"B", 1, 1, 30, 40},   // inside
                {"C", 1, 1, 0, 5},     // ends before
                {"D", 1, 1, 60, 70},   // begins after
                {"E", 1, 1, 45, -1}}); // still on: ends at the file's end
    const CGKQAlarmDataManager& m = *h.manager;
    const KQTime from = At(10), to = At(50);
    EXPECT_EQ(m.CountAlarmsBetween(from.seconds, from.milliseconds, to.seconds, to.milliseconds),
              3);
    // With both times at scan 20 just A counts, because its last scan is exactly 20.
    EXPECT_EQ(m.CountAlarmsBetween(At(20).seconds, At(20).milliseconds, At(20).seconds,
                                   At(20).milliseconds),
              1)
        << "both ends included";
    // Negative milliseconds mark a time that is not set, and the count is then 0 whichever end it
    // is.
    EXPECT_EQ(m.CountAlarmsBetween(from.seconds, -1, to.seconds, to.milliseconds), 0);
    EXPECT_EQ(m.CountAlarmsBetween(from.seconds, from.milliseconds, to.seconds, -1), 0);
    // From B's ON time to E's OFF time (the end): B, D and E, and A ends before.
    EXPECT_EQ(m.CountAlarmsBetweenAlarms(m.GetAlarm(1), m.GetAlarm(4)), 3);
    // A null alarm gives no range, so the count is 0.
    EXPECT_EQ(m.CountAlarmsBetweenAlarms(m.GetAlarm(1), nullptr), 0);
}

// The start is rounded up to the next 100 ms only when the upper 16 bits of the word are exactly
// 0x8000; the lower 16 bits do not matter. So 0x8000FFFF counts as virtual and 0x80010000 does
// not. A start already on a step, such as 200, stays.
TEST(Alarms, OnTimesOfAVirtualUnitStartOnA100msStep) {
    const struct {
        LONG word;
        LONG firstMs;
        LONG expectedMs;
    } cases[] = {
        {0, 30, 30},
        {static_cast<LONG>(0x80000000u), 30, 100},
        {static_cast<LONG>(0x8000FFFFu), 200, 200},
        {static_cast<LONG>(0x80010000u), 30, 30},
    };
    for (const auto& c : cases) {
        KQFileFifoHeaderR0102 fifo{};
        // The step between stored scans is interval times record factor, here 50 * 2 = 100 ms.
        fifo.interval = 50;
        fifo.recordFactor = 2;
        fifo.firstTime = KQTime{kStartSeconds, c.firstMs};
        KQDllAlarmData interval{0, 1, 1, 3, 12};
        CGKQAlarmData a(nullptr, 0, &interval, "", "", "", fifo, c.word);
        // Scan 3 lies 300 ms after the start and scan 12 lies 1,200 ms after it, which carries
        // into the seconds. With a first time of 30 ms rounded to 100, the alarm goes from 400 ms
        // to 1 s 300 ms.
        EXPECT_EQ(a.m_onTime, (KQTime{kStartSeconds, c.expectedMs + 300})) << std::hex << c.word;
        EXPECT_EQ(a.m_offTime, (KQTime{kStartSeconds + 1, c.expectedMs + 200}));
    }
}

} // namespace
