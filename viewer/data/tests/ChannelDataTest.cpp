// Sample buffers: status codes, raw reads and the range queries with their
// scaling and their rules for the special states.
#include "GKQChannel.h"
#include "GKQChannelData.h"
#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>

using namespace modeltest;

namespace {

// A channel of the type with 1 decimal and these samples.
struct Channel {
    CGKQChannel channel{nullptr, 0};
    CGKQChannelData* data = nullptr;
    // The scale depends on the record's type and decimals, so the record is set before
    // ComputeScale(). One decimal gives a factor of 0.1: a raw 40 reads as 4.0.
    Channel(LONG type, const std::vector<RawSample>& samples, int decimals = 1) {
        KQFileChannelR0102 r{};
        r.type = type;
        r.decimals = decimals;
        channel.SetRecord(r, 0);
        channel.ComputeScale();
        SetSamples(channel, samples);
        data = channel.GetChannelData();
    }
};

// The low four bits are the alarm bits and the upper byte gives the code, so 0x810F is code 1 with
// alarms 15. The top bit matters: 0x8300 is code 8, while 0x0300 is a word without a code of its
// own and gives 1.
TEST(Samples, StatusWordsGiveTheirCodesAndAlarmBits) {
    const struct {
        uint16_t word;
        int code, alarms;
    } cases[] = {{0x0000, 0, 0}, {0x8600, 3, 0},  {0x0100, 6, 0},  {0x0200, 7, 0},
                 {0x8300, 8, 0}, {0x8500, 9, 0},  {0x8400, 10, 0}, {0x8700, 11, 0},
                 {0x0005, 0, 5}, {0x810F, 1, 15}, {0x0300, 1, 0}};
    for (const auto& c : cases) {
        Channel ch(0x0002, {{c.word, 0}});
        int alarms = -1, status = -1;
        ch.data->GetStatusAt(0, &alarms, &status);
        EXPECT_EQ(status, c.code) << std::hex << c.word;
        EXPECT_EQ(alarms, c.alarms) << std::hex << c.word;
    }
    EXPECT_STREQ(GetStatusName(6), "+OVER");
    EXPECT_STREQ(GetStatusName(9), "ILLEGAL");
    EXPECT_STREQ(GetStatusName(11), "INVALID");
    // Codes 0 (a normal value) and 3 (no data) have no text to show.
    EXPECT_STREQ(GetStatusName(3), "");
    EXPECT_STREQ(GetStatusName(0), "");
}

// The type decides how the same bits are read: -2 as a signed 16-bit value is 65534 as an unsigned
// one.
TEST(Samples, RawReadsFollowTheTypeAndStopAtTheBufferEnds) {
    Channel s16(0x0002, {{0, -2}});
    Channel u16(0x0202, {{0, -2}});
    Channel u32(0x0204, {{0x0100, 0xFFFFFFFE}});
    int status = 0;
    EXPECT_EQ(s16.data->Read16(0, &status), -2);
    EXPECT_EQ(u16.data->Read16(0, &status), 65534);
    EXPECT_EQ(u32.data->ReadUInt32(0, &status), 0xFFFFFFFEu);
    // The raw read reports +OVER as status 6 but still returns the stored bits.
    EXPECT_EQ(status, 6);
    // One before, one after and the largest index. The index has to be checked before it is turned
    // into a byte offset, because LLONG_MAX times the value size would overflow.
    for (LONGLONG outside : {-1LL, 1LL, LLONG_MAX}) {
        status = 0;
        EXPECT_EQ(s16.data->Read16(outside, &status), 0);
        EXPECT_EQ(status, 3);
        EXPECT_EQ(u32.data->ReadUInt32(outside, &status), 0u);
        EXPECT_EQ(status, 3);
    }
}

// Codes 8 and 10 (skip and lack) are left out by the range queries. +OVER and -OVER are left out
// of mean, RMS and single minimum or maximum, but count as the largest and smallest value in the
// combined min/max.
TEST(Samples, RangeQueriesSkipTheStatesWithoutValue) {
    const RawSample skip{0x8300, 0}, lack{0x8400, 0}, plus{0x0100, 0}, minus{0x0200, 0};
    {
        SCOPED_TRACE("only skipped samples");
        // No sample takes part, so the integer query gives 0 for both bounds with status 3, and
        // the channel's own query gives its no-data value.
        Channel ch(0x0002, {skip, skip, lack});
        LONG min = 1, max = 1;
        int status = 0;
        ch.data->GetMinMaxInt(0, 2, &min, &max, &status);
        EXPECT_EQ(status, 3);
        EXPECT_EQ(min, 0);
        EXPECT_EQ(max, 0);
        double dmin, dmax;
        ch.channel.GetMinMax(0, 2, &dmin, &dmax, &status);
        EXPECT_EQ(status, 3);
        EXPECT_DOUBLE_EQ(dmin, ch.channel.GetNoDataValue());
    }
    {
        SCOPED_TRACE("only +OVER");
        Channel ch(0x0002, {plus, plus});
        int status = 0;
        EXPECT_EQ(ch.data->GetMean(0, 1, &status), 0);
        // There were samples but none with a number, which is code 11, not the 3 of an empty
        // range.
        EXPECT_EQ(status, 11);
        EXPECT_EQ(ch.data->GetRms(0, 1, &status), 0);
        EXPECT_EQ(status, 11);
        EXPECT_EQ(ch.data->GetMin(0, 1, &status), 0);
        EXPECT_EQ(status, 11);
        LONG min, max;
        ch.data->GetMinMaxInt(0, 1, &min, &max, &status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(min, INT32_MAX) << "the minimum stays at its start";
        EXPECT_EQ(max, INT32_MAX);
    }
    {
        SCOPED_TRACE("values among the states");
        // The usable raw values are 40, -30 and 10. Their mean is 20 / 3, or 2 / 3 after scaling,
        // and the sum of their squares is 1600 + 900 + 100 = 2600.
        Channel ch(0x0002, {{0, 40}, plus, skip, {0, -30}, minus, {0, 10}});
        int status = 0;
        EXPECT_DOUBLE_EQ(ch.data->GetMin(0, 5, &status), -3.0);
        EXPECT_EQ(status, 0);
        EXPECT_DOUBLE_EQ(ch.data->GetMax(0, 5, &status), 4.0);
        EXPECT_NEAR(ch.data->GetMean(0, 5, &status), 2.0 / 3.0, 1e-12);
        EXPECT_NEAR(ch.data->GetRms(0, 5, &status), std::sqrt(2600.0 / 3.0) * 0.1, 1e-12);
        LONG min, max;
        // The range is cut to samples 0 to 5. Here +OVER and -OVER set the bounds, unlike in
        // GetMin and GetMax above, which gave -3.0 and 4.0.
        ch.data->GetMinMaxInt(-5, 99, &min, &max, &status);
        EXPECT_EQ(min, INT32_MIN);
        EXPECT_EQ(max, INT32_MAX);
        EXPECT_EQ(status, 0);
        // Both ends belong to the range, so 3 to 3 is one sample.
        ch.data->GetMinMaxInt(3, 3, &min, &max, &status);
        EXPECT_EQ(min, -30);
        EXPECT_EQ(max, -30);
        ch.data->GetMinMaxInt(4, 2, &min, &max, &status);
        EXPECT_EQ(status, 3) << "empty range";
    }
}

TEST(Samples, MinAndMaxOverAnyRangeOnlyWalkTheBuffer) {
    // The second value is above INT32_MAX, so it also shows that uint32 samples are not read as
    // signed.
    Channel ch(0x0204, {{0, 7}, {0, 3000000000LL}}, 0);
    int status = 0;
    // An unclamped walk of this range would not end.
    EXPECT_DOUBLE_EQ(ch.data->GetMax(LLONG_MIN, LLONG_MAX, &status), 3e9);
    EXPECT_EQ(status, 0);
    // The start of -1 is raised to 0, and the end is lowered to the last sample.
    EXPECT_DOUBLE_EQ(ch.data->GetMin(-1, LLONG_MAX, &status), 7.0);
    EXPECT_NEAR(ch.data->GetMean(LLONG_MIN, LLONG_MAX, &status), 1500000003.5, 1e-3);
}

// The record has two decimals, but float values are not scaled: 1.25 stays 1.25 and does not
// become 0.0125.
TEST(Samples, FloatChannelsAreUsedAsStored) {
    Channel ch(0x0104, {{0, FloatBits(1.25f)}, {0x0100, 0}, {0, FloatBits(-0.5f)}}, 2);
    double min = 0, max = 0;
    int status = 0;
    ch.data->GetMinMaxFloat(0, 2, &min, &max, &status);
    EXPECT_DOUBLE_EQ(min, -0.5);
    // +OVER stands for the largest float in the combined query, while the mean below leaves it
    // out: (1.25 - 0.5) / 2 = 0.375.
    EXPECT_DOUBLE_EQ(max, FLT_MAX);
    EXPECT_DOUBLE_EQ(ch.data->GetMean(0, 2, &status), 0.375);
    EXPECT_DOUBLE_EQ(ch.data->GetMin(0, 2, &status), -0.5);
}

// A reference shares the owner's buffer and must not free it. The view is declared after the owner
// and so is destroyed first, while the buffer still exists.
TEST(Samples, AReferenceNeverFreesAndDropsToEmpty) {
    Channel owner(0x0002, {{0, 1}, {0, 2}});
    CGKQChannelData view(nullptr, 0);
    view.ReferTo(*owner.data);
    EXPECT_FALSE(view.IsOwner());
    EXPECT_EQ(view.GetSampleCount(), 2);
    view.ReleaseSamples(); // not its buffer: nothing happens
    EXPECT_EQ(view.GetBuffer(), owner.data->GetBuffer());
    // Clears the pointer and the count in the view alone; the owner keeps its two samples.
    view.DropReference();
    EXPECT_EQ(view.GetSampleCount(), 0);
    EXPECT_EQ(view.GetBuffer(), nullptr);
    EXPECT_EQ(owner.data->GetSampleCount(), 2);
}

} // namespace
