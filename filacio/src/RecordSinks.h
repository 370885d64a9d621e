// The sinks of the scan reads: what a single-channel read and the
// multi-channel read take from each scan record, spread into the caller's
// arrays in host order.
#pragma once

#include "Filacio.h"
#include "RecordWalk.h"

#include <memory>
#include <vector>

namespace filacio {

constexpr LONG kRingFlag = kqformat::kFifoRing;
constexpr LONG kPCTimesFlag = kqformat::kFifoPCTimes;
constexpr LONG kKQTimesFlag = kqformat::kFifoKQTimes;
using kqformat::StampBytes;

inline int SampleBytes(const KQDllChReadBuffer& b) {
    return (b.sampleSize == 4) ? 4 : 6;
}

// Lets the multi-channel take use its vector path (the default) or keeps it
// to the plain loop; both give the same bytes. True when the vector path is
// in use.
bool UseVectorSpreading(bool on);
// Lets the vector path use 512-bit registers where the machine has them
// (the default), or keeps it to 128-bit ones; both give the same bytes. True
// when the wide registers are in use.
bool UseWideSpreading(bool on);

// True when a read delivers so many bytes that its stores should bypass the
// cache: the arrays are far larger than the cache, and a normal store first
// reads in each line it fills.
bool StreamsOutput(long long bytes);

// What one single-channel read takes from each scan record: the time stamps
// the FIFO holds and the caller asks for, and one channel's samples.
class ScanTake final : public RecordSink {
public:
    ScanTake(LONG flags, LONGLONG* pcTimes, KQTime* kqTimes, BYTE* samples, int sampleSize,
             int sampleOffset, bool swap);
    // The number of records the whole read hands on: a large output is
    // stored past the cache.
    void expectRecords(long long count);

    void take(const BYTE* records, LONG count, LONG stride) override;
    std::unique_ptr<RecordSink> from(LONG index) const override;
    void skip(LONG count) override;

private:
    void takeStamps(BYTE* out, const BYTE* records, LONG count, LONG stride, int offset, bool time);
    bool takeStampPair(const BYTE* records, LONG count, LONG stride);

    LONG m_flags;
    LONGLONG* m_pcTimes;
    KQTime* m_kqTimes;
    BYTE* m_samples;
    int m_sampleSize;
    int m_sampleOffset; // from the start of the record
    bool m_swap;
    bool m_stream = false;
};

// What the multi-channel read takes from each scan record: adjacent channels
// from firstOffset on, each into its buffer record's `next`, which moves on
// as samples arrive. A sink made for a piece of a split read moves copies of
// its own.
class ChannelsTake final : public RecordSink {
public:
    ChannelsTake(KQDllChReadBuffer* buffers, LONG channels, int firstOffset, bool swap);
    ~ChannelsTake() override;
    void expectRecords(long long count);

    void take(const BYTE* records, LONG count, LONG stride) override;
    std::unique_ptr<RecordSink> from(LONG index) const override;
    void skip(LONG count) override;
    void finish() override;

private:
    bool takeWide(const BYTE* records, LONG count, LONG stride);
    bool takeGrouped(const BYTE* records, LONG count, LONG stride);

    KQDllChReadBuffer* m_buffers;
    LONG m_channels;
    int m_firstOffset;
    bool m_swap;
    bool m_stream = false;
    std::vector<KQDllChReadBuffer> m_own;
    // Samples of the last records taken, held back until the records of the
    // next batch fill their line: kHeldBytes per channel, and how many.
    std::vector<BYTE> m_held;
    std::vector<LONG> m_heldCount;
};

// The time stamps and the adjacent channels of each scan record, taken in
// the same walk.
class StampedChannelsTake final : public RecordSink {
public:
    StampedChannelsTake(LONG flags, LONGLONG* pcTimes, KQTime* kqTimes, KQDllChReadBuffer* buffers,
                        LONG channels, int firstOffset, bool swap);
    void expectRecords(long long count);

    void take(const BYTE* records, LONG count, LONG stride) override;
    std::unique_ptr<RecordSink> from(LONG index) const override;
    void skip(LONG count) override;
    void finish() override;

private:
    StampedChannelsTake(std::unique_ptr<RecordSink> stamps, std::unique_ptr<RecordSink> channels);

    std::unique_ptr<RecordSink> m_stamps;   // null when no stamp is asked for
    std::unique_ptr<RecordSink> m_channels; // null when no channel is asked for
};

} // namespace filacio
