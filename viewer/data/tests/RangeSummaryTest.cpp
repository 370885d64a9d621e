// Block summaries of sample buffers: range queries and the alarm test give
// exactly the answers of reading every sample, for every stored kind, every
// status, alarm bits, and ranges inside one block, across block edges and
// over the whole channel; the summaries follow the buffer they describe.
#include "GKQCalculate.h"
#include "GKQChannel.h"
#include "GKQChannelData.h"
#include "GKQChannelManager.h"
#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

using namespace modeltest;

namespace {

// The states a status word can name, with and without bit 15, and words
// that match no name.
constexpr uint16_t kStateWords[] = {0x0000, 0x0100, 0x0200, 0x8300, 0x8400, 0x8500,
                                    0x8600, 0x8700, 0x0300, 0x8000, 0x0700, 0x8100};

struct Channel {
    CGKQChannel channel{nullptr, 0};
    CGKQChannelData* data = nullptr;
    Channel(LONG type, const std::vector<RawSample>& samples) {
        KQFileChannelR0102 r{};
        r.type = type;
        channel.SetRecord(r, 0);
        channel.ComputeScale();
        SetSamples(channel, samples);
        data = channel.GetChannelData();
        data->BuildRangeSummaries();
    }
};

// The answer of reading every sample through the raw reads, compared in the
// query's number kind: skipped states, "+OVER" and "-OVER" pin the ends.
template <typename Q> struct Reference {
    double lo = 0, hi = 0;
    int status = 3;
};

template <typename Q>
Reference<Q> ReadEverySample(const CGKQChannelData& d, LONG type, LONGLONG first, LONGLONG last) {
    Q lo = std::numeric_limits<Q>::max(), hi = std::numeric_limits<Q>::lowest();
    first = std::max<LONGLONG>(first, 0);
    last = std::min<LONGLONG>(
        last, static_cast<LONGLONG>(const_cast<CGKQChannelData&>(d).GetSampleCount()) - 1);
    for (LONGLONG i = first; i <= last; ++i) {
        int status = 0;
        Q v;
        if (type == 0x0104)
            v = static_cast<Q>(d.ReadFloat(i, &status));
        else if (type == 0x0204)
            v = static_cast<Q>(d.ReadUInt32(i, &status));
        else if (type == 0x0004)
            v = static_cast<Q>(d.ReadInt32(i, &status));
        else
            v = static_cast<Q>(d.Read16(i, &status));
        if (status == 3 || (status >= 8 && status <= 11)) continue;
        if (status == 6)
            hi = std::numeric_limits<Q>::max();
        else if (status == 7)
            lo = std::numeric_limits<Q>::lowest();
        else {
            if (v < lo) lo = v;
            if (hi < v) hi = v;
        }
    }
    Reference<Q> r;
    if (hi >= lo) {
        r.lo = lo;
        r.hi = hi;
        r.status = 0;
    }
    return r;
}

bool ReadAnyAlarm(const CGKQChannelData& d, LONGLONG first, LONGLONG last, BYTE mask) {
    first = std::max<LONGLONG>(first, 0);
    last = std::min<LONGLONG>(
        last, static_cast<LONGLONG>(const_cast<CGKQChannelData&>(d).GetSampleCount()) - 1);
    for (LONGLONG i = first; i <= last; ++i) {
        uint16_t w;
        std::memcpy(&w, d.GetBuffer() + i * d.GetSampleSize(), 2);
        if (w & mask) return true;
    }
    return false;
}

BYTE ReadAlarmBits(const CGKQChannelData& d, LONGLONG first, LONGLONG last) {
    first = std::max<LONGLONG>(first, 0);
    last = std::min<LONGLONG>(
        last, static_cast<LONGLONG>(const_cast<CGKQChannelData&>(d).GetSampleCount()) - 1);
    BYTE bits = 0;
    for (LONGLONG i = first; i <= last; ++i) {
        uint16_t w;
        std::memcpy(&w, d.GetBuffer() + i * d.GetSampleSize(), 2);
        bits |= static_cast<BYTE>(w & 0xFF);
    }
    return bits;
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The query of the channel's kind against reading every sample; false with
// a failure naming the range when they differ.
void ExpectPlainAnswer(const Channel& ch, LONG type, LONGLONG first, LONGLONG last) {
    const CGKQChannelData& d = *ch.data;
    double lo = 0, hi = 0, wantLo = 0, wantHi = 0;
    int status = -1, want = -1;
    if (type == 0x0104) {
        d.GetMinMaxFloat(first, last, &lo, &hi, &status);
        const auto r = ReadEverySample<float>(d, type, first, last);
        wantLo = r.lo, wantHi = r.hi, want = r.status;
    } else if (type == 0x0204) {
        DWORD a = 0, b = 0;
        d.GetMinMaxUInt32(first, last, &a, &b, &status);
        lo = a, hi = b;
        const auto r = ReadEverySample<uint32_t>(d, type, first, last);
        wantLo = r.lo, wantHi = r.hi, want = r.status;
    } else {
        LONG a = 0, b = 0;
        d.GetMinMaxInt(first, last, &a, &b, &status);
        lo = a, hi = b;
        const auto r = ReadEverySample<int32_t>(d, type, first, last);
        wantLo = r.lo, wantHi = r.hi, want = r.status;
    }
    EXPECT_EQ(status, want) << "type " << std::hex << type << std::dec << " " << first << ".."
                            << last;
    EXPECT_TRUE(SameBits(lo, wantLo) && SameBits(hi, wantHi))
        << "type " << std::hex << type << std::dec << " " << first << ".." << last << ": " << lo
        << ", " << hi << " against " << wantLo << ", " << wantHi;
}

// Samples in runs of one character each: plain values, values with the odd
// special state, nothing but skipped states, or any state at all; floats
// also get NaN, infinities, signed zeros and the largest floats.
std::vector<RawSample> MixedSamples(LONG type, int count, std::mt19937& rng) {
    std::vector<RawSample> out;
    out.reserve(count);
    auto pick = [&](int n) { return static_cast<int>(rng() % n); };
    auto value = [&]() -> int64_t {
        switch (type) {
        case 0x0002:
            return static_cast<int16_t>(rng());
        case 0x0202:
            return static_cast<uint16_t>(rng());
        case 0x0104: {
            const float specials[] = {std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::infinity(),
                                      -std::numeric_limits<float>::infinity(),
                                      0.0f,
                                      -0.0f,
                                      FLT_MAX,
                                      -FLT_MAX};
            if (pick(20) == 0) return FloatBits(specials[pick(7)]);
            return FloatBits(static_cast<float>(static_cast<int>(rng() % 2001) - 1000) / 8);
        }
        default:
            return static_cast<uint32_t>(rng());
        }
    };
    while (static_cast<int>(out.size()) < count) {
        const int run = 1 + pick(pick(4) == 0 ? 3000 : 150);
        const int kind = pick(4);
        for (int i = 0; i < run && static_cast<int>(out.size()) < count; ++i) {
            uint16_t word = 0;
            if (kind == 1 && pick(200) == 0) word = kStateWords[1 + pick(2)];
            if (kind == 2) word = kStateWords[3 + pick(5)];
            if (kind == 3) word = kStateWords[pick(12)];
            if (pick(50) == 0) word |= static_cast<uint16_t>(1u << pick(8));
            out.push_back({word, value()});
        }
    }
    return out;
}

// Ranges of every shape: inside one small block, across small and large
// block edges, aligned columns, reaching past either end, empty.
std::vector<std::pair<LONGLONG, LONGLONG>> Ranges(LONGLONG count, std::mt19937& rng, int random) {
    std::vector<std::pair<LONGLONG, LONGLONG>> r = {{0, count - 1},
                                                    {-5, count + 5},
                                                    {0, 99},
                                                    {100, 199},
                                                    {1000, 1999},
                                                    {99, 100},
                                                    {999, 1000},
                                                    {1, 998},
                                                    {0, 1000},
                                                    {950, 3050},
                                                    {5, 5},
                                                    {7, 6},
                                                    {-10, -1},
                                                    {count, count + 10},
                                                    {count - 150, count - 1},
                                                    {count - 1, count + 3}};
    for (int i = 0; i < random; ++i) {
        const LONGLONG first = static_cast<LONGLONG>(rng() % count);
        const LONGLONG spans[] = {static_cast<LONGLONG>(rng() % 100),
                                  static_cast<LONGLONG>(rng() % 3000),
                                  static_cast<LONGLONG>(rng() % count)};
        r.push_back({first, first + spans[i % 3]});
    }
    // Graph columns: multiples of a zoom.
    for (LONGLONG zoom : {10LL, 100LL, 250LL, 1000LL, 3000LL})
        for (int k = 0; k < 5; ++k) {
            const LONGLONG column =
                static_cast<LONGLONG>(rng() % std::max<LONGLONG>(1, count / zoom));
            r.push_back({column * zoom, column * zoom + zoom - 1});
            // A drawn column reaches the next column's first sample.
            r.push_back({column * zoom, column * zoom + zoom});
        }
    return r;
}

constexpr LONG kTypes[] = {0x0002, 0x0202, 0x0004, 0x0204, 0x0104};

} // namespace

TEST(RangeSummaries, EveryKindAndStateGivesThePlainAnswer) {
    std::mt19937 rng(20261217);
    for (LONG type : kTypes) {
        for (int count : {57, 100, 1000, 23456}) {
            Channel ch(type, MixedSamples(type, count, rng));
            ASSERT_TRUE(ch.data->HasRangeSummaries());
            for (bool summaries : {true, false}) {
                CGKQChannelData::SetRangeSummariesEnabled(summaries);
                for (const auto& [first, last] : Ranges(count, rng, 200))
                    ExpectPlainAnswer(ch, type, first, last);
            }
            CGKQChannelData::SetRangeSummariesEnabled(true);
            // Every block of both sizes on its own, as a column answered
            // from that level alone.
            for (LONGLONG size : {100LL, 1000LL})
                for (LONGLONG first = 0; first + size <= count; first += size)
                    ExpectPlainAnswer(ch, type, first, first + size - 1);
            for (const auto& [first, last] : Ranges(count, rng, 100)) {
                const BYTE mask =
                    static_cast<BYTE>(1u << (rng() % 8)) | (rng() % 4 == 0 ? 0xF0 : 0);
                EXPECT_EQ(ch.data->AnyAlarmInRange(first, last, mask),
                          ReadAnyAlarm(*ch.data, first, last, mask))
                    << first << ".." << last << " mask " << int(mask);
                EXPECT_EQ(ch.data->AlarmBitsInRange(first, last),
                          ReadAlarmBits(*ch.data, first, last))
                    << first << ".." << last;
            }
        }
    }
}

// A graph's columns asked at once get, column by column, the answers of
// single queries: every kind, with and without summaries, columns of the
// zooms a graph uses, reaching the next column or not, starting before the
// samples and running past their end.
TEST(RangeSummaries, ColumnsAskedAtOnceAnswerAsSingleQueries) {
    std::mt19937 rng(20261218);
    for (LONG type : kTypes) {
        Channel ch(type, MixedSamples(type, 23456, rng));
        for (bool summaries : {true, false}) {
            CGKQChannelData::SetRangeSummariesEnabled(summaries);
            const struct {
                LONGLONG first, step, length;
                int count;
            } shapes[] = {{0, 1000, 1001, 23},    {0, 1000, 1000, 30}, {-2500, 1000, 1001, 9},
                          {500, 100, 101, 300},   {13, 10, 11, 600},   {20000, 250, 251, 20},
                          {23000, 1000, 1001, 3}, {7, 3000, 3000, 1},  {0, 100, 100, 0}};
            for (const auto& s : shapes) {
                std::vector<double> lo(s.count + 1, -1), hi(s.count + 1, -1);
                std::vector<int> status(s.count + 1, -1);
                ch.channel.GetMinMaxColumns(s.first, s.step, s.length, s.count, lo.data(),
                                            hi.data(), status.data());
                for (int k = 0; k < s.count; ++k) {
                    const LONGLONG from = s.first + k * s.step;
                    double a = 0, b = 0;
                    int st = -1;
                    ch.channel.GetMinMax(from, from + s.length - 1, &a, &b, &st);
                    EXPECT_EQ(status[k], st) << std::hex << type << std::dec << " at " << from;
                    EXPECT_TRUE(SameBits(lo[k], a) && SameBits(hi[k], b))
                        << std::hex << type << std::dec << " at " << from << ": " << lo[k] << ", "
                        << hi[k] << " against " << a << ", " << b;
                }
                EXPECT_EQ(status[s.count], -1); // nothing written past the columns
            }
        }
        CGKQChannelData::SetRangeSummariesEnabled(true);
    }
}

// The cases where the order of the samples decides the answer, each with
// the special sample in one block and the other in a later one.
TEST(RangeSummaries, OrderDependentAnswersMatchTheSampleOrder) {
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        const char* name;
        LONG type;
        std::vector<std::pair<int, RawSample>> at; // index, sample; others value 1
    } cases[] = {
        {"infinity then +OVER", 0x0104, {{5, {0, FloatBits(inf)}}, {1500, {0x0100, 0}}}},
        {"+OVER then infinity", 0x0104, {{5, {0x0100, 0}}, {1500, {0, FloatBits(inf)}}}},
        {"-infinity then -OVER", 0x0104, {{5, {0, FloatBits(-inf)}}, {1500, {0x0200, 0}}}},
        {"zero then minus zero",
         0x0104,
         {{0, {0, FloatBits(0.0f)}}, {1200, {0, FloatBits(-0.0f)}}}},
        {"minus zero then zero",
         0x0104,
         {{0, {0, FloatBits(-0.0f)}}, {1200, {0, FloatBits(0.0f)}}}},
        {"zeros in one large block",
         0x0104,
         {{0, {0, FloatBits(0.0f)}}, {500, {0, FloatBits(-0.0f)}}}},
        {"a value just past a column", 0x0002, {{999, {0, -9}}, {1999, {0, 9}}}},
        {"NaN first", 0x0104, {{0, {0, FloatBits(std::nanf(""))}}, {300, {0, FloatBits(-3.0f)}}}},
        {"-OVER then a value", 0x0002, {{10, {0x0200, 5}}, {1999, {0, -7}}}},
        {"+OVER on unsigned", 0x0204, {{10, {0x0100, 5}}, {1999, {0, 0xFFFFFFF0}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<RawSample> samples(2000, RawSample{0, c.type == 0x0104 ? FloatBits(1.0f) : 1});
        for (int i = 0; i < 2000; ++i)
            if (c.type == 0x0104 && i != 0) samples[i] = {0x8300, 0}; // the rest skipped
        for (const auto& [i, s] : c.at)
            samples[i] = s;
        Channel ch(c.type, samples);
        for (auto [first, last] : {std::pair<LONGLONG, LONGLONG>{0, 1999},
                                   {0, 999},
                                   {0, 998},
                                   {1000, 1998},
                                   {1, 1999},
                                   {100, 1999}})
            ExpectPlainAnswer(ch, c.type, first, last);
    }
}

// The summaries belong to the buffer: every channel referring to it reads
// them, writing the samples drops them, and a reload rebuilds them.
TEST(RangeSummaries, FollowTheBufferTheyDescribe) {
    std::vector<RawSample> samples(5000, RawSample{0, 10});
    samples[4321].value = 99;
    Channel owner(0x0002, samples);
    CGKQChannel other(nullptr, 1);
    KQFileChannelR0102 r{};
    r.type = 0x0002;
    other.SetRecord(r, 0);
    auto* view = new CGKQChannelData(&other, 0);
    view->ReferTo(*owner.data);
    EXPECT_TRUE(view->HasRangeSummaries());
    LONG lo = 0, hi = 0;
    int status = -1;
    view->GetMinMaxInt(0, 4999, &lo, &hi, &status);
    EXPECT_EQ(hi, 99);

    // A new value written into the owned buffer is seen at once.
    const int16_t big = 500;
    std::memcpy(owner.data->Buffer() + 17 * 4 + 2, &big, 2);
    EXPECT_FALSE(owner.data->HasRangeSummaries());
    owner.data->GetMinMaxInt(0, 4999, &lo, &hi, &status);
    EXPECT_EQ(hi, 500);
    owner.data->BuildRangeSummaries();
    owner.data->GetMinMaxInt(1000, 4999, &lo, &hi, &status);
    EXPECT_EQ(hi, 99);

    view->DropReference();
    EXPECT_FALSE(view->HasRangeSummaries());
    owner.data->ReleaseSamples();
    EXPECT_FALSE(owner.data->HasRangeSummaries());
    owner.data->GetMinMaxInt(0, 4999, &lo, &hi, &status);
    EXPECT_EQ(status, 3);
}

// Channels loaded from a file carry summaries that answer as the samples do.
TEST(RangeSummaries, LoadedChannelsHaveThem) {
    const std::string path = Write(ChannelsFile(4, 3000, 2), "summaries.kqd");
    auto doc = Open(path);
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->LoadShownChannels(0));
    CGKQChannel* c = doc->GetChannelManager()->FindChannel(3);
    ASSERT_TRUE(c && c->GetChannelData());
    EXPECT_TRUE(c->GetChannelData()->HasRangeSummaries());
    LONG lo = 0, hi = 0;
    int status = -1;
    // Channel 3's sample at scan s is s * 10 + 3.
    c->GetChannelData()->GetMinMaxInt(150, 2999, &lo, &hi, &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lo, 1503);
    EXPECT_EQ(hi, 29993);
}

TEST(RangeSummaries, FiveMillionSamples) {
    constexpr int kCount = 5000000;
    std::mt19937 rng(7);
    std::vector<RawSample> samples(kCount);
    for (int i = 0; i < kCount; ++i) {
        // A slow wave with noise, states and alarms sprinkled.
        const int v =
            static_cast<int>(20000 * std::sin(i / 40000.0)) + static_cast<int>(rng() % 64);
        uint16_t word = 0;
        if (rng() % 5000 == 0) word = kStateWords[1 + rng() % 7];
        if (rng() % 10000 == 0) word |= 0x04;
        samples[i] = {word, v};
    }
    Channel ch(0x0002, samples);
    for (const auto& [first, last] : Ranges(kCount, rng, 30))
        ExpectPlainAnswer(ch, 0x0002, first, last);
    for (const auto& [first, last] : Ranges(kCount, rng, 10))
        EXPECT_EQ(ch.data->AnyAlarmInRange(first, last, 0x04),
                  ReadAnyAlarm(*ch.data, first, last, 0x04))
            << first << ".." << last;
}

// The one-pass minimum and maximum (Scale Calc.) and the Statistics
// window's fold give exactly what GetMin and GetMax give: the same bits and
// status over every kind, random states (gaps, "+OVER", "-OVER", nameless
// states), NaN and signed zeros, scaled channels, ranges past either end,
// empty ranges, and buffers too short for their kind.
TEST(ValueRange, OnePassGivesGetMinAndGetMax) {
    std::mt19937 rng(4142);
    auto expectSame = [](const CGKQChannelData& d, LONGLONG first, LONGLONG last) {
        int s1 = -1, s2 = -1, s = -1;
        const double wantLo = d.GetMin(first, last, &s1);
        const double wantHi = d.GetMax(first, last, &s2);
        double lo = 0, hi = 0;
        d.GetMinMax(first, last, &lo, &hi, &s);
        EXPECT_EQ(s, s1) << first << ".." << last;
        EXPECT_EQ(s, s2) << first << ".." << last;
        EXPECT_TRUE(SameBits(lo, wantLo) && SameBits(hi, wantHi))
            << first << ".." << last << ": " << lo << ", " << hi << " against " << wantLo << ", "
            << wantHi;
        kqstat::RangeStatistics r;
        kqstat::ComputeRange(const_cast<CGKQChannelData&>(d), first, last, r);
        EXPECT_TRUE(SameBits(r.min, wantLo) && SameBits(r.max, wantHi) && r.minStatus == s1)
            << "statistics " << first << ".." << last;
    };
    for (LONG type : kTypes) {
        for (int decimals : {0, 3}) {
            for (int count : {3, 57, 1000, 23456}) {
                SCOPED_TRACE(testing::Message() << "type " << std::hex << type << std::dec
                                                << " decimals " << decimals << " count " << count);
                Channel ch(type, MixedSamples(type, count, rng));
                KQFileChannelR0102 r = ch.channel.GetRecord();
                r.decimals = static_cast<decltype(r.decimals)>(decimals);
                ch.channel.SetRecord(r, 0);
                ch.channel.ComputeScale();
                for (const auto& [first, last] : Ranges(count, rng, 100))
                    expectSame(*ch.data, first, last);
            }
        }
    }
    // Whole-range shapes: every sample a gap, one value among gaps, a
    // constant, over states only, and runs whose length is no multiple of
    // the vector width.
    const std::vector<RawSample> shapes[] = {
        std::vector<RawSample>(999, RawSample{0x8300, 5}),
        [] {
            std::vector<RawSample> v(1001, RawSample{0x8600, 7});
            v[1000] = {0, -42};
            return v;
        }(),
        std::vector<RawSample>(403, RawSample{0x04, 12}),
        [] {
            std::vector<RawSample> v(250, RawSample{0x0100, 30000});
            for (int i = 0; i < 250; i += 2)
                v[static_cast<size_t>(i)] = {0x0200, -30000};
            v[77] = {0x0300, 99}; // a nameless state has no value
            return v;
        }(),
    };
    for (LONG type : {0x0002, 0x0202, 0x0004}) {
        for (const auto& samples : shapes) {
            Channel ch(type, samples);
            const LONGLONG n = static_cast<LONGLONG>(samples.size());
            for (auto [first, last] : {std::pair<LONGLONG, LONGLONG>{0, n - 1},
                                       {0, n},
                                       {1, n - 2},
                                       {n - 1, n - 1},
                                       {3, 2}})
                expectSame(*ch.data, first, last);
        }
    }
}

TEST(ValueRange, UnknownKindsAndShortBuffersHaveNoValue) {
    // A kind without values, and a 32-bit kind whose buffer holds 2-byte
    // values, answer "no value" without reading past a sample.
    Channel unknown(0x0302, std::vector<RawSample>(10, RawSample{0, 3}));
    Channel shortBuffer(0x0002, std::vector<RawSample>(10, RawSample{0, 3}));
    KQFileChannelR0102 r = shortBuffer.channel.GetRecord();
    r.type = 0x0004;
    shortBuffer.channel.SetRecord(r, 0);
    for (const Channel* ch : {&unknown, &shortBuffer}) {
        double lo = 1, hi = 1;
        int status = -1, want = -1;
        ch->data->GetMinMax(0, 9, &lo, &hi, &status);
        EXPECT_EQ(status, 11);
        EXPECT_TRUE(SameBits(lo, ch->data->GetMin(0, 9, &want)));
        EXPECT_EQ(want, 11);
    }
}
