// Channels of the opened file: labels, scaling, the values of a channel
// without samples, the range rules of integer channels, the order of the
// channel list and the time bases it gives.
#include "GKQChannel.h"
#include "GKQChannelData.h"
#include "GKQChannelManager.h"
#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace modeltest;

namespace {

// The zeroed record leaves the texts empty and the unit and FIFO index at 0, so a test sets just
// what it needs.
KQFileChannelR0102 Record(int number, LONG type = 0x0002, int decimals = 0) {
    KQFileChannelR0102 r{};
    r.type = type;
    r.number = number;
    r.decimals = decimals;
    return r;
}

TEST(Channels, LabelsByKind) {
    CGKQChannel channel(nullptr, 0);
    KQFileChannelR0102 r = Record(0);
    // The 16 characters leave no room for a terminating null, so the label must stop at the
    // field's length and not run on into the next field.
    std::memcpy(r.tag, "TAG-0123456789AB", 16); // fills its field without terminator
    std::strcpy(r.comment, "Boiler inlet");
    std::strcpy(r.unitText, "degC");
    // Kind 0 is built from the number: one is added and the result is padded to five digits, so
    // 12345 gives CH12346. Kinds 1 and 2 are the comment and the tag, and the other kinds tried
    // give an empty text.
    const struct {
        int number, kind;
        const char* text;
    } cases[] = {{0, 0, "CH00001"},
                 {12345, 0, "CH12346"},
                 {1000, 0, "CH01001"},
                 {0, 1, "Boiler inlet"},
                 {0, 2, "TAG-0123456789AB"},
                 {0, 3, ""},
                 {0, -1, ""}};
    for (const auto& c : cases) {
        r.number = c.number;
        channel.SetRecord(r, 0);
        // Starts with old text, so the empty results show that GetLabel clears the string for an
        // unknown kind.
        CString text = "old";
        channel.GetLabel(c.kind, text);
        EXPECT_EQ(text, c.text) << c.number << " kind " << c.kind;
    }
    CString unit;
    channel.GetUnitText(unit);
    EXPECT_EQ(unit, "degC");
}

// The no-data value is scaled by the decimals like a sample, so the 2-byte value 32772 becomes
// 327.72 with two decimals. The 4-byte types use another value, and a type with a 3-byte value
// size gives 0.
TEST(Channels, WithoutSamplesEveryQueryGivesTheNoDataValue) {
    const struct {
        LONG type;
        int decimals;
        double noData;
    } cases[] = {{0x0002, 2, 327.72},
                 {0x0202, 0, 32772},
                 {0x0004, 1, -214718873.2},
                 {0x0104, 0, -2147188732.0},
                 {0x0204 | 0x0C00, 3, -2147188.732},
                 {0x0003, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CGKQChannel channel(nullptr, 0);
        channel.SetRecord(Record(7, c.type, c.decimals), 0);
        channel.ComputeScale();
        // The outputs start with values that no case expects, so a query that leaves one untouched
        // fails.
        double value = 1, min = 1, max = 1;
        int status = 0, alarms = 9;
        channel.GetValue(0, &value, &status);
        EXPECT_NEAR(value, c.noData, 1e-6);
        EXPECT_EQ(status, 3);
        channel.GetMinMax(0, 10, &min, &max, &status);
        EXPECT_NEAR(min, c.noData, 1e-6);
        EXPECT_NEAR(max, c.noData, 1e-6);
        EXPECT_EQ(status, 3);
        channel.GetStatusAt(0, &alarms, &status);
        EXPECT_EQ(alarms, 0);
        EXPECT_EQ(status, 3);
    }
}

// A bound that sits at the limit of its type stands for an open end and becomes plus or minus
// kFloatLimit instead of a scaled number. For uint32 the limits are 0 and all bits set, so a
// stored 0 opens the minimum while the maximum 250 still scales to 25.0.
TEST(Channels, IntegerRangeBoundsAtTheTypeLimitsBecomeTheFloatLimit) {
    struct Case {
        const char* what;
        LONG type;
        std::vector<RawSample> samples;
        double min, max;
    };
    const Case cases[] = {
        {"uint32 minimum 0", 0x0204, {{0, 0}, {0, 250}}, -kFloatLimit, 25.0},
        {"uint32 maximum all bits", 0x0204, {{0, 4}, {0, 0xFFFFFFFF}}, 0.4, kFloatLimit},
        {"uint32 large value stays unsigned", 0x0204, {{0, 3000000000LL}}, 3e8, 3e8},
        {"int32 +OVER", 0x0004, {{0x0100, 0}, {0, -20}}, -2.0, kFloatLimit},
        {"int16 -OVER", 0x0002, {{0x0200, 0}, {0, 15}}, -kFloatLimit, 1.5},
        {"uint16 above 32767", 0x0202, {{0, 40000}}, 4000.0, 4000.0},
        {"float as stored", 0x0104, {{0, FloatBits(-1.5f)}, {0, FloatBits(2.25f)}}, -1.5, 2.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CGKQChannel channel(nullptr, 0);
        channel.SetRecord(Record(1, c.type, 1), 0);
        channel.ComputeScale();
        SetSamples(channel, c.samples);
        double min = 0, max = 0;
        int status = 3;
        // The range goes far beyond the samples and is cut to those that exist.
        channel.GetMinMax(0, 100, &min, &max, &status);
        EXPECT_EQ(status, 0);
        EXPECT_DOUBLE_EQ(min, c.min);
        EXPECT_DOUBLE_EQ(max, c.max);
    }
}

TEST(Channels, ValuesAreScaledAndNoValueGivesTheNoDataValue) {
    CGKQChannel channel(nullptr, 0);
    channel.SetRecord(Record(1, 0x0004, 2), 0);
    channel.ComputeScale();
    // The first word has an alarm bit but code 0, so its value is valid: -12345 with two decimals
    // is -123.45. The second word is code 3 and hides its stored 0.
    SetSamples(channel, {{0x0001, -12345}, {0x8600, 0}});
    double value = 0;
    int status = 3, alarms = 0;
    channel.GetValue(0, &value, &status);
    EXPECT_DOUBLE_EQ(value, -123.45);
    EXPECT_EQ(status, 0);
    channel.GetStatusAt(0, &alarms, &status);
    EXPECT_EQ(alarms, 1);
    channel.GetValue(1, &value, &status);
    EXPECT_EQ(status, 3);
    EXPECT_DOUBLE_EQ(value, channel.GetNoDataValue());
    channel.GetValue(2, &value, &status);
    EXPECT_EQ(status, 3) << "beyond the samples";
}

TEST(Channels, SortingKeepsTheFileOrderOfEqualNumbersAndFindTakesTheFirst) {
    CGKQChannelManager manager(nullptr, 0);
    const int numbers[] = {5, 3, 5, 1002, 1};
    for (int i = 0; i < 5; ++i) {
        // Passing the manager as parent is enough to put the channel in its list, since no other
        // call links it.
        auto* c = new CGKQChannel(&manager, 0);
        KQFileChannelR0102 r = Record(numbers[i]);
        // The sort does not look at the tag, so it still tells the file position of a channel
        // afterwards.
        r.tag[0] = static_cast<char>('0' + i); // the file order
        c->SetRecord(r, 10 + i);
    }
    manager.SortByNumber();
    // Sorting moves the channels but not the index each was given, 10 to 14 here. Renumbering
    // after the sort makes the index equal to the list position again.
    manager.Renumber();
    const int expectedNumbers[] = {1, 3, 5, 5, 1002};
    const char fileOrder[] = {'4', '1', '0', '2', '3'};
    for (int i = 0; i < 5; ++i) {
        CGKQChannel* c = manager.ChannelAt(i);
        EXPECT_EQ(c->GetNumber(), expectedNumbers[i]) << i;
        EXPECT_EQ(c->GetRecord().tag[0], fileOrder[i]) << i;
        EXPECT_EQ(c->GetIndex(), i);
    }
    // Two channels have number 5; the one that came first in the file is found.
    EXPECT_EQ(manager.FindChannel(5), manager.ChannelAt(2));
    EXPECT_EQ(manager.FindChannel(4), nullptr);
    EXPECT_EQ(manager.GetNumber(), -1);
}

// The table has four entries, filled in list order with each new pair of unit and FIFO. The order
// after sorting decides who gets in, so a fifth pair is left out.
TEST(Channels, TimeBasesTakeTheFirstFourPairsAndSkipChannelsOutsideTheFile) {
    // Two units, five FIFOs with channels, and two channels that name a
    // unit or FIFO the file does not have.
    kqfixture::File f = ChannelsFile(5, 4, 4);
    f.processing = 1; // synchronised: every unit's channels are kept
    kqfixture::Unit second = f.units[0];
    // The second unit keeps one FIFO, and its interval of 250 marks the entry that comes from it.
    second.fifos.resize(1);
    second.fifos[0].interval = 250;
    f.units.push_back(second);
    // Moves channel 4 into the second unit, where it is the first value of a scan.
    f.channels[4].unit = 1;
    f.channels[4].fifo = 0;
    f.channels[4].scanPosition = 0;
    f.channels[0].number = 10; // sorts after the others
    const std::string path = Write(f, "bases.kqd");
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    // Channels 1, 2, 3, 4 (unit 1), then 10: FIFO 0 of unit 0 is the fifth pair.
    const LONG expected[4][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 0}};
    for (int e = 0; e < 4; ++e) {
        EXPECT_EQ(doc->m_timeBases[e].unit, expected[e][0]) << e;
        EXPECT_EQ(doc->m_timeBases[e].fifo, expected[e][1]) << e;
        EXPECT_EQ(doc->m_timeBases[e].count, 4) << e;
    }
    EXPECT_EQ(doc->m_timeBases[3].interval, 250);

    // A negative data block and a FIFO beyond the unit's give no entry.
    CGKQChannelManager* m = doc->GetChannelManager();
    // List position 0 is channel 1 and position 1 is channel 2. FIFO index 7 is beyond the unit's
    // four, 0 to 3.
    m->ChannelAt(0)->Record().unitIndex = -1;
    m->ChannelAt(1)->Record().fifoIndex = 3 + 4;
    CFilacio access;
    ASSERT_EQ(access.openReadFileInfo(path.c_str()), 0);
    // The rebuilt table has FIFO 3 for channel 3, unit 1 for channel 4 and FIFO 0 for channel 10.
    // The last entry must be cleared, or it would keep the 250 from the first build.
    m->BuildTimeBases(access, doc->m_timeBases);
    EXPECT_EQ(doc->m_timeBases[0].fifo, 3);
    EXPECT_EQ(doc->m_timeBases[1].unit, 1);
    EXPECT_EQ(doc->m_timeBases[2].fifo, 0);
    EXPECT_EQ(doc->m_timeBases[3].interval, 0) << "free";
}

// The upper half of the word is 0x8000, so the start of 130 ms goes up to 200. Five scans at 50 *
// 2 = 100 ms are four steps, so the end is 200 + 400 = 600 ms.
TEST(Channels, AVirtualUnitsStartRoundsUpTo100Ms) {
    kqfixture::File f = ChannelsFile(2, 5);
    f.units[0].word = static_cast<int32_t>(0x80000005u);
    f.units[0].fifos[0].firstTime[1] = 130;
    f.units[0].fifos[0].interval = 50;
    f.units[0].fifos[0].recordFactor = 2;
    auto doc = Open(Write(f, "virtual.kqd"), /*chosenUnit=*/3);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetChannelManager()->GetChildCount(), 2) << "kept whatever unit is chosen";
    const KQTimeBase& t = doc->m_timeBases[0];
    EXPECT_EQ(t.start.seconds, kStartSeconds);
    EXPECT_EQ(t.start.milliseconds, 200);
    // Four steps of 100 ms after the start.
    EXPECT_EQ(t.end.seconds, kStartSeconds);
    EXPECT_EQ(t.end.milliseconds, 600);
}

// Without synchronised processing, the number decides the unit: 2005 belongs to unit 2, while
// numbers 0 and 2 do not and are dropped.
TEST(Channels, UnitChoiceKeepsOnlyTheChosenUnitsChannelsUnlessSynchronised) {
    kqfixture::File f = ChannelsFile(3, 2);
    f.channels[1].number = 2005; // unit 2 by number
    f.processing = 0;
    auto doc = Open(Write(f, "units.kqd"), 2);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetChannelManager()->GetChildCount(), 1);
    EXPECT_EQ(doc->GetChannelManager()->ChannelAt(0)->GetNumber(), 2005);
    // With synchronised processing the chosen unit is ignored and the three channels stay.
    f.processing = 1;
    doc = Open(Write(f, "units-sync.kqd"), 2);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetChannelManager()->GetChildCount(), 3);
}

} // namespace
